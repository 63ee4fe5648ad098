#pragma once

#include <QString>

namespace qn {

// The desktop folder: QN_DESKTOP_DIR when set, else the user's desktop.
QString DesktopFolder();

// One argument of an Exec line as the Desktop Entry rules want it: quoted when it holds a
// reserved character, "%" doubled, backslashes escaped for the file.
QString QuoteExecArgument(const QString& argument);

// A freedesktop entry "<name>.desktop" on the desktop that starts the program without
// arguments; written atomically with mode 0755. False with a German reason on failure.
bool CreateDesktopShortcut(const QString& program, const QString& linkName, QString* errorText,
                           const QString& folder = DesktopFolder());

} // namespace qn
