/*
 * Turns mini-HTML into hint text in one pass. A "<" with a ">" after it consumes everything up to
 * that ">", adding a line break only when the tag reads "br" once slashes and spaces are dropped.
 * A known entity is replaced by its character, and every other character is copied.
 */
#include "phonedesk/databinding/rowhint.h"

#include <array>
#include <utility>

namespace qn {

namespace {

// Reads the entity at text[at] ("&...;") into out; false when it is none of ours.
bool ReadEntity(const QString& text, qsizetype at, QString& out, qsizetype& length)
{
    // Entities are matched regardless of case, so "&AMP;" also reads as "&"; an "&" that starts
    // none of these is copied as it is.
    static const std::array<std::pair<QLatin1String, QChar>, 6> kEntities{{
        {QLatin1String("&lt;"), u'<'},
        {QLatin1String("&gt;"), u'>'},
        {QLatin1String("&quot;"), u'"'},
        {QLatin1String("&#39;"), u'\''},
        {QLatin1String("&amp;"), u'&'},
        {QLatin1String("&nbsp;"), u' '},
    }};
    for (const auto& [name, character] : kEntities) {
        if (QStringView(text).mid(at).startsWith(name, Qt::CaseInsensitive)) {
            out += character;
            // length lets the caller skip the whole entity; the text after it is read afresh, so
            // "&amp;lt;" becomes "&lt;" and not "<".
            length = name.size();
            return true;
        }
    }
    return false;
}

} // namespace

QString RowHintText(const QString& html)
{
    QString plain;
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        // A "<" without any later ">" is not a tag and falls through to be copied.
        const qsizetype close = c == u'<' ? html.indexOf(u'>', i + 1) : -1;
        if (close >= 0) {
            // Slashes and outer spaces are removed, so "br/", "/br" and "br /" all read as "br".
            const QString tag = html.mid(i + 1, close - i - 1).remove(u'/').trimmed();
            if (tag.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0)
                plain += u'\n';
            i = close + 1;
            continue;
        }
        qsizetype length = 0;
        if (c == u'&' && ReadEntity(html, i, plain, length)) {
            i += length;
            continue;
        }
        plain += c;
        ++i;
    }
    // Trimming drops leading and trailing whitespace, including line breaks from "<br>" and spaces
    // from "&nbsp;".
    return plain.trimmed();
}

} // namespace qn
