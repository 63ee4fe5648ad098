#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// The desktop folder: QN_DESKTOP_DIR when set, else the user's desktop.
QString DesktopFolder();

// One argument of an Exec line as the Desktop Entry rules want it: quoted when it holds a
// reserved character, "%" doubled, backslashes escaped for the file.
QString QuoteExecArgument(const QString& argument);

// The shortcut's arguments, built from the program's first three: the first as an absolute
// folder path with a trailing separator, then the words of the second and the third (blanks
// separate, double quotes group). None without a first argument.
QStringList ShortcutArguments(const QStringList& programArguments);

// A freedesktop entry "<name>.desktop" on the desktop that starts the program with the
// arguments; written atomically with mode 0755. False with a German reason on failure.
bool CreateDesktopShortcut(const QString& program, const QStringList& arguments, const QString& linkName,
                           QString* errorText, const QString& folder = DesktopFolder());

} // namespace qn
