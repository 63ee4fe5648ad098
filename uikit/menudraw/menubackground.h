#pragma once

#include "uikit/colors.h"
#include "uikit/menudraw/menutypes.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace qn {

// Paints a menu or banner background: the colour (not for the gradient styles), then the
// picture clipped and centred, stretched or tiled, or 128 gradient bands from the gradient
// colour towards the colour. An empty picture leaves the colour.
void PaintMenuBackground(QPainter& painter, const QRect& rect, ToxmBackStyle style, TColor gradient,
                         const QImage& picture, TColor color);

} // namespace qn
