#pragma once

#include "foundation/text/datetime.h"

#include <QString>

namespace qn {

// The grid's number cell: a number of digits only in groups of six, each group followed by a
// blank; anything else (a plus sign, a letter) grey and ungrouped. Escaped.
QString FormatGroupCell(const QString& text);

// The grid's date cell: "Heute dd.mm.yy" or "Gestern dd.mm.yy" or "ddd dd.mm.yy", then the
// time "hh:nn" on a second line; a call of the current hour today in red.
QString FormatDateTimeCell(TDateTime value, TDateTime now);

} // namespace qn
