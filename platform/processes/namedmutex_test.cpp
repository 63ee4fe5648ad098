/*
 * Checks that two mutexes of one name exclude each other while a mutex of another name does not.
 * It also checks that a timed lock gives up, and that a waiting lock wins once the holder unlocks
 * from another thread.
 */
#include "platform/processes/namedmutex.h"

#include "tests/support/tempenv.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(NamedMutex, HoldersOfOneNameExcludeEachOtherUntilUnlocked)
{
    qn::test::TempEnv env;
    qn::TNamedMutex first(QStringLiteral("Global\\QN-Single/Instance"));
    qn::TNamedMutex second(QStringLiteral("Global\\QN-Single/Instance"));
    qn::TNamedMutex other(QStringLiteral("another"));

    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.lockFilePath().startsWith(env.path(QStringLiteral("runtime"))));
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(other.tryLock());

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(second.lock(50));
    EXPECT_LT(timer.elapsed(), 1000);

    // A waiter gets the lock as soon as the holder lets go.
    QThread* releaser = QThread::create([&first] {
        QThread::msleep(20);
        first.unlock();
    });
    releaser->start();
    EXPECT_TRUE(second.lock(2000));
    releaser->wait();
    delete releaser;
    // second now holds the file lock, so the flock that first tries again is refused.
    EXPECT_FALSE(first.tryLock());
}

} // namespace
