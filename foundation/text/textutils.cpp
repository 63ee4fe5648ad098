/*
 * Gives string helpers for replacing, splitting, filtering and de-HTMLing text. One
 * case-insensitive search path serves several callers: asciiLower feeds matchesAt, nextMatch scans
 * with matchesAt, and ReplaceAllIgnoreCase builds a new string from the gaps between matches.
 * LineBreaksFromMarker and StripHtml both rely on that replacement. SplitString, FilterChars and
 * the flag helpers stand on their own.
 */
#include "foundation/text/textutils.h"

#include "foundation/text/numbertext.h"

namespace qn {

namespace {

QChar asciiLower(QChar c)
{
    // Only A-Z move by 32 to a-z; every other character, including non-ASCII letters such as "Ä",
    // compares unchanged.
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

bool matchesAt(const QString& text, qsizetype at, const QString& pattern)
{
    // Keeps text[at + k] in range when the pattern would run past the end.
    if (at + pattern.size() > text.size())
        return false;
    for (qsizetype k = 0; k < pattern.size(); ++k) {
        if (asciiLower(text[at + k]) != asciiLower(pattern[k]))
            return false;
    }
    return true;
}

// Where the pattern next starts at or after `from`; -1 when nowhere.
qsizetype nextMatch(const QString& text, qsizetype from, const QString& pattern)
{
    for (qsizetype at = from; at + pattern.size() <= text.size(); ++at) {
        if (matchesAt(text, at, pattern))
            return at;
    }
    return -1;
}

} // namespace

void ReplaceAllIgnoreCase(QString& text, const QString& pattern, const QString& replacement)
{
    if (text.isEmpty() || pattern.isEmpty())
        return;
    // With no match the text is left as it is and nothing is allocated.
    qsizetype match = nextMatch(text, 0, pattern);
    if (match < 0)
        return;
    QString out;
    out.reserve(text.size() + replacement.size());
    qsizetype done = 0;
    while (match >= 0) {
        out.append(QStringView(text).mid(done, match - done)).append(replacement);
        // The search resumes after the whole match, so matches never overlap: "aaa" with pattern
        // "aa" matches at 0, resumes at 2 where one "a" is too short, giving "ba".
        done = match + pattern.size();
        match = nextMatch(text, done, pattern);
    }
    // Copies the tail after the last match.
    out.append(QStringView(text).mid(done));
    text = out;
}

QString LineBreaksFromMarker(const QString& text, const QString& marker)
{
    QString out = text;
    // The marker is matched in any case, while LineBreaksToMarker below replaces only exact CR LF
    // pairs.
    ReplaceAllIgnoreCase(out, marker, QStringLiteral("\r\n"));
    return out;
}

QString LineBreaksToMarker(const QString& text, const QString& marker)
{
    QString out = text;
    // QString::replace compares case-sensitively by default; a bare LF is not a line break here
    // and stays.
    return out.replace(QStringLiteral("\r\n"), marker);
}

QStringList SplitString(const QString& separator, const QString& text, int maxCount, int finalLength)
{
    QStringList parts;
    // Returns before the padding step, so empty text yields no parts even with finalLength > 0.
    if (text.isEmpty() || maxCount < 0)
        return parts;
    if (separator.isEmpty()) {
        parts.append(text);
    } else {
        qsizetype start = 0;
        // The loop ends once start reaches the end, so a separator at the very end adds no empty
        // part, while one at the start gives an empty first part.
        while (start < text.size()) {
            const qsizetype at = text.indexOf(separator, start);
            // With maxCount 2 and "a;b;c", after "a" the count check holds and "b;c" becomes the
            // last part; with maxCount 1 it holds at once and the whole text is one part.
            if (at < 0 || (maxCount > 0 && parts.size() + 1 == maxCount)) {
                parts.append(text.mid(start));
                break;
            }
            parts.append(text.mid(start, at - start));
            start = at + separator.size();
        }
    }
    if (finalLength > 0) {
        while (parts.size() > finalLength)
            parts.removeLast();
        while (parts.size() < finalLength)
            parts.append(QString());
    }
    return parts;
}

bool StrIsOne(const QString& text)
{
    return text == u"1";
}

QString BoolToOneZero(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString FilterChars(const QString& text, unsigned classes, const QString& extra, QChar replacement)
{
    QString out;
    for (const QChar c : text) {
        // The extra characters are checked for any character, so non-ASCII ones are kept only when
        // listed there.
        const bool keep = ((classes & ccDigits) && c >= u'0' && c <= u'9')
                       || ((classes & ccLower) && c >= u'a' && c <= u'z')
                       || ((classes & ccUpper) && c >= u'A' && c <= u'Z') || extra.contains(c);
        if (keep)
            out += c;
        else if (!replacement.isNull())
            out += replacement;
    }
    return out;
}

QString StripHtml(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    // These entities are deleted, not translated: "&lt;" never becomes "<" and "&nbsp;" leaves no
    // blank. This runs before tag removal.
    for (const char* entity : {"<br>", "<b>", "</b>", "&quot;", "&amp;", "&lt;", "&nbsp;"})
        ReplaceAllIgnoreCase(out, QLatin1String(entity), QString());
    QString plain;
    qsizetype i = 0;
    while (i < out.size()) {
        // A tag runs to the first ">" after its "<"; a "<" with no later ">" is copied like any
        // other character.
        const qsizetype close = out[i] == u'<' ? out.indexOf(QLatin1Char('>'), i + 1) : -1;
        if (close >= 0) {
            i = close + 1;
        } else {
            plain += out[i++];
        }
    }
    // Trim as the class library does: every character up to the blank counts.
    qsizetype from = 0;
    qsizetype to = plain.size();
    // Any code at or below the blank counts, so CR, LF and tab are trimmed as well.
    while (from < to && plain[from].unicode() <= u' ')
        ++from;
    while (to > from && plain[to - 1].unicode() <= u' ')
        --to;
    return plain.mid(from, to - from);
}

double StrToFloatZero(const QString& text)
{
    // StrToFloatDef with 0 as the fallback value.
    return StrToFloatDef(text, 0);
}

} // namespace qn
