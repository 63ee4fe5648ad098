#pragma once

#include <QtGlobal>

namespace qn {

// The one table behind every system colour (clHighlight, clBtnFace, ...). It starts with the
// classic desktop defaults; the look-and-feel code may change entries at start-up. Values are
// 0x00BBGGRR. Indexes outside the table give black.
inline constexpr int SystemColorCount = 31;

quint32 SystemColorRGB(int index);
void SetSystemColorRGB(int index, quint32 rgb);
void ResetSystemColors();

} // namespace qn
