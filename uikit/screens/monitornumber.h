#pragma once

#include <QString>

namespace qn {

// The monitor a form last used, stored under its key prefix + ".MontorNum" (spelled so) in
// the user settings of that folder: missing counts as 0 (not written back); a number that is
// no valid index for the monitors present gives -1.
int ReadMonitorNumber(const QString& keyPrefix, const QString& settingsFolder, int monitorCount);

} // namespace qn
