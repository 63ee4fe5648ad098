#pragma once

#include "uikit/screens/monitorlayout.h"

#include <QMargins>

class QWidget;

namespace qn {

// The frame that the window manager puts around a form is known only once the form's window
// is mapped and the manager has announced the frame. Before that a form is placed with the
// frame last seen around a form of the program, and placed once more, with its own frame,
// when its window has first shown and its frame is announced.

// The frame around the window: its own once mapped, else the one last seen (none for a
// window without a frame).
QMargins FrameMarginsOf(const QWidget* window);

// Places the form again by the same rules (centred or kept on its monitor) when its window
// first shows, unless it then lies where they put it.
void PlaceAgainWhenFramed(QWidget* form, bool centred, const TMonitorLayout& layout);

// Gives the window that screen rectangle, frame included, once more when its window first
// shows with its own frame.
void SetFramedRectWhenFramed(QWidget* window, const QRect& framed);

} // namespace qn
