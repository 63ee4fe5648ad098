/*
 * A job queue served by one thread, which the first Add starts and which then waits for further
 * jobs. That thread runs jobs in order while holding m_lock only between jobs, so Add and WaitIdle
 * are not blocked while a job runs. m_running covers the time after a job leaves the deque until
 * it finishes, so WaitIdle cannot return while a job is still running.
 */
#include "foundation/workers/serialqueue.h"

namespace qn {

TSerialQueue::~TSerialQueue()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    // A queue that never received a job has no thread to join.
    if (m_thread.joinable())
        m_thread.join();
}

void TSerialQueue::Add(std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] {
                std::unique_lock guard(m_lock);
                for (;;) {
                    m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
                    // Being woken by the stop flag does not end the loop until the deque is empty,
                    // so queued jobs still run.
                    if (m_jobs.empty())
                        return; // stopped with nothing left
                    std::function<void()> next = std::move(m_jobs.front());
                    m_jobs.pop_front();
                    m_running = true;
                    guard.unlock();
                    next();
                    // The job's captured state is destroyed before the lock is taken again.
                    next = nullptr;
                    guard.lock();
                    m_running = false;
                    if (m_jobs.empty())
                        m_idle.notify_all();
                }
            });
        }
    }
    m_wake.notify_one();
}

void TSerialQueue::WaitIdle()
{
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [this] { return m_jobs.empty() && !m_running; });
}

} // namespace qn
