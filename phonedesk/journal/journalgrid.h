#pragma once

#include "foundation/text/datetime.h"

namespace qn {

class IClock;
class TDataSetRowsView;

// The journal's grid form on a rows view: the cell format functions registered, the minimum
// row text, the columns "Name" (deciding the row height), "Von" and "Datum-Zeit", and the
// header shown with the saved layout (the view's LayoutFile), saved again on every change.
void SetUpJournalGrid(TDataSetRowsView& view);
// Widens "Von" where the view's font needs more for a number of twelve digits; a wider column
// stays. Run after every change of the font; nothing in the list form.
void FitJournalNumberColumn(TDataSetRowsView& view);
// The clock the grid's date cells compare with (none: the machine's), and its time now.
const IClock* JournalCellClock();
void SetJournalCellClock(const IClock* clock);
TDateTime JournalCellNow();

} // namespace qn
