#pragma once

#include "dataclient/messagetable.h"
#include "wire/structlist.h"

#include <QList>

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

} // namespace qn::test
