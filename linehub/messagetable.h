#pragma once

#include "transport/fieldtype.h"

#include <QList>
#include <QString>

#include <array>

namespace qn {

// One field of the message table with the index kind the create-table service gives it.
struct TMessageTableField {
    TFieldDef def;
    int indexKind = 0;
};

// The message table `msgsys_g001`: every filed message is one row. phonedesk and callpopup
// read it, so the field order and types are fixed.
namespace messagetable {
QString TableName();   // "msgsys_g001"
QString Location();    // "ALL:\email\inbox\"
QString FilesRoot();   // "ALL:\email\inbox\files\"
constexpr int kRights = 7;
const std::array<TMessageTableField, 23>& Fields();
QList<TFieldDef> FieldDefs();
} // namespace messagetable

} // namespace qn
