#pragma once

#include "foundation/files/stringlist.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>

class QObject;

namespace qn {

class TPostedMessage;

// What a job shares with the queue that runs it: once the queue is stopping, results are
// no longer posted, so a receiver freed after the queue never gets one.
struct TQueueRunState {
    std::mutex postMutex;
    bool stopping = false;
};

// A job of the job queue. The owner is the receiver (on the owner's thread) that gets the
// finished job's result; null means the result is not posted. The owner must outlive the
// jobs addressed to it, or the queue must be freed first.
//
// This form keeps its parameters and results as name=value lists whose values pass through
// the %-codec, and posts the result list as text (Windows-1252) with lParam 0. TQueuedExJob
// keeps value stores instead.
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
    virtual void PostResult();

    // Integers as decimal text, floating values and dates in the German formats, texts as
    // they are.
    virtual void SetResult(const QString& name, int value);
    virtual void SetResult(const QString& name, double value);
    virtual void SetResult(const QString& name, const QDateTime& value);
    virtual void SetResult(const QString& name, const QString& value);
    virtual void SetParam(const QString& name, int value);
    virtual void SetParam(const QString& name, double value);
    virtual void SetParam(const QString& name, const QDateTime& value);
    virtual void SetParam(const QString& name, const QString& value);
    // Booleans and C strings are not values of a job.
    void SetResult(const QString&, bool) = delete;
    void SetParam(const QString&, bool) = delete;
    void SetResult(const QString&, const char*) = delete;
    void SetParam(const QString&, const char*) = delete;

    virtual QString GetResult(const QString& name) const;
    virtual QString GetParam(const QString& name) const;
    // The default when the name is missing or its value is not a number.
    virtual int GetResultInt(const QString& name, int defaultValue) const;
    virtual int GetParamInt(const QString& name, int defaultValue) const;
    virtual void CopyParamsToResult();

    const TStringList& ResultList() const { return m_resultList; }
    TStringList& ResultList() { return m_resultList; }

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
    TStringList m_resultList;
    TStringList m_paramList;
};

// The receiver's side of a result posted as text: a job without owner whose result list
// holds the lines; null when the block is empty.
std::unique_ptr<TQueuedJob> ReadQueuedTextResult(const TPostedMessage& message);

} // namespace qn
