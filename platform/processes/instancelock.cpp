/*
 * Keeps a process-wide list of held instance locks, so that a start asked for while this process
 * holds the lock is queued and run right after release; a start for a lock held elsewhere waits on
 * a probe mutex for a bounded time.
 */
#include "platform/processes/instancelock.h"

#include <QLoggingCategory>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(lcInstanceLock, "qn.processes.instancelock")

namespace qn {

namespace {

// Guards held and the m_waiting queue of every lock in it.
std::mutex heldLock;
std::vector<TInstanceLock*> held; // the instance locks this process holds

// Waits for the lock to be free and leaves it free for the new instance.
bool WaitUntilFree(const QString& lockName, int waitMs)
{
    TNamedMutex probe(lockName);
    // A lock file that cannot be opened counts as free, since nobody can hold it.
    return !probe.isOpen() || probe.lock(waitMs);
}

qint64 StartNow(const QString& lockName, const TProgramStart& start, int waitMs)
{
    if (!lockName.isEmpty() && !WaitUntilFree(lockName, waitMs)) {
        qCWarning(lcInstanceLock) << "not started: the lock" << lockName << "is still held";
        return 0;
    }
    const qint64 pid = start();
    if (pid == 0)
        qCWarning(lcInstanceLock) << "the start after the lock" << lockName << "failed";
    return pid;
}

} // namespace

TInstanceLock::TInstanceLock(const QString& name) : m_name(name), m_mutex(name) {}

TInstanceLock::~TInstanceLock()
{
    Release();
}

bool TInstanceLock::TryLock()
{
    // A second call on a held lock returns true without registering the lock again.
    if (m_mutex.isLocked())
        return true;
    if (!m_mutex.tryLock())
        return false;
    std::lock_guard guard(heldLock);
    held.push_back(this);
    return true;
}

void TInstanceLock::Release()
{
    std::vector<std::pair<TProgramStart, int>> waiting;
    {
        std::lock_guard guard(heldLock);
        std::erase(held, this);
        // The queue is taken under heldLock, so a concurrent StartWhenLockFree either queues
        // before this or no longer finds the lock in held and starts by itself.
        waiting.swap(m_waiting);
    }
    // Unlocked before the queued starts run, so the new instance finds the lock free.
    m_mutex.unlock();
    for (const auto& [start, waitMs] : waiting)
        StartNow(m_name, start, waitMs);
}

bool NamedMutexHeld(const QString& name)
{
    TNamedMutex probe(name);
    return probe.isOpen() && !probe.tryLock();
}

qint64 StartWhenLockFree(const QString& lockName, TProgramStart start, int waitMs)
{
    {
        std::lock_guard guard(heldLock);
        // An empty name never matches a held lock, so such a start always goes ahead at once.
        const auto own = std::find_if(held.begin(), held.end(), [&lockName](TInstanceLock* lock) {
            return !lockName.isEmpty() && lock->m_name == lockName;
        });
        if (own != held.end()) {
            (*own)->m_waiting.emplace_back(std::move(start), waitMs);
            return 0;
        }
    }
    return StartNow(lockName, start, waitMs);
}

} // namespace qn
