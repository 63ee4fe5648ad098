#pragma once

#include "dataclient/discovery/discoveryanswer.h"

#include <QList>
#include <QString>

namespace qn {

struct TDetectedAdvertiser {
    QString address; // sender, dotted text
    QString name;
    QString port;
};

// The servers found by one search, one entry per sender address, at most kMaxEntries.
class TDetectedAdvertisers {
public:
    static constexpr int kMaxEntries = 32;
    enum class Outcome { Added, Updated, Refused };

    Outcome Take(const QString& address, const TDiscoveryAnswer& answer);
    void Clear() { m_items.clear(); }
    const QList<TDetectedAdvertiser>& Items() const { return m_items; }

private:
    QList<TDetectedAdvertiser> m_items;
};

} // namespace qn
