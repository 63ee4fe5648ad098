#pragma once

#include <QString>

namespace qn {

// The stand-in for a named system mutex: an flock lock file named after the mutex in the
// runtime folder. Locks are held per object, so two objects of one name exclude each other
// even inside one process; a lock ends with its process, never lingering after a crash.
class TNamedMutex {
public:
    explicit TNamedMutex(const QString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // False at once when another holder has it (the "already exists" test of single
    // instances).
    bool tryLock();
    // Waits up to timeoutMs (negative: forever).
    bool lock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_locked; }
    // False when the lock file could not be opened: no holder can ever lock it.
    bool isOpen() const { return m_fd >= 0; }
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace qn
