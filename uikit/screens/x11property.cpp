/*
 * Helpers over XCB that use Qt's X11 connection, built only where Qt has xcb support. Each request
 * waits for its reply at once, and every reply is released with std::free through a unique_ptr.
 */
#include "uikit/screens/x11property.h"

#if QT_CONFIG(xcb)
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace qn {

xcb_connection_t* X11Connection()
{
    // Null without an application or outside X11.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t X11Root(xcb_connection_t* connection)
{
    // The root window of the setup's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 0, so a missing atom is created. A failed reply gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray X11Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
    uint8_t format)
{
    // The length is counted in 32-bit units, starting at offset 0.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 65536);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A missing reply or a mismatched type or format gives an empty array.
    if (!reply || reply->type != type || reply->format != format)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

} // namespace qn
#endif
