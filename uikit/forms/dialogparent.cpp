#include "uikit/forms/dialogparent.h"

#include "uikit/screens/formplacement.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace qn {
namespace {

// Windows of the normal and dialog kinds with a frame (no popups, tool tips or splashes).
bool IsFramedForm(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !(widget->windowFlags() & Qt::FramelessWindowHint);
}

// True when the window is the target or stands above it through transient parents.
bool LeadsTo(const QWindow* window, const QWindow* target)
{
    constexpr int kMaxDepth = 64; // a chain never runs this long; it guards a cycle made elsewhere
    for (int depth = 0; window && depth < kMaxDepth; ++depth, window = window->transientParent()) {
        if (window == target)
            return true;
    }
    return false;
}

bool IsCandidate(const QWidget* widget, const QWidget* form)
{
    if (widget == form || !IsFramedForm(widget) || !widget->isVisible() || widget->isMinimized())
        return false;
    // A window that already stands on the form would make the two each other's parent, and
    // Qt's next modal window would search that circle forever.
    const QWindow* own = form->windowHandle();
    return !own || !LeadsTo(widget->windowHandle(), own);
}

} // namespace

QWidget* TDialogParentFilter::FindParentCandidate(const QWidget* form)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        if (IsCandidate(widget, form) && widget->isModal())
            return widget;
    }
    for (QWidget* widget : windows) {
        if (IsCandidate(widget, form))
            return widget;
    }
    return nullptr;
}

bool TDialogParentFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Show comes before the window is mapped: the window manager sees the parent in time.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* form = static_cast<QWidget*>(watched);
    if (!form->isWindow() || form->parentWidget() || !IsFramedForm(form))
        return false;
    const QWidget* mainForm = MainForm();
    if (!mainForm || !mainForm->isVisible() || form == mainForm)
        return false;
    QWindow* window = form->windowHandle();
    if (!window || window->transientParent())
        return false;
    if (QWidget* candidate = FindParentCandidate(form); candidate && candidate->windowHandle())
        window->setTransientParent(candidate->windowHandle());
    return false;
}

} // namespace qn
