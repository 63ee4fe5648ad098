/*
 * Start creates the worker inside a shared_ptr and gives a copy to the thread's lambda, so the
 * object lives at least as long as Run. Run takes jobs from the shared list, blocking until a job
 * arrives or the stop flag is set. Terminate sets that flag and wakes the list. Finish waits on
 * m_ended for Run to mark the end, then joins the thread, or detaches it if the wait timed out.
 */
#include "foundation/workers/workerthread.h"

#include <QLoggingCategory>

#include <exception>

namespace qn {

Q_LOGGING_CATEGORY(lcWorker, "qn.worker")

TWorkerThread::TWorkerThread(std::shared_ptr<TWorkerThreadJobList> queue)
    : m_queue(std::move(queue))
{
}

TWorkerThread::~TWorkerThread()
{
    // Finish() joined or detached the thread; a detached one ends holding the last reference.
    if (m_thread.joinable())
        m_thread.detach();
}

std::shared_ptr<TWorkerThread> TWorkerThread::Start(std::shared_ptr<TWorkerThreadJobList> queue)
{
    std::shared_ptr<TWorkerThread> worker(new TWorkerThread(std::move(queue)));
    worker->m_thread = std::thread([self = worker] { self->Run(); });
    return worker;
}

void TWorkerThread::Terminate()
{
    m_terminated.store(true);
    m_queue->Wake();
}

bool TWorkerThread::Finish(int timeoutMs)
{
    bool ended;
    {
        std::unique_lock lock(m_mutex);
        // The result is true only if Run set m_finished within timeoutMs.
        ended = m_ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; });
    }
    // An earlier Finish already joined or detached the thread. In that case only the wait result
    // is returned.
    if (!m_thread.joinable())
        return ended;
    // A Finish called from inside one of this worker's own jobs cannot join its own thread, so it
    // detaches instead.
    if (m_thread.get_id() == std::this_thread::get_id() || !ended) {
        m_thread.detach();
        return false;
    }
    m_thread.join();
    return true;
}

void TWorkerThread::Run()
{
    while (!Terminated()) {
        std::unique_ptr<TWorkerThreadJob> job = m_queue->Take(m_terminated);
        // Take returns null only once the stop flag is set, and the loop condition then ends the
        // loop.
        if (!job)
            continue;
        RunJob(*job);
        // The job is destroyed before JobDone, so WaitIdle never sees idle while a job object
        // still exists.
        job.reset();
        m_queue->JobDone();
    }
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_ended.notify_all();
}

void TWorkerThread::RunJob(TWorkerThreadJob& job)
{
    // A job's failure never leaves the worker.
    try {
        job.Execute(*this);
    } catch (const std::exception& e) {
        qCWarning(lcWorker) << "worker job failed:" << e.what();
    } catch (...) {
        qCWarning(lcWorker) << "worker job failed";
    }
}

} // namespace qn
