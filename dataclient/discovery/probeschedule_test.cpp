#include "dataclient/discovery/probeschedule.h"

#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qn;

namespace {

// Runs a schedule as its timer would: wake after MsToNextEvent, probe when due. Returns the
// probe times and the time the search ended.
std::pair<std::vector<qint64>, qint64> RunSchedule(int interval, int timeout, qint64 lateness = 0)
{
    test::TFakeClock clock;
    ProbeSchedule schedule(clock, interval, timeout);
    schedule.Start();
    std::vector<qint64> probes;
    qint64 now = 0;
    while (!schedule.Finished() && now < 20000) {
        if (schedule.TakeProbe())
            probes.push_back(now);
        const qint64 step = schedule.MsToNextEvent() + lateness;
        clock.Advance(step);
        now += step;
    }
    return {probes, now};
}

} // namespace

TEST(ProbeSchedule, ProbesEveryIntervalUntilTimeout)
{
    const auto [probes, end] = RunSchedule(1000, 3500);
    EXPECT_EQ(probes, (std::vector<qint64>{0, 1000, 2000, 3000}));
    EXPECT_EQ(end, 3500);

    // A timer that fires late moves the later probes, never doubles one.
    const auto [late, lateEnd] = RunSchedule(1000, 3500, 30);
    EXPECT_EQ(late, (std::vector<qint64>{0, 1030, 2060, 3090}));
    EXPECT_GE(lateEnd, 3500);
}

TEST(ProbeSchedule, NoTimeoutRunsOnAndEarlyWakeSendsNothing)
{
    test::TFakeClock clock;
    ProbeSchedule schedule(clock, 1000, 0);
    schedule.Start();
    EXPECT_TRUE(schedule.TakeProbe());
    clock.Advance(999);
    EXPECT_FALSE(schedule.TakeProbe());
    EXPECT_EQ(schedule.MsToNextEvent(), 1);
    clock.Advance(1000000);
    EXPECT_FALSE(schedule.Finished());
    EXPECT_TRUE(schedule.TakeProbe());
}
