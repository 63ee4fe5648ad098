#pragma once

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace qn::test {

// How many files without a name (made ahead by a file stock) this process holds open in the folder.
inline int UnnamedFilesHeldIn(const QString& folder)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int held = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith(prefix) && link.endsWith(" (deleted)"))
            ++held;
    }
    return held;
}

} // namespace qn::test
