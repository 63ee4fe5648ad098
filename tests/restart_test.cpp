// A program that restarts itself while it still holds its single-instance lock: the new
// instance starts only once the old one has let go, and so gets the lock.
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;

namespace {

QStringList LogLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(RestartProcesses, NewInstanceStartsOnceTheOldOneReleasedItsLock)
{
    test::TempEnv env;
    const QString log = env.path(u"restart.log"_qs);
    test::ProgramProcesses programs;
    QProcess* first = programs.Start(u"qn_testapp"_qs, {u"restart"_qs, u"QN-Restart-Test"_qs, log});
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitCode(), 0);
    // The restarted instance is not a child of the test: it shows itself in the log only.
    EXPECT_TRUE(QTest::qWaitFor([&log] { return LogLines(log).size() >= 2; }, 20000));
    const QStringList lines = LogLines(log);
    ASSERT_EQ(lines.size(), 2) << lines.join(u" / "_qs).toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"LOCKED "_qs)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"LOCKED "_qs)) << lines[1].toStdString();
    EXPECT_NE(lines[1], lines[0]); // another process
}
