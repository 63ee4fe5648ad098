#pragma once

#include "uikit/screens/desktopworkarea.h"

#include <optional>

namespace qn {

// What the X desktop keeps from the windows now: the struts of the window manager's clients
// (panels, docks) and the work area it announces for the current desktop. None when the
// program does not run on X11.
std::optional<TDesktopReservations> ReadDesktopReservations();

} // namespace qn
