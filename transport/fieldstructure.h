#pragma once

#include "transport/fieldtype.h"

#include <QByteArray>
#include <QList>

namespace qn {

// The "Struct" lines of a data set: per field definition, in order, the name, the field type
// number and the size, each in double quotes (embedded quotes doubled), separated by commas,
// every line ended by CR LF. Names are written as ANSI (Windows-1252).
// Example: "MSGFROM","1","100"
QByteArray WriteFieldStructure(const QList<TFieldDef>& fields);

} // namespace qn
