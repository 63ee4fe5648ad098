/*
 * Turns every <br> marker into a newline first, so one split handles all four break forms before
 * the lines are rejoined with <br>.
 */
#include "uikit/dialogs/boxtext.h"

#include <QRegularExpression>
#include <QStringList>

namespace qn {

QString PrepareBoxText(const QString& text)
{
    static const QRegularExpression breakMarker(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString unified = text;
    unified.replace(breakMarker, QStringLiteral("\n"));
    const QStringList lines = unified.split(lineBreak);

    QString prepared;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            prepared += QLatin1StringView("<br>");
        prepared += lines.at(i);
        if (i + 1 == kBoxTextMaxLines && lines.size() > kBoxTextMaxLines) {
            prepared += QLatin1StringView("<br>................<br>") + lines.constLast();
            break;
        }
    }
    return prepared;
}

} // namespace qn
