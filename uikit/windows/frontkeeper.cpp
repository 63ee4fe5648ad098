/*
 * Keeps a dialog's program in front on a repeating timer. The keeper is parented to the dialog, so
 * it lives exactly as long as the dialog does. Check acts only while the dialog is visible and
 * UsableWindows finds exactly one window. It then asks the window stack whether one of the
 * program's own windows lies above that window, and if so brings the window to the front.
 */
#include "uikit/windows/frontkeeper.h"

#include "uikit/windows/windowstack.h"

#include <QApplication>
#include <QWidget>

namespace qn {
namespace {

// A modal window blocks every window that does not belong to it.
bool BlockedByModal(const QWidget* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    // A window is free when it is the modal widget or lies below it in the parent chain; with no
    // modal widget, nothing is blocked.
    for (const QWidget* owner = window; owner; owner = owner->parentWidget()) {
        if (owner == modal)
            return false;
    }
    return true;
}

} // namespace

TFrontKeeper::TFrontKeeper(QWidget* dialog, std::unique_ptr<IWindowStack> stack, int intervalMs)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_stack(stack ? std::move(stack) : MakeWindowStack())
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TFrontKeeper::Check);
    m_timer.start();
}

TFrontKeeper::~TFrontKeeper() = default;

QList<QWidget*> TFrontKeeper::UsableWindows()
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || !window->isEnabled() || type == Qt::Popup || type == Qt::ToolTip
            || type == Qt::SplashScreen || BlockedByModal(window))
            continue;
        windows.append(window);
    }
    return windows;
}

void TFrontKeeper::Check()
{
    if (!m_dialog->isVisible())
        return;
    const QList<QWidget*> windows = UsableWindows();
    // Zero or several usable windows mean nothing is done. A shown modal dialog blocks its owner
    // and leaves only itself.
    if (windows.size() != 1)
        return;
    QWidget* window = windows.front();
    if (m_stack->OwnWindowAbove(window))
        m_stack->BringToFront(window);
}

} // namespace qn
