/*
 * Finds the office program's install folder through a registry value and loads the mandant list
 * from it. The list's entries are turned into native paths, and roots that cannot be used are
 * dropped.
 */
#include "wire/installedmandants.h"

#include "platform/system/drivemap.h"
#include "platform/system/systemfolders.h"
#include "wire/baselist.h"

#include <QDir>

namespace qn {

QString NativeFolder(const QString& folder)
{
    // Drive paths go through DriveMap; other paths only get '/' for '\'. The copy is needed
    // because replace changes its string.
    return DriveMap::IsDrivePath(folder) ? DriveMap::ToNativeLogged(folder) : QString(folder).replace(u'\\', u'/');
}

QStringList GetInstalledMandants()
{
    const QString folder = NativeFolder(SystemFolders::registryValue(kOfficeInstallLocationValue));
    // Empty when the registry value is missing or its drive cannot be mapped; nothing is loaded
    // then.
    if (folder.isEmpty())
        return {};
    QStringList mandants;
    LoadBaseList(mandants, true, folder);
    return mandants;
}

QStringList InstalledMandantRoots()
{
    QStringList roots;
    for (const QString& mandant : GetInstalledMandants()) {
        const QString native = NativeFolder(mandant);
        // Unmapped entries come back empty and are not absolute, so they are dropped along with
        // relative ones.
        if (QDir::isAbsolutePath(native))
            roots.append(native);
    }
    return roots;
}

} // namespace qn
