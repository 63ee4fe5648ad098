#pragma once

#include "wire/fieldtype.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace qn {

// The field definitions of the message table rows callpopup receives: "Struct" lines, with
// a field named exactly "ID" always taken as a 32-bit integer of the given size.
QList<TFieldDef> MessageFieldDefs(QByteArrayView structLines);

// The helper folder's "TEMLMemoryTable.Struct.txt".
QString MessageStructureFileName();
// The definitions of that file; nothing when it is missing or cannot be read whole.
std::optional<QList<TFieldDef>> LoadMessageTableStructure(const QString& fileName = MessageStructureFileName());

} // namespace qn
