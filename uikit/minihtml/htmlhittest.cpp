/*
 * Hit-tests a line's text pieces and pictures against the options' mouse position, and keeps the
 * anchor bookkeeping that turns a hit into a link index and rectangle. StartAnchor records where
 * an anchor begins on the line. A hit piece or picture inside an anchor marks it and remembers its
 * target. FinishAnchorHit then turns a marked anchor into the result's rectangle.
 */
#include "uikit/minihtml/htmllinepass.h"

namespace qn {

namespace {

void markAnchorHit(THtmlContext& context, const THtmlState& state)
{
    context.anchorHitMarked = true;
    context.pendingHref = state.anchorTarget;
}

} // namespace

void HitTestTextPiece(THtmlContext& context, const THtmlState& state, THtmlLineWork& work, int pieceWidth)
{
    if (!state.inAnchor)
        return;
    const QPoint mouse = context.options.mouse;
    // Both horizontal edges of the piece count as inside, while the band's top and bottom rows do
    // not.
    if (mouse.x() < work.left || mouse.x() > work.left + pieceWidth)
        return;
    if (mouse.y() <= context.hitBandTop || mouse.y() >= context.hitBandBottom)
        return;
    work.textHit = true;
    markAnchorHit(context, state);
}

bool HitTestImage(THtmlContext& context, const THtmlState& state, THtmlLineWork& work, int width, int height,
    int number)
{
    if (!state.inAnchor)
        return false;
    const QPoint mouse = context.options.mouse;
    // Unlike text pieces, a picture excludes both of its horizontal edges.
    if (mouse.x() <= work.left || mouse.x() >= work.left + width)
        return false;
    if (mouse.y() <= work.top || mouse.y() >= work.top + height)
        return false;
    // In a layout pass a hit only records which picture lies under the mouse; the anchor is marked
    // in a later non-layout pass.
    if (work.layout()) {
        context.hoverImage = number; // the drawing pass shows this picture's hover source
        return true;
    }
    work.imageHit = true;
    markAnchorHit(context, state);
    return true;
}

void StartAnchor(THtmlContext& context, const THtmlLineWork& work)
{
    context.anchorStartX = work.left;
    context.anchorStartedOnLine = true;
    context.anchorHitMarked = false;
}

void FinishAnchorHit(THtmlContext& context, const THtmlState& state, const THtmlLineWork& work)
{
    if (!context.anchorHitMarked)
        return;
    // An anchor opened on an earlier line is measured from this line's left edge.
    const int left = context.anchorStartedOnLine ? context.anchorStartX : work.lineLeft;
    context.result.hitLinkRect = QRect(QPoint(left, work.top), QPoint(work.left - 1, work.bottom - 1));
    context.result.hitLinkIndex = state.anchorCount;
    context.anchorHitMarked = false;
}

} // namespace qn
