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

bool IsCandidate(const QWidget* widget, const QWidget* form)
{
    return widget != form && IsFramedForm(widget) && widget->isVisible() && !widget->isMinimized();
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
