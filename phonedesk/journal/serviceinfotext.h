#pragma once

#include <QFont>
#include <QString>

namespace qn {

// The query's service info for a plain message box: cleaned of mini-HTML, each entry on a line
// of its own, and a word wider than the text width in the font (a table's path) broken after
// its folder separators, or between characters where a folder name alone is too wide.
QString ServiceInfoBoxText(const QString& info, const QFont& font, int width);

} // namespace qn
