#include "tools/relauncher/suitedownwait.h"

#include "ipc/hubprotocol.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"
#include "tests/support/tempenv.h"

#include <QTest>
#include <gtest/gtest.h>

namespace qn {
namespace {

// A probe that answers true for its first polls, then false.
std::function<bool()> TrueFor(int polls, int& calls)
{
    return [polls, &calls] { return calls++ < polls; };
}

TEST(SuiteDownWait, WaitsUntilNoMarkerAndNoLinehubLockRemain)
{
    const struct {
        int markerPolls;
        int lockPolls;
        bool down;
        int minPolls; // polls of the marker probe at least made
    } cases[] = {
        {0, 0, true, 1},     // nothing runs: done at once
        {5, 0, true, 6},     // the markers go first
        {0, 5, true, 6},     // linehub's lock outlives its marker
        {3, 6, true, 7},
        {1000, 0, false, 3}, // a program that never ends: given up at the limit
    };
    for (const auto& c : cases) {
        int markerCalls = 0;
        int lockCalls = 0;
        TSuiteDownWait wait({TrueFor(c.markerPolls, markerCalls), TrueFor(c.lockPolls, lockCalls)},
                            {.pollMs = 5, .limitMs = 400});
        std::optional<bool> result;
        QObject::connect(&wait, &TSuiteDownWait::Finished, [&](bool down) { result = down; });
        wait.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        SCOPED_TRACE(testing::Message() << c.markerPolls << '/' << c.lockPolls);
        EXPECT_EQ(*result, c.down);
        EXPECT_GE(markerCalls, c.minPolls);
        EXPECT_FALSE(wait.Waiting());
    }
}

TEST(SuiteDownWait, SystemProbesSeeMarkersAndLinehubsLock)
{
    test::TempEnv env;
    const TSuiteProbes probes = SystemSuiteProbes();
    EXPECT_FALSE(probes.markerRemains());
    EXPECT_FALSE(probes.linehubRuns());
    {
        std::unique_ptr<TProgramMarker> marker = CarrySuiteMarker();
        TNamedMutex linehub(hub::kServerMutex);
        ASSERT_TRUE(linehub.tryLock());
        EXPECT_TRUE(probes.markerRemains());
        EXPECT_TRUE(probes.linehubRuns());
        // The probe left the lock to its holder.
        EXPECT_TRUE(linehub.isLocked());
        EXPECT_TRUE(probes.linehubRuns());
    }
    EXPECT_FALSE(probes.markerRemains());
    EXPECT_FALSE(probes.linehubRuns());
    // A probe never leaves the lock taken: a new linehub gets it.
    TNamedMutex next(hub::kServerMutex);
    EXPECT_TRUE(next.tryLock());
}

} // namespace
} // namespace qn
