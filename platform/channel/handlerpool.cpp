/*
 * A pool of detached worker threads fed from a shared job queue under one mutex. start() queues a
 * job and spawns a thread when the idle threads cannot cover the queue and the limit allows;
 * otherwise it wakes one. Idle threads exit after 30 seconds without work, or once the pool
 * closes. Each thread holds the State through a shared_ptr, so it outlives the pool while jobs
 * still run.
 */
#include "platform/channel/handlerpool.h"

#include <QLoggingCategory>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

Q_LOGGING_CATEGORY(lcHandlerPool, "qn.platform.handlerpool")

namespace qn {

namespace {
constexpr auto kIdleExpiry = std::chrono::seconds(30);
}

struct THandlerPool::State {
    std::mutex mutex;
    std::condition_variable wake;    // a job or the end for idle threads
    std::condition_variable drained; // no job queued or running
    std::deque<std::function<void()>> jobs;
    int maxThreads = 1;
    int threads = 0;
    int idle = 0;
    int busy = 0;
    bool closing = false;

    static void run(const std::shared_ptr<State>& self);
};

void THandlerPool::State::run(const std::shared_ptr<State>& self)
{
    std::unique_lock lock(self->mutex);
    for (;;) {
        ++self->idle;
        // The predicate sends spurious wakeups back to waiting; woke is false only when 30 s
        // passed with no job and no closing.
        const bool woke = self->wake.wait_for(lock, kIdleExpiry, [&] { return !self->jobs.empty() || self->closing; });
        --self->idle;
        // While closing, a thread exits only once the queue is empty, so jobs already queued still
        // run.
        if (!woke || self->jobs.empty()) {
            --self->threads;
            return;
        }
        std::function<void()> job = std::move(self->jobs.front());
        self->jobs.pop_front();
        ++self->busy;
        lock.unlock();
        job(); // jobs catch their own exceptions
        // The job is destroyed before the lock is taken again, so its captures are released
        // outside the mutex.
        job = nullptr;
        lock.lock();
        --self->busy;
        if (self->busy == 0 && self->jobs.empty())
            self->drained.notify_all();
    }
}

THandlerPool::THandlerPool(int threads)
    : d(std::make_shared<State>())
{
    d->maxThreads = std::max(1, threads);
}

THandlerPool::~THandlerPool()
{
    std::lock_guard lock(d->mutex);
    d->closing = true;
    d->wake.notify_all();
}

// A thread is woken after the lock is let go, so that it does not wake only to wait for it.
void THandlerPool::start(std::function<void()> job)
{
    std::unique_lock lock(d->mutex);
    d->jobs.push_back(std::move(job));
    // Example: with 1 idle thread and 2 queued jobs, a thread is started if fewer than maxThreads
    // exist.
    if (d->idle < static_cast<int>(d->jobs.size()) && d->threads < d->maxThreads) {
        try {
            std::thread([self = d] { State::run(self); }).detach();
            ++d->threads;
            return;
        } catch (const std::system_error& e) {
            // The queued job waits for a thread that is already there.
            qCWarning(lcHandlerPool) << "no new handler thread:" << e.what();
        }
    }
    lock.unlock();
    d->wake.notify_one();
}

bool THandlerPool::startOnIdle(std::function<void()>&& job)
{
    {
        std::lock_guard lock(d->mutex);
        // A job is accepted only while idle threads outnumber queued jobs, so it never waits
        // behind others.
        if (d->idle <= static_cast<int>(d->jobs.size()))
            return false;
        d->jobs.push_back(std::move(job));
    }
    d->wake.notify_one();
    return true;
}

bool THandlerPool::waitForDone(int timeoutMs)
{
    std::unique_lock lock(d->mutex);
    return d->drained.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                               [&] { return d->busy == 0 && d->jobs.empty(); });
}

int THandlerPool::running() const
{
    std::lock_guard lock(d->mutex);
    return d->busy;
}

} // namespace qn
