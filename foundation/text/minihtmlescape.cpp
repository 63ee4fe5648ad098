/*
 * Escapes text for rich text in one pass, appending each character or its replacement to a new
 * string.
 */
#include "foundation/text/minihtmlescape.h"

namespace qn {

QString EscapeMiniHtml(const QString& text)
{
    QString result;
    // Reserves one eighth spare room for entities; the string still grows if more is needed.
    result.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&': result += QLatin1StringView("&amp;"); break;
        case u'<': result += QLatin1StringView("&lt;"); break;
        case u'>': result += QLatin1StringView("&gt;"); break;
        case u'"': result += QLatin1StringView("&quot;"); break;
        case u'\r':
            // Consumes CR LF as a pair, so it gives one "<br>", not two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += QLatin1StringView("<br>");
            break;
        case u'\n': result += QLatin1StringView("<br>"); break;
        default: result += c; break;
        }
    }
    return result;
}

} // namespace qn
