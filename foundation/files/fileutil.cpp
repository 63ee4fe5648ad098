/*
 * Small file-system queries over QFileInfo and QDir: listing files by a name pattern, size and
 * existence checks that treat folders as absent, and cutting an extension by plain string search.
 */
#include "foundation/files/fileutil.h"

#include <QDir>
#include <QFileInfo>

namespace qn {

QStringList FindFiles(const QString& mask, bool upperCase, const QString& prefix)
{
    const QFileInfo maskInfo(mask);
    QString pattern = maskInfo.fileName();
    // Turns "*.*" into "*" so names without a dot, such as "noext", match too.
    if (pattern == u"*.*")
        pattern = QStringLiteral("*");
    QStringList result;
    // A mask that ends in a separator has no name part and finds nothing.
    if (pattern.isEmpty())
        return result;
    const QStringList names = QDir(maskInfo.path()).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        result.append(upperCase ? (prefix + name).toUpper() : prefix + name);
    return result;
}

bool FileExistsTolerant(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && !info.isDir();
}

qint64 GetFileSize64(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && !info.isDir() ? info.size() : -1;
}

QString RemoveFileExt(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype separator = qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    // The dot must follow the last separator of either kind. For "/a.b/name" the dot is at 2 and
    // the separator at 4, so the name stays unchanged. With neither, -1 > -1 is false.
    return dot > separator ? file.left(dot) : file;
}

} // namespace qn
