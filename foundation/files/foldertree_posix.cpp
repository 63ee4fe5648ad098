#include "foundation/files/foldertree.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qn {

namespace {

constexpr int kMaxDepth = 256;

// Empties the folder open as dirFd (which this call closes). Every step is relative to an
// open descriptor and opens folders with O_NOFOLLOW, so a link swapped in is never entered.
bool emptyFolder(int dirFd, bool removeFolders, int depth)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue; // "." and ".." and hidden entries stay, as on the original system
        struct stat st {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = depth < kMaxDepth ? ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
            if (child < 0 || !emptyFolder(child, removeFolders, depth + 1)) {
                ok = false;
                continue;
            }
            if (removeFolders && ::unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(dirFd, name, 0) != 0) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool DeleteFolderTree(const QString& path, bool removeFolder)
{
    if (path.isEmpty())
        return false;
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!emptyFolder(fd, removeFolder, 0))
        return false;
    if (!removeFolder || folder == u"/")
        return true;
    return ::rmdir(native.constData()) == 0;
}

} // namespace qn
