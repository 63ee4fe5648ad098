#pragma once

#include "foundation/text/datetime.h"

#include <QString>

namespace qn {

// Date and time texts in the German setting, with the class library's format language:
//   d dd ddd dddd ddddd(short date) dddddd(long date)   m mm mmm mmmm   yy yyyy
//   h hh   n nn   s ss   z zzz   am/pm a/p ampm (12-hour clock for the h before them)
//   c (short date, then long time unless h, n and s are all 0)   t (short time)   tt (long time)
//   / (date separator)   : (time separator)   'text' "text" (literal)
// Letters are case-insensitive; an m right after an h means minutes. Anything else is copied.
// A value outside the valid range (IsValidDateTime) gives an empty text, as do the three below.
QString FormatDateTime(const QString& format, TDateTime value);

// "dd.mm.yyyy hh:nn:ss"; the time is left out when it shows as 00:00:00.
QString DateTimeToStr(TDateTime value);
// "dd.mm.yyyy".
QString DateToStr(TDateTime value);
// "hh:nn:ss".
QString TimeToStr(TDateTime value);

} // namespace qn
