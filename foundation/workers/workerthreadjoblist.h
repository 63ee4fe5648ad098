#pragma once

#include "foundation/workers/workerthreadjob.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace qn {

// The pool's queue: jobs first in, first out. Workers hold it by shared pointer, so it
// stays alive for a worker that is still finishing a job when the pool has gone.
class TWorkerThreadJobList {
public:
    void Add(std::unique_ptr<TWorkerThreadJob> job);

    // Waits for a job; null once `stop` is set (after Wake).
    std::unique_ptr<TWorkerThreadJob> Take(const std::atomic<bool>& stop);
    // Marks a job taken by Take as finished.
    void JobDone();
    // Wakes every waiting worker so that it looks at its stop flag.
    void Wake();
    // Frees the jobs still waiting.
    void Clear();

    int Count() const;
    // Waits until no job is waiting or running; false on time-out.
    bool WaitIdle(int timeoutMs);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TWorkerThreadJob>> m_jobs;
    int m_running = 0;
};

} // namespace qn
