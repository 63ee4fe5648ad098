#pragma once

#include "platform/processes/namedmutex.h"

#include <QString>

#include <functional>
#include <vector>

namespace qn {

// Starts a program; gives its pid, 0 on failure.
using TProgramStart = std::function<qint64()>;

// A program's single-instance lock, held while the program runs. A new instance started while
// the lock is still held would find it taken and end at once, so a restart asked for meanwhile
// waits for the release.
class TInstanceLock {
public:
    explicit TInstanceLock(const QString& name);
    ~TInstanceLock(); // Release()
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // False at once when another holder has it.
    bool TryLock();
    bool IsLocked() const { return m_mutex.isLocked(); }
    bool IsOpen() const { return m_mutex.isOpen(); }
    QString LockFilePath() const { return m_mutex.lockFilePath(); }
    // Frees the lock, then starts the programs that waited for it.
    void Release();

private:
    friend qint64 StartWhenLockFree(const QString& lockName, TProgramStart start, int waitMs);

    QString m_name;
    TNamedMutex m_mutex;
    std::vector<std::pair<TProgramStart, int>> m_waiting; // start and its wait
};

// True while a holder (another process, or another lock object here) has the named lock.
bool NamedMutexHeld(const QString& name);

// Starts the program once nobody holds the lock (an empty name: at once). When an instance
// lock of this process holds it, the start follows that lock's release and 0 is returned (not
// started yet). A lock held elsewhere is waited for up to waitMs; when it stays held nothing
// starts (0).
qint64 StartWhenLockFree(const QString& lockName, TProgramStart start, int waitMs = 10000);

} // namespace qn
