/*
 * Turns mini-HTML into plain text in two passes: the line-break tags become CR LF first, so the
 * tag-dropping scan that follows no longer sees them.
 */
#include "callpopup/plaintext.h"

namespace qn {

QString PlainText(const QString& html)
{
    QString text = html;
    text.replace(QLatin1StringView("<BR>"), QLatin1StringView("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1StringView("<HR>"), QLatin1StringView("\r\n"), Qt::CaseInsensitive);
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'<', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
        // No further "<", or one with no ">" after it, so the rest is kept as is.
        if (close < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, open - pos);
        pos = close + 1;
    }
    return result;
}

} // namespace qn
