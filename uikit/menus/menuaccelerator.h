#pragma once

#include <QString>

namespace qn {

// Takes the accelerator marks out of a menu caption, when it has one: its first "&" is
// followed by something other than a blank and stands before the last two characters. Then
// every single "&" goes, "&&" becomes one "&", and an "&" that starts an entity ("&amp;",
// "&#228;") stays. Other captions are returned as they are.
QString StripMenuAccelerator(const QString& caption);

} // namespace qn
