/*
 * Builds, marks and converts the field list of a container item. BuildStructList and
 * BuildStructListEx append one TStruct per field definition. SetFieldFlag marks one entry by name,
 * building the list first when it is empty. ToText and FromText turn the list and its IndexText
 * into CSV lines and back, with the index text carried only in the third column of the first line.
 */
#include "wire/structlist.h"

#include "foundation/text/csvreader.h"
#include "foundation/text/percentcodec.h"
#include "foundation/text/win1252.h"

#include <algorithm>

namespace qn {

// Appends without clearing, so a second call on a filled list adds every field again.
void TStructList::BuildStructList(const QList<TFieldDef>& fields)
{
    for (const TFieldDef& field : fields)
        append(TStruct { field.name, field.type, 0, 0, 0 });
}

void TStructList::BuildStructListEx(const QList<TFieldDef>& fields,
    const std::function<quint8(const QString&)>& indexKind)
{
    // indexKind is called once per field, in the order of the fields.
    for (const TFieldDef& field : fields)
        append(TStruct { field.name, field.type, 0, indexKind(field.name), field.size });
}

void TStructList::SetFieldFlag(const QList<TFieldDef>& fields, const QString& fieldName, quint8 value)
{
    // The list is built only when empty; a list built earlier from other fields is kept, so the
    // name must be in both the fields and the list for anything to change.
    if (isEmpty())
        BuildStructList(fields);
    // The name is checked against the fields given, not against the entries already in the list.
    const bool known = std::any_of(fields.begin(), fields.end(), [&](const TFieldDef& f) { return f.name == fieldName; });
    if (!known)
        return;
    // Only the first entry whose name matches exactly, including case, is changed.
    for (TStruct& entry : *this) {
        if (entry.Name == fieldName) {
            entry.Flag1 = value;
            return;
        }
    }
}

namespace {

// field in quotes (quotes in it doubled) and a comma.
void AppendField(QByteArray& text, QByteArrayView field)
{
    AppendQuotedCsvField(text, field);
    text += ',';
}

// Numbers are quoted like texts, so 12 is written as "12" followed by a comma.
void AppendNumber(QByteArray& text, qint64 number)
{
    AppendQuotedCsvNumber(text, number);
    text += ',';
}

} // namespace

QByteArray TStructList::ToText() const
{
    // For example, the index text "a = 1, b" is written as "a=1;b".
    QString index = IndexText;
    index.remove(u' ');
    index.replace(u',', u';');
    QByteArray text;
    text.reserve(size() * 48);
    bool first = true;
    for (const TStruct& entry : *this) {
        AppendField(text, Win1252::encode(entry.Name));
        AppendNumber(text, entry.FieldType);
        // Later lines get an empty field here, so every line keeps six columns.
        AppendField(text, first ? Win1252::encode(index) : QByteArray());
        AppendNumber(text, entry.Flag1);
        AppendNumber(text, entry.Flag2);
        AppendNumber(text, entry.Size);
        text += "\r\n";
        first = false;
    }
    return text;
}

TStructList TStructList::FromText(QByteArrayView text)
{
    TStructList list;
    if (text.isEmpty())
        return list;
    TCSVReader reader(text.toByteArray(), ',');
    bool first = true;
    for (reader.First(); !reader.Eof(); reader.Next()) {
        // Blank lines are skipped and do not take the index text from the first real line.
        if (reader.FieldCount() == 0)
            continue;
        TStruct entry;
        entry.Name = reader.GetField(0);
        entry.FieldType = reader.GetFieldIntDef(1, 0);
        if (first) {
            QString index = reader.GetField(2);
            index.replace(u';', u',');
            // Both ';' and ',' become CR LF, so "a=1;b=2" reads back as the lines "a=1" and "b=2".
            index.replace(u',', QStringLiteral("\r\n"));
            list.IndexText = index;
            first = false;
        }
        // The casts keep only the low bits, so a flag of 300 reads as 44.
        entry.Flag1 = static_cast<quint8>(reader.GetFieldIntDef(3, 0));
        entry.Flag2 = static_cast<quint8>(reader.GetFieldIntDef(4, 0));
        entry.Size = static_cast<quint16>(reader.GetFieldIntDef(5, 0));
        list.append(entry);
    }
    return list;
}

} // namespace qn
