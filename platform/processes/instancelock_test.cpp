/*
 * Tests StartWhenLockFree: a restart asked for while this process holds the lock runs only after
 * the release, and a lock held by another object is waited for within the given limit. Starts
 * records, for each start, whether the lock was free at that moment.
 */
#include "platform/processes/instancelock.h"

#include "tests/support/tempenv.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace qn;

namespace {

const QString kLock = QStringLiteral("QN-Restart-Test");

// A start that records whether the lock was free when it ran.
struct Starts {
    TProgramStart start()
    {
        return [this] {
            freeAtStart.push_back(!NamedMutexHeld(kLock));
            // A fixed pid that the tests compare against the returned value.
            return qint64(4711);
        };
    }
    std::vector<bool> freeAtStart;
};

} // namespace

TEST(InstanceLock, RestartOfTheHoldingProgramStartsOnlyAfterTheRelease)
{
    test::TempEnv env;
    Starts starts;
    auto lock = std::make_unique<TInstanceLock>(kLock);
    ASSERT_TRUE(lock->TryLock());
    EXPECT_TRUE(NamedMutexHeld(kLock));
    // A second object of the same name is refused even inside this process.
    TInstanceLock second(kLock);
    EXPECT_FALSE(second.TryLock());

    // The lock is in this process's held list, so the start is queued and 0 returned.
    EXPECT_EQ(StartWhenLockFree(kLock, starts.start(), 50), 0); // not started yet
    EXPECT_TRUE(starts.freeAtStart.empty());
    // Destroying the lock runs Release, which unlocks before the queued start runs, so it finds
    // the lock free.
    lock.reset();
    EXPECT_EQ(starts.freeAtStart, std::vector<bool> {true});

    // Released once, the lock has nothing left to start.
    ASSERT_TRUE(second.TryLock());
    second.Release();
    EXPECT_EQ(starts.freeAtStart.size(), 1u);
}

TEST(InstanceLock, LockHeldElsewhereIsWaitedForWithinTheLimit)
{
    test::TempEnv env;
    const struct {
        const char* name;
        QString lockName;
        int holdMs; // -1: nobody holds it; 0: held for the whole test
        int waitMs;
        bool started;
    } cases[] = {
        {"free", kLock, -1, 50, true},
        {"no lock name", QString(), 0, 50, true},
        {"released in time", kLock, 30, 2000, true},
        {"held past the wait", kLock, 0, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Starts starts;
        TNamedMutex other(kLock); // another program's lock
        if (c.holdMs >= 0) {
            ASSERT_TRUE(other.tryLock());
        }
        // Unlocks after holdMs only when holdMs is positive; with 0 or -1 the thread does nothing.
        // Example: "released in time" frees the lock after 30 ms, well inside its 2000 ms wait.
        QThread* releaser = QThread::create([&other, &c] {
            if (c.holdMs > 0) {
                QThread::msleep(c.holdMs);
                other.unlock();
            }
        });
        releaser->start();
        // With an empty name the start runs at once although the lock is held, as the "no lock
        // name" row checks.
        const qint64 pid = StartWhenLockFree(c.lockName, starts.start(), c.waitMs);
        releaser->wait();
        delete releaser;
        EXPECT_EQ(pid, c.started ? 4711 : 0);
        // A start that never ran leaves no record; one that ran leaves exactly one.
        EXPECT_EQ(starts.freeAtStart.size(), c.started ? 1u : 0u);
    }
}
