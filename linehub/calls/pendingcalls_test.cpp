/*
 * Checks TPendingCalls::Load against a folder seeded with one good call, old and fresh
 * half-written temporaries and a broken call file. A message handler captures the log output so
 * the warnings can be counted.
 */
#include "linehub/calls/pendingcalls.h"

#include "tests/support/tempenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Filled by Log while the handler is installed, and cleared before each Load.
QStringList logged;

void Log(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged.append(text);
}

bool Put(const QString& path, const QByteArray& bytes, const QDateTime& modified = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // The time is set only when one is given, and on the open file, so a temporary can look older
    // than the object that loads it.
    return !modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// A kill within a ring leaves a write half done; a file a user or a broken disk spoilt stays
// unreadable. Neither is met again at every start.
TEST(PendingCalls, LeftoversOfAnEarlierRunAreClearedAtTheStartAndAnUnreadableCallIsMovedAsideOnce)
{
    test::TempEnv env;
    const QString folder = env.path(u"pending"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    // A minute back, so these files are clearly older than any TPendingCalls made below, even with
    // coarse file times.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-60);
    const TPendingCall good {u"000000000000001-000001"_qs, u"2026\\07\\08\\"_qs, u"A.EML"_qs, u"0301"_qs, {}, true, u"Anna"_qs, 0, {}};
    ASSERT_TRUE(TPendingCalls(folder).Write(good).isEmpty());
    ASSERT_TRUE(Put(folder + u"/000000000000001-000001.call.Ab3xYz"_qs, "{\"FileNa", earlier));
    ASSERT_TRUE(Put(folder + u"/000000000000002-000002.call.q9W2e1"_qs, "", earlier));
    ASSERT_TRUE(Put(folder + u"/000000000000003-000003.call"_qs, "\x01\x02 kaputt", earlier));

    const TPendingCalls pending(folder);
    // Written while this run goes on: a write under way is no leftover.
    ASSERT_TRUE(Put(folder + u"/000000000000004-000004.call.Zz9Zz9"_qs, "{"));

    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Log);
    const QList<TPendingCall> first = pending.Load();
    const QStringList firstLog = logged;
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    logged.clear();
    const QList<TPendingCall> second = TPendingCalls(folder).Load();
    qInstallMessageHandler(previous);

    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.front().key, good.key);
    EXPECT_EQ(first.front().caller, u"0301"_qs);
    // Only the good call and the fresh temporary remain. The broken file sits in "unreadable",
    // which the Files filter leaves out.
    EXPECT_EQ(left, (QStringList {u"000000000000001-000001.call"_qs, u"000000000000004-000004.call.Zz9Zz9"_qs}));
    EXPECT_EQ(QDir(folder + u"/unreadable"_qs).entryList(QDir::Files), QStringList {u"000000000000003-000003.call"_qs});
    ASSERT_EQ(firstLog.size(), 1) << firstLog.join(u'\n').toStdString();
    EXPECT_TRUE(firstLog.front().contains(u"000000000000003-000003.call"_qs));
    EXPECT_EQ(second.size(), 1);
    // The second Load finds nothing to move, so it logs nothing.
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

} // namespace
