/*
 * Checks the week helpers on dates around a year end, including that the time of day survives and
 * that weeks run Sunday to Saturday.
 */
#include "phonedesk/weekdates.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(WeekDates, WeeksRunFromSundayToSaturdayAndKeepTheTime)
{
    const TDateTime sunday = EncodeDateTime(2026, 12, 13, 9, 30, 0, 0);
    const TDateTime saturday = EncodeDate(2026, 12, 19);
    EXPECT_DOUBLE_EQ(StartOfWeek(sunday), sunday);
    EXPECT_DOUBLE_EQ(StartOfWeek(saturday), EncodeDate(2026, 12, 13));
    EXPECT_DOUBLE_EQ(EndOfWeek(sunday), sunday + 6);
    // 1 January 2027 is a Friday, so its week starts five days earlier, in the previous year.
    EXPECT_DOUBLE_EQ(StartOfWeek(EncodeDate(2027, 1, 1)), EncodeDate(2026, 12, 27)); // across the year
    // One week before Saturday 19 December is Saturday 12, which DayOfWeek reports as 7.
    EXPECT_EQ(DayOfWeek(WeeksBefore(1, saturday)), 7);
    EXPECT_DOUBLE_EQ(WeeksBefore(1, saturday), EncodeDate(2026, 12, 12));
    EXPECT_DOUBLE_EQ(AddWeeks(2, saturday), EncodeDate(2027, 1, 2));
    EXPECT_DOUBLE_EQ(AddDays(-19, saturday), EncodeDate(2026, 11, 30));
    EXPECT_EQ(DayOfDate(sunday), 13);
    EXPECT_EQ(HourOfTime(sunday), 9);
}

} // namespace
