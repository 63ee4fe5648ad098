/*
 * Converts between date-times and day numbers counted from a fixed epoch, whole days plus the time
 * of day as a fraction, and parses day.month.year literals with an optional time into such
 * numbers.
 */
#include "datagate/daynumber.h"

#include <QRegularExpression>

#include <cmath>

namespace qn {
namespace {

const QDate kEpoch(1899, 12, 30);

} // namespace

double DayNumber(const QDateTime& when)
{
    const double days = double(kEpoch.daysTo(when.date()));
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the day numbers do.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime FromDayNumber(double days)
{
    // trunc and the absolute fraction undo DayNumber's sign rule: -2.5 gives day -2 at 12:00.
    const double whole = std::trunc(days);
    const qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    // Milliseconds are capped one below a full day so rounding never rolls over to midnight.
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime(0, 0).addMSecs(int(qMin<qint64>(msecs, 86399999))), Qt::UTC);
}

std::optional<TDateLiteral> ParseGermanDateLiteral(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Captures are day, month and year; QDate rejects days such as 31.2.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    TDateLiteral literal;
    literal.hasTime = match.hasCaptured(4);
    QTime time(0, 0);
    if (literal.hasTime) {
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.hasCaptured(6) ? match.captured(6).toInt() : 0);
        // An hour over 23 or minutes or seconds over 59 make the literal invalid.
        if (!time.isValid())
            return std::nullopt;
    }
    literal.days = DayNumber(QDateTime(date, time, Qt::UTC));
    return literal;
}

} // namespace qn
