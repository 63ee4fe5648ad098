#pragma once

#include <QSize>
#include <QString>

class QPainter;

namespace qn {

// Draws the desktop's icon for a file name or an icon number at (x, y) when "painter" is set
// and returns the icon's size (16 or 32 pixels). A file name is judged by its name alone: the
// file system is never consulted, so a rich text cannot probe for files.
QSize DrawShellIcon(QPainter* painter, int x, int y, bool large, const QString& value);

} // namespace qn
