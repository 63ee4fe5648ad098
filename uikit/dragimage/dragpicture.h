#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace qn {

class TImageList;

// Record cards drawn from mini-HTML for drag pictures.

inline constexpr int kDragPictureWidth = 200;
inline constexpr int kDragPictureBoxHeight = 100;
// A long text makes a card no higher than this.
inline constexpr int kMaxDragPictureHeight = 300;

// The box height a measured text height asks for: (measured + 2) x 1.2 cut to an integer, negative
// when the text is taller than the box.
int FittedHeight(int measuredHeight, int boxHeight);
// The text (its special signs escaped) measured in a box of the width and height, as above.
int MeasureHtmlHeight(const QFont& font, const TImageList* images, int width, int height, const QString& text);

// Draws the text (special signs escaped) into the rectangle in the painter's font and pen
// colour on no background; with fit and a negative target height, font sizes above 1, then
// 2, then 3 drop by one until the text fits the target's size.
void RenderHtmlWithFit(QPainter& painter, int targetHeight, const TImageList* images, bool ellipsis, bool fit,
    const QRect& rect, const QString& text);

// The card: 200 pixels wide, as high as the text asks (at most kMaxDragPictureHeight), on
// the selection background.
QImage RenderHtmlToImage(const QString& text, const TImageList* images, const QFont& font);

} // namespace qn
