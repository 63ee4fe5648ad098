#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace qn {

// Raised for an index out of range, a duplicate refused by dupError, or an insert into a
// sorted list.
class EStringListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A list of texts with the class library's rules:
//  - Text joins with CR LF after every line and splits at CR LF, LF or a lone CR; a final
//    line break adds no empty line.
//  - CommaText / DelimitedText: an item is quoted when it holds a blank or control
//    character, the quote character or the delimiter (with StrictDelimiter only the last two),
//    quotes inside doubled; a lone empty item is written as "". Reading splits at the
//    delimiter and, unless StrictDelimiter, at blanks; quoted items may hold both.
//  - name=value lines: the name is the text before the first "=", looked up without regard
//    to case unless CaseSensitive; the first line with the name wins. Setting a value to ""
//    deletes the line.
//  - Sorted lists keep their order on Add and apply Duplicates.
class TStringList {
public:
    TStringList() = default;
    explicit TStringList(const QStringList& items) : m_items(items) {}

    qsizetype Count() const { return m_items.size(); }
    const QString& Strings(qsizetype index) const;
    const QString& operator[](qsizetype index) const { return Strings(index); }
    void Put(qsizetype index, const QString& text);
    const QStringList& List() const { return m_items; }

    qsizetype Add(const QString& text);
    void Insert(qsizetype index, const QString& text);
    void Delete(qsizetype index);
    void Clear() { m_items.clear(); }
    qsizetype IndexOf(const QString& text) const;

    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);

    // The file as Windows-1252 lines; false, with the list empty, when it cannot be read.
    bool LoadFromFile(const QString& fileName);
    // Text() as Windows-1252 bytes, replacing the file atomically; false when that fails,
    // and the old file is then left as it was.
    bool SaveToFile(const QString& fileName) const;

    QString Names(qsizetype index) const;
    QString ValueFromIndex(qsizetype index) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    qsizetype IndexOfName(const QString& name) const;

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    void Sort();
    // Binary search of a sorted list: true and the first match, or false and the place
    // where the text would go.
    bool Find(const QString& text, qsizetype& index) const;

    TDuplicates Duplicates = TDuplicates::dupIgnore;
    bool CaseSensitive = false;
    bool StrictDelimiter = false;
    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QLatin1Char('"');
    QChar NameValueSeparator = QLatin1Char('=');

private:
    int compare(const QString& a, const QString& b) const;
    void checkIndex(qsizetype index, qsizetype limit) const;
    QString delimitedText(QChar delimiter, QChar quote, bool strict) const;
    void setDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strict);

    QStringList m_items;
    bool m_sorted = false;
};

} // namespace qn
