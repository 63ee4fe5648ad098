#pragma once

#include "linehub/jobs/queuedjob.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace qn {

// The job queue: one thread that runs the queued jobs one at a time, in arrival order.
// It wakes every poll interval and starts at most one job per wake.
class TQueueThread {
public:
    static constexpr int kPollMs = 50;

    // stopWaitMs bounds how long freeing the queue waits for a running job (< 0: until it
    // has ended).
    explicit TQueueThread(int pollMs = kPollMs, int stopWaitMs = 10000);
    // Frees the waiting jobs, tells a running job to stop (Stopping()), and waits for it
    // within the bound. No result is posted from then on.
    ~TQueueThread();
    TQueueThread(const TQueueThread&) = delete;
    TQueueThread& operator=(const TQueueThread&) = delete;

    // The queue owns the job from now on. With clearFirst the waiting jobs are freed first.
    void Enqueue(std::unique_ptr<TQueuedJob> job, bool clearFirst = false);
    // Waiting jobs; a running job is not counted.
    int QueueCount() const;
    // True while a job waits or runs.
    bool Busy() const;

    // Dispatches the calling thread's events until no job waits or runs. Ends early, false,
    // on a request to quit the application (which stays posted) or after timeoutMs (-1: no
    // limit).
    bool WaitForQueueEmpty(int timeoutMs = -1);

private:
    // Kept alive by the thread, so a thread left in a long job never touches freed memory.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::unique_ptr<TQueuedJob>> jobs;
        bool running = false;
        bool stopping = false;
        bool ended = false;
        std::shared_ptr<TQueueRunState> runState = std::make_shared<TQueueRunState>();
    };
    static void Run(std::shared_ptr<Shared> shared, int pollMs);
    static void RunJob(TQueuedJob& job);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    const int m_stopWaitMs;
    std::thread m_thread;
};

// The process-wide queue of linehub, created by the first Enqueue. Once it was freed, a job
// enqueued is dropped with a log line, until the queue is opened again.
void Enqueue(std::unique_ptr<TQueuedJob> job, bool clearFirst = false);
// Takes jobs again after FreeJobQueue (a server that starts).
void OpenJobQueue();
int QueueCount();
// Returns at once when no queue was ever created.
bool WaitForQueueEmpty(int timeoutMs = -1);
// Frees the process-wide queue: waiting jobs are dropped, a running job is told to stop and
// waited for until it has ended, and no result is posted any more. Whatever the jobs use may
// be freed after this. Jobs enqueued later are dropped.
void FreeJobQueue();

} // namespace qn
