/*
 * Builds and creates the suite's folders. Separator helpers cover native and protocol path forms,
 * the client root lies under common documents, and temp folders lie under the system temp path.
 * ForceFolder does the creating that the client root and temp folders rely on.
 */
#include "foundation/files/folders.h"

#include "foundation/base/exception.h"
#include "platform/processes/processlauncher.h"
#include "platform/system/systemfolders.h"

#include <QDir>
#include <QFileInfo>

namespace qn {

namespace {

bool isDriveLetter(QChar ch)
{
    const char16_t c = ch.unicode();
    // Only ASCII letters count, so "1" or a non-Latin letter is not taken for a drive.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isPlainName(const QString& name)
{
    // Blocks separators and dot names, so a temp folder name cannot reach outside QNTempDir. An
    // empty name passes.
    return !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

QString createdFolder(const QString& path)
{
    // Empty when creation fails, otherwise the path with a trailing "/".
    return ForceFolder(path) ? AddTrailingSeparator(path) : QString();
}

} // namespace

QString ProfileName()
{
    return QStringLiteral("default");
}

QString GetProgramFolder()
{
    return AddTrailingSeparator(ProcessLauncher::programFolder());
}

QString AddTrailingBackslash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u':') || path.endsWith(u'\\'))
        return path;
    // "c" becomes "c:\", while "1" or "ab" falls through and gets a plain "\".
    if (path.size() == 1 && isDriveLetter(path.front()))
        return path + QStringLiteral(":\\");
    return path + u'\\';
}

QString AddTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString ExcludeTrailingSeparator(const QString& path)
{
    // The size check keeps the root "/" whole. "C:\" becomes "C:" and "x\y\" becomes "x\y".
    if (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        return path.chopped(1);
    return path;
}

bool DirectoryExistsEx(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString GetClientRoot()
{
    // The creation's result is not looked at: callers get the path in any case.
    const QString root = SystemFolders::commonDocuments() + QStringLiteral("/QN-ClientRoot/") + ProfileName() + u'/';
    // ForceFolder can throw only for an empty path, and root is never empty here.
    ForceFolder(root);
    return root;
}

QString GetTempPathText()
{
    return AddTrailingSeparator(SystemFolders::tempPath());
}

QString GetTempFolder(const QString& name)
{
    const QString temp = GetTempPathText();
    if (temp.isEmpty() || !isPlainName(name))
        return {};
    QString folder = temp + QStringLiteral("QNTempDir/");
    if (!name.isEmpty())
        folder += name + u'/';
    return createdFolder(folder);
}

bool ForceFolder(const QString& path)
{
    if (path.isEmpty())
        throw EInOutError(QStringLiteral("Verzeichnis kann nicht erstellt werden"), 3);
    // An existing folder returns true without calling mkpath. mkpath returns false, for example,
    // when a parent is a plain file.
    const QString folder = ExcludeTrailingSeparator(path);
    if (QFileInfo(folder).isDir())
        return true;
    return QDir().mkpath(folder);
}

bool ForceFolderTree(const QString& path)
{
    if (path.isEmpty())
        throw Exception(QStringLiteral("Das Verzeichnis kann nicht erstellt werden"));
    // Differs from ForceFolder only in the exception raised for an empty path.
    return ForceFolder(path);
}

} // namespace qn
