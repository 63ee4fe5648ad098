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

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArrayLiteral(".");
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
        closeFile();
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
    if (!TFileStock::canName(m_fd, folderOf(m_target)))
        return open(); // another file system: closes the unnamed file
    m_unnamed = true;
    return 0;
}

int TAtomicFileWriter::closeFile()
{
    const int error = ::close(m_fd) != 0 ? errno : 0;
    m_fd = -1;
    m_unnamed = false;
    return error;
}

int TAtomicFileWriter::nameUnnamed(bool* atTarget)
{
    int error = TFileStock::name(m_fd, m_target);
    *atTarget = error == 0;
    // The target is there: the file goes beside it, for the rename.
    for (int attempt = 0; error == EEXIST && attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = nameBeside(m_target);
        error = TFileStock::name(m_fd, candidate);
        if (error == 0)
            m_temp = candidate;
    }
    return error;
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
    // The data is on disk before the file gets a name. A new target gets the file at once;
    // an existing one is renamed over, so that its readers find the old file or the new one.
    int error = m_flush && ::fsync(m_fd) != 0 ? errno : 0;
    bool atTarget = false;
    if (error == 0 && m_unnamed)
        error = nameUnnamed(&atTarget);
    const int closeError = closeFile();
    if (error == 0)
        error = closeError;
    if (error == 0 && !atTarget && ::rename(m_temp.constData(), m_target.constData()) != 0)
        error = errno;
    if (error != 0) {
        if (atTarget)
            ::unlink(m_target.constData()); // named here, but its file did not close cleanly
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
    return syncPath(folderOf(path), O_DIRECTORY);
}

int TAtomicFileWriter::syncFolder(const QString& folder)
{
    return syncPath(QFile::encodeName(folder), O_DIRECTORY);
}

} // namespace qn
