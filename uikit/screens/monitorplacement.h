#pragma once

#include "uikit/screens/monitorlayout.h"

#include <QPoint>
#include <QRect>

#include <optional>

namespace qn {

// Placement rules over a monitor layout. A window belongs to a monitor that holds more than
// half of it in both directions; placed windows always end up inside their monitor's work
// area, cut to its size.

// True when the two meet and their intersection is wider than half of inner and higher than
// half of inner.
bool RectMostlyInside(const QRect& outer, const QRect& inner);

// The first monitor, in list order, that holds more than half of the rectangle; -1 when none.
int MonitorHolding(const TMonitorLayout& layout, const QRect& rect);
// As above, but 0 when none does.
int MonitorIndexOf(const TMonitorLayout& layout, const QRect& rect);
// The monitor the system would name for the rectangle: the one sharing the largest area with
// it, else the nearest one; -1 for an empty layout.
int MonitorNearestRect(const TMonitorLayout& layout, const QRect& rect);
// The monitor holding the point, else the nearest one; -1 for an empty layout.
int MonitorAtPoint(const TMonitorLayout& layout, const QPoint& point);

// 0 to count - 1 and at most 255.
bool IsValidMonitorIndex(int index, int monitorCount);

// The preferred monitor when it is valid, else the monitor holding the active (or main)
// form; -1 when there is neither.
int ChooseTargetMonitor(const TMonitorLayout& layout, int preferred, const std::optional<QRect>& activeForm);

// The rectangle placed on the monitor: cut to the work area's size, then centred in the work
// area or, when not centred, moved onto the monitor (the left of a form wholly beside the
// monitor counts as relative to the monitor's left, as the geometry store keeps it) and
// clamped into the work area.
QRect PlaceRectOnMonitor(const TMonitor& monitor, const QRect& rect, bool centred);

// Where a form goes: on the target monitor, or without one on the monitor the system names
// for the form. Unchanged for an empty layout.
QRect KeepRectOnMonitor(const TMonitorLayout& layout, int preferred, const std::optional<QRect>& activeForm,
                        const QRect& rect, bool centred);

// For the first monitor after the primary that holds more than half of the rectangle: the
// value relative to that monitor's left (horizontal) or top; otherwise the value unchanged.
int MonitorRelativeCoordinate(const TMonitorLayout& layout, const QRect& rect, int value, bool horizontal);

} // namespace qn
