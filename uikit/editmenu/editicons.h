#pragma once

#include <QIcon>

namespace qn {

// The edit menu's 16 x 16 pictures.
QIcon CutTextIcon();
QIcon CopyTextIcon();
QIcon PasteTextIcon();

} // namespace qn
