/*
 * Runs queued jobs on one worker thread and keeps a process-wide queue that is created on demand.
 * Enqueue adds jobs to Shared under its mutex. Run wakes each poll interval, takes the front job
 * and runs it with the lock released. The destructor drops the waiting jobs, sets both stopping
 * flags, then joins the thread or detaches it once the wait bound passes. The free functions guard
 * the global queue with their own mutex, and FreeJobQueue refuses new jobs until OpenJobQueue is
 * called.
 */
#include "linehub/jobs/queuethread.h"

#include "platform/system/messagepump.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <exception>

namespace qn {

Q_LOGGING_CATEGORY(lcJobs, "qn.jobs")

TQueueThread::TQueueThread(int pollMs, int stopWaitMs)
    : m_stopWaitMs(stopWaitMs)
{
    // The thread gets its own copy of the shared pointer, which keeps Shared alive even after this
    // object is gone. A pollMs below 1 is raised to 1.
    m_thread = std::thread(&TQueueThread::Run, m_shared, std::max(pollMs, 1));
}

TQueueThread::~TQueueThread()
{
    // Waiting jobs are moved out under the lock and freed after the wake-up, so their destructors
    // run without the mutex held.
    std::deque<std::unique_ptr<TQueuedJob>> waiting;
    {
        std::lock_guard lock(m_shared->mutex);
        waiting.swap(m_shared->jobs);
        m_shared->stopping = true;
    }
    {
        // From here on no job posts a result.
        std::lock_guard lock(m_shared->runState->postMutex);
        // Taking postMutex lets a post that is already under way finish before the flag is set.
        m_shared->runState->stopping = true;
    }
    // Wakes Run from its poll wait at once instead of at the end of the interval.
    m_shared->changed.notify_all();
    waiting.clear();

    std::unique_lock lock(m_shared->mutex);
    const auto hasEnded = [this] { return m_shared->ended; };
    // With m_stopWaitMs below 0 the wait has no limit. With the default 10000, a job still running
    // after 10 s leaves ended false.
    bool ended = true;
    if (m_stopWaitMs < 0)
        m_shared->changed.wait(lock, hasEnded);
    else
        ended = m_shared->changed.wait_for(lock, std::chrono::milliseconds(m_stopWaitMs), hasEnded);
    lock.unlock();
    if (ended) {
        m_thread.join();
    } else {
        qCWarning(lcJobs) << "a job still runs after" << m_stopWaitMs << "ms; left to finish";
        // The detached thread keeps its own reference to Shared and ends when its job returns.
        m_thread.detach();
    }
}

void TQueueThread::Enqueue(std::unique_ptr<TQueuedJob> job, bool clearFirst)
{
    // Declared before the lock, so the dropped jobs are destroyed only after the mutex is
    // released.
    std::deque<std::unique_ptr<TQueuedJob>> dropped;
    std::lock_guard lock(m_shared->mutex);
    if (clearFirst)
        dropped.swap(m_shared->jobs);
    // Once the destructor has begun, a new job is freed here without running. A job that is
    // accepted is bound to runState, so it sees stopping and its posts are guarded.
    if (job && !m_shared->stopping) {
        job->BindToQueue(m_shared->runState);
        m_shared->jobs.push_back(std::move(job));
    }
}

int TQueueThread::QueueCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return static_cast<int>(m_shared->jobs.size());
}

bool TQueueThread::Busy() const
{
    std::lock_guard lock(m_shared->mutex);
    // running covers the job already taken off the deque, which QueueCount no longer counts.
    return m_shared->running || !m_shared->jobs.empty();
}

bool TQueueThread::WaitForQueueEmpty(int timeoutMs)
{
    constexpr int kSliceMs = 10;
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (Busy()) {
        if (deadline.hasExpired())
            return false;
        // Dispatches events in 10 ms slices, so results posted to this thread arrive while it
        // waits.
        if (PumpMessagesFor(kSliceMs))
            return false;
    }
    return true;
}

void TQueueThread::Run(std::shared_ptr<Shared> shared, int pollMs)
{
    std::unique_lock lock(shared->mutex);
    while (!shared->stopping) {
        // Enqueue does not wake the thread: a job starts with the next wake.
        if (shared->changed.wait_for(lock, std::chrono::milliseconds(pollMs), [&] { return shared->stopping; }))
            break;
        if (shared->jobs.empty())
            continue;
        std::unique_ptr<TQueuedJob> job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        shared->running = true;
        // The lock is released while the job runs, so Enqueue, Busy and the destructor are not
        // held up by it.
        lock.unlock();
        RunJob(*job);
        // The job is destroyed on this thread before running is cleared, so Busy stays true until
        // the job is gone.
        job.reset();
        lock.lock();
        shared->running = false;
    }
    // Set under the lock and notified, so the destructor's wait sees it.
    shared->ended = true;
    shared->changed.notify_all();
}

void TQueueThread::RunJob(TQueuedJob& job)
{
    // A failing job is dropped without a result; the queue goes on.
    try {
        job.Execute();
    } catch (const std::exception& e) {
        qCWarning(lcJobs) << "queued job failed:" << e.what();
    } catch (...) {
        qCWarning(lcJobs) << "queued job failed";
    }
}

namespace {

std::mutex processQueueMutex;
std::unique_ptr<TQueueThread> processQueue;
// Set once the queue was freed: the parts its jobs use go next.
bool processQueueStopped = false;

} // namespace

void OpenJobQueue()
{
    std::lock_guard lock(processQueueMutex);
    // Only clears the flag; the next Enqueue creates the queue.
    processQueueStopped = false;
}

void Enqueue(std::unique_ptr<TQueuedJob> job, bool clearFirst)
{
    std::unique_lock lock(processQueueMutex);
    if (processQueueStopped) {
        lock.unlock();
        // A late command or cron alert of the shutdown: a new queue's job would use the
        // data connection that is freed next.
        qCWarning(lcJobs) << "job queue stopped: a job that came after its end is dropped";
        return;
    }
    if (!processQueue) {
        // Its jobs use the program's parts: freeing it waits for the running job to end.
        processQueue = std::make_unique<TQueueThread>(TQueueThread::kPollMs, -1);
    }
    // processQueueMutex is still held here, so FreeJobQueue cannot free the queue between its
    // creation and this call.
    processQueue->Enqueue(std::move(job), clearFirst);
}

int QueueCount()
{
    std::lock_guard lock(processQueueMutex);
    return processQueue ? processQueue->QueueCount() : 0;
}

bool WaitForQueueEmpty(int timeoutMs)
{
    TQueueThread* queue;
    {
        std::lock_guard lock(processQueueMutex);
        // The pointer is read under the lock, but the wait runs without it, so Enqueue is not
        // blocked while waiting.
        queue = processQueue.get();
    }
    return !queue || queue->WaitForQueueEmpty(timeoutMs);
}

void FreeJobQueue()
{
    std::unique_ptr<TQueueThread> queue;
    {
        std::lock_guard lock(processQueueMutex);
        // The queue is moved out under the lock and destroyed when this function returns, so its
        // unlimited wait for the running job does not hold processQueueMutex.
        queue.swap(processQueue);
        processQueueStopped = true;
    }
}

} // namespace qn
