/*
 * Lays out or draws one line of tokenised mini-HTML. DrawHTMLLine walks tokens from a cursor to a
 * limit, handing text runs to layTextPiece and tags to ApplyHtmlTag. layTextPiece cuts runs into
 * words when wrapping, measures them, and either ends the line or draws them. Either handler can
 * stop the line through the work's ended or overflow flag. The same walk serves layout and drawing
 * passes, told apart by the line work, and the returned cursor is where the next line starts.
 */
#include "uikit/minihtml/htmllinepass.h"

#include "uikit/minihtml/minihtmltext.h"

#include <QPainter>

namespace qn {

namespace {

QStringView remainingRun(const THtmlContext& context, THtmlCursor cursor, THtmlCursor limit)
{
    const THtmlToken& token = context.markup.tokens[cursor.token];
    QStringView run = context.markup.tokenText(token).mid(cursor.offset);
    // When the limit lies in this token the run is cut there; the max with zero keeps a limit
    // before the cursor from giving a negative length.
    if (limit.token == cursor.token)
        run = run.first(qMax<qsizetype>(0, limit.offset - cursor.offset));
    return run;
}

THtmlCursor advance(const THtmlContext& context, THtmlCursor cursor, qsizetype characters)
{
    cursor.offset += characters;
    // Reaching or passing the token's end lands at the start of the next token; the excess never
    // carries over into it.
    if (cursor.offset >= context.markup.tokens[cursor.token].length) {
        ++cursor.token;
        cursor.offset = 0;
    }
    return cursor;
}

void fillParagraphBackground(THtmlContext& context, const THtmlState& state, const THtmlLineWork& work)
{
    const QColor brush = ColorToQColor(state.brushColor);
    if (!brush.isValid())
        return;
    // The brush covers the whole width of the bounds, not just the text, over the line's measured
    // height.
    context.painter->fillRect(QRect(QPoint(context.boundsLeft, work.top),
                                  QPoint(context.boundsRight - 1, work.top + work.metrics->height - 1)),
        brush);
}

// Cuts one piece from the front of a text run and lays it out; returns the characters consumed.
qsizetype layTextPiece(THtmlContext& context, THtmlState& state, THtmlLineWork& work, QStringView run)
{
    qsizetype length = run.size();
    if (context.options.wordWrap) {
        // With word wrap a piece ends after its first blank, the blank included, so "eins zwei"
        // gives "eins " and then "zwei".
        const qsizetype blank = run.indexOf(u' ');
        if (blank >= 0)
            length = blank + 1;
    }
    context.piece.resize(0);
    context.piece.append(run.first(length));
    ReplacePieceEntities(context.piece);

    THtmlFontEntry& font = context.fonts.entry(state.font);
    THtmlLineMetrics& metrics = *work.metrics;
    metrics.height = qMax(metrics.height, font.lineHeight);
    // Sub- and superscripts reserve a quarter of the line height, for example 4 px on a 16 px
    // line.
    if (state.subscript)
        metrics.drop = qMax(metrics.drop, font.lineHeight / 4);
    if (state.superscript)
        metrics.rise = qMax(metrics.rise, font.lineHeight / 4);
    // Hidden text still raises the line height, but takes no width and is neither hit-tested nor
    // drawn.
    if (state.hidden)
        return length;

    if (context.compact())
        context.shown = context.piece;
    else
        StripMnemonics(context.piece, context.shown, context.underlined);
    const int pieceWidth = font.width(context.shown);
    work.x += pieceWidth;

    // The first piece always takes the line, however long; a word glued to the text before it
    // by a tag never moves alone to the next line.
    const bool fits = !work.layout() || work.x < work.width || !work.hasPiece || !work.collectedEndsWithBlank;
    if (!fits && context.options.wordWrap) {
        // Returning zero leaves the cursor on this piece, so the next line begins with it.
        work.x -= pieceWidth;
        work.ended = true;
        return 0;
    }
    if (!fits && work.hasPiece) {
        // Without word wrap the rest of an overlong line is dropped; this piece ends in "...".
        work.discardRest = true;
        work.ended = true;
    }
    if (!work.layout())
        HitTestTextPiece(context, state, work, pieceWidth);
    const bool endsWithBlank = context.shown.endsWith(u' ');
    // The trailing blank is remembered so that DrawHTMLLine can take its width off the line's
    // measured width.
    work.trailingBlank = endsWithBlank ? font.blankWidth : 0;
    work.collectedEndsWithBlank = endsWithBlank;
    work.hasPiece = true;
    work.left = work.drawing() ? PaintTextPiece(context, state, work, font, pieceWidth) : work.left + pieceWidth;
    return length;
}

} // namespace

THtmlCursor DrawHTMLLine(THtmlContext& context, THtmlState& state, THtmlCursor from, THtmlCursor limit,
    THtmlLineWork& work)
{
    work.x = 0;
    work.left = work.lineLeft;
    work.width = work.right - work.lineLeft;
    work.workBottom = work.bottom - work.metrics->drop;
    work.startWideLetter = context.fonts.entry(state.font).wideLetterWidth;
    if (work.drawing() && state.paragraphBackground)
        fillParagraphBackground(context, state, work);

    THtmlCursor cursor = from;
    while (cursor.before(limit) && !work.ended && !work.overflow) {
        const THtmlToken& token = context.markup.tokens[cursor.token];
        if (token.kind == THtmlTagKind::Text) {
            const qsizetype used = layTextPiece(context, state, work, remainingRun(context, cursor, limit));
            // A piece pushed to the next line returns zero and sets ended, so the cursor stays on
            // it and the loop stops.
            if (used > 0)
                cursor = advance(context, cursor, used);
            continue;
        }
        ApplyHtmlTag(context, state, work, token);
        // A tag that overflowed, such as a picture too wide for the rest of the line, keeps the
        // cursor on itself for the next line.
        if (!work.overflow)
            cursor = advance(context, cursor, token.length);
    }
    if (!work.layout())
        FinishAnchorHit(context, state, work);
    // For example, "eins zwei " measured at 80 px with a 4 px blank adds 76 to the result's sizeX.
    work.x -= work.trailingBlank;
    context.result.sizeX = qMax(context.result.sizeX, work.x);
    return cursor;
}

} // namespace qn
