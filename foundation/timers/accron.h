#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace qn {

// A cron mask in the suite's own grammar: up to six blank-separated fields for second,
// minute, hour, day of month, month and day of week (Sunday 0). A field holding "*"
// anywhere allows every value; otherwise it is a comma list of start[-end][+step] items.
// A missing end is 59 when a step is given, else the start alone. Missing fields allow
// every value. An empty or unparsable mask never matches.
class TacCron {
public:
    enum Field { Second, Minute, Hour, Day, Month, DayOfWeek, FieldCount };

    TacCron();

    // Parses the mask; false (and the cron never matches) when it is empty or unparsable.
    bool SetMask(const QString& mask);
    bool IsValid() const { return m_valid; }

    bool Matches(const QDateTime& localTime) const;

    // The set of allowed values of one field: bit v is on when v is allowed.
    std::uint64_t Allowed(Field field) const { return m_sets[field]; }

private:
    std::array<std::uint64_t, FieldCount> m_sets;
    bool m_valid = false;
};

} // namespace qn
