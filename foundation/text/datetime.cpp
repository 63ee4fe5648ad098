/*
 * Converts between TDateTime doubles and calendar dates, times of day and QDateTime, using QDate's
 * Julian day numbers with day 0 at 1899-12-30. toStamp splits a value into whole days and rounded
 * milliseconds and is shared by the decoders. Each decoder first checks IsValidDateTime because
 * toStamp cannot handle huge values. A negative value keeps its time as a positive fraction, so
 * the encoders subtract the time and TimeOf takes the absolute value.
 */
#include "foundation/text/datetime.h"

#include "foundation/text/econverterror.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace qn {

namespace {

// Subtracting this from a QDate Julian day number gives the day count of a TDateTime.
constexpr qint64 kJulianDayOfZero = 2415019; // 1899-12-30
constexpr qint64 kMsecsPerDay = 86400000;

struct TStamp { qint64 days; qint64 msecs; };

// Splits a value into whole days and milliseconds of the day, carrying a rounded midnight.
// Only valid values are split: a huge double has no integer of its own.
TStamp toStamp(TDateTime value)
{
    double whole = 0;
    const double frac = std::modf(value, &whole);
    // modf gives both parts the sign of the value, and the fraction's magnitude is taken as the
    // time: -1.25 gives day -1 and 21600000 ms, 06:00.
    TStamp stamp{qint64(whole), qint64(std::nearbyint(std::fabs(frac) * double(kMsecsPerDay)))};
    // 45000.99999999999 rounds to a full day of milliseconds and becomes day 45001 at 0 ms.
    // -1.99999999999 likewise becomes day 0 at midnight.
    if (stamp.msecs >= kMsecsPerDay) {
        stamp.msecs -= kMsecsPerDay;
        ++stamp.days; // also for negative values: their time runs forward
    }
    return stamp;
}

} // namespace

bool IsValidDateTime(TDateTime value)
{
    constexpr TDateTime kFirstDay = -693593; // 0001-01-01
    constexpr TDateTime kDayAfterLast = 2958466; // 10000-01-01
    // A negative value's fraction counts forward from its day, so the first day runs to -693594.
    return value > kFirstDay - 1 && value < kDayAfterLast;
}

bool IsLeapYear(int year)
{
    // 2000 is a leap year and 1900 is not. This matters for the day counts near day 0.
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // The year range is checked here. QDate alone would accept years outside 1 to 9999.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - kJulianDayOfZero);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return false;
    // The largest count is 86399999 ms, which fits in an int.
    result = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    return date < 0 ? date - time : date + time;
}

TDateParts DecodeDate(TDateTime value)
{
    if (!IsValidDateTime(value))
        return {};
    const QDate date = QDate::fromJulianDay(toStamp(value).days + kJulianDayOfZero);
    return {date.year(), date.month(), date.day()};
}

TTimeParts DecodeTime(TDateTime value)
{
    if (!IsValidDateTime(value))
        return {};
    const qint64 ms = toStamp(value).msecs;
    return {int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
}

int DayOfWeek(TDateTime value)
{
    if (!IsValidDateTime(value))
        return 0;
    // Day 0 was a Saturday.
    const qint64 days = toStamp(value).days;
    // Day 0 gives ((-1 % 7) + 7) % 7 + 1 = 7, Saturday. Adding 7 before the second modulo keeps
    // negative days in range: day -1 gives 6, Friday.
    return int(((days - 1) % 7 + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value)
{
    // trunc rounds toward zero, so -1.25 gives -1. That is its own day, because the fraction
    // counts forward.
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value)
{
    return std::fabs(value - std::trunc(value));
}

TDateTime DateTimeFromQDateTime(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const TDateTime day = double(date.toJulianDay() - kJulianDayOfZero);
    const TDateTime frac = double(time.msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Dates before day 0 get their time subtracted, so 1899-12-29 06:00 gives -1.25.
    return day < 0 ? day - frac : day + frac;
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    // The carry in toStamp keeps msecs below a full day, so QTime always gets a valid time of day.
    const TStamp stamp = toStamp(value);
    return QDateTime(QDate::fromJulianDay(stamp.days + kJulianDayOfZero),
                     QTime::fromMSecsSinceStartOfDay(int(stamp.msecs)));
}

TDateTime Now()
{
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

TDateTime Today()
{
    return DateOf(Now());
}

} // namespace qn
