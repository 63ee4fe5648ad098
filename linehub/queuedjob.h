#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>

class QObject;

namespace qn {

// What a job shares with the queue that runs it: once the queue is stopping, results are
// no longer posted, so a receiver freed after the queue never gets one.
struct TQueueRunState {
    std::mutex postMutex;
    bool stopping = false;
};

// A job of the job queue. The owner is the receiver (on the owner's thread) that gets the
// finished job's result; null means the result is not posted. The owner must outlive the
// jobs addressed to it, or the queue must be freed first.
class TQueuedJob {
public:
    explicit TQueuedJob(QObject* owner = nullptr);
    virtual ~TQueuedJob() = default;
    TQueuedJob(const TQueuedJob&) = delete;
    TQueuedJob& operator=(const TQueuedJob&) = delete;

    QObject* Owner() const { return m_owner; }
    // Carried to the receiver with the result.
    qint64 Sender() const { return m_sender; }
    void SetSender(qint64 sender) { m_sender = sender; }

    // Runs on the queue's thread. Descendants do their work, then call the inherited one,
    // which posts the result.
    virtual void Execute();
    virtual void PostResult() = 0;

    // True once the queue that runs this job is being freed: long jobs should stop early.
    bool Stopping() const;
    void BindToQueue(std::shared_ptr<TQueueRunState> state) { m_queue = std::move(state); }

protected:
    // Posts through `post` unless the queue is stopping, as one step with respect to it.
    template <typename Post>
    void PostUnlessStopping(Post&& post)
    {
        if (!m_queue) {
            post();
            return;
        }
        std::lock_guard lock(m_queue->postMutex);
        if (!m_queue->stopping)
            post();
    }

private:
    QObject* m_owner;
    qint64 m_sender = 0;
    std::shared_ptr<TQueueRunState> m_queue;
};

} // namespace qn
