#include "platform/system/folderpin.h"

#include "platform/system/canonicalpath.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qn {

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::unique_ptr<TFolderPin> TFolderPin::Take(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<TFolderPin> pin(new TFolderPin(fd, {}));
    pin->m_canonical = pin->CurrentPlace();
    if (pin->m_canonical.isEmpty())
        return nullptr;
    return pin;
}

TFolderPin::TFolderPin(int fd, QString canonical) : m_fd(fd), m_canonical(std::move(canonical)) {}

TFolderPin::~TFolderPin()
{
    ::close(m_fd);
}

// The kernel's name of the open folder: the path it lives at now, without links. A folder
// that was removed gets " (deleted)" added, so it never matches a place it had.
QString TFolderPin::CurrentPlace() const
{
    return PlaceOfDescriptor(m_fd);
}

bool TFolderPin::StillNamedBy(const QString& path) const
{
    struct stat named {}, held {};
    if (::stat(QFile::encodeName(path).constData(), &named) != 0 || !S_ISDIR(named.st_mode))
        return false;
    if (::fstat(m_fd, &held) != 0 || !SameFile(named, held))
        return false;
    return CurrentPlace() == m_canonical;
}

} // namespace qn
