/*
 * Builds and paints the small images of menu items: a tick mask and a bullet mask, tinted masks,
 * embossed glyphs and a dithered box fill. The masks and the dither tile are each made once, in
 * function-local statics. DrawMask colours any mask. DrawEmbossedGlyph reduces a glyph to a
 * one-bit shape via Shape, then marks that shape's edges in the button shadow and highlight
 * colours.
 */
#include "uikit/menudraw/menuglyphs.h"

#include "uikit/colors.h"

#include <QPainter>
#include <QPainterPath>

namespace qn {
namespace {

QImage MakeCheckMark()
{
    QImage mask(MenuCheckSize, MenuCheckSize, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    // The classic seven-pixel tick, three pixels thick.
    for (int i = 0; i < 7; ++i) {
        // Covers columns 3 to 9. The top row descends 5, 6, 7 over the first three columns, then
        // climbs 6, 5, 4, 3. Each column is three pixels tall, so the lowest pixel is on row 9.
        const int x = 3 + i;
        const int y = i < 3 ? 5 + i : 9 - i;
        for (int t = 0; t < 3; ++t)
            mask.setPixel(x, y + t, qRgba(0, 0, 0, 255));
    }
    return mask;
}

QImage MakeBullet()
{
    QImage mask(MenuCheckSize, MenuCheckSize, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    const int c = MenuCheckSize / 2;
    // Sets pixels whose squared distance from the centre is at most 6. Offset (2, 1) gives 5 and
    // is set, while (2, 2) gives 8 and is not.
    for (int y = 0; y < MenuCheckSize; ++y)
        for (int x = 0; x < MenuCheckSize; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= 6)
                mask.setPixel(x, y, qRgba(0, 0, 0, 255));
    return mask;
}

QImage Shape(const QImage& glyph)
{
    // The shape is one pixel wider and taller than the glyph, so the edge just past the bottom and
    // right fits inside it. Source alpha of 128 or more counts as inside.
    QImage shape(glyph.width() + 1, glyph.height() + 1, QImage::Format_Mono);
    shape.fill(0);
    const QImage source = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (qAlpha(source.pixel(x, y)) >= 128)
                shape.setPixel(x, y, 1);
    return shape;
}

} // namespace

const QImage& CheckMarkMask(bool radio)
{
    // Each mask is built on the first call only.
    static const QImage check = MakeCheckMark();
    static const QImage bullet = MakeBullet();
    return radio ? bullet : check;
}

void DrawMask(QPainter& painter, QPoint at, const QImage& mask, const QColor& color)
{
    QImage tinted = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&tinted);
    // SourceIn keeps the mask's alpha and replaces its colour, so only the mask's opaque pixels
    // take the colour.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), color);
    tint.end();
    painter.drawImage(at, tinted);
}

void DrawEmbossedGlyph(QPainter& painter, QPoint at, const QImage& glyph, bool shadowOnly)
{
    const QImage shape = Shape(glyph);
    QImage out(shape.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRgb shadow = ColorToQColor(clBtnShadow).rgba();
    const QRgb highlight = ColorToQColor(clBtnHighlight).rgba();
    auto inShape = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shape.width() && y < shape.height() && shape.pixelIndex(x, y) == 1;
    };
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const bool here = inShape(x, y);
            const bool moved = inShape(x - 1, y - 1);
            // Shadow goes on shape pixels whose up-left neighbour is outside (the top and left
            // edges). Highlight goes on outside pixels whose up-left neighbour is inside (just
            // past the bottom and right edges). Everything else stays transparent.
            if (here && !moved)
                out.setPixel(x, y, shadow);
            else if (moved && !here && !shadowOnly)
                out.setPixel(x, y, highlight);
        }
    }
    painter.drawImage(at, out);
}

void DrawDitherPattern(QPainter& painter, const QRect& box)
{
    static const QImage pattern = [] {
        QImage tile(8, 8, QImage::Format_RGB32);
        // The face colour is read only once, when the tile is first built.
        const QRgb face = ColorToQColor(clBtnFace).rgb();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (x % 2) == (y % 2) ? qRgb(255, 255, 255) : face);
        return tile;
    }();
    painter.save();
    // Pattern xor box, then inverted: white pattern pixels keep the box, face pixels on a
    // face-coloured box turn white.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // Anchors the pattern at the box's corner, so the checkerboard phase does not depend on where
    // the box lies.
    painter.setBrushOrigin(box.topLeft());
    painter.fillRect(box, QBrush(pattern));
    painter.restore();
}

} // namespace qn
