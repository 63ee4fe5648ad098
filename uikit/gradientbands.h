#pragma once

#include "uikit/colors.h"

#include <QRect>

class QPainter;

namespace qn {

// Fills a rectangle with "count" flat bands that step from one colour to the other, left to
// right (horizontal) or top to bottom. Band colours and edges round half to even.
void FillGradientBands(QPainter& painter, TColor from, TColor to, bool horizontal, const QRect& rect, int count);

} // namespace qn
