#pragma once

#include "uikit/screens/monitorlayout.h"

#include <QPoint>
#include <QRect>

class QWidget;

namespace qn {

// A window rectangle kept inside the work area of the monitor nearest a point: at the cursor
// its top-left corner goes to the cursor, which is the point; otherwise the point is its
// centre. The right edge is pulled in first, then the left, then the bottom, then the top,
// so the top-left corner wins for a window larger than the work area.
QRect PlaceRectAtCursor(const QRect& rect, bool atCursor, const QPoint& cursor, const TMonitorLayout& layout);

// The same for a form's frame, without redrawing it in between.
void PlaceFormAtCursor(QWidget* form, bool atCursor);
void PlaceFormAtCursor(QWidget* form, bool atCursor, const QPoint& cursor, const TMonitorLayout& layout);

} // namespace qn
