#pragma once

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsfieldtype.h"
#include "datagate/engine/ftsrules.h"
#include "tests/support/messagetable.h"

namespace qn::test {

// The message table's fields in the engine's terms.
inline QVector<TAdsFieldDef> MessageTableFieldDefs()
{
    QVector<TAdsFieldDef> defs;
    for (const TMWQueryDef& def : MessageTableDefs())
        defs.append({def.name, static_cast<TAdsFieldType>(def.type), def.size});
    return defs;
}

// Creates "msgsys_g001" with its indexes (each named after its field) and full-text indexes
// in the connection's folder, as the table creation service makes it.
inline void CreateMessageTable(TAdsConnection& connection, const QString& table = QStringLiteral("msgsys_g001"))
{
    TAdsCatalog::CreateTable(connection, table, MessageTableFieldDefs());
    for (const TMWQueryDef& def : MessageTableDefs()) {
        const bool blobLike = IsBlobLike(static_cast<TAdsFieldType>(def.type));
        const QString& name = def.name;
        switch (def.indexKind) {
        case 1:
        case 5:
            if (!blobLike)
                TAdsCatalog::AddIndex(connection, table, name, name, ixCaseInsensitive);
            if (blobLike || def.indexKind == 5)
                TAdsCatalog::CreateFtsIndex(connection, table, name, TFtsRules::TableDefaults());
            break;
        case 2:
            TAdsCatalog::AddIndex(connection, table, name, name, ixUnique);
            break;
        case 3:
            TAdsCatalog::AddIndex(connection, table, name, name, ixDescending | ixCaseInsensitive);
            break;
        case 4:
            TAdsCatalog::CreateFtsIndex(connection, table, name, TFtsRules::TableDefaults());
            break;
        default:
            break;
        }
    }
}

} // namespace qn::test
