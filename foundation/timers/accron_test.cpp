/*
 * Table tests for TacCron mask parsing and matching. Each case builds a fresh TacCron, expects the
 * mask to parse, and checks whether the mask fires at a given UTC time. Two further tests cover
 * masks that fail to parse: such a mask leaves the object invalid and never fires, and a later
 * valid mask works normally.
 */
#include "foundation/timers/accron.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct CronCase {
    const char* mask;
    const char* time; // yyyy-MM-dd hh:mm:ss; 2026-01-04 is a Sunday
    bool fires;
};

QDateTime At(const char* text)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Keeps the date and time fields exactly as written but ties them to UTC, so the machine's own
    // time zone or daylight-saving rules cannot shift the time passed to Matches.
    return QDateTime(t.date(), t.time(), QTimeZone::utc());
}

// The fields run second, minute, hour, day, month, weekday, with weekday 0 on Sunday. For example,
// "2-12+2" in the month field fires in February and December but not in March. Malformed pieces
// such as "a*" or "5+x" still parse here; "5+x" fires only at minute 5.
const CronCase kCases[] = {
    // The hours list of the caller-name rebuild: second 0 of minute 0 of the listed hours.
    {"0 0 1,8,10,12,14,16,18,20,22 * * *", "2026-01-05 08:00:00", true},
    {"0 0 1,8,10,12,14,16,18,20,22 * * *", "2026-01-06 22:00:00", true},
    {"0 0 1,8,10,12,14,16,18,20,22 * * *", "2026-01-05 09:00:00", false},
    {"0 0 1,8,10,12,14,16,18,20,22 * * *", "2026-01-05 08:00:01", false},
    {"0 0 1,8,10,12,14,16,18,20,22 * * *", "2026-01-05 08:01:00", false},
    {"0 0 1,8,10,12,14,16,18,20,22 * * *", "2026-01-05 00:00:00", false},
    // A "*" anywhere in a field allows every value of that field.
    {"0 */15 * * * *", "2026-01-05 12:07:00", true},
    {"0 */15 * * * *", "2026-01-05 12:07:30", false},
    {"0 a* 3", "2026-01-05 03:17:00", true},
    // start+step with a missing end runs to 59.
    {"0 0+15", "2026-01-05 12:00:00", true},
    {"0 0+15", "2026-01-05 12:45:00", true},
    {"0 0+15", "2026-01-05 12:50:00", false},
    {"0 0+15", "2026-01-05 12:16:00", false},
    {"0 50-+5", "2026-01-05 12:55:00", true},
    {"0 50-+5", "2026-01-05 12:59:00", false},
    // start-end, a single value, and a missing end without step (the start alone).
    {"0 5-10", "2026-01-05 12:05:00", true},
    {"0 5-10", "2026-01-05 12:10:00", true},
    {"0 5-10", "2026-01-05 12:11:00", false},
    {"0 5-10", "2026-01-05 12:04:00", false},
    {"0 5", "2026-01-05 12:05:00", true},
    {"0 5", "2026-01-05 12:06:00", false},
    {"0 5-", "2026-01-05 12:06:00", false},
    {"0 5+x", "2026-01-05 12:05:00", true},
    {"0 5+x", "2026-01-05 12:06:00", false},
    {"0 40-30", "2026-01-05 12:40:00", true},
    {"0 40-30", "2026-01-05 12:41:00", false},
    // Day, month and weekday fields across their boundaries.
    {"0 0 0 1 1 *", "2027-01-01 00:00:00", true},
    {"0 0 0 1 1 *", "2026-12-31 23:59:59", false},
    {"0 0 0 1 1 *", "2027-01-02 00:00:00", false},
    {"59 59 23 31 * *", "2026-01-31 23:59:59", true},
    {"59 59 23 31 * *", "2026-02-01 00:00:00", false},
    {"0 0 0 29 2 *", "2028-02-29 00:00:00", true},
    {"0 0 0 29 2 *", "2026-03-01 00:00:00", false},
    {"0 0 0 1 2-12+2 *", "2026-02-01 00:00:00", true},
    {"0 0 0 1 2-12+2 *", "2026-12-01 00:00:00", true},
    {"0 0 0 1 2-12+2 *", "2026-03-01 00:00:00", false},
    {"0 0 0 * * 0", "2026-01-04 00:00:00", true},
    {"0 0 0 * * 0", "2026-01-05 00:00:00", false},
    {"0 0 0 * * 6", "2026-01-10 00:00:00", true},
    {"0 0 0 * * 1-5", "2026-01-09 00:00:00", true},
    {"0 0 0 * * 1-5", "2026-01-10 00:00:00", false},
    // Missing fields allow everything; fields beyond the sixth are ignored.
    {"0", "2026-07-19 17:23:00", true},
    {"0", "2026-07-19 17:23:01", false},
    {"0 0 0 * * * 99", "2026-01-05 00:00:00", true},
    // Values beyond 59 set no bit.
    {"0 0 24 * * *", "2026-01-06 00:00:00", false},
};

TEST(TacCron, MaskTable)
{
    for (const CronCase& c : kCases) {
        qn::TacCron cron;
        // SetMask must return true for every mask in the table, including ones with letters. Only
        // the matching result varies from case to case.
        EXPECT_TRUE(cron.SetMask(QString::fromLatin1(c.mask))) << c.mask;
        EXPECT_EQ(cron.Matches(At(c.time)), c.fires) << c.mask << " at " << c.time;
    }
}

TEST(TacCron, EmptyOrUnparsableMaskNeverFires)
{
    // The list holds an empty mask, a mask of blanks, a leading letter, a list or range missing a
    // value, a double blank that leaves an empty field, and a leading "+".
    const char* masks[] = {"", "   ", "x 0", "0 ,5", "0 -5", "0 5,a", "0  0", "0 +5"};
    for (const char* mask : masks) {
        qn::TacCron cron;
        EXPECT_FALSE(cron.SetMask(QString::fromLatin1(mask))) << mask;
        EXPECT_FALSE(cron.IsValid()) << mask;
        for (const char* time : {"2026-01-05 00:00:00", "2026-01-05 12:05:00", "2026-01-05 12:05:01"})
            EXPECT_FALSE(cron.Matches(At(time))) << mask << " at " << time;
    }
}

TEST(TacCron, ValidMaskAfterInvalidOneFiresAgain)
{
    qn::TacCron cron;
    // The return value is ignored. The call is only there to put the object into the invalid state
    // first.
    cron.SetMask(QStringLiteral("bad"));
    ASSERT_TRUE(cron.SetMask(QStringLiteral("7")));
    EXPECT_TRUE(cron.Matches(At("2026-01-05 12:05:07")));
    // "7" sets only the seconds field. Allowed therefore returns exactly bit 7, that is 128.
    EXPECT_EQ(cron.Allowed(qn::TacCron::Second), std::uint64_t(1) << 7);
}

} // namespace
