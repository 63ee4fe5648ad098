/*
 * Writes a file through a temp file beside it. open creates the temp file and sets its mode, write
 * pushes every byte, and commit fsyncs, closes and renames it over the target. Any failing step
 * returns errno and removes the temp file.
 */
#include "foundation/atomicfile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qn {

namespace {
mode_t defaultMode()
{
    // umask can only be read by setting it, so it is set to 0 and put straight back. With a umask
    // of 022 the result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

TAtomicFileWriter::TAtomicFileWriter(const QString& target)
    : m_target(QFile::encodeName(target))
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
    QByteArray pattern = m_target + ".XXXXXX";
    // mkostemp creates the file under a unique name made from the X pattern; O_CLOEXEC keeps the
    // descriptor from child processes.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    m_fd = fd;
    m_temp = pattern;
    struct stat st {};
    const mode_t mode = ::stat(m_target.constData(), &st) == 0 ? (st.st_mode & 07777) : defaultMode();
    if (::fchmod(m_fd, mode) != 0) {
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
    // ::write may store fewer bytes than asked, so the loop resumes where it stopped, and EINTR
    // retries.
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
    if (::fsync(m_fd) != 0)
        error = errno;
    // The first error is kept. m_fd is reset even when close fails, so discard never closes it
    // twice.
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && ::rename(m_temp.constData(), m_target.constData()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        return error;
    }
    // With the name cleared, a later discard or the destructor unlinks nothing.
    m_temp.clear();
    return 0;
}

int TAtomicFileWriter::replace(const QString& target, QByteArrayView data)
{
    TAtomicFileWriter writer(target);
    int error = writer.open();
    if (error == 0)
        error = writer.write(data);
    if (error == 0)
        error = writer.commit();
    return error;
}

} // namespace qn
