#pragma once

// Internal types shared by the parts of the rich-text renderer (layout, tags, pictures,
// drawing, hit tests). Callers use minihtmlrenderer.h.

#include "uikit/minihtml/htmlfontcache.h"
#include "uikit/minihtml/minihtmlattributes.h"
#include "uikit/minihtml/minihtmlmarkup.h"
#include "uikit/minihtml/minihtmlrenderer.h"

#include <QVarLengthArray>

class QPaintDevice;
class QPainter;

namespace qn {

// The drawing state that tags switch; it carries from line to line within one call.
struct THtmlState {
    THtmlFontSpec font;
    int angle = 0;
    int savedAngle = 0;
    TColor textColor = clBlack;
    TColor brushColor = clNone;
    TColor savedAnchorBrush = clNone;
    TColor savedFontBrush = clNone;
    TColor savedParagraphBrush = clNone;
    TColor savedHighlightText = clNone;
    TColor savedHighlightBrush = clNone;
    QString anchorTarget;
    bool inAnchor = false;
    bool anchorHoverStyled = false;
    bool shadow = false;
    bool hidden = false;
    bool error = false;
    bool paragraphBackground = false;
    bool subscript = false;   // per line
    bool superscript = false; // per line
    THtmlAlign align = THtmlAlign::Left;
    int indent = 0;
    int listLevel = 0;
    int anchorCount = 0;
    int imageCount = 0;
};

enum class THtmlPass : quint8 {
    Layout,  // first pass: measures, decides where the line ends
    HitTest, // second pass that measures and hit-tests only
    Draw,    // second pass that draws (and hit-tests)
};

// A position in the markup: a token and, inside a text token, a character offset.
struct THtmlCursor {
    size_t token = 0;
    qsizetype offset = 0;

    bool operator==(const THtmlCursor&) const = default;
    bool before(const THtmlCursor& other) const
    {
        return token < other.token || (token == other.token && offset < other.offset);
    }
};

// Per-line values found by the layout pass and used by the second pass.
struct THtmlLineMetrics {
    int height = 0; // h: tallest piece or picture
    int rise = 0;   // q: room above for superscript
    int drop = 0;   // r: room below for subscript
    int lift = 0;   // p: text raised by a picture's ALIGN
};

// Working values of one pass over one line.
struct THtmlLineWork {
    THtmlPass pass = THtmlPass::Layout;
    int lineLeft = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;     // line rectangle bottom
    int workBottom = 0; // bottom - drop: where unshifted text sits
    int width = 0;      // right - lineLeft
    int x = 0;          // line width so far
    int left = 0;       // pixel where the next piece starts
    int trailingBlank = 0;
    int startWideLetter = 0; // width of "W" in the font at the line's start (compact cut-off)
    bool ended = false;
    bool overflow = false;
    bool listItemSeen = false;
    bool hasPiece = false;
    bool collectedEndsWithBlank = false;
    bool textHit = false;
    bool imageHit = false;
    bool discardRest = false;
    THtmlLineMetrics* metrics = nullptr;

    bool layout() const { return pass == THtmlPass::Layout; }
    bool drawing() const { return pass == THtmlPass::Draw; }
};

// Everything that stays fixed during one call, plus the hit-test bookkeeping.
struct THtmlContext {
    THtmlContext(QPainter* canvas, const THtmlDrawOptions& drawOptions, const THtmlMarkup& text,
        THtmlFontCache& fontCache, THtmlDrawResult& output)
        : painter(canvas), options(drawOptions), markup(text), fonts(fontCache), result(output)
    {
    }

    QPainter* painter = nullptr; // none when only measuring
    const THtmlDrawOptions& options;
    const THtmlMarkup& markup;
    THtmlFontCache& fonts;
    THtmlDrawResult& result;
    double scaleX = 1.0; // device pixels per inch / 96
    double scaleY = 1.0;
    int boundsLeft = 0;
    int boundsTop = 0;
    int boundsRight = 0;
    int boundsBottom = 0;
    THtmlFontSpec baseFont;
    TColor baseTextColor = clBlack;
    TColor background = clNone;
    int hoverImage = -1;   // number of the picture found under the mouse in a layout pass
    int hitBandTop = 0;    // the mouse must lie strictly between these to hit text
    int hitBandBottom = 0;
    bool anchorHitMarked = false;
    bool anchorStartedOnLine = false;
    int anchorStartX = 0;
    QString pendingHref;
    quint64 painterFontSerial = 0; // the font entry last given to the painter in this call
    // Scratch buffers reused for every piece so that drawing does not allocate per word.
    QString piece;
    QString shown;
    QVarLengthArray<qsizetype, 4> underlined;

    bool compact() const { return options.variant == THtmlVariant::Compact; }
};

} // namespace qn
