#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// Folders made for a file that must outlive a crash: a new folder lasts only once the folder
// holding it is synced.

// Makes the folder with any missing parents, like ForceFolder, and gives the ones it made,
// innermost first; false when it cannot.
bool MakeFolders(const QString& folder, QStringList& made);
// Syncs the folder holding each one made: 0 or the errno.
int SyncMadeFolders(const QStringList& made);

} // namespace qn
