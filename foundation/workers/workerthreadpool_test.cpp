/*
 * Checks the pool through jobs built from lambdas: FIFO order on one worker thread, workers
 * surviving throwing jobs, resizing, and destruction with queued, running and stuck jobs. FnJob
 * bumps a shared counter when it is destroyed, so a test can confirm that every job the pool owned
 * was freed. TGate holds jobs inside Pass until the test opens it, which lets a test see how many
 * jobs run at once.
 */
#include "foundation/workers/workerthreadpool.h"

#include "tests/support/gate.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using qn::TWorkerThread;

// A job made of a function, counting how many of its kind were freed.
class FnJob final : public qn::TWorkerThreadJob {
public:
    FnJob(std::function<void(TWorkerThread&)> fn, std::shared_ptr<std::atomic<int>> freed = {})
        : m_fn(std::move(fn))
        , m_freed(std::move(freed))
    {
    }
    ~FnJob() override
    {
        // The counter is held by shared pointer, so it stays valid however long the job outlives
        // the code that made it.
        if (m_freed)
            ++*m_freed;
    }
    void Execute(TWorkerThread& worker) override { m_fn(worker); }

private:
    std::function<void(TWorkerThread&)> m_fn;
    std::shared_ptr<std::atomic<int>> m_freed;
};

using qn::test::TGate;

TEST(TWorkerThreadPool, OneWorkerRunsJobsInOrderOnOneThread)
{
    qn::TWorkerThreadPool pool(1);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 50; ++i) {
        // Each job records its index and thread under the mutex, and the checks then need order 0
        // to 49 on one thread other than the test's own.
        pool.AddJob(std::make_unique<FnJob>([&, i](TWorkerThread&) {
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        }));
    }
    ASSERT_TRUE(pool.WaitIdle(5000));
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    for (auto id : threads)
        EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(TWorkerThreadPool, FailingJobsNeverStopTheWorker)
{
    qn::TWorkerThreadPool pool(1);
    auto freed = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> ran {0};
    // One job throws a standard exception and one throws an int; the worker must still run the
    // other two and free all four.
    pool.AddJob(std::make_unique<FnJob>([](TWorkerThread&) { throw std::runtime_error("boom"); }, freed));
    pool.AddJob(std::make_unique<FnJob>([&](TWorkerThread&) { ++ran; }, freed));
    pool.AddJob(std::make_unique<FnJob>([](TWorkerThread&) { throw 42; }, freed));
    pool.AddJob(std::make_unique<FnJob>([&](TWorkerThread&) { ++ran; }, freed));
    ASSERT_TRUE(pool.WaitIdle(5000));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(*freed, 4);
}

TEST(TWorkerThreadPool, ThreadCountGrowsAndShrinks)
{
    qn::TWorkerThreadPool pool(1);
    pool.SetThreadCount(3);
    EXPECT_EQ(pool.ThreadCount(), 3);
    TGate gate;
    for (int i = 0; i < 3; ++i)
        pool.AddJob(std::make_unique<FnJob>([&](TWorkerThread& w) { gate.Pass([&w] { return w.Terminated(); }); }));
    // Three jobs can only be waiting inside Pass at the same time if there are three workers.
    EXPECT_TRUE(gate.WaitForWaiting(3)); // three jobs at once: three workers
    gate.Open();
    ASSERT_TRUE(pool.WaitIdle(5000));

    pool.SetThreadCount(1);
    EXPECT_EQ(pool.ThreadCount(), 1);
    std::atomic<int> ran {0};
    for (int i = 0; i < 5; ++i)
        pool.AddJob(std::make_unique<FnJob>([&](TWorkerThread&) { ++ran; }));
    ASSERT_TRUE(pool.WaitIdle(5000));
    EXPECT_EQ(ran, 5);
}

TEST(TWorkerThreadPool, DestroyingWithJobsQueuedAndRunningEndsCleanly)
{
    auto freed = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> ran {0};
    TGate gate;
    QDeadlineTimer bound(3000);
    {
        qn::TWorkerThreadPool pool(2);
        for (int i = 0; i < 2; ++i)
            pool.AddJob(std::make_unique<FnJob>([&](TWorkerThread& w) { gate.Pass([&w] { return w.Terminated(); }); }, freed));
        ASSERT_TRUE(gate.WaitForWaiting(2));
        // Queued behind the two blocked jobs, these never start: the destructor clears them, so
        // ran stays 0 and freed is 2 running plus 100 queued, 102.
        for (int i = 0; i < 100; ++i)
            pool.AddJob(std::make_unique<FnJob>([&](TWorkerThread&) { ++ran; }, freed));
    } // the running jobs see Terminated() and return
    EXPECT_FALSE(bound.hasExpired());
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(*freed, 102);
}

TEST(TWorkerThreadPool, QueueOutlivesAWorkerLeftInItsJob)
{
    auto freed = std::make_shared<std::atomic<int>>(0);
    auto gate = std::make_shared<TGate>();
    std::atomic<bool> sawTerminated {false};
    QDeadlineTimer bound(3000);
    {
        // A 50 ms shutdown wait lets the destructor leave this job behind, well inside the 3000 ms
        // bound.
        qn::TWorkerThreadPool pool(1, 50);
        // This job ignores the request to stop; the pool must not wait for it forever.
        pool.AddJob(std::make_unique<FnJob>(
            [gate, &sawTerminated](TWorkerThread& w) {
                gate->Pass();
                sawTerminated = w.Terminated();
            },
            freed));
        ASSERT_TRUE(gate->WaitForWaiting(1));
    }
    EXPECT_FALSE(bound.hasExpired());
    // Nothing is freed yet: the left worker still holds its job, and that job reads Terminated
    // only once the gate opens.
    EXPECT_EQ(*freed, 0);
    gate->Open(); // the left worker now finishes and uses its worker and queue
    QDeadlineTimer done(5000);
    while (*freed == 0 && !done.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(*freed, 1);
    EXPECT_TRUE(sawTerminated);
}

} // namespace
