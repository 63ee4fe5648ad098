#pragma once

#include <QString>

namespace qn {

// The mini-HTML of one journal row in list form for a font size of 8 to 15 (empty outside):
// the name bold, the number below, then the picture and the date.
QString JournalRowTemplate(int fontSize);
// The same row, small, for the drag image.
QString JournalDragTemplate();

} // namespace qn
