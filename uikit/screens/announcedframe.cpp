/*
 * Reads the window manager's frame extents for a top-level window from its X property and tells
 * whether the manager supports that property at all. It also recognises the property's change
 * event during native event filtering, so a caller can read the frame again once it is announced.
 * Without xcb, every query answers no.
 */
#include "uikit/screens/announcedframe.h"

#include "uikit/screens/x11property.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

namespace qn {

#if QT_CONFIG(xcb)

namespace {

xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection)
{
    // The program has one X connection: the atom is looked up once.
    static const xcb_atom_t atom = X11Atom(connection, "_NET_FRAME_EXTENTS");
    return atom;
}

} // namespace

std::optional<QMargins> AnnouncedFrame(const QWidget* window)
{
    xcb_connection_t* connection = X11Connection();
    // Checked before winId(), which would otherwise create the native window.
    if (connection == nullptr || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // left, right, top, bottom
    const QByteArray sides = X11Property(
        connection, xcb_window_t(window->winId()), FrameExtentsAtom(connection), XCB_ATOM_CARDINAL, 32);
    // Anything but four 32-bit values, including an absent property, counts as not yet announced.
    if (sides.size() != 4 * int(sizeof(quint32)))
        return std::nullopt;
    quint32 value[4];
    std::memcpy(value, sides.constData(), sizeof(value));
    // The property order left, right, top, bottom is turned into QMargins' left, top, right,
    // bottom, so {4, 4, 30, 4} gives a 30 px frame on top.
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

bool WindowManagerAnnouncesFrames()
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr)
        return false;
    const QByteArray supported = X11Property(
        connection, X11Root(connection), X11Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(supported.constData());
    // Trailing bytes that make no whole atom are ignored, and an empty list finds nothing.
    const auto* end = atoms + supported.size() / qsizetype(sizeof(xcb_atom_t));
    return std::find(atoms, end, FrameExtentsAtom(connection)) != end;
}

bool IsFrameAnnouncement(const QByteArray& eventType, void* message, quint32 windowId)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client; masking it lets those count too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
    xcb_connection_t* connection = X11Connection();
    // Only a new value counts; deleting the property is no announcement.
    return connection != nullptr && notice->window == windowId && notice->state == XCB_PROPERTY_NEW_VALUE
        && notice->atom == FrameExtentsAtom(connection);
}

#else

std::optional<QMargins> AnnouncedFrame(const QWidget*)
{
    return std::nullopt;
}

bool WindowManagerAnnouncesFrames()
{
    return false;
}

bool IsFrameAnnouncement(const QByteArray&, void*, quint32)
{
    return false;
}

#endif

} // namespace qn
