/*
 * Scans SQL text word by word, skipping quoted sections, to choose the service function from the
 * leading keywords and to split a select list into items at top-level commas. Keyword searches
 * ignore case and match only whole words, where letters, digits and underscores all count as word
 * characters.
 */
#include "dataclient/querysqltext.h"

#include <QStringList>

namespace qn {

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Position after the quoted section that starts at i (a doubled quote stays inside).
qsizetype SkipQuoted(const QString& sql, qsizetype i)
{
    // i must point at the opening quote; single and double quotes are handled alike. For 'it''s'
    // the doubled quote is stepped over and the result is the position after the last quote. An
    // unclosed quote runs to the end of the text.
    const QChar quote = sql.at(i);
    for (++i; i < sql.size(); ++i) {
        if (sql.at(i) != quote)
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

// The next whole word outside quotes, from position i; its start in start.
QString NextWord(const QString& sql, qsizetype& i, qsizetype& start)
{
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            i = SkipQuoted(sql, i);
        } else if (IsWordChar(c)) {
            start = i;
            while (i < sql.size() && IsWordChar(sql.at(i)))
                ++i;
            // i is left just after the word, so the next call continues from there.
            return sql.mid(start, i - start);
        } else {
            ++i;
        }
    }
    // At the end, start is set to the text size, and the empty result tells callers there are no
    // more words.
    start = sql.size();
    return {};
}

// Start of the whole keyword outside quotes from position from, or -1.
qsizetype FindKeyword(const QString& sql, QStringView keyword, qsizetype from)
{
    qsizetype i = from;
    qsizetype start = 0;
    for (;;) {
        const QString word = NextWord(sql, i, start);
        if (word.isEmpty())
            return -1;
        if (word.compare(keyword, Qt::CaseInsensitive) == 0)
            return start;
    }
}

QString Unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

} // namespace

QString SqlFunctionName(const QString& sql)
{
    qsizetype i = 0;
    qsizetype start = 0;
    const QString first = NextWord(sql, i, start).toUpper();
    if (first == u"DELETE" || first == u"UPDATE")
        return QStringLiteral("DEFAULTSQL");
    // The second word is read on from where the first ended, across any whitespace or line breaks.
    if (first == u"DROP" && NextWord(sql, i, start).toUpper() == u"TABLE")
        return QStringLiteral("DROPTABLE");
    return QStringLiteral("LOADMESSAGE");
}

QList<TSelectItem> SelectListItems(const QString& sql)
{
    const qsizetype select = FindKeyword(sql, u"SELECT", 0);
    if (select < 0)
        return {};
    // 6 is the length of "SELECT", so the list starts right after the keyword.
    const qsizetype listStart = select + 6;
    const qsizetype from = FindKeyword(sql, u"FROM", listStart);
    if (from < 0)
        return {};
    QList<TSelectItem> items;
    qsizetype itemStart = listStart;
    int depth = 0;
    for (qsizetype i = listStart; i <= from;) {
        // At from a comma is assumed, which closes the last item through the same branch as the
        // others.
        const QChar c = i < from ? sql.at(i) : QChar(u',');
        if (i < from && (c == u'\'' || c == u'"')) {
            i = SkipQuoted(sql, i);
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth <= 0) {
            qsizetype end = i;
            while (end > itemStart && sql.at(end - 1).isSpace())
                --end;
            // end lies past the trimmed item text and is kept for InsertSelectFields.
            items.append({ Unquoted(sql.mid(itemStart, end - itemStart)), end });
            itemStart = i + 1;
        }
        ++i;
    }
    return items;
}

QString InsertSelectFields(const QString& sql, qsizetype itemEnd, const QStringList& names)
{
    QString inserted;
    for (const QString& name : names)
        inserted += u',' + name;
    return sql.left(itemEnd) + inserted + sql.mid(itemEnd);
}

} // namespace qn
