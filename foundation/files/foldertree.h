#pragma once

#include <QString>

namespace qn {

// Deletes every entry below the folder whose name does not begin with "."; symbolic links
// are removed as links and never followed, also when one replaces a folder during the walk.
// With removeFolder the folder itself goes too when everything below it went. False when the
// path is no folder (a link to one counts as none) or anything stayed; never raises.
bool DeleteFolderTree(const QString& path, bool removeFolder);

} // namespace qn
