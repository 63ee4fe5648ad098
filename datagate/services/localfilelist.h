#pragma once

#include "datagate/services/serverfolders.h"
#include "wire/servicestream.h"

#include <QStringList>

namespace qn {

// The file list of direct file mode: the files under "RemoteRoot" + "SubRoot" that match
// "Mask", as full native paths, one per line in part 4 of the answer item. Delete and rename
// ("AFileName", "NewFileName") are not done here and say so.
class TLocalFileList {
public:
    explicit TLocalFileList(const TServerFolders& folders) : m_folders(folders) {}

    // Fills answer (packed); empty on success, else the reason.
    QString ListFiles(const TServiceStream& item, TServiceStream& answer) const;

    // With recurse the subfolders come first, each searched the same way; then the folder's
    // own files matching the mask, until the list holds maximum entries (0: no limit).
    // Links are not followed, so the walk stays where it began.
    static void CollectFiles(QStringList& list, const QString& folder, const QString& mask, int maximum, bool recurse);

private:
    const TServerFolders& m_folders;
};

} // namespace qn
