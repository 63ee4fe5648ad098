#pragma once

#include "foundation/text/datetime.h"

#include <QString>

namespace qn {

// Date and time texts read in the German setting, as the class library reads them:
//   date  d.m.y or d.m (current year); one- or two-digit years fall in the 50-year window
//         around the current year ("25" -> 2025, "80" -> 1980 in 2026)
//   time  h:n, h:n:s or h:n:s.z, optionally followed by AM/PM (or A/P)
//   date and time: the date, blanks, then optionally the time; a time alone is accepted too.
// Blanks around the parts are allowed. The raising forms throw EConvertError. currentYear
// (0: today's) decides the missing year and the window of two-digit years.
bool TryStrToDate(const QString& text, TDateTime& value);
bool TryStrToTime(const QString& text, TDateTime& value);
bool TryStrToDateTime(const QString& text, TDateTime& value);
bool TryStrToDate(const QString& text, TDateTime& value, int currentYear);
bool TryStrToDateTime(const QString& text, TDateTime& value, int currentYear);

TDateTime StrToDate(const QString& text);
TDateTime StrToTime(const QString& text);
TDateTime StrToDateTime(const QString& text);

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue);
TDateTime StrToTimeDef(const QString& text, TDateTime defaultValue);
TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue);

} // namespace qn
