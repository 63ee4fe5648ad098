#pragma once

#include "foundation/text/datetime.h"

namespace qn {

// Week and day arithmetic of the journal's date filters. Weeks run Sunday to Saturday; the
// time of day stays.
int DayOfDate(TDateTime date);
int HourOfTime(TDateTime time);
TDateTime StartOfWeek(TDateTime date);
TDateTime EndOfWeek(TDateTime date);
TDateTime AddWeeks(int weeks, TDateTime date);
TDateTime WeeksBefore(int weeks, TDateTime date);
TDateTime AddDays(int days, TDateTime date);
int CurrentDay();
int CurrentHour();

} // namespace qn
