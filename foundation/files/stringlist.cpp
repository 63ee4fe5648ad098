/*
 * Keeps an ordered QStringList and gives it the class library's list rules: indexed access with
 * bounds checks, a sorted mode kept by binary search, line, comma and delimited text forms,
 * name=value lookup and Windows-1252 files. Every comparison goes through compare, so
 * CaseSensitive decides sorting, Find, IndexOf and name lookup alike. The text setters clear the
 * list and pass each parsed item to Add, so a sorted list sorts and applies Duplicates while
 * parsing. Put and Insert refuse a sorted list, while Add keeps it in order.
 */
#include "foundation/files/stringlist.h"

#include "foundation/files/atomicfile.h"
#include "foundation/text/win1252.h"

#include <QFile>

#include <algorithm>

namespace qn {

const QString& TStringList::Strings(qsizetype index) const
{
    checkIndex(index, m_items.size());
    return m_items[index];
}

void TStringList::Put(qsizetype index, const QString& text)
{
    if (m_sorted)
        throw EStringListError("Operation not allowed on sorted list");
    checkIndex(index, m_items.size());
    m_items[index] = text;
}

qsizetype TStringList::Add(const QString& text)
{
    // An unsorted list appends; a sorted one inserts at the place Find reports, which under
    // dupAccept is before the equal items already there.
    if (!m_sorted) {
        m_items.append(text);
        return m_items.size() - 1;
    }
    qsizetype index = 0;
    if (Find(text, index)) {
        // Example: with dupIgnore, adding "alpha" to a list holding "Alpha" returns the index of
        // "Alpha" and adds nothing, because compare ignores case by default.
        if (Duplicates == TDuplicates::dupIgnore)
            return index;
        if (Duplicates == TDuplicates::dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    m_items.insert(index, text);
    return index;
}

void TStringList::Insert(qsizetype index, const QString& text)
{
    if (m_sorted)
        throw EStringListError("Operation not allowed on sorted list");
    // The limit is one past the end, so index Count() appends.
    checkIndex(index, m_items.size() + 1);
    m_items.insert(index, text);
}

void TStringList::Delete(qsizetype index)
{
    checkIndex(index, m_items.size());
    m_items.removeAt(index);
}

qsizetype TStringList::IndexOf(const QString& text) const
{
    // A sorted list is searched by Find; an unsorted one is scanned from the front, so the first
    // equal item wins.
    if (m_sorted) {
        qsizetype index = 0;
        return Find(text, index) ? index : -1;
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (compare(m_items[i], text) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Text() const
{
    QString text;
    // Every line, the last included, ends in CR LF; an empty list gives an empty text.
    for (const QString& line : m_items)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TStringList::SetText(const QString& text)
{
    m_items.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        Add(text.mid(start, i - start));
        // A CR, an LF or a CR LF pair ends a line: "a\r\nb\r\n" gives two lines and no third,
        // because the loop stops at the text's end, while "\r\r" gives two empty lines.
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
}

QString TStringList::CommaText() const
{
    return delimitedText(QLatin1Char(','), QLatin1Char('"'), StrictDelimiter);
}

void TStringList::SetCommaText(const QString& text)
{
    setDelimitedText(text, QLatin1Char(','), QLatin1Char('"'), StrictDelimiter);
}

QString TStringList::DelimitedText() const
{
    return delimitedText(Delimiter, QuoteChar, StrictDelimiter);
}

void TStringList::SetDelimitedText(const QString& text)
{
    setDelimitedText(text, Delimiter, QuoteChar, StrictDelimiter);
}

QString TStringList::delimitedText(QChar delimiter, QChar quote, bool strict) const
{
    // A lone empty item is quoted because an empty text reads back as no items at all.
    if (m_items.size() == 1 && m_items[0].isEmpty())
        return QString(2, quote);
    QStringList parts;
    for (const QString& item : m_items) {
        // Outside strict mode any character up to the space, control characters included, forces
        // quotes, because the reader splits unquoted items there.
        const bool needsQuotes = std::any_of(item.begin(), item.end(), [&](QChar c) {
            return c == quote || c == delimiter || (!strict && c.unicode() <= u' ');
        });
        if (needsQuotes) {
            QString doubled = item;
            doubled.replace(quote, QString(2, quote));
            parts.append(quote + doubled + quote);
        } else {
            parts.append(item);
        }
    }
    return parts.join(delimiter);
}

void TStringList::setDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict)
{
    m_items.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // NUL counts as a blank: the class library stops reading there, and skipping it keeps
    // the reader moving.
    const auto isBlank = [&](qsizetype at) { return !strict && at < n && text[at].unicode() <= u' '; };
    // Outside strict mode leading blanks are skipped; in strict mode isBlank is always false and
    // blanks stay part of the items.
    while (isBlank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            // Quoted: doubled quotes stand for one; an unclosed quote runs to the end.
            for (++i; i < n; ++i) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    item += text[i];
                }
            }
        } else {
            // An unquoted item ends at the delimiter or, outside strict mode, at the first blank,
            // so "a b" reads as two items.
            const qsizetype start = i;
            while (i < n && text[i] != delimiter && (strict || text[i].unicode() > u' '))
                ++i;
            item = text.mid(start, i - start);
        }
        Add(item);
        while (isBlank(i))
            ++i;
        // A delimiter as the last character stands for a trailing empty item: "a," reads as "a"
        // and "".
        if (i < n && text[i] == delimiter) {
            if (i + 1 == n)
                Add(QString());
            ++i;
            while (isBlank(i))
                ++i;
        }
    }
}

bool TStringList::LoadFromFile(const QString& fileName)
{
    // Cleared first, so a file that cannot be opened leaves the list empty.
    m_items.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetText(Win1252::decode(file.readAll()));
    // A read error reported after the text was taken still gives false.
    return file.error() == QFileDevice::NoError;
}

bool TStringList::SaveToFile(const QString& fileName) const
{
    return TAtomicFileWriter::replace(fileName, Win1252::encode(Text())) == 0;
}

QString TStringList::Names(qsizetype index) const
{
    const QString& line = Strings(index);
    // Only the first separator splits: "a=b=c" has the name "a" and the value "b=c"; a line
    // without one has an empty name and is all value.
    const qsizetype at = line.indexOf(NameValueSeparator);
    return at < 0 ? QString() : line.left(at);
}

QString TStringList::ValueFromIndex(qsizetype index) const
{
    const QString& line = Strings(index);
    const qsizetype at = line.indexOf(NameValueSeparator);
    return at < 0 ? line : line.mid(at + 1);
}

QString TStringList::Values(const QString& name) const
{
    const qsizetype index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStringList::SetValue(const QString& name, const QString& value)
{
    const qsizetype index = IndexOfName(name);
    // An empty value deletes the first line with that name, or does nothing if there is none;
    // otherwise the line is replaced or appended, and the name is written as passed, so a replaced
    // line takes the caller's case.
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
    } else if (index < 0) {
        Add(name + NameValueSeparator + value);
    } else {
        m_items[index] = name + NameValueSeparator + value;
    }
}

qsizetype TStringList::IndexOfName(const QString& name) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const qsizetype at = m_items[i].indexOf(NameValueSeparator);
        if (at >= 0 && compare(m_items[i].left(at), name) == 0)
            return i;
    }
    return -1;
}

void TStringList::SetSorted(bool sorted)
{
    // Only switching sorting on sorts; stable_sort keeps equal items in their former order.
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this](const QString& a, const QString& b) { return compare(a, b) < 0; });
}

bool TStringList::Find(const QString& text, qsizetype& index) const
{
    // lower_bound needs the list sorted by this same compare; it yields the first item not less
    // than the text, so the index is the first match or the insertion point.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), text,
                                     [this](const QString& a, const QString& b) { return compare(a, b) < 0; });
    index = it - m_items.begin();
    return it != m_items.end() && compare(*it, text) == 0;
}

int TStringList::compare(const QString& a, const QString& b) const
{
    return QString::compare(a, b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::checkIndex(qsizetype index, qsizetype limit) const
{
    // Reads and deletes pass Count() as the limit, Insert passes Count() + 1.
    if (index < 0 || index >= limit)
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace qn
