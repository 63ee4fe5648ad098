#pragma once

#include <QString>

namespace qn {

// A box shows at most this many lines of its text, then a dotted line and the last line.
inline constexpr int kBoxTextMaxLines = 21;

// The text of a box or its help: every line break, written as CR LF, CR, LF or "<br>" in
// any case, becomes "<br>"; a text of more than 21 lines keeps its first 21, a line of 16
// dots and its last line.
QString PrepareBoxText(const QString& text);

} // namespace qn
