#include "foundation/files/atomicfile.h"

#include "foundation/files/filestock.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qn {

namespace {

constexpr int kNameAttempts = 100;

QByteArray nameBeside(const QByteArray& target)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray candidate = target + '.';
    for (int i = 0; i < 6; ++i)
        candidate += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
    return candidate;
}

// A fresh file beside the target. Created with 0666 (or the fixed mode), so the kernel
// applies the umask itself: the process-wide umask is never touched.
int createBeside(const QByteArray& target, mode_t createMode, QByteArray* path)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = nameBeside(target);
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

TAtomicFileWriter::TAtomicFileWriter(const QString& target, std::optional<mode_t> fixedMode)
    : m_target(QFile::encodeName(target))
    , m_fixedMode(fixedMode)
{
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    discard();
}

void TAtomicFileWriter::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
}

int TAtomicFileWriter::open()
{
    discard();
    const int fd = createBeside(m_target, m_fixedMode.value_or(0666), &m_temp);
    if (fd < 0)
        return errno;
    m_fd = fd;
    return takeMode();
}

int TAtomicFileWriter::openFrom(int unnamedFd)
{
    discard();
    if (unnamedFd < 0)
        return open();
    m_fd = unnamedFd;
    // The mode goes on before the file has a name: nobody can open it with another one.
    if (const int error = takeMode())
        return error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = nameBeside(m_target);
        const int error = TFileStock::name(m_fd, candidate);
        if (error == 0) {
            m_temp = candidate;
            return 0;
        }
        if (error != EEXIST)
            break;
    }
    return open(); // another file system, or naming refused: closes the unnamed file
}

int TAtomicFileWriter::takeMode()
{
    // The mode goes on the file itself: the fixed one, else the target's.
    struct stat st {};
    std::optional<mode_t> mode = m_fixedMode;
    if (!mode && ::stat(m_target.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    if (mode && ::fchmod(m_fd, *mode) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    return 0;
}

int TAtomicFileWriter::write(QByteArrayView data)
{
    if (m_fd < 0)
        return EBADF;
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            discard();
            return error;
        }
        next += written;
        left -= written;
    }
    return 0;
}

int TAtomicFileWriter::commit()
{
    if (m_fd < 0)
        return EBADF;
    int error = 0;
    if (m_flush && ::fsync(m_fd) != 0)
        error = errno;
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && ::rename(m_temp.constData(), m_target.constData()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        return error;
    }
    m_temp.clear();
    return 0;
}

namespace {

int writeWhole(TAtomicFileWriter& writer, QByteArrayView data)
{
    int error = writer.open();
    if (error == 0)
        error = writer.write(data);
    if (error == 0)
        error = writer.commit();
    return error;
}

} // namespace

int TAtomicFileWriter::replace(const QString& target, QByteArrayView data, std::optional<mode_t> fixedMode)
{
    TAtomicFileWriter writer(target, fixedMode);
    return writeWhole(writer, data);
}

int TAtomicFileWriter::handOver(const QString& target, QByteArrayView data)
{
    TAtomicFileWriter writer(target);
    writer.syncLater();
    return writeWhole(writer, data);
}

namespace {

int syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

int TAtomicFileWriter::syncWithFolder(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    if (const int error = syncPath(path, 0))
        return error;
    const qsizetype slash = path.lastIndexOf('/');
    return syncPath(slash > 0 ? path.left(slash) : QByteArrayLiteral("."), O_DIRECTORY);
}

int TAtomicFileWriter::syncFolder(const QString& folder)
{
    return syncPath(QFile::encodeName(folder), O_DIRECTORY);
}

} // namespace qn
