#pragma once

#include "dataclient/messagetable.h"
#include "wire/recordrows.h"
#include "wire/recordstream.h"
#include "wire/structlist.h"

#include <QList>
#include <QVariantList>

namespace qn::test {

// The message table's fields as record streams name them.
inline QList<TFieldDef> MessageTableFields()
{
    QList<TFieldDef> fields;
    for (const TMWQueryDef& def : MessageTableDefs())
        fields.append(TFieldDef {def.name, def.type, quint16(def.size)});
    return fields;
}

// The structure a client sends with rows to save: every field set (write operation 1).
inline TStructList MessageTableStructure()
{
    TStructList structure;
    for (const TMWQueryDef& def : MessageTableDefs())
        structure.append(TStruct {def.name, def.type, 1, def.indexKind, quint16(def.size)});
    return structure;
}

// One e-mail row of the message table as a record stream, as the mail side posts it; "more"
// sets further fields or other values (field name, value).
inline QByteArray MailRowStream(
    const QString& uid, const QString& from, const QList<std::pair<QString, QVariant>>& more = {})
{
    const QList<TFieldDef> fields = MessageTableFields();
    QVariantList values(fields.size());
    auto set = [&](const QString& name, const QVariant& value) {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                values[i] = value;
        }
    };
    set(QStringLiteral("MSGUID"), uid);
    set(QStringLiteral("MSGTYPE"), 1);
    set(QStringLiteral("MSGACCOUNT"), QStringLiteral("info@firma.de"));
    set(QStringLiteral("MSGFROM"), from);
    set(QStringLiteral("MSGSUBJECT"), QStringLiteral("Angebot"));
    for (const auto& [name, value] : more)
        set(name, value);
    TRecordRows rows(fields);
    rows.Append(values);
    return WriteRecordStream(fields, rows);
}

} // namespace qn::test
