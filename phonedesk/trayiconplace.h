#pragma once

#include <QRect>

class QSystemTrayIcon;

namespace qn {

// Where the tray icon shows on the screen; an empty rectangle while that is not known. On X11
// the icon is a small window that the tray takes into its own, which Qt does not follow: its
// place is asked of the X server, and is unknown until a tray has embedded the icon.
QRect TrayIconPlace(const QSystemTrayIcon& icon);

} // namespace qn
