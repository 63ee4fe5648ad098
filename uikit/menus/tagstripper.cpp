/*
 * Copies a text character by character, skipping whatever lies inside tags and comments.
 */
#include "uikit/menus/tagstripper.h"

namespace qn {

QString StripHtmlTags(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        if (QStringView(text).mid(i, 4) == u"<!--") {
            const qsizetype end = text.indexOf(QStringLiteral("-->"), i + 4);
            // An unclosed comment drops everything after it.
            i = end < 0 ? n : end + 3;
            continue;
        }
        ++i;
        QChar quote;
        while (i < n) {
            const QChar t = text[i];
            if (!quote.isNull()) {
                // A backslash inside quotes skips the next character, so an escaped quote does not
                // close the quote.
                if (t == u'\\')
                    ++i;
                else if (t == quote)
                    quote = QChar();
            } else if (t == u'"' || t == u'\'') {
                quote = t;
            } else if (t == u'>') {
                break;
            }
            ++i;
        }
        // Steps past the ">". An unclosed tag leaves i beyond n, which ends the loop and drops the
        // rest.
        ++i;
    }
    return out;
}

} // namespace qn
