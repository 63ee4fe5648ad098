#pragma once

#include "foundation/text/datetime.h"

#include <QString>

namespace qn {

// An SQL condition for rows of field between the day of from and the day of to, both whole:
// "(F<'next midnight after to') and (F>='from 00:00:00')", dates in the German short form.
// The upper bound is strict so that rows stamped exactly at the next midnight stay out.
QString DateRangeCondition(const QString& fieldName, TDateTime from, TDateTime to);

} // namespace qn
