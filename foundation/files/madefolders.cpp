/*
 * Makes a folder with its missing parents while noting each one made, so the folder holding each
 * can later be synced.
 */
#include "foundation/files/madefolders.h"

#include "foundation/files/atomicfile.h"
#include "foundation/files/folders.h"

#include <QDir>
#include <QFileInfo>

namespace qn {

bool MakeFolders(const QString& folder, QStringList& made)
{
    made.clear();
    // Climbs through parents until one exists or the root is reached; "fresh/day/12" gives itself,
    // "fresh/day", "fresh".
    for (QDir missing(folder); !missing.exists() && !missing.isRoot(); missing.setPath(QFileInfo(missing.path()).path()))
        made.append(missing.path());
    // Nothing missing: the folder is there, and ForceFolder would only look again.
    return (made.isEmpty() && !folder.isEmpty()) || ForceFolder(folder);
}

int SyncMadeFolders(const QStringList& made)
{
    for (const QString& folder : made) {
        if (const int error = TAtomicFileWriter::syncFolder(QFileInfo(folder).path()))
            return error;
    }
    return 0;
}

} // namespace qn
