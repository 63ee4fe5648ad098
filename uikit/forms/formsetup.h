#pragma once

#include "uikit/screens/monitorlayout.h"

class QWidget;

namespace qn {

// The set-up every form of the programs runs when it is made (the shared forms reach it
// through the form set-up hook): a bordered form is scaled by the program's form hook; with
// a code other than 0 a bordered window is kept on its monitor and cut to the monitor's work
// area (the primary's) or bounds (any other); a form marked to open centred
// (SetScreenCentred) is fitted and centred when it first shows. Last the current look is
// applied.
void ApplyFormSetup(QWidget* form, int code, const TMonitorLayout& layout);
void ApplyFormSetup(QWidget* form, int code);

} // namespace qn
