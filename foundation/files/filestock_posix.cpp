#include "foundation/files/filestock.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qn {

namespace {

// A file without a name in the folder, with the mode a new file gets (0666 less the umask).
int makeUnnamed(const QByteArray& folder)
{
#ifdef O_TMPFILE
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

std::optional<dev_t> deviceOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

QByteArray selfLink(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// A link only joins a file and a folder of one mount: a bind mount has the device of its
// source, but not its mount id (known since Linux 5.8).
struct TMount {
    dev_t device = 0;
    std::optional<uint64_t> id;
    bool operator==(const TMount&) const = default;
};

std::optional<TMount> mountOf(const QByteArray& path)
{
    struct statx st {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_MNT_ID, &st) != 0)
        return std::nullopt;
    TMount mount;
    mount.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    if (st.stx_mask & STATX_MNT_ID)
        mount.id = st.stx_mnt_id;
    return mount;
}

} // namespace

TFileStock::~TFileStock()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : m_fds)
        ::close(fd);
}

int TFileStock::take(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const std::optional<dev_t> device = deviceOf(path);
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        if (!m_fds.empty() && device && *device == m_device) {
            fd = m_fds.back();
            m_fds.pop_back();
        }
        // Files of another file system are dropped by the thread, once it has made one here.
        m_folder = path;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return fd;
}

void TFileStock::run()
{
    // A batch thread never takes the processor from the thread that woke it: the writer that
    // took a file goes on, and the next file is made beside it or after it, not in its way.
    const sched_param batch {};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stop || !m_folder.isEmpty(); });
        if (m_stop)
            return;
        const QByteArray folder = m_folder;
        guard.unlock();
        std::vector<int> dropped;
        int fd = makeUnnamed(folder);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) != 0) {
            dropped.push_back(fd);
            fd = -1;
        }
        guard.lock();
        if (fd >= 0 && !m_fds.empty() && st.st_dev != m_device)
            dropped.swap(m_fds);
        if (fd >= 0) {
            m_device = st.st_dev;
            m_fds.push_back(fd);
        }
        while (m_fds.size() > kKept) {
            dropped.push_back(m_fds.front());
            m_fds.erase(m_fds.begin());
        }
        // Asked again for another folder meanwhile: that one is made next.
        if (m_folder == folder && (fd < 0 || m_fds.size() >= kKept))
            m_folder.clear();
        guard.unlock();
        for (const int old : dropped)
            ::close(old);
        guard.lock();
    }
}

int TFileStock::name(int fd, const QByteArray& path)
{
    // Linking the descriptor's own entry in /proc needs no privilege, unlike AT_EMPTY_PATH.
    return ::linkat(AT_FDCWD, selfLink(fd).constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0
        ? 0
        : errno;
}

bool TFileStock::canName(int fd, const QByteArray& folder)
{
    // Looked up through the same /proc entry that name() links.
    const std::optional<TMount> file = mountOf(selfLink(fd));
    return file && file == mountOf(folder);
}

} // namespace qn
