/*
 * Makes a cross-process mutex from an exclusive flock on a per-name file in the runtime folder.
 * The constructor opens the file once. tryLock takes the lock without blocking, lock polls tryLock
 * every 5 ms until its deadline, and unlock and the destructor release it. m_locked lets a holder
 * call tryLock again and get true.
 */
#include "platform/processes/namedmutex.h"

#include "platform/system/systemfolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qn {

namespace {

// Mutex names may hold characters that are path separators here ("Global\..." names).
QString lockFileName(const QString& name)
{
    // For example "Global\\A/B" becomes "Global_A_B.mutex", one plain file name.
    QString safe = name;
    for (QChar& c : safe) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    return safe + QStringLiteral(".mutex");
}

} // namespace

TNamedMutex::TNamedMutex(const QString& name)
    : m_path(name.isEmpty() ? QString() : SystemFolders::runtimePath(lockFileName(name)))
{
    if (m_path.isEmpty())
        return;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

TNamedMutex::~TNamedMutex()
{
    unlock();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TNamedMutex::tryLock()
{
    if (m_locked)
        return true;
    if (m_fd < 0)
        return false;
    // A signal interrupting flock is retried; any other failure, including a lock held elsewhere,
    // means no.
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    m_locked = true;
    return true;
}

bool TNamedMutex::lock(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    while (!tryLock()) {
        if (m_fd < 0 || deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

void TNamedMutex::unlock()
{
    if (!m_locked)
        return;
    ::flock(m_fd, LOCK_UN);
    m_locked = false;
}

} // namespace qn
