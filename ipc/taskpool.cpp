/*
 * Runs named tasks on a QThreadPool and delivers their results through a receiver QObject living
 * on the pool creator's thread. AcquireTask wraps each task in a shared_ptr; Run starts it on a
 * worker that holds it alive through shared_from_this. PostResult queues the owner handler on the
 * receiver. The destructor first waits for all workers, then clears the receiver pointer.
 */
#include "ipc/taskpool.h"

#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcTaskPool, "qn.transport.taskpool")

namespace qn {

namespace {
// Post gives up after this many failed queuing attempts and logs the dropped result.
constexpr int kPostTries = 3;
}

ITask::ITask(TTaskPool* pool, QString name, TExecute execute)
    : m_pool(pool)
    , m_name(std::move(name))
    , m_execute(std::move(execute))
{
}

bool ITask::PostResult(const IValueList& result)
{
    return m_pool->Post(m_name, result);
}

void ITask::Run()
{
    // The worker keeps the task alive until its routine has returned.
    m_pool->m_workers.start([self = shared_from_this()] {
        try {
            self->m_execute(*self);
        } catch (const std::exception& e) {
            qCWarning(lcTaskPool) << "task" << self->m_name << "failed:" << e.what();
        }
    });
}

TTaskPool::TTaskPool(int taskCount, TOwnerHandler handler)
    : m_handler(std::move(handler))
    , m_receiver(std::make_unique<QObject>())
    , m_target(m_receiver.get())
{
    // A count of 0 or less still gives one worker.
    m_workers.setMaxThreadCount(qMax(1, taskCount));
}

TTaskPool::~TTaskPool()
{
    m_workers.waitForDone();
    // Results still queued for the owner are dropped with the receiver.
    m_target.clear();
}

std::shared_ptr<ITask> TTaskPool::AcquireTask(ITask::TExecute execute, const QString& name)
{
    // make_shared cannot reach the private constructor, hence plain new; the shared_ptr owner is
    // what makes shared_from_this in Run valid.
    return std::shared_ptr<ITask>(new ITask(this, name, std::move(execute)));
}

bool TTaskPool::WaitForAll(int timeoutMs)
{
    return m_workers.waitForDone(timeoutMs);
}

bool TTaskPool::Post(const QString& taskName, const IValueList& result)
{
    // Each try reads m_target anew; once it is cleared every try fails at once.
    for (int attempt = 0; attempt < kPostTries; ++attempt) {
        QObject* target = m_target.data();
        if (target
            && QMetaObject::invokeMethod(
                target, [this, taskName, result] { m_handler(taskName, result); }, Qt::QueuedConnection))
            return true;
    }
    qCWarning(lcTaskPool) << "result of task" << taskName << "dropped";
    return false;
}

} // namespace qn
