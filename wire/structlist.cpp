#include "wire/structlist.h"

#include "foundation/text/csvreader.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/percentcodec.h"
#include "foundation/text/win1252.h"

namespace qn {

void TStructList::BuildStructList(const QList<TFieldDef>& fields)
{
    for (const TFieldDef& field : fields)
        append(TStruct { field.name, field.type, 0, 0, 0 });
}

void TStructList::BuildStructListEx(const QList<TFieldDef>& fields,
    const std::function<quint8(const QString&)>& indexKind)
{
    for (const TFieldDef& field : fields)
        append(TStruct { field.name, field.type, 0, indexKind(field.name), field.size });
}

void TStructList::SetFieldFlag(const QList<TFieldDef>& fields, const QString& fieldName, quint8 value)
{
    if (isEmpty())
        BuildStructList(fields);
    const bool known = std::any_of(fields.begin(), fields.end(), [&](const TFieldDef& f) { return f.name == fieldName; });
    if (!known)
        return;
    for (TStruct& entry : *this) {
        if (entry.Name == fieldName) {
            entry.Flag1 = value;
            return;
        }
    }
}

QByteArray TStructList::ToText() const
{
    QString index = IndexText;
    index.remove(u' ');
    index.replace(u',', u';');
    QByteArray text;
    bool first = true;
    for (const TStruct& entry : *this) {
        const QByteArray fields[] = { Win1252::encode(entry.Name), QByteArray::number(entry.FieldType),
            first ? Win1252::encode(index) : QByteArray(), QByteArray::number(entry.Flag1),
            QByteArray::number(entry.Flag2), QByteArray::number(entry.Size) };
        for (const QByteArray& field : fields)
            text += QuoteCsvField(field) + ',';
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
        if (reader.FieldCount() == 0)
            continue;
        TStruct entry;
        entry.Name = reader.GetField(0);
        entry.FieldType = StrToIntDef(reader.GetField(1), 0);
        if (first) {
            QString index = reader.GetField(2);
            index.replace(u';', u',');
            index.replace(u',', QStringLiteral("\r\n"));
            list.IndexText = index;
            first = false;
        }
        entry.Flag1 = static_cast<quint8>(StrToIntDef(reader.GetField(3), 0));
        entry.Flag2 = static_cast<quint8>(StrToIntDef(reader.GetField(4), 0));
        entry.Size = static_cast<quint16>(StrToIntDef(reader.GetField(5), 0));
        list.append(entry);
    }
    return list;
}

} // namespace qn
