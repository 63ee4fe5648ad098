#pragma once

#include <QString>

class QMimeData;

namespace qn {

// What a drop puts into the number field: the dropped text without any CR or LF (Windows
// drops carry CR LF, Linux ones LF alone). Empty when the drop holds no text.
QString DropTextForNumberField(const QMimeData& data);

} // namespace qn
