/*
 * Turns two timestamps into a half-open SQL range over whole days, with both bounds written as
 * quoted midnight literals.
 */
#include "dataclient/daterangecondition.h"

#include "foundation/text/dateformat.h"

#include <cmath>

namespace qn {

namespace {

QString Midnight(TDateTime day)
{
    return u'\'' + DateToStr(day) + u" 00:00:00'";
}

} // namespace

QString DateRangeCondition(const QString& fieldName, TDateTime from, TDateTime to)
{
    const TDateTime lower = std::floor(from);
    // For example, a to of 5.75 floors to 5, so upper is 6, which is midnight at the end of day 5.
    const TDateTime upper = std::floor(to) + 1;
    return u'(' + fieldName + u'<' + Midnight(upper) + u") and (" + fieldName + u">=" + Midnight(lower) + u')';
}

} // namespace qn
