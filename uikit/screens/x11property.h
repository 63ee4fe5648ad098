#pragma once

#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(xcb)
#include <QByteArray>

#include <xcb/xcb.h>

namespace qn {

// The program's X connection; none when it does not run on X11.
xcb_connection_t* X11Connection();
xcb_window_t X11Root(xcb_connection_t* connection);
xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name);
// The bytes of a window property of that type and format; empty when it is missing.
QByteArray X11Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
    uint8_t format);

} // namespace qn
#endif
