#pragma once

class QFileDialog;

namespace qn {

// Widens the places list at the left of Qt's own file dialog to its longest entry
// ("Computer", the home folder), taking the room from the file list beside it.
void WidenSidebarToItsEntries(QFileDialog* dialog);

} // namespace qn
