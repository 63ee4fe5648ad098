/*
 * Reads a form's stored monitor index, defaulting to 0, and returns -1 when the index is not valid
 * for the monitors present.
 */
#include "uikit/screens/monitornumber.h"

#include "foundation/ini/usermode.h"
#include "uikit/screens/monitorplacement.h"

namespace qn {

int ReadMonitorNumber(const QString& keyPrefix, const QString& settingsFolder, int monitorCount)
{
    const int number = ReadUserModeInteger(keyPrefix + QStringLiteral(".MontorNum"), 0, settingsFolder);
    return IsValidMonitorIndex(number, monitorCount) ? number : -1;
}

} // namespace qn
