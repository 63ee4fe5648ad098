#pragma once

#include "foundation/workers/workerthread.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qn {

// A small pool of workers fed through one queue. With one worker the jobs run one after
// the other in the order they were added.
class TWorkerThreadPool {
public:
    // shutdownWaitMs bounds how long shrinking or destroying the pool waits for a running job.
    explicit TWorkerThreadPool(int threadCount, int shutdownWaitMs = 5000);
    // Drops the jobs still queued, ends the workers and waits for their current jobs, within
    // the bound. The queue lives on with any worker still finishing.
    ~TWorkerThreadPool();
    TWorkerThreadPool(const TWorkerThreadPool&) = delete;
    TWorkerThreadPool& operator=(const TWorkerThreadPool&) = delete;

    // The pool owns the job from now on.
    void AddJob(std::unique_ptr<TWorkerThreadJob> job);
    void SetThreadCount(int count);
    int ThreadCount() const;
    int QueueCount() const { return m_queue->Count(); }
    // Waits until no job is queued or running; false on time-out.
    bool WaitIdle(int timeoutMs) { return m_queue->WaitIdle(timeoutMs); }

private:
    std::shared_ptr<TWorkerThreadJobList> m_queue = std::make_shared<TWorkerThreadJobList>();
    const int m_shutdownWaitMs;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<TWorkerThread>> m_workers;
};

} // namespace qn
