#pragma once

#include "foundation/workers/workerthreadjoblist.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qn {

// A worker of the pool: takes jobs from the shared queue until told to terminate. Its
// thread holds the worker and the queue alive, so a worker that is left behind (detached)
// at shutdown never touches freed memory.
class TWorkerThread : public std::enable_shared_from_this<TWorkerThread> {
public:
    static std::shared_ptr<TWorkerThread> Start(std::shared_ptr<TWorkerThreadJobList> queue);
    ~TWorkerThread();

    bool Terminated() const { return m_terminated.load(); }
    // Asks the worker to end after its current job.
    void Terminate();
    // Waits at most timeoutMs for the thread to end, then joins it; a thread still in a job
    // is left to finish on its own. False in that case.
    bool Finish(int timeoutMs);

private:
    explicit TWorkerThread(std::shared_ptr<TWorkerThreadJobList> queue);
    void Run();
    void RunJob(TWorkerThreadJob& job);

    std::shared_ptr<TWorkerThreadJobList> m_queue;
    std::atomic<bool> m_terminated {false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace qn
