/*
 * Applies one parsed tag token to the running drawing state and to the current line's work values.
 * ApplyHtmlTag dispatches on the token kind, and the richer tags go to helpers that read their
 * attributes from the raw tag text. Font, alignment, indent and list changes apply in every pass,
 * so the layout and second passes measure alike. Most text-colour changes happen only in the draw
 * pass and not when options.selected is set. Paired tags keep the previous colour or angle in a
 * single saved field, so a nested tag of the same kind overwrites the outer saved value. Setting
 * work.ended makes the current line end there.
 */
#include "uikit/minihtml/htmllinepass.h"

#include "uikit/gradientbands.h"
#include "uikit/minihtml/htmlpictures.h"

#include <QPainter>

namespace qn {

namespace {

// Pixels of horizontal offset per list level.
constexpr int listStep = 12;
// Number of colour bands used for a paragraph's gradient background.
constexpr int gradientBands = 64;

// Clamps the size to 0..MaxPointSize, where 0 keeps the base size.
void setFontSize(THtmlState& state, int points)
{
    state.font.pointSize = qBound(0, points, THtmlFontCache::MaxPointSize);
}

// Face and size change in every pass because they affect measurement. Text and background colours
// change only when drawing an unselected item, and the previous brush is saved only when a
// background colour is given.
void applyFont(THtmlContext& context, THtmlState& state, const THtmlLineWork& work, QStringView tag)
{
    const TFontTagAttributes font = ReadFontTag(tag);
    if (!font.face.isEmpty())
        state.font.family = font.face;
    if (font.pointSize)
        setFontSize(state, *font.pointSize);
    if (!work.drawing() || context.options.selected)
        return;
    if (font.color)
        state.textColor = *font.color;
    if (font.bgColor) {
        state.savedFontBrush = state.brushColor;
        state.brushColor = *font.bgColor;
    }
}

// Resets to the base family and size instead of returning to an outer font tag's values, so nested
// FONT tags do not unwind.
void endFont(THtmlContext& context, THtmlState& state, const THtmlLineWork& work)
{
    state.font.family = context.baseFont.family;
    state.font.pointSize = 0;
    if (!work.drawing() || context.options.selected)
        return;
    state.textColor = context.baseTextColor;
    state.brushColor = state.savedFontBrush;
}

// Alignment and indent apply in every pass. A background colour also switches the state brush in
// every pass, saving the previous one, but fills only in the draw pass.
void applyParagraph(THtmlContext& context, THtmlState& state, THtmlLineWork& work, QStringView tag)
{
    const TParagraphTagAttributes paragraph = ReadParagraphTag(tag);
    if (paragraph.align)
        state.align = *paragraph.align;
    if (paragraph.indent)
        state.indent = *paragraph.indent;
    if (!paragraph.bgColor)
        return;
    state.savedParagraphBrush = state.brushColor;
    state.brushColor = *paragraph.bgColor;
    state.paragraphBackground = true;
    if (!work.drawing())
        return;
    // QRect built from two corner points includes both corners, hence the -1s. The band runs from
    // the bounds' left to right and from the line top down to just above workBottom.
    const QRect line(QPoint(context.boundsLeft, work.top), QPoint(context.boundsRight - 1, work.workBottom - 1));
    // Gradients are drawn two pixels taller than the flat fill and are skipped in the compact
    // variant. The brush is then cleared so that pieces do not paint a flat colour over the
    // gradient.
    if (paragraph.bgColorTo && !context.compact()) {
        FillGradientBands(*context.painter, *paragraph.bgColor, *paragraph.bgColorTo, true,
            line.adjusted(0, 0, 0, 2), gradientBands);
        state.brushColor = clNone;
    } else if (const QColor fill = ColorToQColor(*paragraph.bgColor); fill.isValid()) {
        context.painter->fillRect(line, fill);
    }
}

// Acts only in the draw pass. A named background picture is tiled from the bounds' top-left
// corner, and a colour attribute both sets the state brush and fills the bounds, drawn after the
// tile.
void applyBody(THtmlContext& context, THtmlState& state, const THtmlLineWork& work, QStringView tag)
{
    if (!work.drawing())
        return;
    const TBodyTagAttributes body = ReadBodyTag(tag);
    const QRect bounds(QPoint(context.boundsLeft, context.boundsTop),
        QPoint(context.boundsRight - 1, context.boundsBottom - 1));
    if (!body.background.isEmpty() && !context.compact()) {
        TFrameMark frame;
        const QImage tile = NamedHtmlPicture(context, body.background, &frame);
        if (!tile.isNull()) {
            context.painter->setBrushOrigin(bounds.topLeft());
            context.painter->fillRect(bounds, QBrush(tile));
            frame.Drawn();
        }
    }
    if (body.bgColor) {
        state.brushColor = *body.bgColor;
        if (const QColor fill = ColorToQColor(*body.bgColor); fill.isValid())
            context.painter->fillRect(bounds, fill);
    }
}

// A line takes one list item. A second one marks the line as overflowing and changes nothing else.
// Example at level 2: x grows by 24, and left moves 12 to the bullet and then 12 more to the text.
void applyListItem(THtmlContext& context, const THtmlState& state, THtmlLineWork& work)
{
    if (work.listItemSeen) {
        work.overflow = true;
        return;
    }
    work.listItemSeen = true;
    work.x += listStep * state.listLevel;
    work.left += listStep * (state.listLevel - 1);
    // The bullet is suppressed for hidden text except in the compact variant. Odd levels use a
    // bullet character and even levels an "o", with the baseline at the line top plus the ascent.
    if (work.drawing() && (!state.hidden || context.compact())) {
        const THtmlFontEntry& font = context.fonts.entry(state.font);
        const QColor color = ColorToQColor(state.textColor);
        if (color.isValid()) {
            UsePainterFont(context, font);
            context.painter->setPen(color);
            const QString bullet = state.listLevel % 2 ? QStringLiteral("\u2022") : QStringLiteral("o");
            context.painter->drawText(QPoint(work.left, work.top + font.ascent), bullet);
        }
    }
    work.left += listStep;
}

// Anchors are numbered from 1 in order of appearance within one call. Hover styling applies to
// every anchor unless hoverOnlyStyle is set, and then only to the one numbered hoverIndex.
void applyAnchor(THtmlContext& context, THtmlState& state, THtmlLineWork& work, QStringView tag)
{
    const THtmlDrawOptions& options = context.options;
    const int number = ++state.anchorCount;
    state.anchorHoverStyled = !options.hoverOnlyStyle || options.hoverIndex == number;
    if (work.drawing()) {
        if (state.anchorHoverStyled) {
            state.font.underline = true;
            if (options.hoverColor != clNone) {
                state.savedAnchorBrush = state.brushColor;
                state.brushColor = options.hoverColor;
            }
            if (options.hoverFontColor != clNone)
                state.textColor = options.hoverFontColor;
        }
        // In the draw pass the URL colour then replaces the text colour, unless the item is
        // selected or this is the hovered anchor with its own hover font colour.
        const bool keepHoverText = options.hoverFontColor != clNone && options.hoverOnlyStyle
            && options.hoverIndex == number;
        if (!options.selected && !keepHoverText)
            state.textColor = options.urlColor;
    }
    state.anchorTarget = AnchorTarget(tag);
    state.inAnchor = true;
    // StartAnchor runs in every pass, including layout.
    StartAnchor(context, work);
}

// In the draw pass for an unselected item, the text colour ends at the base colour after any hover
// colour step. Anchor hit results are finished only in the second passes.
void endAnchor(THtmlContext& context, THtmlState& state, THtmlLineWork& work)
{
    const THtmlDrawOptions& options = context.options;
    if (work.drawing() && state.anchorHoverStyled) {
        state.font.underline = false;
        if (options.hoverColor != clNone)
            state.brushColor = state.savedAnchorBrush;
        if (options.hoverFontColor != clNone)
            state.textColor = options.hoverFontColor;
    }
    if (work.drawing() && !options.selected)
        state.textColor = context.baseTextColor;
    state.inAnchor = false;
    if (!work.layout())
        FinishAnchorHit(context, state, work);
}

// A black line across the line from lineLeft to right - 1.
void drawRule(THtmlContext& context, const THtmlLineWork& work)
{
    context.painter->setPen(QColor(Qt::black));
    const int y = work.workBottom; // one pixel below the last row of the line
    context.painter->drawLine(work.lineLeft, y, work.right - 1, y);
}

} // namespace

// Token kinds that reach here but are plain text or skipped tags leave everything unchanged.
void ApplyHtmlTag(THtmlContext& context, THtmlState& state, THtmlLineWork& work, const THtmlToken& token)
{
    const QStringView tag = context.markup.tokenText(token);
    const bool drawing = work.drawing();
    switch (token.kind) {
    case THtmlTagKind::Text:
    case THtmlTagKind::Skip: break;
    case THtmlTagKind::Bold: state.font.bold = true; break;
    case THtmlTagKind::BoldEnd: state.font.bold = false; break;
    // While the blink phase is off, the text is painted in the background colour. BlinkEnd
    // restores the base colour in any pass.
    case THtmlTagKind::Blink:
        if (!context.options.blinkOn)
            state.textColor = context.background;
        break;
    case THtmlTagKind::BlinkEnd: state.textColor = context.baseTextColor; break;
    case THtmlTagKind::LineBreak: work.ended = true; break;
    case THtmlTagKind::Body: applyBody(context, state, work, tag); break;
    case THtmlTagKind::Italic: state.font.italic = true; break;
    case THtmlTagKind::ItalicEnd: state.font.italic = false; break;
    case THtmlTagKind::Indent:
        // The position is measured from the bounds' left edge and only ever moves forward; a
        // position at or before the current x is ignored.
        if (const std::optional<int> position = IndentTagPosition(tag); position && *position > work.x) {
            work.x = *position;
            work.left = context.boundsLeft + *position;
        }
        break;
    case THtmlTagKind::Image: PlaceHtmlImage(context, state, work, tag); break;
    case THtmlTagKind::Underline: state.font.underline = true; break;
    case THtmlTagKind::UnderlineEnd: state.font.underline = false; break;
    case THtmlTagKind::List:
        ++state.listLevel;
        // Opening a list ends the line except in the compact variant.
        work.ended = !context.compact();
        break;
    case THtmlTagKind::ListEnd:
        // A list end with no open list clears the underline instead.
        if (state.listLevel > 0)
            --state.listLevel;
        else
            state.font.underline = false;
        break;
    case THtmlTagKind::ListItem: applyListItem(context, state, work); break;
    case THtmlTagKind::ListItemEnd: work.ended = !context.compact(); break;
    case THtmlTagKind::Strike: state.font.strikeOut = true; break;
    case THtmlTagKind::StrikeEnd: state.font.strikeOut = false; break;
    case THtmlTagKind::Shadow: state.shadow = true; break;
    case THtmlTagKind::ShadowEnd: state.shadow = false; break;
    case THtmlTagKind::Subscript: state.subscript = true; break;
    case THtmlTagKind::Superscript: state.superscript = true; break;
    // One end tag clears both subscript and superscript.
    case THtmlTagKind::ScriptEnd: state.subscript = state.superscript = false; break;
    case THtmlTagKind::Highlight:
        if (drawing) {
            state.savedHighlightText = state.textColor;
            state.savedHighlightBrush = state.brushColor;
            state.brushColor = clHighlight;
            state.textColor = clHighlightText;
        }
        break;
    case THtmlTagKind::HighlightEnd:
        if (drawing) {
            state.textColor = state.savedHighlightText;
            state.brushColor = state.savedHighlightBrush;
        }
        break;
    case THtmlTagKind::Rule:
        work.ended = true;
        if (drawing)
            drawRule(context, work);
        break;
    // The flag can only become true in the draw pass, and once set it stays true until ErrorEnd.
    case THtmlTagKind::Error: state.error = state.error || drawing; break;
    case THtmlTagKind::ErrorEnd: state.error = false; break;
    case THtmlTagKind::Hidden: state.hidden = true; break;
    case THtmlTagKind::HiddenEnd: state.hidden = false; break;
    // Only one level of angle is saved, so nested rotations restore just the innermost previous
    // angle.
    case THtmlTagKind::Rotate:
        state.savedAngle = state.angle;
        state.angle = RotateTagAngle(tag);
        break;
    case THtmlTagKind::RotateEnd: state.angle = state.savedAngle; break;
    case THtmlTagKind::Font: applyFont(context, state, work, tag); break;
    case THtmlTagKind::FontEnd: endFont(context, state, work); break;
    case THtmlTagKind::Anchor: applyAnchor(context, state, work, tag); break;
    case THtmlTagKind::AnchorEnd: endAnchor(context, state, work); break;
    case THtmlTagKind::Paragraph: applyParagraph(context, state, work, tag); break;
    case THtmlTagKind::ParagraphEnd:
        work.ended = true;
        state.paragraphBackground = false;
        // The saved paragraph brush is restored only in the draw pass, although applyParagraph
        // switched the brush in every pass.
        if (drawing)
            state.brushColor = state.savedParagraphBrush;
        break;
    }
}

} // namespace qn
