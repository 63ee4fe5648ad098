/*
 * Exercises TExtensionPool only through its public calls. Jobs block on a Gate that the test opens
 * step by step, and waitUntil polls Running and Waiting until the expected counts appear. Each
 * test that holds jobs also keeps an OpenAtEnd, declared after the pool and therefore destroyed
 * before it, so that on an early exit its destructor opens the gate before the pool's destructor
 * runs.
 */
#include "datagate/extension/extensionpool.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace qn;

namespace {

// Checks every 2 ms for up to 10 seconds and returns false if the condition never held, so the
// ASSERT that wraps it fails instead of hanging.
bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Jobs that hold until the test lets them go.
struct Gate {
    void Hold()
    {
        std::unique_lock lock(mutex);
        // Each Release adds permits and each held job uses up one, so Release(1) lets exactly one
        // job through.
        changed.wait(lock, [this] { return open > 0; });
        --open;
    }
    void Release(int count)
    {
        std::lock_guard lock(mutex);
        open += count;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    int open = 0;
};

// Lets every held job go when a test ends early, so that the pool can be stopped.
struct OpenAtEnd {
    Gate& gate;
    // 1000 permits is far more than the 12 jobs any test holds, so every held job is let through.
    ~OpenAtEnd() { gate.Release(1000); }
};

} // namespace

TEST(ExtensionPool, TenRunAtOnceAndTheRestStartInOrder)
{
    Gate gate;
    std::mutex orderLock;
    std::vector<int> started;
    TExtensionPool pool(10, {});
    OpenAtEnd openAtEnd {gate};
    for (int i = 0; i < 12; ++i) {
        pool.Add([&, i] {
            {
                std::lock_guard lock(orderLock);
                started.push_back(i);
            }
            gate.Hold();
        });
    }
    ASSERT_TRUE(waitUntil([&] { return pool.Running() == 10; }));
    // The pause gives a pool that starts more than ten jobs time to show it before the counts are
    // checked a second time.
    QThread::msleep(50);
    EXPECT_EQ(pool.Running(), 10);
    EXPECT_EQ(pool.Waiting(), 2);
    gate.Release(1);
    // Releasing one job frees a worker, which takes job 10 from the queue and leaves only job 11
    // waiting.
    ASSERT_TRUE(waitUntil([&] { return pool.Waiting() == 1; }));
    gate.Release(11);
    ASSERT_TRUE(waitUntil([&] { return pool.Running() == 0 && pool.Waiting() == 0; }));
    ASSERT_EQ(started.size(), 12u);
    // Jobs 10 and 11 waited in the queue, so they must start last and in the order they were
    // added.
    EXPECT_EQ(started[10], 10);
    EXPECT_EQ(started[11], 11);
}

TEST(ExtensionPool, AnErrorEndsOnlyItsOwnRun)
{
    std::mutex errorLock;
    QStringList errors;
    TExtensionPool pool(10, [&](const QString& error) {
        std::lock_guard lock(errorLock);
        errors << error;
    });
    for (int i = 0; i < 20; ++i)
        pool.Add([] { throw std::runtime_error("kaputt"); });
    pool.Add([] { throw 42; });
    std::atomic<int> ran {0};
    for (int i = 0; i < 10; ++i)
        pool.Add([&] { ++ran; });
    const auto errorCount = [&] {
        std::lock_guard lock(errorLock);
        return errors.size();
    };
    // 20 runtime_error jobs plus one int throw make 21 errors, and all ten counting jobs still run
    // afterwards.
    ASSERT_TRUE(waitUntil([&] { return ran == 10 && errorCount() == 21; }));
    std::lock_guard lock(errorLock);
    // Only the std::exception jobs report "kaputt"; the thrown int yields a different text, which
    // is why the expected count is 20 and not 21.
    EXPECT_EQ(errors.count(QStringLiteral("kaputt")), 20);
}

TEST(ExtensionPool, StopDropsWaitingJobsWaitsForRunningOnesAndRefusesNewOnes)
{
    Gate gate;
    std::atomic<int> ran {0};
    TExtensionPool pool(1, {});
    OpenAtEnd openAtEnd {gate};
    pool.Add([&] {
        gate.Hold();
        ++ran;
    });
    pool.Add([&] { ++ran; });
    ASSERT_TRUE(waitUntil([&] { return pool.Running() == 1 && pool.Waiting() == 1; }));
    std::thread stopper([&] { pool.Stop(); });
    // Stop runs on its own thread because it blocks until the held job ends. The queue emptying
    // while that job is still held shows that Stop drops the waiting jobs before it waits.
    ASSERT_TRUE(waitUntil([&] { return pool.Waiting() == 0; }));
    gate.Release(1);
    stopper.join();
    EXPECT_EQ(pool.Running(), 0);
    // After Stop, Add is ignored, so ran stays at 1, counted by the held job alone.
    pool.Add([&] { ++ran; });
    EXPECT_EQ(pool.Waiting(), 0);
    EXPECT_EQ(ran.load(), 1);
}
