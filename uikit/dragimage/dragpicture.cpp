/*
 * Measures and draws mini-HTML record cards. Special signs are escaped first and the text is
 * measured in measure-only mode. The measured height gets 2 added and is scaled by 1.2, its sign
 * turned negative when the text is taller than the box. RenderHtmlToImage makes a 200-wide image
 * from that height, clamped, paints the selection background and draws the text inset.
 * RenderHtmlWithFit can also shrink the font sizes before drawing when asked to fit a negative
 * target.
 */
#include "uikit/dragimage/dragpicture.h"

#include "uikit/dragimage/htmlspecials.h"
#include "uikit/minihtml/minihtmlrenderer.h"
#include "uikit/paint/splitgradientfill.h"

#include <QPainter>

#include <cmath>

namespace qn {

namespace {

constexpr double kHeightFactor = 1.2;
constexpr int kLargestFontSize = 29;
constexpr int kShrinkRounds = 3;

// Options shared by measuring and drawing: the full variant, fixed shadow and link colours, and
// word wrap unless an ellipsis is wanted.
THtmlDrawOptions CardOptions(const TImageList* images, bool ellipsis)
{
    THtmlDrawOptions options;
    options.variant = THtmlVariant::Full;
    options.images = images;
    options.shadowColor = 0;
    options.urlColor = 0xFF0000;
    options.wordWrap = !ellipsis;
    return options;
}

int MeasureEscaped(const QFont& font, const TImageList* images, int width, int height, const QString& escaped)
{
    // Measured with word wrap on, so the height counts the lines wrapped at the given width.
    THtmlDrawOptions options = CardOptions(images, false);
    options.measureOnly = true;
    return MeasureHTMLText(font, escaped, QRect(0, 0, width, height), options).sizeY;
}

// Every size="k + 1" from the largest down becomes size="k", for k from the smallest given.
QString ShrinkFontSizes(QString text, int smallest)
{
    // Going upward makes each size drop by exactly one. With smallest 1, "2" becomes "1" first and
    // then "3" becomes "2", and the new "2"s are not touched again. Going downward would carry a
    // size all the way down.
    for (int k = smallest; k <= kLargestFontSize; ++k) {
        const QString from = QStringLiteral("size=\"%1\"").arg(k + 1);
        text.replace(from, QStringLiteral("size=\"%1\"").arg(k), Qt::CaseInsensitive);
    }
    return text;
}

} // namespace

int FittedHeight(int measuredHeight, int boxHeight)
{
    int height = measuredHeight + 2;
    if (boxHeight < height)
        height = -height;
    // trunc cuts toward zero for negative values too: -146.4 becomes -146.
    return int(std::trunc(height * kHeightFactor));
}

int MeasureHtmlHeight(const QFont& font, const TImageList* images, int width, int height, const QString& text)
{
    return FittedHeight(MeasureEscaped(font, images, width, height, HtmlEscapeSpecials(text)), height);
}

void RenderHtmlWithFit(QPainter& painter, int targetHeight, const TImageList* images, bool ellipsis, bool fit,
    const QRect& rect, const QString& text)
{
    QString escaped = HtmlEscapeSpecials(text);
    if (fit && targetHeight < 0) {
        // The limit undoes the scaling: for target -146, 146 / 1.2 - 2 = 119.67, cut to 119. A
        // measured 96 then gives trunc(98 × 1.2) = 117, which is not above 119, and the loop
        // stops.
        const int limit = int(std::trunc(std::abs(targetHeight) / kHeightFactor - 2));
        // At most three rounds, each shrinking the text the round before produced, so a size drops
        // by up to three. The loop stops as soon as the text fits.
        for (int round = 1; round <= kShrinkRounds; ++round) {
            escaped = ShrinkFontSizes(escaped, round);
            const int measured = MeasureEscaped(painter.font(), images, rect.width(), rect.height(), escaped);
            if (int(std::trunc((measured + 2) * kHeightFactor)) <= limit)
                break;
        }
    }
    // Saving and restoring keeps the caller's brush after NoBrush.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    DrawHTMLText(painter, escaped, rect, CardOptions(images, ellipsis));
    painter.restore();
}

QImage RenderHtmlToImage(const QString& text, const TImageList* images, const QFont& font)
{
    const int measured = MeasureHtmlHeight(font, images, kDragPictureWidth, kDragPictureBoxHeight, text);
    // The absolute value removes the overflow sign, and the clamp keeps the height between 1 and
    // 300.
    const int height = std::clamp(std::abs(measured), 1, kMaxDragPictureHeight);
    QImage image(kDragPictureWidth, height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The background is painted before the text so the text lies on top of it.
    DrawSelectionBackground(painter, image.rect());
    // Inside (4, 4) to (width - 2, height - 2).
    const QRect textRect(4, 4, kDragPictureWidth - 2 - 4, height - 2 - 4);
    // A negative height is passed when the card is taller than the box, but fit is false, so no
    // font shrinks here.
    RenderHtmlWithFit(painter, height > kDragPictureBoxHeight ? -height : height, images, false, false, textRect, text);
    return image;
}

} // namespace qn
