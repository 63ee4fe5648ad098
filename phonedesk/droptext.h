#pragma once

#include <QString>

class QMimeData;

namespace qn {

// What a drop puts into the number field. A dragged journal record (a drag record
// "TMessageData") gives its name, a blank and its number, line breaks turned into blanks;
// otherwise the dropped text without any CR or LF (Windows drops carry CR LF, Linux ones
// LF alone). Empty when the drop holds neither.
QString DropTextForNumberField(const QMimeData& data);

} // namespace qn
