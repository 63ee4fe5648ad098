/*
 * Fills a menu or banner rectangle either with gradient bands from a default TGradient, or with a
 * solid colour plus an optional picture. Picture drawing runs between save and restore with the
 * rectangle as the clip, so centred or tiled pictures never spill outside it.
 */
#include "uikit/menudraw/menubackground.h"

#include "uikit/menudraw/gradient.h"

#include <QPainter>

namespace qn {
namespace {

void PaintBands(QPainter& painter, const QRect& rect, TColor from, TColor to, bool horizontal)
{
    TGradient gradient;
    gradient.SetStartColor(from);
    gradient.SetEndColor(to);
    const int steps = gradient.Steps();
    const int length = horizontal ? rect.width() : rect.height();
    // Each band is one pixel wider than its average share, so neighbouring bands overlap instead
    // of leaving gaps. For 300 pixels over 128 steps the bands are 3 wide and start every 2 or 3
    // pixels.
    const int band = int(double(length) / steps + 1);
    for (int i = 0; i < steps; ++i) {
        // The 64-bit product avoids overflow for long rectangles. Intersecting with rect keeps the
        // last bands inside it.
        const int start = int(qint64(i) * length / steps);
        const QRect part = horizontal ? QRect(rect.left() + start, rect.top(), band, rect.height())
                                      : QRect(rect.left(), rect.top() + start, rect.width(), band);
        painter.fillRect(part & rect, QColor::fromRgb(gradient.GetColor(i)));
    }
}

} // namespace

void PaintMenuBackground(QPainter& painter, const QRect& rect, ToxmBackStyle style, TColor gradient,
                         const QImage& picture, TColor color)
{
    if (style == TOxm::oxmHorzGradient || style == TOxm::oxmVertGradient) {
        PaintBands(painter, rect, gradient, color, style == TOxm::oxmHorzGradient);
        return;
    }
    painter.fillRect(rect, ColorToQColor(color));
    // This check comes after the fill, so an empty picture still leaves the colour.
    if (picture.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect);
    switch (style) {
    case TOxm::oxmPictureClip: {
        QRect place(QPoint(), picture.size());
        place.moveCenter(rect.center());
        painter.drawImage(place.topLeft(), picture);
        break;
    }
    case TOxm::oxmPictureStretch:
        painter.drawImage(rect, picture);
        break;
    case TOxm::oxmPicturePattern:
        // Tiles start at the rectangle's top-left, and the clip cuts tiles that cross the right or
        // bottom edge.
        for (int y = rect.top(); y <= rect.bottom(); y += picture.height())
            for (int x = rect.left(); x <= rect.right(); x += picture.width())
                painter.drawImage(QPoint(x, y), picture);
        break;
    default:
        break;
    }
    painter.restore();
}

} // namespace qn
