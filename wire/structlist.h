#pragma once

#include "wire/fieldtype.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

namespace qn {

// One field of a container item's field structure.
struct TStruct {
    QString Name;
    qint32 FieldType = ftUnknown; // a TFieldType number
    quint8 Flag1 = 0; // per-field mark set by the query layer
    quint8 Flag2 = 0; // the field's index kind from the query's index list
    quint16 Size = 0;

    friend bool operator==(const TStruct&, const TStruct&) = default;
};

// The field structure of a container item, with the index text: the table options of a
// create-table request as name=value lines.
//
// As text (part 3 of an item): one CSV line per field, ended by CR LF:
//   "name","type","index text","flag 1","flag 2","size",
// every field quoted (embedded quotes doubled) and followed by a comma. The index text
// stands on the first line only, without blanks and with ';' for ',' (line ends included).
class TStructList : public QList<TStruct> {
public:
    QString IndexText;

    // Appends one entry per field: name and type, flags and size 0.
    void BuildStructList(const QList<TFieldDef>& fields);
    // Appends name, type, flag 2 from indexKind(name) and the field's size.
    void BuildStructListEx(const QList<TFieldDef>& fields, const std::function<quint8(const QString&)>& indexKind);
    // Sets flag 1 of the entry named exactly fieldName, building the list from the fields
    // first when it is empty. Nothing when the fields have no such name.
    void SetFieldFlag(const QList<TFieldDef>& fields, const QString& fieldName, quint8 value);

    QByteArray ToText() const;
    // Numbers that are not numbers read as 0; the index text arrives as lines.
    static TStructList FromText(QByteArrayView text);

    friend bool operator==(const TStructList&, const TStructList&) = default;
};

} // namespace qn
