#pragma once

#include "uikit/colors.h"

#include <QRect>

class QPainter;

namespace qn {

// The two-part selection background: with a mirror colour the rectangle is split in two
// halves (left and right when splitLeftRight, else top and bottom), the first running from
// "from" to "to", the second from "mirrorFrom" to "mirrorTo", each top to bottom in 128
// bands; without one a single gradient "from" to "to" runs left to right when
// unsplitHorizontal, else top to bottom. A border colour frames the whole rectangle.
struct TSplitGradient {
    TColor from = clNone;
    TColor to = clNone;
    TColor mirrorFrom = clNone;
    TColor mirrorTo = clNone;
    TColor border = clNone;
};
void SplitGradientFill(QPainter& painter, const QRect& rect, const TSplitGradient& colors, bool splitLeftRight,
    bool unsplitHorizontal, bool fill = true);

// The fixed selection background of the client programs: white to 0xABEBFF above, 0x69D6FF
// to 0x96E4FF below, silver frame.
void DrawSelectionBackground(QPainter& painter, const QRect& rect);

} // namespace qn
