#pragma once

#include "transport/fieldtype.h"
#include "transport/structlist.h"

#include <QList>

namespace qn::test {

// The 23 fields of the message table "msgsys_g001" in their order, with the index kind of
// each (1 case-insensitive or full-text for blob-like fields, 2 unique, 3 descending and
// case-insensitive, 4 full-text, 5 case-insensitive and full-text).
struct TMessageField {
    TFieldDef def;
    int indexKind = 0;
};

inline const QList<TMessageField>& MessageTableFields()
{
    static const QList<TMessageField> fields = {
        {{QStringLiteral("__UID__"), ftString, 32}, 1},      {{QStringLiteral("ID"), ftAutoInc, 0}, 2},
        {{QStringLiteral("MSGUID"), ftString, 50}, 1},       {{QStringLiteral("FILEDATAPATH"), ftString, 50}, 0},
        {{QStringLiteral("FileName"), ftString, 50}, 0},     {{QStringLiteral("DATE"), ftDateTime, 0}, 3},
        {{QStringLiteral("MSGSUBJECT"), ftString, 100}, 5},  {{QStringLiteral("MSGFROM"), ftString, 100}, 5},
        {{QStringLiteral("MSGACCOUNT"), ftString, 50}, 5},   {{QStringLiteral("MSGSTATUS"), ftInteger, 0}, 1},
        {{QStringLiteral("MSGTYPE"), ftInteger, 0}, 1},      {{QStringLiteral("MSGFROMDATE"), ftDateTime, 0}, 1},
        {{QStringLiteral("ATTACHMENTS"), ftMemo, 1}, 0},     {{QStringLiteral("TOADRESS"), ftMemo, 1}, 4},
        {{QStringLiteral("DELETETO"), ftDateTime, 0}, 1},    {{QStringLiteral("ADRESSID"), ftString, 50}, 1},
        {{QStringLiteral("COMPUTER"), ftString, 15}, 1},     {{QStringLiteral("VIEW"), ftMemo, 1}, 4},
        {{QStringLiteral("BDY"), ftBlob, 1}, 5},             {{QStringLiteral("MANDANT"), ftInteger, 0}, 1},
        {{QStringLiteral("PRIO"), ftInteger, 0}, 1},         {{QStringLiteral("REPLY"), ftInteger, 0}, 1},
        {{QStringLiteral("ANAME"), ftString, 200}, 4},
    };
    return fields;
}

inline QList<TFieldDef> MessageTableDefs()
{
    QList<TFieldDef> defs;
    for (const TMessageField& field : MessageTableFields())
        defs.append(field.def);
    return defs;
}

// The structure a client sends with rows to save: every field set (write operation 1).
inline TStructList MessageTableStructure()
{
    TStructList structure;
    for (const TMessageField& field : MessageTableFields())
        structure.append(TStruct{field.def.name, field.def.type, 1, quint8(field.indexKind), field.def.size});
    return structure;
}

} // namespace qn::test
