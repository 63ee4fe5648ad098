/*
 * Draws one measured text piece of a mini-HTML line with the context's painter. PaintTextPiece
 * places the baseline from the line metrics and the state's superscript and subscript flags. It
 * elides the piece when wrapping is off and the piece overruns the line, then fills the brush
 * background. It passes the shadow and then the text to drawRun and finally draws the error
 * zigzag. drawRun handles rotation, reuse of the font entry's shaped glyph runs, and mnemonic
 * underlines at the offsets in context.underlined. The returned x is where the next piece starts.
 */
#include "uikit/minihtml/htmllinepass.h"

#include <QPainter>
#include <QPolygon>

namespace qn {

namespace {

// Rounds down to an even number, negatives included: for -3, -3 % 2 is -1 and ((-1) + 2) % 2 is 1,
// giving -4; 5 gives 4 and 4 stays 4.
int floorToEven(int value)
{
    return value - ((value % 2) + 2) % 2;
}

// Message lists always cut at the right. The compact variant cuts in the middle only when the text
// holds a colon followed by a backslash. The full variant cuts in the middle when there is any
// backslash.
Qt::TextElideMode elideMode(const THtmlContext& context, const QString& text)
{
    switch (context.options.variant) {
    case THtmlVariant::MessageList: return Qt::ElideRight;
    case THtmlVariant::Compact:
        return text.contains(QLatin1StringView(":\\")) ? Qt::ElideMiddle : Qt::ElideRight;
    case THtmlVariant::Full: break;
    }
    return text.contains(u'\\') ? Qt::ElideMiddle : Qt::ElideRight;
}

void drawRun(THtmlContext& context, const THtmlState& state, THtmlFontEntry& font, const QString& text,
    bool withMnemonics, bool reusableShape, QPoint origin, const QColor& color)
{
    QPainter& painter = *context.painter;
    painter.setPen(color);
    // Rotated text skips both the shaped-run reuse and the mnemonic underlines. The angle is
    // negated because QPainter::rotate turns clockwise on screen.
    if (state.angle != 0) {
        painter.save();
        painter.translate(origin);
        painter.rotate(-state.angle);
        painter.drawText(QPoint(0, 0), text);
        painter.restore();
        return;
    }
    // Drawn from the kept shape where there is one: shaping is most of what drawText costs.
    const QList<QGlyphRun>* shape = reusableShape ? font.shaped(text, painter.font(), painter.layoutDirection()) : nullptr;
    // A null result from the font entry falls back to an ordinary drawText.
    if (shape) {
        for (const QGlyphRun& run : *shape)
            painter.drawGlyphRun(origin, run);
    } else {
        painter.drawText(origin, text);
    }
    if (!withMnemonics)
        return;
    // Each offset is a character index into the drawn text, and indexes past its end are ignored.
    // The bar starts at the advance of the text before the character, is as wide as that
    // character, and is at least one pixel thick.
    for (const qsizetype at : std::as_const(context.underlined)) {
        if (at >= text.size())
            continue;
        const int x = origin.x() + font.metrics.horizontalAdvance(text.left(at));
        const int width = font.metrics.horizontalAdvance(text.at(at));
        const int y = origin.y() + font.metrics.underlinePos();
        painter.fillRect(QRect(x, y, width, qMax(1, font.metrics.lineWidth())), color);
    }
}

// Points lie every 2 pixels from the even-floored left edge, at bottom+1 where x is a multiple of
// 4 and at bottom-1 otherwise. For left 3 and right 9 this gives x 2, 4, 6, 8 at -1, +1, -1, +1.
// Because the phase depends only on x, zigzags of adjacent pieces line up. The double modulo keeps
// negative x in 0..3.
void drawErrorZigZag(QPainter& painter, int left, int right, int bottom)
{
    QPolygon points;
    for (int x = floorToEven(left); x <= right; x += 2)
        points << QPoint(x, ((x % 4) + 4) % 4 == 0 ? bottom + 1 : bottom - 1);
    // A range too short for two points draws nothing.
    if (points.size() < 2)
        return;
    painter.setPen(QPen(QColor(Qt::red), 1));
    painter.drawPolyline(points);
}

} // namespace

// Skips setFont when the painter already holds this entry, by comparing the entry's serial with
// the one recorded in the context. It needs a non-null painter.
void UsePainterFont(THtmlContext& context, const THtmlFontEntry& font)
{
    if (context.painterFontSerial == font.serial)
        return;
    context.painter->setFont(font.font);
    context.painterFontSerial = font.serial;
}

// Returns the x just past the piece: normally left + pieceWidth, or work.right when the compact
// cut-off fires.
int PaintTextPiece(THtmlContext& context, const THtmlState& state, const THtmlLineWork& work,
    THtmlFontEntry& font, int pieceWidth)
{
    // Menus and labels stop drawing once less than a letter's room is left on the line.
    if (context.compact() && work.right - work.left <= work.startWideLetter)
        return work.right;
    QPainter& painter = *context.painter;
    const THtmlLineMetrics& metrics = *work.metrics;
    // Worked example: workBottom 100 and lift 3 give 97, and superscript with rise 4 moves it up
    // to 93. The baseline origin is then 93 minus the font descent.
    int textBottom = work.workBottom - metrics.lift;
    if (state.superscript)
        textBottom -= metrics.rise;
    if (state.subscript)
        textBottom += metrics.drop;
    const QPoint origin(work.left, textBottom - font.descent);

    const QString* text = &context.shown;
    QString elided;
    // Mnemonic underlines are drawn only outside the compact variant and only when there are
    // underline offsets.
    bool withMnemonics = !context.compact() && !context.underlined.isEmpty();
    // Underline and strike-out lines are drawn by drawText a pixel shorter than for glyph runs.
    bool reusableShape = !font.font.underline() && !font.font.strikeOut() && ShapesLikeDrawText(context.shown);
    // Elision clamps the room to zero or more. It turns off mnemonics and shape reuse, since the
    // offsets and the cached shape describe the unelided text.
    if (!context.options.wordWrap && work.left + pieceWidth > work.right) {
        elided = font.metrics.elidedText(context.shown, elideMode(context, context.shown), qMax(0, work.right - work.left));
        text = &elided;
        withMnemonics = false;
        reusableShape = false;
    }

    UsePainterFont(context, font);
    // The background covers one line height above textBottom across the whole pieceWidth, even
    // when the text was elided.
    if (const QColor brush = ColorToQColor(state.brushColor); brush.isValid())
        painter.fillRect(QRect(work.left, textBottom - font.lineHeight, pieceWidth, font.lineHeight), brush);
    // The shadow is drawn before the text so that the text lands on top of it.
    if (state.shadow) {
        const QColor shadow = ColorToQColor(context.options.shadowColor);
        if (shadow.isValid()) {
            const int offset = context.options.shadowOffset;
            drawRun(context, state, font, *text, withMnemonics, reusableShape, origin + QPoint(offset, offset), shadow);
        }
    }
    if (const QColor color = ColorToQColor(state.textColor); color.isValid())
        drawRun(context, state, font, *text, withMnemonics, reusableShape, origin, color);
    // The zigzag follows workBottom, not the shifted textBottom, so sub- and superscripts share
    // the unshifted line's mark.
    if (state.error)
        drawErrorZigZag(painter, work.left, work.left + pieceWidth, work.workBottom);
    return work.left + pieceWidth;
}

} // namespace qn
