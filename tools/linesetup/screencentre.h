#pragma once

class QWidget;

namespace qn {

// Moves a window to the middle of its screen's work area (the forms of this program open
// centred on the screen).
void CentreOnScreen(QWidget* window);

} // namespace qn
