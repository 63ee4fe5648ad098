/*
 * Checks that terminate kills only the exact process it identified. A changed start time is
 * refused, and so is a pid that was not started through ProcessLauncher or a process that has
 * already ended.
 */
#include "platform/processes/processlauncher.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qn;

namespace {

constexpr auto kSleep = "/bin/sleep";

} // namespace

TEST(ProcessLauncher, TerminateHitsOnlyTheProcessThatWasStarted)
{
    const qint64 pid = ProcessLauncher::start(QString::fromLatin1(kSleep), {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    const TStartedProcess started = ProcessLauncher::identify(pid);
    ASSERT_EQ(started.pid, pid);
    ASSERT_FALSE(started.startTime.isEmpty());

    // The same pid with another start time stands for a later process that reused it.
    TStartedProcess reused = started;
    // Appending a character keeps the pid but makes the start time differ, as a reused pid would.
    reused.startTime += '1';
    EXPECT_FALSE(ProcessLauncher::terminate(reused));
    EXPECT_TRUE(ProcessLauncher::isRunning(pid));

    EXPECT_TRUE(ProcessLauncher::terminate(started));
    EXPECT_TRUE(ProcessLauncher::waitForExit(pid, 5000));
    EXPECT_FALSE(ProcessLauncher::terminate(started));
}

TEST(ProcessLauncher, TerminateRefusesProcessesStartedElsewhere)
{
    QProcess other;
    other.start(QString::fromLatin1(kSleep), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_EQ(ProcessLauncher::identify(other.processId()).pid, 0);
    QFile statFile(QStringLiteral("/proc/%1/stat").arg(other.processId()));
    ASSERT_TRUE(statFile.open(QIODevice::ReadOnly));
    const QByteArray stat = statFile.readAll();
    // Field 19 after the command name, as ProcessStatFields counts it, so the refusal rests on the
    // pid being unknown, not on a wrong time.
    const QByteArray startTime = stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
    EXPECT_FALSE(ProcessLauncher::terminate({other.processId(), startTime}));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}
