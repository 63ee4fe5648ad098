/*
 * Centres a window by marking it screen-centred and then letting the placement rules keep it on a
 * monitor of the given layout.
 */
#include "tools/linesetup/screencentre.h"

#include "uikit/screens/formplacement.h"

namespace qn {

void CentreOnScreen(QWidget* window, const TMonitorLayout& layout)
{
    SetScreenCentred(window, true);
    KeepFormOnMonitor(window, true, layout);
}

} // namespace qn
