#pragma once

#include "transport/fieldtype.h"
#include "transport/mwquerydef.h"

#include <QList>
#include <QString>

namespace qn {

// The message table `msgsys_g001`: every filed message is one row. phonedesk and callpopup
// read it, so the field order and types are fixed.
namespace messagetable {
QString TableName();   // "msgsys_g001"
QString Location();    // "ALL:\email\inbox\"
QString FilesRoot();   // "ALL:\email\inbox\files\"
constexpr int kRights = 7;
const QList<TMWQueryDef>& Definitions(); // the 23 fields with their index kinds
QList<TFieldDef> FieldDefs();
} // namespace messagetable

} // namespace qn
