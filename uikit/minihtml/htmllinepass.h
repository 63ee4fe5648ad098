#pragma once

#include "uikit/minihtml/htmlrenderstate.h"

namespace qn {

struct TFrameMark;

// One pass over one line: starts at "from" and stops at "limit", at a line-ending tag or, in a
// layout pass, where the next piece no longer fits. Returns where the line's markup ends.
THtmlCursor DrawHTMLLine(THtmlContext& context, THtmlState& state, THtmlCursor from, THtmlCursor limit,
    THtmlLineWork& work);

// The effect of one tag on the state and the line.
void ApplyHtmlTag(THtmlContext& context, THtmlState& state, THtmlLineWork& work, const THtmlToken& tag);

// A picture tag: room, overflow, drawing and hit test.
void PlaceHtmlImage(THtmlContext& context, THtmlState& state, THtmlLineWork& work, QStringView tag);

// A picture named in a text: from the picture container (a name without ":") or the picture
// cache (a value with "://"); a null image otherwise. mark: a moving picture's frame, to report
// once drawn.
QImage NamedHtmlPicture(const THtmlContext& context, const QString& name, TFrameMark* mark);

// Gives the painter an entry's font unless it has it already: each setFont makes the painter
// look its font engine up again.
void UsePainterFont(THtmlContext& context, const THtmlFontEntry& font);

// Draws one measured piece at the working position; returns where the next piece starts.
int PaintTextPiece(THtmlContext& context, const THtmlState& state, const THtmlLineWork& work,
    THtmlFontEntry& font, int pieceWidth);

// Hit tests and the anchor bookkeeping behind HitLinkIndex and HitLinkRect.
void HitTestTextPiece(THtmlContext& context, const THtmlState& state, THtmlLineWork& work, int pieceWidth);
bool HitTestImage(THtmlContext& context, const THtmlState& state, THtmlLineWork& work, int width, int height,
    int number);
void StartAnchor(THtmlContext& context, const THtmlLineWork& work);
void FinishAnchorHit(THtmlContext& context, const THtmlState& state, const THtmlLineWork& work);

} // namespace qn
