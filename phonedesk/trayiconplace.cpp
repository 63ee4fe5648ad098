#include "phonedesk/trayiconplace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <optional>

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
template <typename T>
using TXcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Whether a tray took the icon window into one of its own and showed it there. Until then Qt
// keeps the window unmapped at (0, 0), the place it also reports.
bool Embedded(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root)
{
    const TXcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    const TXcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return tree && attributes && tree->parent != root && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The screen place of the process's own tray icon window, asked of the X server: an empty
// rectangle while no tray has embedded it; none when the icon is no window of the process.
std::optional<QRect> X11TrayIconPlace()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") != 0 || !window->isVisible())
            continue;
        const auto id = xcb_window_t(window->winId());
        if (!Embedded(connection, id, root))
            return QRect();
        const TXcbReply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr),
            &std::free);
        if (!place)
            return QRect();
        const qreal ratio = window->devicePixelRatioF();
        return QRect(QPoint(int(place->dst_x / ratio), int(place->dst_y / ratio)), window->size());
    }
    return std::nullopt;
}
#endif

} // namespace

QRect TrayIconPlace(const QSystemTrayIcon& icon)
{
#if QT_CONFIG(xcb)
    // Qt's own answer for such a window is where it was made, not where the tray shows it.
    if (const std::optional<QRect> window = X11TrayIconPlace())
        return OnAScreen(*window) ? *window : QRect();
#endif
    const QRect known = icon.geometry();
    return OnAScreen(known) ? known : QRect();
}

} // namespace qn
