#pragma once

#include "uikit/screens/monitorlayout.h"

class QWidget;

namespace qn {

// Moves a window to the middle of the work area of the monitor the placement rules choose
// (that of the active form, else of the main form; without either the one it is on): the
// forms of this program open centred.
void CentreOnScreen(QWidget* window, const TMonitorLayout& layout = ReadMonitorLayout());

} // namespace qn
