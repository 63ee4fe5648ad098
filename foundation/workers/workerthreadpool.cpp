/*
 * Keeps a resizable set of worker threads that all take jobs from one shared queue, and AddJob
 * only hands a job to that queue. Resizing holds the pool's mutex throughout, so ThreadCount
 * reports either the old size or the new one.
 */
#include "foundation/workers/workerthreadpool.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <algorithm>

namespace qn {

Q_DECLARE_LOGGING_CATEGORY(lcWorker)

TWorkerThreadPool::TWorkerThreadPool(int threadCount, int shutdownWaitMs)
    : m_shutdownWaitMs(std::max(shutdownWaitMs, 0))
{
    SetThreadCount(threadCount);
}

TWorkerThreadPool::~TWorkerThreadPool()
{
    m_queue->Clear();
    SetThreadCount(0);
    m_queue->Clear();
}

void TWorkerThreadPool::AddJob(std::unique_ptr<TWorkerThreadJob> job)
{
    m_queue->Add(std::move(job));
}

void TWorkerThreadPool::SetThreadCount(int count)
{
    count = std::max(count, 0);
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<TWorkerThread>> leaving;
    while (static_cast<int>(m_workers.size()) > count) {
        leaving.push_back(std::move(m_workers.back()));
        m_workers.pop_back();
    }
    for (auto& worker : leaving)
        worker->Terminate();
    // One deadline covers all leaving workers: with 5000 ms and three of them, the waits total
    // about 5000 ms at most, since each Finish gets only the time that remains.
    const QDeadlineTimer deadline(m_shutdownWaitMs);
    for (auto& worker : leaving) {
        if (!worker->Finish(static_cast<int>(deadline.remainingTime())))
            qCWarning(lcWorker) << "a worker still runs its job after" << m_shutdownWaitMs << "ms; left to finish";
    }
    while (static_cast<int>(m_workers.size()) < count)
        m_workers.push_back(TWorkerThread::Start(m_queue));
}

int TWorkerThreadPool::ThreadCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_workers.size());
}

} // namespace qn
