/*
 * Geometry rules on plain monitor data, without widgets. Membership tests decide which monitor
 * holds a rectangle. ChooseTargetMonitor picks a monitor from the preference or the active form.
 * PlaceRectOnMonitor cuts a rectangle to the work area and moves it inside. KeepRectOnMonitor
 * combines these and falls back to the monitor sharing the most area with the rectangle.
 */
#include "uikit/screens/monitorplacement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qn {

namespace {

constexpr int kHighestMonitorIndex = 255;

QRect WorkAreaOf(const TMonitor& monitor)
{
    // An invalid work area, such as a default QRect, means the whole monitor is usable.
    return monitor.workArea.isValid() ? monitor.workArea : monitor.bounds;
}

// Squared distance from a point to the nearest point of the rectangle.
qint64 DistanceSquared(const QRect& rect, const QPoint& point)
{
    // QRect::right() is left + width - 1, and a coordinate inside the rectangle adds 0. Rect
    // (1920, 0, 1280, 720) and point (2500, 1000) give dx 0 and dy 281.
    const qint64 dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const qint64 dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

// Keeps one edge inside [low, high - length].
int ClampStart(int start, int length, int low, int high)
{
    // When the length exceeds the range, low wins. Start 3700, length 300 and range 1920..3840
    // give 3540.
    return std::max(low, std::min(start, high - length));
}

} // namespace

bool RectMostlyInside(const QRect& outer, const QRect& inner)
{
    const QRect common = outer.intersected(inner);
    if (common.isEmpty())
        return false;
    // Strictly more than half, so exactly half fails. An 800-wide rectangle split 400 and 400
    // belongs to neither monitor.
    return std::abs(common.width()) > std::abs(inner.width()) / 2
        && std::abs(common.height()) > std::abs(inner.height()) / 2;
}

int MonitorHolding(const TMonitorLayout& layout, const QRect& rect)
{
    for (int i = 0; i < layout.size(); ++i) {
        // The first match wins; at most one monitor can hold more than half when monitors do not
        // overlap.
        if (RectMostlyInside(layout[i].bounds, rect))
            return i;
    }
    return -1;
}

int MonitorIndexOf(const TMonitorLayout& layout, const QRect& rect)
{
    return std::max(MonitorHolding(layout, rect), 0);
}

int MonitorNearestRect(const TMonitorLayout& layout, const QRect& rect)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < layout.size(); ++i) {
        const QRect common = layout[i].bounds.intersected(rect);
        // 64-bit so that large areas cannot overflow.
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        // Strictly greater, so a tie keeps the earlier monitor and a zero area is never chosen.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // With no overlap anywhere, the monitor nearest to the rectangle's centre is used.
    return best >= 0 ? best : MonitorAtPoint(layout, rect.center());
}

int MonitorAtPoint(const TMonitorLayout& layout, const QPoint& point)
{
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < layout.size(); ++i) {
        const qint64 distance = DistanceSquared(layout[i].bounds, point);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool IsValidMonitorIndex(int index, int monitorCount)
{
    return index >= 0 && index < monitorCount && index <= kHighestMonitorIndex;
}

int ChooseTargetMonitor(const TMonitorLayout& layout, int preferred, const std::optional<QRect>& activeForm)
{
    // A valid preference beats the active form.
    if (IsValidMonitorIndex(preferred, int(layout.size())))
        return preferred;
    if (!activeForm)
        return -1;
    return MonitorHolding(layout, *activeForm);
}

QRect PlaceRectOnMonitor(const TMonitor& monitor, const QRect& rect, bool centred)
{
    const QRect& bounds = monitor.bounds;
    const QRect area = WorkAreaOf(monitor);
    const int width = std::min(rect.width(), area.width());
    const int height = std::min(rect.height(), area.height());
    // The rectangle's own position is ignored.
    if (centred)
        return {area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height};

    // A form wholly beside the monitor has its left stored relative to the monitor.
    int x = rect.left();
    // Only the horizontal test applies: left 100 with width 400 ends at 500, which is before 1920,
    // so x becomes 2020. The top is never converted.
    if (x + width <= bounds.left() || x >= bounds.left() + bounds.width())
        x = bounds.left() + rect.left();
    x = ClampStart(x, width, area.left(), area.left() + area.width());
    const int y = ClampStart(rect.top(), height, area.top(), area.top() + area.height());
    return {x, y, width, height};
}

QRect KeepRectOnMonitor(const TMonitorLayout& layout, int preferred, const std::optional<QRect>& activeForm,
                        const QRect& rect, bool centred)
{
    int target = ChooseTargetMonitor(layout, preferred, activeForm);
    if (target < 0)
        target = MonitorNearestRect(layout, rect);
    if (target < 0)
        return rect;
    return PlaceRectOnMonitor(layout[target], rect, centred);
}

int MonitorRelativeCoordinate(const TMonitorLayout& layout, const QRect& rect, int value, bool horizontal)
{
    // Starts at 1, so a rectangle on the primary always keeps its value.
    for (int i = 1; i < layout.size(); ++i) {
        if (RectMostlyInside(layout[i].bounds, rect))
            return value - (horizontal ? layout[i].bounds.left() : layout[i].bounds.top());
    }
    return value;
}

} // namespace qn
