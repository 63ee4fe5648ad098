/*
 * Paints the two-part or single gradient that TSplitGradient describes, then an optional frame.
 * DrawSelectionBackground is a fixed call of it with the selection colours, split top and bottom.
 */
#include "uikit/paint/splitgradientfill.h"

#include "uikit/gradientbands.h"

#include <QPainter>

namespace qn {

namespace {
// The number of bands per gradient, whether single or per half.
constexpr int kSteps = 128;
}

void SplitGradientFill(QPainter& painter, const QRect& rect, const TSplitGradient& colors, bool splitLeftRight,
    bool unsplitHorizontal, bool fill)
{
    // Turning off fill leaves only the frame, and a missing start colour draws no gradient at all.
    if (fill && colors.from != clNone) {
        if (colors.mirrorFrom == clNone) {
            FillGradientBands(painter, colors.from, colors.to, unsplitHorizontal, rect, kSteps);
        } else if (splitLeftRight) {
            // The first half ends one pixel before the middle. For a 40 px wide rect, the halves
            // cover x 0 to 19 and x 20 to 39.
            const int middle = rect.left() + rect.width() / 2;
            FillGradientBands(painter, colors.from, colors.to, false,
                QRect(QPoint(rect.left(), rect.top()), QPoint(middle - 1, rect.bottom())), kSteps);
            FillGradientBands(painter, colors.mirrorFrom, colors.mirrorTo, false,
                QRect(QPoint(middle, rect.top()), rect.bottomRight()), kSteps);
        } else {
            const int middle = rect.top() + rect.height() / 2;
            FillGradientBands(painter, colors.from, colors.to, false,
                QRect(rect.topLeft(), QPoint(rect.right(), middle - 1)), kSteps);
            FillGradientBands(painter, colors.mirrorFrom, colors.mirrorTo, false,
                QRect(QPoint(rect.left(), middle), rect.bottomRight()), kSteps);
        }
    }
    if (colors.border != clNone) {
        painter.save();
        painter.setPen(ColorToQColor(colors.border));
        painter.setBrush(Qt::NoBrush);
        // Shrunk by one so the outline lands on the last column and row instead of just outside
        // them.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void DrawSelectionBackground(QPainter& painter, const QRect& rect)
{
    SplitGradientFill(painter, rect, {0xFFFFFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0xC0C0C0}, false, true);
}

} // namespace qn
