/*
 * Runs jobs on a bounded set of threads started on demand. Add queues a job and starts a worker
 * only when waiting jobs outnumber idle workers and the limit allows. Workers share one mutex and
 * condition variable, take jobs from the front and run them unlocked. Stop empties the queue,
 * wakes every worker and joins them, and no job is accepted afterwards.
 */
#include "datagate/extension/extensionpool.h"

#include <exception>

namespace qn {

TExtensionPool::TExtensionPool(int maxWorkers, TOnError onError)
    : m_maxWorkers(qMax(1, maxWorkers)), m_onError(std::move(onError))
{
}

TExtensionPool::~TExtensionPool()
{
    Stop();
}

void TExtensionPool::Add(TJob job)
{
    std::lock_guard lock(m_lock);
    if (m_stopping)
        return;
    m_waiting.push_back(std::move(job));
    // For example, with 2 idle workers and this job making 3 waiting, a thread starts if fewer
    // than m_maxWorkers exist. Workers only end at Stop, so the thread count never passes the
    // limit.
    if (int(m_waiting.size()) > m_idle && int(m_workers.size()) < m_maxWorkers) {
        // Counted idle at once: a worker that has not taken its job yet is not yet busy.
        ++m_idle;
        m_workers.emplace_back([this] { Work(); });
    }
    m_changed.notify_one();
}

void TExtensionPool::Stop()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        // Jobs not yet taken are discarded. Running jobs finish first, since a worker checks
        // m_stopping only between jobs.
        m_waiting.clear();
        workers.swap(m_workers);
        m_changed.notify_all();
    }
    // Joining happens outside the lock, because each worker needs the lock to leave its wait.
    for (std::thread& worker : workers)
        worker.join();
}

int TExtensionPool::Running()
{
    std::lock_guard lock(m_lock);
    return m_running;
}

int TExtensionPool::Waiting()
{
    std::lock_guard lock(m_lock);
    return int(m_waiting.size());
}

void TExtensionPool::Work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        // A stop wins over jobs still waiting.
        if (m_stopping)
            return;
        TJob job = std::move(m_waiting.front());
        m_waiting.pop_front();
        --m_idle;
        ++m_running;
        // The lock is released during the job so Add and the other workers can proceed. m_running
        // counts the job meanwhile.
        lock.unlock();
        QString error;
        try {
            job();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unbekannter Fehler");
        }
        // The callback runs on this worker thread without the lock held.
        if (!error.isNull() && m_onError)
            m_onError(error);
        lock.lock();
        --m_running;
        ++m_idle;
    }
}

} // namespace qn
