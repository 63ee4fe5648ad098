/*
 * Exercises the registry with markers published inside this one process. Close and activate
 * requests reach only the first marker of a class, and entries of dead processes are pruned from
 * disk. Waiting for a program ends once its marker is published, and ProcessLauncher ends only
 * pids it started or that stand registered.
 */
#include "platform/processes/programregistry.h"

#include "platform/processes/processlauncher.h"
#include "platform/system/systemfolders.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kMarkerClass = QStringLiteral("TInstallWindow1A69D929C6D049468764831D0EA300E7");

qint64 pidOfFinishedProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished(5000);
    // The pid of a process that has finished and been reaped; it falls back to 999999 when no pid
    // was reported.
    return process.processId() > 0 ? process.processId() : 999999;
}

TEST(ProgramRegistry, CloseRequestReachesTheFirstMarkerOfAClassOnly)
{
    qn::test::TempEnv env;
    qn::TProgramMarker notifier(QStringLiteral("TQNNotifier"));
    qn::TProgramMarker first(kMarkerClass);
    qn::TProgramMarker second(kMarkerClass);
    for (qn::TProgramMarker* marker : {&notifier, &first, &second})
        ASSERT_TRUE(marker->publish());
    QSignalSpy notifierClosed(&notifier, &qn::TProgramMarker::closeRequested);
    QSignalSpy firstClosed(&first, &qn::TProgramMarker::closeRequested);
    QSignalSpy secondClosed(&second, &qn::TProgramMarker::closeRequested);

    EXPECT_EQ(qn::ProgramRegistry::entries().size(), 3);
    ASSERT_TRUE(qn::ProgramRegistry::closeFirst(kMarkerClass, 2000));
    // The signal is queued to this thread, so wait() has to run the event loop before it arrives.
    ASSERT_TRUE(firstClosed.wait(2000));
    EXPECT_EQ(secondClosed.size(), 0);
    EXPECT_EQ(notifierClosed.size(), 0);

    // Once the first is gone the search finds the next one; an unknown class finds nothing.
    first.withdraw();
    ASSERT_TRUE(qn::ProgramRegistry::closeFirst(kMarkerClass, 2000));
    EXPECT_TRUE(secondClosed.wait(2000));
    EXPECT_FALSE(qn::ProgramRegistry::closeFirst(QStringLiteral("TNoSuchWindow"), 200));
}

TEST(ProgramRegistry, ActivateRequestReachesTheFirstMarkerOfItsClassAndClosesNothing)
{
    qn::test::TempEnv env;
    qn::TProgramMarker suite(kMarkerClass);
    qn::TProgramMarker setup(QStringLiteral("TSetupFrm"));
    for (qn::TProgramMarker* marker : {&suite, &setup})
        ASSERT_TRUE(marker->publish());
    QSignalSpy suiteActivated(&suite, &qn::TProgramMarker::activateRequested);
    QSignalSpy setupActivated(&setup, &qn::TProgramMarker::activateRequested);
    QSignalSpy setupClosed(&setup, &qn::TProgramMarker::closeRequested);

    ASSERT_TRUE(qn::ProgramRegistry::activateFirst(QStringLiteral("TSetupFrm"), 2000));
    ASSERT_TRUE(setupActivated.wait(2000));
    // Runs any further queued signal, so a stray close would be counted before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(setupClosed.size(), 0);
    EXPECT_EQ(suiteActivated.size(), 0);
    EXPECT_FALSE(qn::ProgramRegistry::activateFirst(QStringLiteral("TNoSuchWindow"), 200));
    setup.withdraw();
    EXPECT_FALSE(qn::ProgramRegistry::activateFirst(QStringLiteral("TSetupFrm"), 200));
}

TEST(ProgramRegistry, EntriesOfDeadProcessesAreIgnoredAndRemoved)
{
    qn::test::TempEnv env;
    qn::TProgramMarker live(kMarkerClass);
    ASSERT_TRUE(live.publish());
    const QString folder = qn::SystemFolders::runtimeDir() + QStringLiteral("/programs");
    // Written without started=, so the pid alone decides that it is dead.
    const QString staleFile = folder + QStringLiteral("/1.1.program");
    QFile stale(staleFile);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QStringLiteral("pid=%1\nclass=%2\ncontrol=qn-control-dead\ncreated=0\n")
                    .arg(pidOfFinishedProcess())
                    .arg(kMarkerClass)
                    .toUtf8());
    stale.close();

    const auto entries = qn::ProgramRegistry::entries();
    ASSERT_EQ(entries.size(), 1);
    // Only the live marker remains, and reading the registry deleted the stale file.
    EXPECT_EQ(entries[0].pid, QCoreApplication::applicationPid());
    EXPECT_FALSE(QFile::exists(staleFile));
}

TEST(ProgramRegistry, WaitingForAProgramEndsWhenItsMarkerStands)
{
    qn::test::TempEnv env;
    const qint64 self = QCoreApplication::applicationPid();
    // Nothing is published yet, so the wait runs out after 30 ms.
    EXPECT_FALSE(qn::ProgramRegistry::waitForProgram(self, 30));
    qn::TProgramMarker marker(kMarkerClass);
    // The marker publishes from this thread's event loop after 30 ms while another thread waits.
    QTimer::singleShot(30, &marker, [&marker] { marker.publish(); });
    QThread* waiter = QThread::create([self] { EXPECT_TRUE(qn::ProgramRegistry::waitForProgram(self, 3000)); });
    waiter->start();
    // The main thread keeps processing events so the timer fires while the waiter polls.
    while (!waiter->wait(5))
        QCoreApplication::processEvents();
    delete waiter;
}

TEST(ProcessLauncher, EndsOnlyProcessesItStartedOrThatAreRegistered)
{
    qn::test::TempEnv env;
    QProcess foreign;
    foreign.start(QStringLiteral("/bin/sleep"), {QStringLiteral("5")});
    ASSERT_TRUE(foreign.waitForStarted(5000));
    // A process started by QProcess directly is neither recorded by ProcessLauncher nor
    // registered, so end refuses it.
    EXPECT_FALSE(qn::ProcessLauncher::end(foreign.processId()));
    EXPECT_FALSE(qn::ProcessLauncher::end(QCoreApplication::applicationPid()));
    EXPECT_EQ(qn::ProcessLauncher::endByName(QStringLiteral("sleep")), 0);
    EXPECT_TRUE(qn::ProcessLauncher::isRunning(foreign.processId()));
    foreign.kill();
    foreign.waitForFinished(5000);

    EXPECT_EQ(qn::ProcessLauncher::start(QStringLiteral("sleep"), {QStringLiteral("5")}), 0);
    const qint64 pid = qn::ProcessLauncher::start(QStringLiteral("/bin/sleep"), {QStringLiteral("5")});
    ASSERT_GT(pid, 0);
    // Only the pid recorded by start matches the file name sleep, so exactly one process is ended.
    EXPECT_EQ(qn::ProcessLauncher::endByName(QStringLiteral("sleep")), 1);
    EXPECT_TRUE(qn::ProcessLauncher::waitForExit(pid, 3000));
}

} // namespace
