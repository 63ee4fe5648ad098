#include "uikit/windows/closeonlyframe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <array>

#if QT_CONFIG(xcb)
#include "uikit/screens/x11property.h"
#endif

namespace qn {
namespace {

#if QT_CONFIG(xcb)

// The name the running window manager gives itself on its check window.
QByteArray WindowManagerName(xcb_connection_t* connection)
{
    const QByteArray check = X11Property(connection, X11Root(connection),
        X11Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32);
    if (check.size() != qsizetype(sizeof(xcb_window_t)))
        return {};
    const xcb_window_t manager = *reinterpret_cast<const xcb_window_t*>(check.constData());
    return X11Property(connection, manager, X11Atom(connection, "_NET_WM_NAME"), X11Atom(connection, "UTF8_STRING"), 8);
}

// Before the window is mapped: the window manager reads the type only then.
void TypeAsToolbar(QWidget* form)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection || WindowManagerName(connection) != "Openbox")
        return;
    const std::array<xcb_atom_t, 2> types {
        X11Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"), X11Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(form->winId()),
        X11Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
}

#else

void TypeAsToolbar(QWidget*) {}

#endif

} // namespace

bool AllowsOnlyClosing(const QWidget* form)
{
    const Qt::WindowFlags flags = form->windowFlags();
    const Qt::WindowType type = form->windowType();
    return form->isWindow() && (type == Qt::Dialog || type == Qt::Tool) && !(flags & Qt::FramelessWindowHint)
        && !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        && form->minimumSize() == form->maximumSize();
}

bool TCloseOnlyFrames::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own Show comes after the form's (whose handler may fix its size, as a
    // message box's does) and before the window is mapped.
    if (event->type() != QEvent::Show || !watched->isWindowType())
        return false;
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (form->windowHandle() == watched) {
            if (AllowsOnlyClosing(form))
                TypeAsToolbar(form);
            break;
        }
    }
    return false;
}

} // namespace qn
