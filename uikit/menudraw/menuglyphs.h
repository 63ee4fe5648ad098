#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace qn {

// The size of the menu check mark.
inline constexpr int MenuCheckSize = 13;

// The check mark (or the bullet of a radio item) as an opaque shape on transparent pixels.
const QImage& CheckMarkMask(bool radio);
// Paints the opaque pixels of the mask in the colour.
void DrawMask(QPainter& painter, QPoint at, const QImage& mask, const QColor& color);

// The embossed shape of a disabled glyph: the pixels of the shape that the shape moved one
// pixel right and down does not cover in the shadow colour and, unless shadowOnly, those of
// the moved shape that the shape does not cover in the highlight colour.
void DrawEmbossedGlyph(QPainter& painter, QPoint at, const QImage& glyph, bool shadowOnly);

// Lightens the box with the 8 x 8 checkerboard of checked glyph boxes: on a box in the
// button face colour every other pixel turns white.
void DrawDitherPattern(QPainter& painter, const QRect& box);

} // namespace qn
