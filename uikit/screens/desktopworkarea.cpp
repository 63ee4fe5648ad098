/*
 * Works out each monitor's usable area from what the desktop reserves. Struts trim the edges of
 * the monitors they overlap; without struts, the announced work area is clipped to each monitor.
 */
#include "uikit/screens/desktopworkarea.h"

#include <algorithm>

namespace qn {

namespace {

// The monitor's bounds less the struts on it: each cuts the side of its edge.
QRect LessStruts(const QRect& bounds, const QList<TStrut>& struts)
{
    int left = bounds.left();
    int top = bounds.top();
    int right = bounds.right();
    int bottom = bounds.bottom();
    for (const TStrut& strut : struts) {
        // A strut on another monitor leaves this one alone.
        if (!strut.rect.intersects(bounds))
            continue;
        switch (strut.edge) {
        case TStrut::Edge::Left:
            // Each edge keeps the tightest cut. A right dock from x 3136 to 3199 moves the right
            // edge of a monitor ending at 3199 to 3135.
            left = std::max(left, strut.rect.right() + 1);
            break;
        case TStrut::Edge::Right:
            right = std::min(right, strut.rect.left() - 1);
            break;
        case TStrut::Edge::Top:
            top = std::max(top, strut.rect.bottom() + 1);
            break;
        case TStrut::Edge::Bottom:
            bottom = std::min(bottom, strut.rect.top() - 1);
            break;
        }
    }
    const QRect area(QPoint(left, top), QPoint(right, bottom));
    // Struts that would leave nothing fall back to the whole monitor.
    return area.isValid() ? area : bounds;
}

} // namespace

TMonitorLayout WithDesktopWorkAreas(TMonitorLayout layout, const TDesktopReservations& reserved)
{
    for (TMonitor& monitor : layout) {
        // Struts win over the announced area; with neither, the work area stays as given.
        if (!reserved.struts.isEmpty()) {
            monitor.workArea = LessStruts(monitor.bounds, reserved.struts);
        } else if (reserved.announcedWorkArea) {
            const QRect covered = monitor.bounds.intersected(*reserved.announcedWorkArea);
            monitor.workArea = covered.isEmpty() ? monitor.bounds : covered;
        }
    }
    return layout;
}

} // namespace qn
