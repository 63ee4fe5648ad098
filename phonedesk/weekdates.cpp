/*
 * Thin wrappers over the date library's decode and arithmetic. A day is one whole unit of
 * TDateTime, so week shifts add multiples of 7.
 */
#include "phonedesk/weekdates.h"

namespace qn {

int DayOfDate(TDateTime date) { return DecodeDate(date).day; }
int HourOfTime(TDateTime time) { return DecodeTime(time).hour; }
// DayOfWeek gives Sunday as 1, so this lands on Sunday; a Saturday (7) moves back 6 days.
TDateTime StartOfWeek(TDateTime date) { return date - DayOfWeek(date) + 1; }
TDateTime EndOfWeek(TDateTime date) { return date - DayOfWeek(date) + 7; }
TDateTime AddWeeks(int weeks, TDateTime date) { return date + 7.0 * weeks; }
TDateTime WeeksBefore(int weeks, TDateTime date) { return date - 7.0 * weeks; }
TDateTime AddDays(int days, TDateTime date) { return date + days; }
int CurrentDay() { return DayOfDate(Now()); }
int CurrentHour() { return HourOfTime(Now()); }

} // namespace qn
