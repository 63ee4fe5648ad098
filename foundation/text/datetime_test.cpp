/*
 * Checks day numbers, decoding and weekdays of hand-chosen dates, rounding and carry of the time
 * of day, the QDateTime round trip, and the bounds of the valid range.
 */
#include "foundation/text/datetime.h"

#include "foundation/text/econverterror.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qn;

TEST(DateTime, EncodesDaysSince1899)
{
    // 1900-03-01 is day 61 because 1900 has no 29 February. The last field is the weekday, 1 for
    // Sunday through 7 for Saturday.
    const struct { int y, m, d; double days; int dayOfWeek; } cases[] = {
        {1899, 12, 30, 0, 7}, {1899, 12, 29, -1, 6}, {1900, 1, 1, 2, 2}, {1900, 3, 1, 61, 5},
        {2000, 2, 29, 36585, 3}, {2026, 3, 5, 46086, 5}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << '-' << c.m << '-' << c.d;
        const TDateParts parts = DecodeDate(c.days);
        // Year, month and day are packed into one number so that a single comparison checks all
        // three.
        EXPECT_EQ(parts.year * 10000 + parts.month * 100 + parts.day, c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(DayOfWeek(c.days), c.dayOfWeek) << c.days;
    }
    EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, TimeOfDayRoundsToTheMillisecondAndCarries)
{
    // The third and fourth cases round up to midnight, so the date moves to the next day and every
    // time part is 0.
    const struct { double value; int y, m, d, h, n, s, z; } cases[] = {
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},          // negative values: time counts forward
        {0.5, 1899, 12, 30, 12, 0, 0, 0},
        {45000.99999999999, 2023, 3, 16, 0, 0, 0, 0}, // rounds up into the next day
        {-1.99999999999, 1899, 12, 30, 0, 0, 0, 0},
        {EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), 2024, 2, 29, 23, 59, 59, 999},
    };
    for (const auto& c : cases) {
        const TDateParts date = DecodeDate(c.value);
        const TTimeParts time = DecodeTime(c.value);
        EXPECT_EQ((QList<int>{date.year, date.month, date.day, time.hour, time.minute, time.second, time.msec}),
                  (QList<int>{c.y, c.m, c.d, c.h, c.n, c.s, c.z}))
            << c.value;
    }
}

TEST(DateTime, QDateTimeRoundTrip)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
    const TDateTime value = DateTimeFromQDateTime(when);
    EXPECT_EQ(value, EncodeDateTime(2026, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(QDateTimeFromDateTime(value), when);
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
    // A date before day 0 subtracts its time: day -1 minus 0.25.
    EXPECT_EQ(DateTimeFromQDateTime(before), -1.25);
    EXPECT_EQ(QDateTimeFromDateTime(-1.25), before);
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

} // namespace

TEST(DateTime, ValidRangeIsTheYears1To9999)
{
    // -693593.999 still lies on 0001-01-01 because the fraction counts forward. 1e300 is finite
    // but far outside the range.
    const struct { double value; bool valid; } cases[] = {
        {0, true}, {-693593, true}, {-693593.999, true}, {2958465.9999, true}, {-693594, false}, {2958466, false},
        {std::nan(""), false}, {HUGE_VAL, false}, {-HUGE_VAL, false}, {1e300, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDateTime(c.value), c.valid) << c.value;
}
