/*
 * Converts string lists to and from Windows-1252 line text; the writer always ends lines with CR
 * LF, while the reader accepts any of the three line ends.
 */
#include "transport/textlines.h"

#include "foundation/win1252.h"

namespace qn {

QByteArray LinesToAnsiText(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines)
        text += Win1252::encode(line) + "\r\n";
    return text;
}

QStringList AnsiTextToLines(QByteArrayView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(Win1252::decode(text.sliced(start, i - start)));
        // CR LF counts as one line end. Example: "a\r\n\nb" gives "a", "" and "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(Win1252::decode(text.sliced(start)));
    return lines;
}

} // namespace qn
