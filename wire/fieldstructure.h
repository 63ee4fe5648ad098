#pragma once

#include "wire/fieldtype.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace qn {

// The "Struct" lines of a data set: per field definition, in order, the name, the field type
// number and the size, each in double quotes (embedded quotes doubled), separated by commas,
// every line ended by CR LF. Names are written as ANSI (Windows-1252).
// Example: "MSGFROM","1","100"
QByteArray WriteFieldStructure(const QList<TFieldDef>& fields);

// The inverse: one definition per CSV row (quoted or not), name, type and size; a type or
// size that is no number (or out of range) reads as 0, rows without fields are skipped.
QList<TFieldDef> ReadFieldStructure(QByteArrayView text);

} // namespace qn
