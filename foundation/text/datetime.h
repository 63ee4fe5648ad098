#pragma once

#include <QDateTime>

#include <cstdint>

namespace qn {

// Dates as the class library keeps them: days since 1899-12-30, the fraction the time of
// day. For a negative value the fraction still counts forward from midnight (-1.25 is
// 1899-12-29 06:00).
using TDateTime = double;

struct TDateParts { int year = 0; int month = 0; int day = 0; };
struct TTimeParts { int hour = 0; int minute = 0; int second = 0; int msec = 0; };

// 0001-01-01 00:00 to 9999-12-31 23:59:59.999: the values that can be decoded and formatted.
// NaN and the infinities are outside.
bool IsValidDateTime(TDateTime value);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Encoders raise EConvertError on an invalid date or time; the Try forms return false.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Date and time of day of a value; the time is rounded to the millisecond (a value that
// rounds up to midnight belongs to the next day). An invalid value gives all parts 0.
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);
// 1 = Sunday ... 7 = Saturday; 0 for an invalid value.
int DayOfWeek(TDateTime value);

// Whole days and time of day, as Int and Frac do for dates.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Conversions to and from Qt's local date and time (milliseconds kept).
TDateTime DateTimeFromQDateTime(const QDateTime& value);
QDateTime QDateTimeFromDateTime(TDateTime value);

// Current local date and time. Code that needs a testable clock takes the value from its
// caller instead of calling these.
TDateTime Now();
TDateTime Today();

} // namespace qn
