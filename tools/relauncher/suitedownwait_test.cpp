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

TEST(SuiteDownWait, WaitsUntilNoMarkerNoLinehubLockAndNoHelperRemain)
{
    const struct {
        int markerPolls;
        int lockPolls;
        int helperPolls; // polls of the helper probe that find a helper
        bool down;
        int minPolls;    // polls of the marker probe at least made
        bool helpersAsked;
    } cases[] = {
        {0, 0, 0, true, 1, false},     // nothing runs: done at once
        {5, 0, 0, true, 6, false},     // the markers go first
        {0, 5, 0, true, 6, false},     // linehub's lock outlives its marker
        {3, 6, 0, true, 7, false},
        {0, 0, 3, true, 4, true},      // a datagate whose linehub was killed: ended
        {1000, 0, 0, false, 3, false}, // a program that never ends: given up at the limit
        {0, 0, 1000, false, 3, true},  // a helper that never ends
    };
    for (const auto& c : cases) {
        int markerCalls = 0;
        int lockCalls = 0;
        int helperCalls = 0;
        bool helpersAsked = false;
        TSuiteDownWait wait({TrueFor(c.markerPolls, markerCalls), TrueFor(c.lockPolls, lockCalls),
                             TrueFor(c.helperPolls, helperCalls),
                             [&] {
                                 // Only once the programs they serve are gone.
                                 EXPECT_GE(markerCalls, c.markerPolls);
                                 EXPECT_GE(lockCalls, c.lockPolls);
                                 helpersAsked = true;
                             }},
                            {.pollMs = 5, .limitMs = 400});
        std::optional<bool> result;
        QObject::connect(&wait, &TSuiteDownWait::Finished, [&](bool down) { result = down; });
        wait.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        SCOPED_TRACE(testing::Message() << c.markerPolls << '/' << c.lockPolls << '/' << c.helperPolls);
        EXPECT_EQ(*result, c.down);
        EXPECT_EQ(helpersAsked, c.helpersAsked);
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
