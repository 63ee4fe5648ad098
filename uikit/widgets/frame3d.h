#pragma once

#include "uikit/colors.h"

#include <QRect>

class QPainter;

namespace qn {

enum class TBevelCut : quint8 { bvNone, bvLowered, bvRaised, bvSpace };

// A three-dimensional frame "width" pixels wide drawn inward along the rectangle's edges:
// top and left in one colour, bottom and right in the other. The rectangle shrinks by the
// width on every side.
void DrawFrame3D(QPainter& painter, QRect& rect, TColor topLeft, TColor bottomRight, int width);

// A bevel of the given cut (lowered: shadow at top and left; the others the other way round).
void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut, int width);

} // namespace qn
