#pragma once

#include "datagate/services/serviceenvironment.h"
#include "wire/servicestream.h"
#include "wire/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qn {

class TAdsConnection;

// The rights a caller sends as a comma list.
struct TTableRights {
    bool canCreate = false;
    bool canUpdate = false;
    bool canRestruct = false;

    static TTableRights FromText(const QString& text);
};

// Makes sure the table named by element 0 of the item's values exists in the folder of
// element 9 in the structure of the item's part 3. Creates a missing table; for an existing
// one that differs and may be changed, saves the wanted structure as a structure file and
// names it in the item values "R_TableName", "R_Root" and "R_StructFile". With the item value
// "RenewDamaged=1" a damaged database of the folder is set aside first. Status and error
// texts go into the result array, the answer item (the working item packed) into answer.
void CreateOrAlterTable(TAdsConnection& connection, const QString& rightsText, TServiceStream item,
                        const TMapFolder& mapFolder, QList<TVariant>& result, QByteArray& answer);

// The structure file of a table: folder + name with "\" and "/" as "Slash" and ":" as
// "Drive", + ".txt".
QString StructureFileName(const QString& folder, const QString& name);

} // namespace qn
