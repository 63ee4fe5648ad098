#pragma once

#include <QString>

namespace qn {

// Colours as the Windows class library stores them in text: 0x00BBGGRR values, system
// colours from 0x80000000, and 0x1FFFFFFF for no colour.
namespace colors {
constexpr qint32 kNone = 0x1FFFFFFF;
constexpr qint32 kDefault = 0x20000000;
} // namespace colors

// "clRed", "clNone", "clBtnFace" ... for the named colours, else "$" and eight hex digits.
QString ColorToString(qint32 color);
// A colour name (any case) or a number (decimal, or hexadecimal after "$" or "0x"); false
// when the text is neither.
bool StringToColor(const QString& text, qint32* color);

} // namespace qn
