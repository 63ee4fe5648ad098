#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace qn {

// Text lines as the containers carry them: ANSI (Windows-1252), each line ended by CR LF.
QByteArray LinesToAnsiText(const QStringList& lines);
// Lines end at CR LF, CR or LF; a last line without an end counts, a final line end adds
// no empty line.
QStringList AnsiTextToLines(QByteArrayView text);

} // namespace qn
