/*
 * Serves the three public entry points through one private path. The text is tokenised once, a
 * per-thread font cache and a THtmlContext are set up for the bounds and the device's resolution,
 * and layoutText walks the tokens line by line. Each line goes through DrawHTMLLine twice: a
 * layout pass finds where the line ends and its metrics, then, unless only measuring, a second
 * pass replays the line from the same starting state to draw or hit-test it at the aligned
 * position. Sizes, link count and anchor hit accumulate in the THtmlDrawResult that the context
 * refers to.
 */
#include "uikit/minihtml/minihtmlrenderer.h"

#include "uikit/minihtml/htmllinepass.h"

#include <QImage>
#include <QPainter>

namespace qn {

namespace {

THtmlMarkup parse(const QString& text, const THtmlDrawOptions& options)
{
    // Only the Compact variant reads ampersands literally; Full and MessageList keep them as
    // mnemonics.
    return ParseMiniHtml(text,
        options.variant == THtmlVariant::Compact ? TAmpersandRule::Literal : TAmpersandRule::Mnemonic);
}

// Right alignment and centring move the line only when it is narrower than the room. Centring
// rounds the offset down. Example: left 1, right 201, width 40 gives 161 for right alignment and 1
// + 80 = 81 for centre. The paragraph indent is added in every case, including plain left
// alignment.
int alignedLeft(const THtmlState& state, int left, int right, int width)
{
    if (state.align == THtmlAlign::Right && right - width > left)
        left = right - width;
    else if (state.align == THtmlAlign::Center && right - left - width > 0)
        left += (right - left - width) / 2;
    return left + state.indent;
}

void layoutText(THtmlContext& context, THtmlState state)
{
    const THtmlDrawOptions& options = context.options;
    const THtmlMarkup& markup = context.markup;
    // The end cursor lies one past the last token, so the loop runs over every token.
    const THtmlCursor end{markup.tokens.size(), 0};
    // Lines start one pixel inside the bounds, which the renderer tests count into their expected
    // widths.
    const int lineLeft = context.boundsLeft + 1;
    int top = context.boundsTop;
    THtmlCursor cursor;
    while (cursor.before(end)) {
        // A line starts as tall as the current font's text, so a line without text still takes one
        // font height. DrawHTMLLine can only grow these metrics.
        const int textHeight = context.fonts.entry(state.font).textHeight;
        THtmlLineMetrics metrics{textHeight, 0, 0, 0};
        // Sub- and superscript never carry over into the next line.
        state.subscript = state.superscript = false;
        // The layout pass moves state past the line's tags, so the second pass must restart from
        // this copy to see the same styles.
        const THtmlState lineStart = state;

        THtmlLineWork layout;
        layout.pass = THtmlPass::Layout;
        layout.lineLeft = lineLeft;
        layout.top = top;
        layout.right = context.boundsRight;
        layout.bottom = context.boundsBottom;
        layout.metrics = &metrics;
        context.anchorStartedOnLine = false;
        THtmlCursor lineEnd = DrawHTMLLine(context, state, cursor, end, layout);
        if (lineEnd == cursor) // never stall on markup that a line cannot take
            lineEnd = THtmlCursor{cursor.token + 1, 0};

        // A raised or lowered piece adds its rise or drop to the line height. With a superscript,
        // for example, the renderer tests expect a quarter of a line more.
        const int lineHeight = metrics.height + metrics.drop + metrics.rise;
        if (!options.measureOnly) {
            THtmlLineWork second;
            second.pass = options.hitTestOnly ? THtmlPass::HitTest : THtmlPass::Draw;
            // layout.x is how far the layout pass reached, so alignment uses the measured width of
            // this line.
            second.lineLeft = alignedLeft(state, lineLeft, context.boundsRight, layout.x);
            second.top = top;
            second.right = context.boundsRight;
            second.bottom = top + lineHeight;
            second.metrics = &metrics;
            // Anchor hits count only inside a band one text height tall, ending metrics.lift above
            // the line's bottom.
            context.hitBandBottom = second.bottom - metrics.lift;
            context.hitBandTop = context.hitBandBottom - textHeight;
            context.anchorStartedOnLine = false;
            state = lineStart;
            DrawHTMLLine(context, state, cursor, lineEnd, second);
            // The href comes from pendingHref, which DrawHTMLLine leaves as the anchor in effect
            // at the hit.
            if (second.textHit || second.imageHit) {
                context.result.overAnchor = true;
                context.result.hitHref = context.pendingHref;
            }
        }
        // This is overwritten on every line with the running anchor count, so after the last line
        // it holds the total.
        context.result.linkCount = state.anchorCount;
        // discardRest, set by the layout pass, drops all remaining tokens. Per the renderer tests,
        // without word wrap the lines after a cut-off line are not laid out.
        cursor = layout.discardRest ? end : lineEnd;
        top += lineHeight;
        context.result.sizeY += lineHeight;
        // Drawing and hit-testing stop once the next line's text would pass the bottom; measuring
        // always runs to the end.
        if (!options.measureOnly && context.boundsBottom < top + textHeight)
            break;
    }
}

THtmlDrawResult render(QPainter* painter, const QFont& font, TColor textColor, TColor background,
    const QPaintDevice* device, const QString& text, const QRect& bounds, const THtmlDrawOptions& options)
{
    THtmlDrawResult result;
    const THtmlMarkup markup = parse(text, options);
    THtmlFontCache& fonts = THtmlFontCache::forThread(font, device);
    THtmlContext context{painter, options, markup, fonts, result};
    // Without a device the scales keep their defaults. With one, a device at 192 logical dpi gives
    // a scale of 2.
    if (device) {
        context.scaleX = device->logicalDpiX() / 96.0;
        context.scaleY = device->logicalDpiY() / 96.0;
    }
    context.boundsLeft = bounds.left();
    context.boundsTop = bounds.top();
    // Right and bottom lie one past the last pixel, unlike QRect::right() and bottom().
    context.boundsRight = bounds.left() + bounds.width();
    context.boundsBottom = bounds.top() + bounds.height();
    context.baseFont = fonts.baseSpec();
    context.baseTextColor = textColor;
    context.background = background;

    THtmlState state;
    state.font = context.baseFont;
    state.textColor = textColor;
    layoutText(context, state);

    // An empty text lays out no line, but still reports one base text height.
    if (result.sizeY == 0)
        result.sizeY = fonts.entry(context.baseFont).textHeight;
    // When no anchor was hit, the hit fields go back to their "nothing" values, so hitLinkIndex is
    // -1 unless the mouse is on an anchor.
    if (!result.overAnchor) {
        result.hitHref.clear();
        result.hitLinkIndex = -1;
        result.hitLinkRect = QRect();
    }
    return result;
}

// A single 1x1 image, built once and shared by every call, gives fonts a device to be measured for
// when the caller passes none.
const QPaintDevice* defaultDevice()
{
    static const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &device;
}

} // namespace

THtmlDrawResult DrawHTMLText(QPainter& canvas, const QString& text, const QRect& bounds, const THtmlDrawOptions& options)
{
    // The brush colour is read before the brush is cleared, so it can serve as the base
    // background; no brush means clNone.
    const QBrush brush = canvas.brush();
    const TColor background = brush.style() == Qt::NoBrush ? clNone : QColorToColor(brush.color());
    canvas.save();
    // save and restore around the render return the caller's brush and every other painter setting
    // afterwards.
    canvas.setBrush(Qt::NoBrush);
    // In measureOnly mode no painter is handed on, so nothing can be painted.
    THtmlDrawResult result = render(options.measureOnly ? nullptr : &canvas, canvas.font(),
        QColorToColor(canvas.pen().color()), background, canvas.device(), text, bounds, options);
    canvas.restore();
    return result;
}

THtmlDrawResult MeasureHTMLText(const QFont& font, const QString& text, const QRect& bounds,
    const THtmlDrawOptions& options, const QPaintDevice* device)
{
    THtmlDrawOptions measuring = options;
    // Measuring is forced on, whatever flags the caller set.
    measuring.measureOnly = true;
    return render(nullptr, font, clBlack, clNone, device ? device : defaultDevice(), text, bounds, measuring);
}

THtmlDrawResult HitTestHTMLText(const QFont& font, const QString& text, const QRect& bounds,
    const THtmlDrawOptions& options, const QPaintDevice* device)
{
    // Hit-test passes never paint, so no painter is needed.
    THtmlDrawOptions testing = options;
    testing.hitTestOnly = true;
    // measureOnly is cleared because it would skip the second pass, which is the one that
    // hit-tests.
    testing.measureOnly = false;
    return render(nullptr, font, clBlack, clNone, device ? device : defaultDevice(), text, bounds, testing);
}

} // namespace qn
