/*
 * Moves a window with left-button drags on handle widgets, which it watches through an event
 * filter. A press records the offset between the cursor and the window's position, each move
 * places the window at the cursor minus that offset, and the release ends the drag and hands the
 * window to PlaceFormAtCursor. On Wayland the press asks the window system to run the move
 * instead.
 */
#include "uikit/windows/windowdrag.h"

#include "uikit/windows/placeatcursor.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace qn {

namespace {

// Only there does the window system refuse to place windows for the program.
bool SystemPlacesWindows()
{
    // The prefix match also takes Wayland platform names carrying a suffix.
    return QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

} // namespace

TWindowDrag::TWindowDrag(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

void TWindowDrag::AddHandle(QWidget* handle)
{
    handle->installEventFilter(this);
}

bool TWindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Runs before either kind of move starts, so system moves report presses too.
        if (m_pressed)
            m_pressed();
        // If the system move is refused, the filter falls back to its own drag.
        if (SystemPlacesWindows() && m_window->windowHandle() && m_window->windowHandle()->startSystemMove())
            return true;
        m_dragging = true;
        // Window at (100, 100) and press at (150, 110) give offset (50, 10); a move to (250, 160)
        // then puts the window at (200, 150).
        m_grabOffset = mouse->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging)
            return false;
        m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_grabOffset);
        return true;
    case QEvent::MouseButtonRelease:
        // Moves without a drag and other buttons' releases pass on to the handle.
        if (!m_dragging || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        PlaceFormAtCursor(m_window, false);
        return true;
    default:
        return false;
    }
}

} // namespace qn
