#include "phonedesk/trayiconplace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdlib>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace qn {

namespace {

bool OnAScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return rect.isValid()
        && std::any_of(screens.begin(), screens.end(), [&](QScreen* screen) { return screen->geometry().intersects(rect); });
}

#if QT_CONFIG(xcb)
// The screen place of the process's own tray icon window, asked of the X server.
QRect X11TrayIconPlace()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") != 0 || !window->isVisible())
            continue;
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
            xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0), nullptr),
            &std::free);
        if (!place)
            continue;
        const qreal ratio = window->devicePixelRatioF();
        return QRect(QPoint(int(place->dst_x / ratio), int(place->dst_y / ratio)), window->size());
    }
    return {};
}
#endif

} // namespace

QRect TrayIconPlace(const QSystemTrayIcon& icon)
{
#if QT_CONFIG(xcb)
    const QRect embedded = X11TrayIconPlace();
    if (OnAScreen(embedded))
        return embedded;
#endif
    const QRect known = icon.geometry();
    return OnAScreen(known) ? known : QRect();
}

} // namespace qn
