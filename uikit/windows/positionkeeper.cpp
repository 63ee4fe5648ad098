#include "uikit/windows/positionkeeper.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace qn {
namespace {

#if QT_CONFIG(xcb)

xcb_connection_t* X11Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A visible top-level window of the program that the window manager places (popups and
// tool tips are placed by Qt alone).
QWindow* ManagedWindow(quint32 windowId)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && quint32(window->winId()) == windowId) {
            const Qt::WindowType type = window->type();
            if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip)
                return nullptr;
            return window;
        }
    }
    return nullptr;
}

// Qt's position of the window in the server's pixels: scaled about its screen's corner,
// which the scaling keeps.
QPoint NativePosition(const QWindow* window)
{
    const qreal ratio = window->devicePixelRatio();
    const QPoint corner = window->screen() ? window->screen()->geometry().topLeft() : QPoint();
    const QPoint offset = window->geometry().topLeft() - corner;
    return corner + QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio));
}

// The event that a window manager sends after it moved a client without resizing it.
void SendPlace(
    xcb_connection_t* connection, xcb_window_t id, const QPoint& place, const xcb_get_geometry_reply_t& size)
{
    // The server takes 32 bytes for every event; the notice itself is shorter.
    union {
        xcb_configure_notify_event_t notice;
        char bytes[32];
    } event {};
    event.notice.response_type = XCB_CONFIGURE_NOTIFY;
    event.notice.event = id;
    event.notice.window = id;
    event.notice.above_sibling = XCB_NONE;
    event.notice.x = int16_t(place.x());
    event.notice.y = int16_t(place.y());
    event.notice.width = size.width;
    event.notice.height = size.height;
    event.notice.border_width = size.border_width;
    event.notice.override_redirect = 0;
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, event.bytes);
    xcb_flush(connection);
}

// The window a map, reparent, expose or real configure notice is about, when it may change
// where the window lies on the screen; 0 for any other event.
quint32 PlacingEventWindow(const xcb_generic_event_t* event)
{
    const bool synthetic = (event->response_type & 0x80) != 0;
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        return expose->count == 0 ? expose->window : 0;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // A synthetic notice carries the true place, and Qt takes it as it is.
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        return !synthetic && configure->event == configure->window ? configure->window : 0;
    }
    default:
        return 0;
    }
}

#endif

} // namespace

TWindowPositionKeeper::TWindowPositionKeeper()
{
#if QT_CONFIG(xcb)
    if (X11Connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

TWindowPositionKeeper::~TWindowPositionKeeper()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWindowPositionKeeper::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#if QT_CONFIG(xcb)
    if (eventType == "xcb_generic_event_t") {
        if (const quint32 id = PlacingEventWindow(static_cast<const xcb_generic_event_t*>(message)))
            ScheduleCheck(id);
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

void TWindowPositionKeeper::ScheduleCheck(quint32 windowId)
{
    // Once Qt has handled the events read with this one, so that its answer stands.
    if (m_pending.contains(windowId))
        return;
    m_pending.insert(windowId);
    QMetaObject::invokeMethod(
        this,
        [this, windowId] {
            m_pending.remove(windowId);
            Resync(windowId);
        },
        Qt::QueuedConnection);
}

bool TWindowPositionKeeper::Resync(quint32 windowId)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = X11Connection();
    QWindow* window = ManagedWindow(windowId);
    if (!connection || !window)
        return false;
    const xcb_window_t id = windowId;
    xcb_get_geometry_reply_t* size
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!size)
        return false;
    xcb_translate_coordinates_reply_t* root = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, size->root, 0, 0), nullptr);
    bool corrected = false;
    if (root) {
        const QPoint place(root->dst_x, root->dst_y);
        if (place != NativePosition(window)) {
            SendPlace(connection, id, place, *size);
            corrected = true;
        }
    }
    free(root);
    free(size);
    return corrected;
#else
    Q_UNUSED(windowId);
    return false;
#endif
}

} // namespace qn
