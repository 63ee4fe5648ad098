/*
 * Draws nested one-pixel rings inward, each shrinking the caller's rectangle, and picks bevel
 * colours from the cut.
 */
#include "uikit/widgets/frame3d.h"

#include <QPainter>

namespace qn {

void DrawFrame3D(QPainter& painter, QRect& rect, TColor topLeft, TColor bottomRight, int width)
{
    const QColor top = ColorToQColor(topLeft);
    const QColor bottom = ColorToQColor(bottomRight);
    for (int i = 0; i < width; ++i) {
        if (top.isValid()) { // no colour: the frame only takes its room
            painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), top);
            painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), top);
        }
        if (bottom.isValid()) {
            // Bottom and right are drawn after top and left, so the top-right and bottom-left
            // corners take the bottom-right colour.
            painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottom);
            painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottom);
        }
        // Example: width 2 on a 10×10 rect at 0,0 leaves 6×6 at 2,2.
        rect.adjust(1, 1, -1, -1);
    }
}

void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut, int width)
{
    if (cut == TBevelCut::bvNone)
        return;
    // Raised and space both take the highlight-first branch.
    if (cut == TBevelCut::bvLowered)
        DrawFrame3D(painter, rect, clBtnShadow, clBtnHighlight, width);
    else
        DrawFrame3D(painter, rect, clBtnHighlight, clBtnShadow, width);
}

} // namespace qn
