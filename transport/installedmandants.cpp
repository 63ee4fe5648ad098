/*
 * Finds the office program's install folder in the registry and loads the mandant list from that
 * folder's base list.
 */
#include "linehub/installedmandants.h"

#include "platform/systemfolders.h"
#include "transport/baselist.h"

namespace qn {

QStringList GetInstalledMandants()
{
    const QString folder = SystemFolders::registryValue(kOfficeInstallLocationValue);
    if (folder.isEmpty())
        return {};
    QStringList mandants;
    LoadBaseList(mandants, true, folder);
    return mandants;
}

} // namespace qn
