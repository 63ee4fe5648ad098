#pragma once

#include "uikit/screens/monitorlayout.h"

#include <QString>

class QWidget;

namespace qn {

// A form's size, position, monitor and splitter positions in the section "MODE" of the
// folder's "UserMode.INI", under the keys name + ".Width", ".Height", ".Left", ".Top",
// ".MontorNum" (spelled so), ".Add0" (one integer the caller keeps with the form) and
// ".Splitters" (comma text of name.splitter=size of its first pane). Positions are stored
// relative to their monitor when that is not the primary one. An empty name stands for the
// form's object name. All keys of a save go into one locked write of the file.

// Where a form goes when no position is stored, in the primary work area.
enum TFormPlacement : int {
    kPlaceCentred = 0,
    kPlaceTopLeft = 1,
    kPlaceTopRight = 2,
    kPlaceBottomRight = 3,
    kPlaceSizeOnly = 4, // the position is neither read nor changed
};

// Size (a stored size of 0 or less counts as missing; the form's limits and its monitor's
// work area bound it), position by the placement, then the form is kept on its monitor.
// Returns the stored ".Add0", or the default.
int LoadFormGeometry(QWidget* form, const QString& folder, const QString& name, int add0Default, int placement,
    const TMonitorLayout& layout = ReadMonitorLayout());
// As above, on the stored monitor when it exists now; then the splitters.
int LoadFormPlacement(QWidget* form, const QString& folder, const QString& name, int add0Default, int placement,
    const TMonitorLayout& layout = ReadMonitorLayout());

// A maximised form stores its size less 8 pixels and, without the offset flag, the position
// 0, 0; the offset flag moves the stored position 50 pixels right and down. ".Add0" is
// written unless it is -1. False when the file could not be written.
bool SaveFormGeometry(QWidget* form, const QString& folder, const QString& name, int add0, bool offset,
    const TMonitorLayout& layout = ReadMonitorLayout());
// As above with the monitor and the splitters.
bool SaveFormPlacement(QWidget* form, const QString& folder, const QString& name, int add0, bool offset,
    const TMonitorLayout& layout = ReadMonitorLayout());

} // namespace qn
