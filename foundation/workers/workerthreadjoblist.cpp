/*
 * A job queue shared by the pool's workers, with a single condition variable, m_changed, signalled
 * on every change. Workers block in Take. m_running counts jobs that have been taken and whose
 * JobDone has not yet been called. This lets WaitIdle wait for both an empty queue and no running
 * jobs.
 */
#include "foundation/workers/workerthreadjoblist.h"

namespace qn {

void TWorkerThreadJobList::Add(std::unique_ptr<TWorkerThreadJob> job)
{
    // A null job is ignored, so it never reaches a worker.
    if (!job)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

std::unique_ptr<TWorkerThreadJob> TWorkerThreadJobList::Take(const std::atomic<bool>& stop)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return stop.load() || !m_jobs.empty(); });
    // The stop flag wins even when jobs are waiting, and those jobs stay in the queue.
    if (stop.load())
        return nullptr;
    auto job = std::move(m_jobs.front());
    m_jobs.pop_front();
    ++m_running;
    return job;
}

void TWorkerThreadJobList::JobDone()
{
    {
        std::lock_guard lock(m_mutex);
        --m_running;
    }
    m_changed.notify_all();
}

void TWorkerThreadJobList::Wake()
{
    // Taking the lock orders the wake after a worker's check of its flag.
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

void TWorkerThreadJobList::Clear()
{
    // The dropped jobs are destroyed when this function returns, after the lock has been released.
    std::deque<std::unique_ptr<TWorkerThreadJob>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_jobs);
    }
    // The notify lets WaitIdle callers re-check, now that the queue is empty.
    m_changed.notify_all();
}

int TWorkerThreadJobList::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_jobs.size());
}

bool TWorkerThreadJobList::WaitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns false if the queue still has jobs or running work when timeoutMs runs out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_jobs.empty() && m_running == 0; });
}

} // namespace qn
