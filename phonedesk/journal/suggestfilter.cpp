/*
 * Matches typed text against the start of each history item and formats the open suggestion list.
 * FilterSuggestions lowers the typed text with Qt's full lowering but lowers each item's beginning
 * only through LowerCaseGerman. SuggestListRows sets the list height, and SuggestionRowHtml marks
 * the completion bold.
 */
#include "phonedesk/journal/suggestfilter.h"

#include "foundation/text/minihtmlescape.h"

#include <algorithm>

namespace qn {

QString LowerCaseGerman(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // Adding 32 maps A–Z to a–z and Ä Ö Ü (U+00C4, U+00D6, U+00DC) to ä ö ü (U+00E4, U+00F6,
        // U+00FC).
        if ((u >= u'A' && u <= u'Z') || u == u'\u00C4' || u == u'\u00D6' || u == u'\u00DC')
            c = QChar(char16_t(u + 32));
    }
    return result;
}

QStringList FilterSuggestions(const std::set<QString>& items, const QString& typed, int limit)
{
    // Because the typed side is fully lowered, a typed é never equals an item's É, which
    // LowerCaseGerman leaves unchanged.
    const QString filter = typed.toLower();
    QStringList found;
    for (const QString& item : items) {
        if (found.size() >= limit)
            break;
        // Items shorter than the typed text are skipped, so typed "030" finds "030" and "0301" but
        // not "03".
        if (item.size() >= filter.size() && LowerCaseGerman(item.left(filter.size())) == filter)
            found.append(item);
    }
    return found;
}

int SuggestListRows(int count)
{
    if (count <= 0)
        return 1;
    return std::clamp(count, 3, kSuggestRows);
}

QString SuggestionRowHtml(const QString& text, const QString& typed)
{
    const qsizetype n = typed.size();
    if (n == 0 || text.size() < n || text.left(n).toLower() != typed.toLower())
        return EscapeMiniHtml(text);
    return EscapeMiniHtml(text.left(n)) + QStringLiteral("<b>") + EscapeMiniHtml(text.mid(n)) + QStringLiteral("</b>");
}

} // namespace qn
