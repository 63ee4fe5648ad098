/*
 * Moves a window rectangle into the work area of the monitor found for a point, optionally putting
 * its top-left corner at the cursor first. The single-argument form reads the real cursor and
 * monitor layout and delegates to the full one.
 */
#include "uikit/windows/placeatcursor.h"

#include "uikit/screens/formplacement.h"

#include <QCursor>
#include <QWidget>

namespace qn {

QRect PlaceRectAtCursor(const QRect& rect, bool atCursor, const QPoint& cursor, const TMonitorLayout& layout)
{
    QRect placed = rect;
    if (atCursor)
        placed.moveTopLeft(cursor);
    // The cursor chooses the monitor at the cursor; otherwise the rectangle's centre does.
    const QPoint point = atCursor ? cursor : placed.center();
    const std::optional<TMonitor> monitor = MonitorInfoAtPoint(point, layout);
    // With no monitor found, the rectangle is returned unbounded, though already moved to the
    // cursor.
    if (!monitor)
        return placed;
    const QRect& area = monitor->workArea;
    // Example: with a 0, 0, 1920x1040 work area, a 300x200 rectangle at the cursor 1800, 900 ends
    // at 1620, 840.
    if (placed.left() + placed.width() > area.left() + area.width())
        placed.moveLeft(area.left() + area.width() - placed.width());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() + placed.height() > area.top() + area.height())
        placed.moveTop(area.top() + area.height() - placed.height());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

void PlaceFormAtCursor(QWidget* form, bool atCursor)
{
    PlaceFormAtCursor(form, atCursor, QCursor::pos(), ReadMonitorLayout());
}

void PlaceFormAtCursor(QWidget* form, bool atCursor, const QPoint& cursor, const TMonitorLayout& layout)
{
    const bool visible = form->isVisible();
    // Updates are paused only for a visible form, so it is not redrawn between the calculation and
    // the move.
    if (visible)
        form->setUpdatesEnabled(false);
    form->move(PlaceRectAtCursor(ScreenRectOf(form), atCursor, cursor, layout).topLeft());
    if (visible) {
        form->setUpdatesEnabled(true);
        form->update();
    }
}

} // namespace qn
