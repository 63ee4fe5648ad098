/*
 * Turns a suite program's file name into the absolute path relauncher starts. The folder comes
 * from the registry value, or from relauncher's own folder when that value is blank. When the
 * program cannot be used, a German error text is returned instead of a path.
 */
#include "tools/relauncher/suiteprograms.h"

#include "platform/system/systemfolders.h"

#include <QDir>
#include <QFileInfo>

namespace qn {

QString GetInstallFolder()
{
    return SystemFolders::registryValue(kSuiteInstallLocationValue);
}

TSuiteProgram ResolveSuiteProgram(const QString& installFolder, const QString& ownFolder, const QString& fileName)
{
    const QString configured = installFolder.trimmed();
    // A value of only whitespace counts as no value, so "  " falls back to ownFolder.
    const QString folder = configured.isEmpty() ? ownFolder : configured;
    // A Windows form ("C:\...") is no absolute path here either.
    if (!QDir::isAbsolutePath(folder) || folder.contains(u'\\'))
        return {{}, QStringLiteral("Der Installationsordner \"%1\" ist kein absoluter Pfad.").arg(folder)};
    const QFileInfo program(QDir(folder).filePath(fileName));
    if (!program.isFile())
        return {{}, QStringLiteral("Das Programm \"%1\" wurde im Ordner \"%2\" nicht gefunden.").arg(fileName, folder)};
    if (!program.isExecutable())
        return {{}, QStringLiteral("Das Programm \"%1\" ist nicht ausführbar.").arg(program.absoluteFilePath())};
    return {QDir::cleanPath(program.absoluteFilePath()), {}};
}

} // namespace qn
