#include "platform/system/canonicalpath.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace qn {

QString PlaceOfDescriptor(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length >= ssize_t(sizeof target) || target[0] != '/')
        return {};
    return QFile::decodeName(QByteArray(target, length));
}

QString CanonicalPath(const QString& path)
{
    if (path == u"/")
        return path;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return {};
    const int fd = ::open(native.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        // Out of descriptors or memory says nothing about the path: the walk of realpath tells.
        const bool names = errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == EINTR;
        return names ? QFileInfo(path).canonicalFilePath() : QString();
    }
    const QString place = PlaceOfDescriptor(fd);
    ::close(fd);
    // Without /proc, or when the file went away meanwhile, realpath's walk answers as before.
    if (place.isEmpty() || place.endsWith(QLatin1String(" (deleted)")))
        return QFileInfo(path).canonicalFilePath();
    return place;
}

} // namespace qn
