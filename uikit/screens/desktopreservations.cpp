/*
 * Collects from X root window properties what panels and docks keep from the desktop. It reads the
 * struts of each client named in _NET_CLIENT_LIST and the work area announced for the current
 * desktop. Without an X connection, nothing is read.
 */
#include "uikit/screens/desktopreservations.h"

#include "uikit/screens/x11property.h"

#include <QtGui/qtguiglobal.h>

#include <cstring>
#include <vector>

namespace qn {

#if QT_CONFIG(xcb)
namespace {

std::vector<quint32> Cardinals(xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type)
{
    const QByteArray bytes = X11Property(connection, window, X11Atom(connection, name), type, 32);
    // Bytes beyond the last whole value are dropped, and an absent property yields an empty
    // vector.
    std::vector<quint32> values(size_t(bytes.size()) / sizeof(quint32));
    if (!values.empty())
        std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(quint32));
    return values;
}

// The struts of one window: _NET_WM_STRUT_PARTIAL, else the older _NET_WM_STRUT, which
// reserves the whole length of its edge.
QList<TStrut> StrutsOf(xcb_connection_t* connection, xcb_window_t window, const QSize& screen)
{
    std::vector<quint32> v = Cardinals(connection, window, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
    if (v.size() < 12) {
        v = Cardinals(connection, window, "_NET_WM_STRUT", XCB_ATOM_CARDINAL);
        if (v.size() < 4)
            return {};
        const quint32 lastX = quint32(screen.width() - 1);
        const quint32 lastY = quint32(screen.height() - 1);
        v.resize(4);
        // The older form is widened to the partial layout with spans that cover the full edge. On
        // a 3200x1080 screen, {0, 0, 40, 0} becomes a top strut from x 0 to 3199.
        v.insert(v.end(), {0, lastY, 0, lastY, 0, lastX, 0, lastX});
    }
    // Start and end are inclusive, so 0 to 3199 spans 3200 pixels.
    const auto span = [](quint32 start, quint32 end) { return int(end) - int(start) + 1; };
    const int w = screen.width();
    const int h = screen.height();
    QList<TStrut> struts;
    // Only edges with a nonzero thickness give a strut. Right and bottom struts are placed from
    // the far screen edge, so a 64 px right strut on a 3200 px screen starts at x 3136.
    if (v[0] > 0)
        struts.append({TStrut::Edge::Left, QRect(0, int(v[4]), int(v[0]), span(v[4], v[5]))});
    if (v[1] > 0)
        struts.append({TStrut::Edge::Right, QRect(w - int(v[1]), int(v[6]), int(v[1]), span(v[6], v[7]))});
    if (v[2] > 0)
        struts.append({TStrut::Edge::Top, QRect(int(v[8]), 0, span(v[8], v[9]), int(v[2]))});
    if (v[3] > 0)
        struts.append({TStrut::Edge::Bottom, QRect(int(v[10]), h - int(v[3]), span(v[10], v[11]), int(v[3]))});
    return struts;
}

} // namespace

std::optional<TDesktopReservations> ReadDesktopReservations()
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr)
        return std::nullopt;
    // Only the connection's first screen is read, and its size sets the full-edge spans.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    const QSize size(screen->width_in_pixels, screen->height_in_pixels);

    TDesktopReservations reserved;
    for (const quint32 window : Cardinals(connection, root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW))
        reserved.struts += StrutsOf(connection, window, size);

    // Four values per desktop.
    const std::vector<quint32> areas = Cardinals(connection, root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    const std::vector<quint32> current = Cardinals(connection, root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    // The current desktop selects its four values. If that index runs past the list, the first
    // desktop's values are used, and with fewer than four values no area is set.
    size_t first = current.empty() ? 0 : size_t(current[0]) * 4;
    if (first + 4 > areas.size())
        first = 0;
    if (areas.size() >= 4)
        reserved.announcedWorkArea = QRect(int(areas[first]), int(areas[first + 1]), int(areas[first + 2]), int(areas[first + 3]));
    return reserved;
}
#else
std::optional<TDesktopReservations> ReadDesktopReservations()
{
    return std::nullopt;
}
#endif

} // namespace qn
