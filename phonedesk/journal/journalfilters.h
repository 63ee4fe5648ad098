#pragma once

#include "foundation/text/datetime.h"

#include <QString>
#include <QStringList>

namespace qn {

class IClock;

// The journal's filter choices, in the order of the drop-down.
enum class TJournalFilter { Search = 0, Today, Yesterday, DayBeforeYesterday, ThisWeek, LastWeek };
QStringList JournalFilterCaptions();

// The first and last whole day a date filter shows; weeks run Sunday to Saturday.
struct TDayRange {
    TDateTime first = 0;
    TDateTime last = 0;
};
TDayRange JournalDayRange(TJournalFilter filter, TDateTime today);
// The view filter of a date choice: calls only, between the range's first and last day.
QString JournalDateFilter(TJournalFilter filter, TDateTime today);
// Today's date on a clock.
TDateTime ClockToday(const IClock& clock);

// What a search text asks for: all calls when empty, nothing with 1 or 2 characters, a
// full-text search from 3.
enum class TSearchAction { ShowAll, Nothing, Search };
inline constexpr int kMinSearchLength = 3;
TSearchAction SearchActionFor(const QString& text);
// The view filter of a full-text search, the text quoted so that it stays one search term.
QString JournalSearchFilter(const QString& text);

// "Keine Anrufe", "Ein Anruf", "1.234 Anrufe".
QString CallCountText(qint64 count);

} // namespace qn
