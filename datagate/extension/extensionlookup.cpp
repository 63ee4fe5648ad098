/*
 * Resolves a name a client sends to an executable inside one fixed program folder. The name is cut
 * to its last path component and, if it ends in ".exe", also tried without that ending. It is
 * looked for in the folder itself, then in its "Extension" subfolder.
 */
#include "datagate/extension/extensionlookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qn {

namespace {

QStringList candidateNames(const QString& appName)
{
    // Backslashes become slashes first, so "C:\Programme\QN\addon.EXE" leaves only "addon.EXE".
    // Parent parts such as "..\" are dropped the same way.
    const QString fileName = QString(appName).replace(u'\\', u'/').section(u'/', -1).trimmed();
    if (fileName.isEmpty() || fileName == u"." || fileName == u"..")
        return {};
    QStringList names {fileName};
    // The size check keeps a bare ".exe" from producing an empty name. The name as given is tried
    // before the shortened one.
    if (fileName.endsWith(u".exe", Qt::CaseInsensitive) && fileName.size() > 4)
        names << fileName.chopped(4);
    return names;
}

} // namespace

QString LookupExtension(const QString& appName, const QString& programFolder)
{
    // An empty folder gives no result rather than a search of the current directory.
    if (programFolder.isEmpty())
        return {};
    const QDir folder(programFolder);
    const QStringList names = candidateNames(appName);
    // The folder loop is the outer one, so either name in the program folder wins over any name in
    // "Extension".
    for (const QString& subfolder : {QString(), QStringLiteral("Extension")}) {
        for (const QString& name : names) {
            const QFileInfo program(subfolder.isEmpty() ? folder.filePath(name)
                                                        : folder.filePath(subfolder + u'/' + name));
            if (program.isFile() && program.isExecutable())
                return program.absoluteFilePath();
        }
    }
    return {};
}

} // namespace qn
