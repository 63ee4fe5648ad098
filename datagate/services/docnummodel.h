#pragma once

#include "foundation/files/stringlist.h"

#include <QString>

namespace qn {

// Document number formats: "[", a token, an optional width and "]", tokens found without
// regard to case. Y year and M month (width up to 4), UID the running number, YUID and
// MUID the yearly and monthly counters (width up to 10).
class TDocNumModel {
public:
    static constexpr const char16_t* kDefaultFormat = u"[Y4]-[M2]-[UID5]";

    // Every "[token]" (width 0) or "[token<width>]" becomes the value: empty for 0 or less,
    // padded on the left with the pad character to the width and cut to its last digits.
    static QString ReplaceToken(const QString& text, qint64 value, const QString& token, QChar pad, int width);
    // Draws the next number: the running number and the counter lines "Y<year>" and
    // "M<month>" go up by one. A date text that is no number removes the date tokens.
    static QString FormatDocNumber(const QString& format, const QString& dateText, TStringList& counters,
                                   qint64& runningNumber);
};

} // namespace qn
