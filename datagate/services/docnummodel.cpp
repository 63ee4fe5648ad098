/*
 * Turns a document number format into a number. Y and M take the year and month of a date given as
 * number text. UID, YUID and MUID take the running number and two counters kept as name=value
 * lines. ReplaceToken makes each single replacement, and the width helpers try it for every width
 * from none up to a maximum. Each FormatDocNumber call changes the caller's running number and
 * counter list, even when the format shows neither.
 */
#include "datagate/services/docnummodel.h"

#include "foundation/text/datetime.h"
#include "foundation/text/numbertext.h"

using namespace Qt::StringLiterals;

namespace qn {
namespace {

qint64 NextCounter(TStringList& counters, const QString& name)
{
    // A missing or non-numeric counter counts as 0, so the first draw for a new key gives 1;
    // "M3=4" becomes "M3=5" and returns 5.
    const qint64 next = StrToInt64Def(counters.Values(name), 0) + 1;
    counters.SetValue(name, QString::number(next));
    return next;
}

QString ReplaceWidths(QString text, qint64 value, const QString& token, int maxWidth)
{
    for (int width = 0; width <= maxWidth; ++width)
        text = TDocNumModel::ReplaceToken(text, value, token, u'0', width);
    return text;
}

QString RemoveWidths(QString text, const QString& token, int maxWidth)
{
    for (int width = 0; width <= maxWidth; ++width)
        text.replace(u'[' + token + (width > 0 ? QString::number(width) : QString()) + u']', QString(), Qt::CaseInsensitive);
    return text;
}

} // namespace

QString TDocNumModel::ReplaceToken(const QString& text, qint64 value, const QString& token, QChar pad, int width)
{
    QString replacement = value <= 0 ? QString() : QString::number(value);
    if (width > 0) {
        replacement = replacement.rightJustified(width, pad);
        // Keeps only the last width digits: 1234 at width 3 gives "234". A value of 0 or less pads
        // the empty text, so -5 at width 2 gives "00".
        replacement = replacement.right(width);
    }
    const QString pattern = u'[' + token + (width > 0 ? QString::number(width) : QString()) + u']';
    QString result = text;
    result.replace(pattern, replacement, Qt::CaseInsensitive);
    return result;
}

QString TDocNumModel::FormatDocNumber(const QString& format, const QString& dateText, TStringList& counters,
                                      qint64& runningNumber)
{
    QString number = format.trimmed();
    if (number.isEmpty())
        number = QString::fromUtf16(kDefaultFormat);
    ++runningNumber;
    double date = 0;
    // A date text that is no number is treated as no date at all.
    if (!TryStrToFloat(dateText, date))
        date = 0;
    int year = 0;
    int month = 0;
    if (date != 0) {
        const TDateParts parts = DecodeDate(date);
        year = parts.year;
        month = parts.month;
    }
    if (date != 0) {
        number = ReplaceWidths(number, year, u"Y"_s, 4);
        number = ReplaceWidths(number, month, u"M"_s, 4);
    } else {
        number = RemoveWidths(number, u"Y"_s, 4);
        number = RemoveWidths(number, u"M"_s, 4);
    }
    // Counters are drawn even when the format has no YUID or MUID token. The month key holds no
    // year, so March of every year shares "M3". Without a date the keys are "Y0" and "M0".
    const qint64 yearly = NextCounter(counters, u"Y"_s + QString::number(year));
    const qint64 monthly = NextCounter(counters, u"M"_s + QString::number(month));
    number = ReplaceWidths(number, runningNumber, u"UID"_s, 10);
    number = ReplaceWidths(number, yearly, u"YUID"_s, 10);
    number = ReplaceWidths(number, monthly, u"MUID"_s, 10);
    return number;
}

} // namespace qn
