#pragma once

#include "foundation/text/datetime.h"

#include <QString>

#include <optional>

namespace qn {

// One state line of an extension program: what it reports to its client.
struct TStateItem {
    int kind = 0;
    QString text;
    double number = 0;
    TDateTime time = 0;
    bool done = false;
    QString text2;

    bool operator==(const TStateItem&) const = default;
};

// The line form: kind, text, number, time, done, text2, each followed by a backspace (code 8);
// texts %-escaped, numbers in the German general float form, done "1" or "0".
QString EncodeStateLine(const TStateItem& item);
// Nothing when the line has fewer than six pieces. Numbers that are no numbers read as 0.
std::optional<TStateItem> ReadStateLine(const QString& line);

// A line that datagate writes itself: kind 1, the message, 0, the given time, done.
QString DatagateStateLine(const QString& message, TDateTime now);

} // namespace qn
