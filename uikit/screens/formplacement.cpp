/*
 * Places real widgets on monitors by turning each into a screen rectangle, passing that rectangle
 * to the geometry rules of monitorplacement, and writing the result back. For a top-level window
 * the rectangle includes its frame, so the frame is added on the way in and taken off on the way
 * out. The preferred monitor is read at every placement, so callers set it through
 * TPreferredMonitorScope before calling. The main form stands in for the active window when the
 * target monitor is chosen. A window that is not yet mapped gets a second placement queued for the
 * moment its real frame is known.
 */
#include "uikit/screens/formplacement.h"

#include "uikit/screens/framedplacement.h"
#include "uikit/screens/monitorplacement.h"
#include "uikit/screens/preferredmonitor.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace qn {

namespace {

// The property holds true or is cleared to an invalid QVariant; an invalid QVariant reads false in
// IsScreenCentred.
constexpr char kScreenCentredProperty[] = "qnScreenCentred";

// QPointer turns null when the widget is destroyed, so a deleted main form reads as none.
QPointer<QWidget> g_mainForm;

// The active form, or the main form when none is active.
std::optional<QRect> ActiveFormRect()
{
    QWidget* form = QApplication::activeWindow();
    if (form == nullptr)
        form = g_mainForm;
    if (form == nullptr)
        return std::nullopt;
    return ScreenRectOf(form);
}

// Sets the frame rectangle of a window (the client rectangle of a child).
void SetScreenRect(QWidget* window, const QRect& rect)
{
    if (!window->isWindow()) {
        window->setGeometry(rect);
        return;
    }
    // The rectangle is the frame; the geometry is the area inside it. With margins (1, 30, 1, 1),
    // frame (100, 100, 400, 300) gives geometry (101, 130, 398, 269).
    window->setGeometry(rect.marginsRemoved(FrameMarginsOf(window)));
}

} // namespace

void SetMainForm(QWidget* form)
{
    g_mainForm = form;
}

QWidget* MainForm()
{
    return g_mainForm;
}

void SetScreenCentred(QWidget* form, bool centred)
{
    form->setProperty(kScreenCentredProperty, centred ? QVariant(true) : QVariant());
}

bool IsScreenCentred(const QWidget* form)
{
    return form->property(kScreenCentredProperty).toBool();
}

QRect ScreenRectOf(const QWidget* control)
{
    if (control->isWindow())
        return control->geometry().marginsAdded(FrameMarginsOf(control));
    // A child has no frame: its global top-left and its own size.
    return {control->mapToGlobal(QPoint(0, 0)), control->size()};
}

int MonitorIndexOf(const QWidget* control, const TMonitorLayout& layout)
{
    return MonitorIndexOf(layout, ScreenRectOf(control));
}

void KeepFormOnMonitor(QWidget* form, bool force, const TMonitorLayout& layout)
{
    if (!force && form->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    // Read before the mark is cleared below; the queued second placement captures this value.
    const bool centred = IsScreenCentred(form);
    const QRect placed =
        KeepRectOnMonitor(layout, GetPreferredMonitor(), ActiveFormRect(), ScreenRectOf(form), centred);
    // Clearing the mark makes every later placement keep the position instead of centring again.
    if (centred)
        SetScreenCentred(form, false);
    SetScreenRect(form, placed);
    // Does nothing for a window that is already mapped or cannot have a frame.
    PlaceAgainWhenFramed(form, centred, layout);
}

void PlaceFormOnMonitor(QWidget* form, int index, const TMonitorLayout& layout)
{
    // While the main form shows, the given index is dropped, and any preference already set by an
    // outer scope still applies.
    if (g_mainForm != nullptr && g_mainForm->isVisible())
        index = -1;
    if (index == -1) {
        KeepFormOnMonitor(form, true, layout);
        return;
    }
    // The destructor restores the previous preference when this function returns.
    TPreferredMonitorScope preferred(index);
    KeepFormOnMonitor(form, true, layout);
}

void KeepWindowRectOnMonitor(QWidget* window, const QRect& wanted, const TMonitorLayout& layout)
{
    // Unlike KeepRectOnMonitor there is no nearest-monitor fallback, so the window stays put when
    // no target exists.
    const int target = ChooseTargetMonitor(layout, GetPreferredMonitor(), ActiveFormRect());
    if (target < 0)
        return;
    // Never centred: the wanted position is kept and only clamped into the work area.
    const QRect placed = PlaceRectOnMonitor(layout[target], wanted, false);
    SetScreenRect(window, placed);
    if (window->isWindow())
        SetFramedRectWhenFramed(window, placed);
}

int MonitorRelativeCoordinate(const QWidget* control, int value, bool horizontal, const TMonitorLayout& layout)
{
    return MonitorRelativeCoordinate(layout, ScreenRectOf(control), value, horizontal);
}

std::optional<TMonitor> MonitorInfoAtPoint(const QPoint& point, const TMonitorLayout& layout)
{
    // MonitorAtPoint picks the nearest monitor, so any point gets one unless the layout is empty.
    const int index = MonitorAtPoint(layout, point);
    if (index < 0)
        return std::nullopt;
    return layout[index];
}

} // namespace qn
