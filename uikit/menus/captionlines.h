#pragma once

#include <QStringList>

namespace qn {

// A caption's lines: every "||" breaks the line.
QStringList CaptionLines(const QString& caption);
// The lines joined with "||"; a last line that is empty (a line break at the very end) is
// left out.
QString LinesToCaption(QStringList lines);
// The caption as it is drawn with the multi-line option: "||" becomes a line break.
QString MultiLineCaption(const QString& caption);

} // namespace qn
