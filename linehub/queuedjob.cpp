/*
 * The base job's Execute only posts its result, and Stopping reads the queue's shared flag under
 * its mutex.
 */
#include "linehub/queuedjob.h"

namespace qn {

TQueuedJob::TQueuedJob(QObject* owner)
    : m_owner(owner)
{
}

void TQueuedJob::Execute()
{
    PostResult();
}

bool TQueuedJob::Stopping() const
{
    if (!m_queue)
        return false;
    std::lock_guard lock(m_queue->postMutex);
    return m_queue->stopping;
}

} // namespace qn
