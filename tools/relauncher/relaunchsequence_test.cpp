/*
 * Tests TRelaunchSequence with real timers and a recorded launcher. Each start is logged with its
 * time on the fixture's clock, and Finished is captured in an optional that tests wait on. The
 * cases check start order and the client delay, start failures from the launcher and from
 * resolution, a stop without a hub that closes a program carrying the suite marker, and a stop
 * that times out.
 */
#include "tools/relauncher/relaunchsequence.h"

#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Programs started by the sequence, with the time each was started.
struct StartedProgram {
    QString path;
    // Milliseconds on the fixture's clock, used to measure the gap between the two starts.
    qint64 atMs;
};

struct RelaunchSequence : ::testing::Test {
    test::TempEnv env;
    QElapsedTimer clock;
    std::vector<StartedProgram> started;
    bool refuseStarts = false;
    // Empty until Finished arrives; an empty string inside means success.
    std::optional<QString> finished;

    RelaunchSequence() { clock.start(); }

    TRelaunchOptions Options()
    {
        TRelaunchOptions options;
        options.clientDelayMs = 200;
        options.ownFolder = QCoreApplication::applicationDirPath();
        // The test binaries' folder holds linehub and phonedesk.
        options.installFolder = [] { return QString(); };
        options.startProgram = [this](const QString& program, QString* error) -> qint64 {
            if (refuseStarts) {
                *error = QStringLiteral("kein Speicher");
                return 0;
            }
            started.push_back({program, clock.elapsed()});
            // Any nonzero pid counts as a successful start.
            return 4242;
        };
        return options;
    }

    void Watch(TRelaunchSequence& sequence)
    {
        // Connected without a context object; the connection ends when the sequence is destroyed.
        QObject::connect(&sequence, &TRelaunchSequence::Finished, [this](const QString& error) { finished = error; });
    }
    bool WaitFinished(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return finished.has_value(); }, timeoutMs);
    }
};

TEST_F(RelaunchSequence, StartRunsLinehubThenTheClientAfterTheDelay)
{
    TRelaunchSequence sequence(Options());
    Watch(sequence);
    sequence.Start();
    EXPECT_TRUE(sequence.Busy());
    // Must be ignored: the started list would otherwise hold four entries.
    sequence.Start(); // no second run while one is going
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(*finished, QString());
    EXPECT_FALSE(sequence.Busy());
    const QString folder = QCoreApplication::applicationDirPath();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].path, folder + QStringLiteral("/linehub"));
    EXPECT_EQ(started[1].path, folder + QStringLiteral("/phonedesk"));
    // At least 200 ms, the configured client delay.
    EXPECT_GE(started[1].atMs - started[0].atMs, 200);
}

TEST_F(RelaunchSequence, StartFailuresEndTheSequenceWithTheirReason)
{
    refuseStarts = true;
    {
        TRelaunchSequence sequence(Options());
        Watch(sequence);
        sequence.Start();
        ASSERT_TRUE(WaitFinished());
        // The message carries the resolved path ending in linehub and the launcher's reason.
        EXPECT_TRUE(finished->contains(QStringLiteral("linehub\" konnte nicht gestartet werden: kein Speicher")))
            << finished->toStdString();
    }
    refuseStarts = false;
    finished.reset();
    TRelaunchOptions options = Options();
    // A non-empty install folder that lacks the programs makes resolution fail before any start.
    options.installFolder = [this] { return env.path(QStringLiteral("nowhere")); };
    TRelaunchSequence sequence(options);
    Watch(sequence);
    sequence.Start();
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(finished->contains(QStringLiteral("nicht gefunden"))) << finished->toStdString();
    EXPECT_TRUE(started.empty());
}

TEST_F(RelaunchSequence, StopWithoutHubClosesTheMarkerProgramsAfterAFewTries)
{
    // A program of the suite: withdraws its marker when asked to close.
    std::unique_ptr<TProgramMarker> marker = CarrySuiteMarker();
    int closeRequests = 0;
    QObject::connect(marker.get(), &TProgramMarker::closeRequested, [&] {
        ++closeRequests;
        marker->withdraw();
    });
    TRelaunchOptions options = Options(); // the default tries
    options.closer.ownPid = 1;            // the marker counts as another program's
    int linehubPolls = 0;
    // Reports the hub program as running on the first three polls only, so the wait must poll at
    // least four times.
    options.probes.linehubRuns = [&linehubPolls] { return linehubPolls++ < 3; };
    options.downWait.pollMs = 10;
    TRelaunchSequence sequence(options);
    Watch(sequence);
    clock.restart();
    sequence.Stop();
    // The default tries take up to 3 × 1000 ms plus 2 × 500 ms between them, 4000 ms in all, which
    // leaves about 1 s of the 5000 ms bound for the close and the wait.
    ASSERT_TRUE(WaitFinished(15000));
    EXPECT_EQ(*finished, QString());
    EXPECT_LE(clock.elapsed(), 5000);
    // The marker program is asked to close exactly once.
    EXPECT_EQ(closeRequests, 1);
    // Finished only once linehub's lock was free too.
    EXPECT_GE(linehubPolls, 4);
}

TEST_F(RelaunchSequence, StopThatLeavesProgramsRunningFailsAtTheLimit)
{
    TRelaunchOptions options = Options();
    options.registerTries = 1;
    // One probe always returns true, so the wait never sees the suite down and gives up at
    // limitMs, 300 ms, with the timeout text.
    options.probes = {[] { return false; }, [] { return true; }, [] { return false; }, [] {}};
    options.downWait = {.pollMs = 10, .limitMs = 300};
    TRelaunchSequence sequence(options);
    Watch(sequence);
    sequence.Stop();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(*finished, QStringLiteral("Die Programme von TAPI haben sich nicht rechtzeitig beendet."));
}

} // namespace
} // namespace qn
