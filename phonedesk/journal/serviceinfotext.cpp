#include "phonedesk/journal/serviceinfotext.h"

#include "foundation/text/minihtmlescape.h"
#include "foundation/text/textutils.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

namespace qn {

namespace {

// The word's pieces: each ends after a separator, the last one where the word ends.
QStringList FolderPieces(const QString& word)
{
    QStringList pieces;
    QString piece;
    for (QChar c : word) {
        piece += c;
        if (c == u'/' || c == u'\\') {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// The word in lines no wider than the width (one character at least a line).
QStringList BrokenWord(const QString& word, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    const auto add = [&](const QString& text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + text) > width) {
            lines << line;
            line.clear();
        }
        line += text;
    };
    for (const QString& piece : FolderPieces(word)) {
        if (metrics.horizontalAdvance(piece) <= width) {
            add(piece);
            continue;
        }
        for (QChar c : piece)
            add(QString(c));
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QString ServiceInfoBoxText(const QString& info, const QFont& font, int width)
{
    // Measured in bold: what the box shows bold is never wider than that.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QStringList entries;
    for (const QString& entry : info.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts)) {
        QStringList words;
        for (const QString& word : StripHtml(entry).split(u' ')) {
            QStringList lines;
            for (const QString& line : BrokenWord(word, metrics, width))
                lines << EscapeMiniHtml(line);
            words << lines.join(QStringLiteral("<br>"));
        }
        entries << words.join(u' ');
    }
    return entries.join(QStringLiteral("<br>"));
}

} // namespace qn
