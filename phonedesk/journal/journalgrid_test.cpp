#include "phonedesk/journal/journalgrid.h"

#include "foundation/timers/clock.h"
#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qn {
namespace {

constexpr double kSecond = 1.0 / 86400;

TEST(JournalGrid, DateCellsCompareWithTheMachineClockOrTheOneGiven)
{
    // The machine's time, looked up once a second, stays with the machine's clock.
    for (const IClock* machine : {static_cast<const IClock*>(nullptr), &SystemClock()}) {
        SetJournalCellClock(machine);
        const TDateTime first = JournalCellNow();
        EXPECT_LT(std::abs(first - DateTimeFromQDateTime(QDateTime::currentDateTime())), 2 * kSecond);
        const TDateTime second = JournalCellNow();
        EXPECT_GE(second, first);
        EXPECT_LT(second - first, kSecond);
    }
    // A clock given is asked every time: setting it shows at once.
    test::TFakeClock fake;
    SetJournalCellClock(&fake);
    EXPECT_EQ(JournalCellNow(), DateTimeFromQDateTime(fake.LocalTime()));
    const QDateTime later(QDate(2026, 12, 24), QTime(23, 59, 59));
    fake.SetLocalTime(later);
    EXPECT_EQ(JournalCellNow(), DateTimeFromQDateTime(later));
    SetJournalCellClock(nullptr);
}

} // namespace
} // namespace qn
