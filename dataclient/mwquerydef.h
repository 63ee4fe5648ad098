#pragma once

#include "wire/fieldtype.h"

#include <QString>

namespace qn {

// One field of a query's table as written in constant tables of field definitions.
// indexKind: 0 none, 1 to 5 the create-table service's kinds (2 the autoincrement key).
struct TMWQueryDef {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
    quint8 indexKind = 0;
};

} // namespace qn
