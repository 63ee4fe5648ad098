/*
 * Checks the renderer with a fixed font by measuring sizes and sampling pixels. TCanvas draws on a
 * white 32-bit image at device pixel ratio 1 with a black pen, and measure() runs MeasureHTMLText
 * for that same image. Expected sizes come from QFontMetrics of the same font, so they hold
 * whatever the font's exact glyph widths are. The tests cover measuring, word wrap and cut-off,
 * and anchor hits through all three entry points. They also check colours, alignment, paragraph
 * gradients, rules, shadows, error marks, the variants, rotation, image-list pictures, clipping at
 * the bottom, repeated drawing, and bounded results for bad input.
 */
#include "uikit/minihtml/minihtmlrenderer.h"

#include "uikit/imagelist.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace qn {
namespace {

// Each test's font uses this family, so the metrics used for expected values match what the
// renderer measures.
constexpr QLatin1StringView family("DejaVu Sans");

QFont testFont(int points = 10, bool bold = false)
{
    QFont font{QString(family)};
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// A white canvas at device pixel ratio 1 with the test font and black text.
struct TCanvas {
    QImage image;

    explicit TCanvas(int width = 400, int height = 200)
        : image(width, height, QImage::Format_RGB32)
    {
        // At ratio 1, logical pixels are image pixels, so pixel coordinates can be computed from
        // font metrics.
        image.setDevicePixelRatio(1);
        image.fill(Qt::white);
    }

    // The painter's brush carries the background, since DrawHTMLText reads the brush colour as the
    // base background.
    THtmlDrawResult draw(const QString& text, QRect bounds, const THtmlDrawOptions& options = {},
        QColor background = Qt::white)
    {
        QPainter painter(&image);
        painter.setFont(testFont());
        painter.setPen(Qt::black);
        painter.setBrush(background);
        return DrawHTMLText(painter, text, bounds, options);
    }

    QFontMetrics metrics(int points = 10, bool bold = false) const { return QFontMetrics(testFont(points, bold), &image); }
    // The alpha byte is masked off, so pixels compare against plain 0xRRGGBB values.
    QRgb pixel(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};

int lineHeight(const QFontMetrics& metrics)
{
    // A line is the font height plus any positive leading; the single-line cases below expect
    // this.
    return metrics.height() + qMax(0, metrics.leading());
}

QRgb rgb(TColor color)
{
    return ColorToQColor(color).rgb() & 0xFFFFFF;
}

// The bounds are 1000 pixels tall, so nothing is cut at the bottom. Fonts are measured for the
// canvas image.
THtmlDrawResult measure(const QString& text, int width, bool wordWrap = false)
{
    THtmlDrawOptions options;
    options.wordWrap = wordWrap;
    TCanvas canvas;
    return MeasureHTMLText(testFont(), text, QRect(0, 0, width, 1000), options, &canvas.image);
}

TEST(MiniHtmlRenderer, PlainTextMeasuresAsTheFontMetrics)
{
    TCanvas canvas;
    const QFontMetrics metrics = canvas.metrics();
    const QString text = QStringLiteral("Anruf von Müller");
    const THtmlDrawResult measured = measure(text, 2000);
    EXPECT_EQ(measured.sizeX, metrics.horizontalAdvance(text));
    EXPECT_EQ(measured.sizeY, lineHeight(metrics));
    const THtmlDrawResult drawn = canvas.draw(text, QRect(0, 0, 400, 200));
    EXPECT_EQ(drawn.sizeX, measured.sizeX);
    EXPECT_EQ(drawn.sizeY, measured.sizeY);

    // Empty text reports no width and a height of height() without leading, because render falls
    // back to one base text height.
    const THtmlDrawResult empty = measure(QString(), 2000);
    EXPECT_EQ(empty.sizeX, 0);
    EXPECT_EQ(empty.sizeY, metrics.height());
}

TEST(MiniHtmlRenderer, BoldSizeIndentAndLinesGrowTheMeasure)
{
    TCanvas canvas;
    const QFontMetrics plain = canvas.metrics();
    const QString word = QStringLiteral("Zentrale");
    struct {
        const char16_t* markup;
        int sizeX;
        int sizeY;
    } const cases[] = {
        {u"<b>Zentrale</b>", canvas.metrics(10, true).horizontalAdvance(word), lineHeight(plain)},
        {u"<font size=\"5\">Zentrale</font>", canvas.metrics(16).horizontalAdvance(word), lineHeight(canvas.metrics(16))},
        {u"<ind x=\"50\">Zentrale", 50 + plain.horizontalAdvance(word), lineHeight(plain)},
        {u"Zentrale<ind x=\"5\">", plain.horizontalAdvance(word), lineHeight(plain)},
        {u"Zentrale<br>Zentrale", plain.horizontalAdvance(word), 2 * lineHeight(plain)},
        {u"Zentrale\r\nZentrale", plain.horizontalAdvance(word), 2 * lineHeight(plain)},
        {u"Zentrale <b>", plain.horizontalAdvance(word), lineHeight(plain)},
        {u"<z>Zentrale</z>", 0, lineHeight(plain)},
        {u"<sup>Zentrale", plain.horizontalAdvance(word), lineHeight(plain) + lineHeight(plain) / 4},
    };
    for (const auto& c : cases) {
        const THtmlDrawResult result = measure(QString::fromUtf16(c.markup), 2000);
        EXPECT_EQ(result.sizeX, c.sizeX) << QString::fromUtf16(c.markup).toStdString();
        EXPECT_EQ(result.sizeY, c.sizeY) << QString::fromUtf16(c.markup).toStdString();
    }
}

TEST(MiniHtmlRenderer, WordWrapBreaksWhereTheWidthSays)
{
    TCanvas canvas;
    const QFontMetrics metrics = canvas.metrics();
    const int first = metrics.horizontalAdvance(QStringLiteral("aaa "));
    const int second = metrics.horizontalAdvance(QStringLiteral("bbb "));
    const int third = metrics.horizontalAdvance(QStringLiteral("ccc"));
    const int line = lineHeight(metrics);
    // The line starts one pixel in, and a piece fits while the line stays narrower than the room.
    const int exact = 1 + first + second + third;
    const int blank = metrics.horizontalAdvance(u' ');
    struct {
        int width;
        int lines;
        int sizeX;
    } const cases[] = {
        {exact + 1, 1, first + second + third},
        {exact, 2, first + second - blank},
        {1 + first + 1, 3, qMax(second - blank, third)},
        {4, 3, qMax(qMax(first, second) - blank, third)}, // every word alone, wider than the room
    };
    for (const auto& c : cases) {
        const THtmlDrawResult result = measure(QStringLiteral("aaa bbb ccc"), c.width, true);
        EXPECT_EQ(result.sizeY, c.lines * line) << c.width;
        EXPECT_EQ(result.sizeX, c.sizeX) << c.width;
    }
    // A word split by a tag is not broken at the tag: "bbb" stays whole on the first line.
    const int twoB = metrics.horizontalAdvance(QStringLiteral("bb"));
    // The room is one "b" too narrow for "aaa bbb", yet the word overflows rather than breaking at
    // the tag. sizeX therefore exceeds the room.
    const THtmlDrawResult glued = measure(QStringLiteral("aaa <u>bb</u>b ccc"), 2 + first + twoB, true);
    EXPECT_EQ(glued.sizeY, 2 * line);
    EXPECT_EQ(glued.sizeX, first + twoB + metrics.horizontalAdvance(QStringLiteral("b")));
    // "&nbsp;" keeps two words together: two lines, not three.
    EXPECT_EQ(measure(QStringLiteral("aaa bbb&nbsp;ccc"), 2 + qMax(first, second), true).sizeY, 2 * line);
}

TEST(MiniHtmlRenderer, WithoutWordWrapAnOverlongLineIsCutAndTheRestDropped)
{
    // In 20 pixels the first line is cut, and the line after the break is dropped too, leaving one
    // line height.
    const THtmlDrawResult result = measure(QStringLiteral("aaa <b>bbb</b> ccc<br>ddd"), 20);
    EXPECT_EQ(result.sizeY, lineHeight(TCanvas().metrics()));
}

TEST(MiniHtmlRenderer, AnchorHitCoversExactlyItsText)
{
    TCanvas canvas;
    const QFontMetrics metrics = canvas.metrics();
    const QString text = QStringLiteral("Anruf <a href=\"tel:0221\">Müller</a> und <A HREF=\"mailto:x@y.de\">Meier</a><br>zweite Zeile");
    // left is where the first anchor's text begins, including the line's one-pixel inset.
    const int left = 1 + metrics.horizontalAdvance(QStringLiteral("Anruf "));
    const int right = left + metrics.horizontalAdvance(QStringLiteral("Müller"));
    const int secondLeft = right + metrics.horizontalAdvance(QStringLiteral(" und "));
    const int middle = lineHeight(metrics) / 2;
    struct {
        QPoint mouse;
        bool hit;
        const char* href;
        int index;
    } const cases[] = {
        {{left + 2, middle}, true, "tel:0221", 1},
        {{right, middle}, true, "tel:0221", 1},
        {{secondLeft + 3, middle}, true, "mailto:x@y.de", 2},
        {{left - 3, middle}, false, "", -1},
        {{left + 2, lineHeight(metrics) + middle}, false, "", -1}, // the line below the anchors
        {{left + 2, -5}, false, "", -1},
    };
    enum { DrawnHitTest, Drawn, WithoutPainter };
    // A hit-testing draw, a normal draw and the painter-free HitTestHTMLText must all report the
    // same hit and link count.
    for (const int mode : {DrawnHitTest, Drawn, WithoutPainter}) {
        for (const auto& c : cases) {
            THtmlDrawOptions options;
            options.mouse = c.mouse;
            options.hitTestOnly = mode == DrawnHitTest;
            const QRect bounds(0, 0, 400, 200);
            const THtmlDrawResult result = mode == WithoutPainter
                ? HitTestHTMLText(testFont(), text, bounds, options, &canvas.image)
                : canvas.draw(text, bounds, options);
            EXPECT_EQ(result.overAnchor, c.hit) << c.mouse.x() << "," << c.mouse.y();
            EXPECT_EQ(result.hitHref, QString::fromLatin1(c.href)) << c.mouse.x() << "," << c.mouse.y();
            EXPECT_EQ(result.hitLinkIndex, c.index);
            EXPECT_EQ(result.linkCount, 2);
        }
    }
    THtmlDrawOptions options;
    options.mouse = {left + 2, middle};
    options.hitTestOnly = true;
    const THtmlDrawResult first = canvas.draw(text, QRect(0, 0, 400, 200), options);
    // The rectangle's inclusive corner ends at right - 1 and covers the whole line height.
    EXPECT_EQ(first.hitLinkRect, QRect(QPoint(left, 0), QPoint(right - 1, lineHeight(metrics) - 1)));
}

TEST(MiniHtmlRenderer, TextAnchorAndHighlightColoursAreExactPixels)
{
    // Full block characters ink the sampled centre pixel completely, so its colour is exactly the
    // text colour.
    const QString block = QStringLiteral("\u2588\u2588");
    const QFontMetrics metrics = TCanvas().metrics();
    const QPoint centre(1 + metrics.horizontalAdvance(block) / 2, lineHeight(metrics) / 2);
    THtmlDrawOptions selected;
    selected.selected = true;
    THtmlDrawOptions blinking;
    blinking.blinkOn = true;
    THtmlDrawOptions urlOrange;
    urlOrange.urlColor = RGBColor(0xFF, 0x80, 0x00);
    struct {
        const char* name;
        QString markup;
        THtmlDrawOptions options;
        QRgb expected;
    } const cases[] = {
        {"plain", block, {}, 0x000000},
        {"font colour", QStringLiteral("<font color=\"#1E90FF\">") + block, {}, 0x1E90FF},
        {"colour name", QStringLiteral("<FONT COLOR=\"clTeal\">") + block, {}, 0x008080},
        {"selected keeps the pen", QStringLiteral("<font color=\"#1E90FF\">") + block, selected, 0x000000},
        {"anchor", QStringLiteral("<a href=\"x\">") + block, urlOrange, 0xFF8000},
        {"highlight text", QStringLiteral("<hi>") + block, {}, rgb(clHighlightText)},
        {"blink off shows background", QStringLiteral("<blink>") + block, {}, 0xFFFFFF},
        {"blink on", QStringLiteral("<blink>") + block, blinking, 0x000000},
        {"hidden", QStringLiteral("<z>") + block, {}, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        TCanvas canvas;
        canvas.draw(c.markup, QRect(0, 0, 400, 200), c.options);
        EXPECT_EQ(canvas.pixel(centre.x(), centre.y()), c.expected) << c.name;
    }

    // Highlight fills behind the glyphs with the highlight colour.
    TCanvas canvas;
    canvas.draw(QStringLiteral("<hi>.</hi>"), QRect(0, 0, 400, 200));
    // The pixel at (2, 1) lies above the dot glyph, so only the highlight fill can colour it.
    EXPECT_EQ(canvas.pixel(2, 1), rgb(clHighlight));
}

TEST(MiniHtmlRenderer, HoverOnlyStyleUnderlinesOnlyTheHoveredAnchor)
{
    const QString text = QStringLiteral("<a href=\"1\">____</a> <a href=\"2\">____</a>");
    const QFontMetrics metrics = TCanvas().metrics();
    // secondX lies two pixels inside the second anchor's text.
    const int secondX = 1 + metrics.horizontalAdvance(QStringLiteral("____ ")) + 2;
    // Counts non-white rows in one column. An underline adds rows under the underscores, so fewer
    // rows means no underline.
    auto underlinedRows = [&](TCanvas& canvas, int x) {
        int rows = 0;
        for (int y = 0; y < lineHeight(metrics); ++y)
            rows += canvas.pixel(x, y) != 0xFFFFFF ? 1 : 0;
        return rows;
    };
    TCanvas everyAnchor;
    everyAnchor.draw(text, QRect(0, 0, 400, 200));
    THtmlDrawOptions hoverOnly;
    hoverOnly.hoverOnlyStyle = true;
    hoverOnly.hoverIndex = 2;
    TCanvas onlySecond;
    onlySecond.draw(text, QRect(0, 0, 400, 200), hoverOnly);
    // With hoverIndex 2 and hoverOnlyStyle set, the first anchor loses its underline while the
    // second keeps its look.
    EXPECT_GT(underlinedRows(everyAnchor, 3), underlinedRows(onlySecond, 3));
    EXPECT_EQ(underlinedRows(everyAnchor, secondX), underlinedRows(onlySecond, secondX));
}

TEST(MiniHtmlRenderer, AlignmentPlacesTheLine)
{
    const QString block = QStringLiteral("\u2588");
    const int width = TCanvas().metrics().horizontalAdvance(block);
    const int y = lineHeight(TCanvas().metrics()) / 2;
    struct {
        const char* markup;
        int blackX;
        int whiteX;
    } const cases[] = {
        {"<p align=\"right\">", 200 - width / 2, width / 2 + 1},
        {"<P ALIGN=\"center\">", 100, width / 2 + 1},
        {"<p indent=\"40\">", 41 + width / 2, width / 2 + 1},
    };
    for (const auto& c : cases) {
        TCanvas canvas;
        canvas.draw(QString::fromLatin1(c.markup) + block, QRect(0, 0, 200, 100));
        EXPECT_EQ(canvas.pixel(c.blackX, y), 0x000000u) << c.markup;
        EXPECT_EQ(canvas.pixel(c.whiteX, y), 0xFFFFFFu) << c.markup;
    }
}

TEST(MiniHtmlRenderer, ParagraphGradientRuleShadowAndErrorMarks)
{
    TCanvas canvas(128, 60);
    canvas.draw(QStringLiteral("<p bgcolor=\"#000000\" bgcolorto=\"#FF0000\">x</p><hr>"), QRect(0, 0, 128, 60));
    // 64 bands of 2 pixels from black towards red: band i is red round(i * 255 / 64).
    EXPECT_EQ(canvas.pixel(0, 2), 0x000000u);
    EXPECT_EQ(canvas.pixel(3, 2), qRgb(4, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(127, 2), qRgb(251, 0, 0) & 0xFFFFFFu);
    const int line = lineHeight(canvas.metrics());
    EXPECT_EQ(canvas.pixel(60, 2 * line), 0x000000u); // the rule under the second line

    THtmlDrawOptions shadowed;
    // The shadow lies three pixels right and down. The red pixel just right of the glyph must be
    // shadow, and the glyph's centre must stay black.
    shadowed.shadowOffset = 3;
    shadowed.shadowColor = clRed;
    TCanvas shadow;
    shadow.draw(QStringLiteral("<sh>\u2588</sh>"), QRect(0, 0, 100, 40), shadowed);
    const int width = shadow.metrics().horizontalAdvance(QStringLiteral("\u2588"));
    EXPECT_EQ(shadow.pixel(1 + width + 1, line / 2 + 2), 0xFF0000u);
    EXPECT_EQ(shadow.pixel(1 + width / 2, line / 2), 0x000000u);

    TCanvas marked;
    marked.draw(QStringLiteral("<e>xxxx</e>"), QRect(0, 0, 100, 40));
    int red = 0;
    // Error marks are counted as red pixels just above or below the line's bottom in the first 40
    // columns.
    for (int x = 0; x < 40; ++x)
        red += marked.pixel(x, line + 1) == 0xFF0000u || marked.pixel(x, line - 1) == 0xFF0000u ? 1 : 0;
    EXPECT_GT(red, 8);
}

TEST(MiniHtmlRenderer, VariantsDifferInAmpersandsAndCutOff)
{
    const QFontMetrics metrics = TCanvas().metrics();
    THtmlDrawOptions compact;
    compact.variant = THtmlVariant::Compact;
    TCanvas canvas;
    const QRect wide(0, 0, 400, 100);
    struct {
        const char* markup;
        THtmlDrawOptions options;
        const char* shownAs;
    } const cases[] = {
        {"&Datei &amp; mehr", {}, "Datei & mehr"},
        {"&Datei &amp; mehr", compact, "&Datei & mehr"},
    };
    for (const auto& c : cases) {
        const THtmlDrawResult result = canvas.draw(QString::fromLatin1(c.markup), wide, c.options);
        EXPECT_EQ(result.sizeX, metrics.horizontalAdvance(QString::fromLatin1(c.shownAs))) << c.markup;
    }

    // Without word wrap an overlong piece ends in an ellipsis inside the bounds.
    const QString longText = QStringLiteral("Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww");
    TCanvas cut(200, 40);
    // The bounds are 60 pixels wide on a 200-pixel canvas. Ink must end inside them, yet past 40,
    // so the cut text fills the room up to its ellipsis.
    cut.draw(longText, QRect(0, 0, 60, 40));
    int inkRight = 0;
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 20; ++y) {
            if (cut.pixel(x, y) != 0xFFFFFFu)
                inkRight = x;
        }
    }
    EXPECT_LT(inkRight, 61);
    EXPECT_GT(inkRight, 40);
}

TEST(MiniHtmlRenderer, RotatedTextRunsUpwards)
{
    TCanvas canvas(200, 200);
    // The bounds start at (50, 100). Turned by 90 degrees, the text rises above the baseline and
    // leaves the row where unrotated text would lie empty.
    canvas.draw(QStringLiteral("<r a=\"90\">WWWW</r>"), QRect(50, 100, 150, 100));
    const int line = lineHeight(canvas.metrics());
    auto ink = [&](QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += canvas.pixel(x, y) != 0xFFFFFFu ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(ink(QRect(35, 70, 20, 30)), 20);      // above the baseline, left of the start
    EXPECT_EQ(ink(QRect(60, 100, 130, line)), 0);  // nothing where unrotated text would be
}

TEST(MiniHtmlRenderer, ImagesFromTheImageListTakeTheirRoom)
{
    TImageList images(16, 16);
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    // With two pictures in the list, "IDX:1" exists and "idx:2" does not. The line is as tall as
    // the taller of the picture and the text.
    images.add(green);
    images.add(green);
    THtmlDrawOptions options;
    options.images = &images;
    TCanvas canvas;
    const THtmlDrawResult shown = canvas.draw(QStringLiteral("<img src=\"IDX:1\">"), QRect(0, 0, 100, 50), options);
    EXPECT_EQ(shown.sizeX, 16);
    EXPECT_EQ(shown.sizeY, qMax(16, lineHeight(canvas.metrics())));
    EXPECT_EQ(canvas.pixel(8, 8), 0x00FF00u);
    const THtmlDrawResult missing = canvas.draw(QStringLiteral("<img src=\"idx:2\">"), QRect(0, 0, 100, 50), options);
    EXPECT_EQ(missing.sizeX, 0);
    THtmlDrawOptions compact = options;
    compact.variant = THtmlVariant::Compact;
    // Compact takes no image-list pictures, so the same source adds no width.
    EXPECT_EQ(canvas.draw(QStringLiteral("<img src=\"idx:1\">"), QRect(0, 0, 100, 50), compact).sizeX, 0);
}

TEST(MiniHtmlRenderer, DrawingStopsAtTheBottomButMeasuringDoesNot)
{
    const QString lines = QStringLiteral("a<br>b<br>c<br>d<br>e<br>f");
    const int line = lineHeight(TCanvas().metrics());
    TCanvas canvas;
    // Drawing stops after the two lines that fit. Set through the draw call, measureOnly still
    // counts all six.
    EXPECT_EQ(canvas.draw(lines, QRect(0, 0, 100, 2 * line)).sizeY, 2 * line);
    THtmlDrawOptions measureOnly;
    measureOnly.measureOnly = true;
    EXPECT_EQ(canvas.draw(lines, QRect(0, 0, 100, 2 * line), measureOnly).sizeY, 6 * line);
}

// Words drawn again come from kept glyph shapes instead of drawText: the first drawing of a
// text, its second (shaped and kept) and its third (from the kept shape) must be the same pixels.
TEST(MiniHtmlRenderer, TextDrawnAgainLooksTheSame)
{
    // The texts mix styles, fonts, colours, an anchor with a picture, right-to-left and combining
    // characters, tabs and alignment. The kept-shape path has to match the first drawing for all
    // of them.
    const QString texts[] = {
        QStringLiteral("Rückruf Fjord <b>Wolkig</b> Tavern"),
        QStringLiteral("<font size=\"14\" face=\"DejaVu Serif\" color=\"#1E90FF\">Quälgeist</font> <i>Zyklop</i>"),
        QStringLiteral("<sub>Tief</sub> <sup>Hoch</sup> <sh>Schatten</sh> <hi>Markiert</hi>"),
        QStringLiteral("<u>Strich</u> <s>Durch</s> <a href=\"x\">Verweis</a> &Kürzel"),
        QStringLiteral("<font size=\"9\"><u>0221 4711 Unten</u> <s>0221 4711 Quer</s></font>"),
        QStringLiteral("<body bgcolor=\"#FFFFE0\">\U0001F600 GmbH"),
        QStringLiteral("<font size=\"9\"><a href=\"mailto:b@c.de\">0221 4711<img src=\"idx:1\" align=\"middle\"></font>"),
        QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u05e9\u05dc\u05d5\u05dd \u4f60\u597d \u20ac\u2715 e\u0301"),
        QStringLiteral("Reiter\tStopp <p align=\"right\">Rechtsbündig</p>"),
    };
    THtmlDrawOptions options;
    options.shadowOffset = 1;
    options.hoverColor = clYellow;
    // Each round has a base font of its own, so that no word was drawn before it.
    struct {
        int scale;
        bool wordWrap;
        int points;
    } const rounds[] = {{1, true, 9}, {1, false, 10}, {2, true, 11}, {2, false, 12}};
    for (const auto& round : rounds) {
        options.wordWrap = round.wordWrap;
        for (const QString& text : texts) {
            QImage drawings[3];
            for (QImage& drawing : drawings) {
                drawing = QImage(300 * round.scale, 80 * round.scale, QImage::Format_RGB32);
                drawing.setDevicePixelRatio(round.scale);
                drawing.fill(Qt::white);
                QPainter painter(&drawing);
                painter.setFont(testFont(round.points));
                painter.setPen(Qt::black);
                DrawHTMLText(painter, text, QRect(3, 2, 290, 76), options);
            }
            const std::string shown = text.toStdString() + " in " + std::to_string(round.points) + " pt";
            // The second and third drawings are compared against the first, pixel for pixel.
            EXPECT_EQ(drawings[1], drawings[0]) << shown;
            EXPECT_EQ(drawings[2], drawings[0]) << shown;
        }
    }
}

TEST(MiniHtmlRenderer, BadInputRendersSomethingBounded)
{
    QString binary;
    for (int i = 0; i < 512; ++i)
        binary += QChar(char16_t(i * 37 % 256));
    const QString cases[] = {
        QStringLiteral("<b><i><u>unbalanced</b></b></i></a></font></p></ul></ul>"),
        QStringLiteral("<font size=\"99999999999\">x</font>"),
        QStringLiteral("<font face=\"") + QString(100000, u'a'),
        QStringLiteral("<a href=\"") + QString(100000, u'"'),
        QStringLiteral("<ind x=\"999999999\">x<r a=\"99999\">y"),
        QStringLiteral("<img src=\"idx:99999999999\" width=\"999999999\" height=\"999999999\">"),
        QStringLiteral("<ul>").repeated(2000) + QStringLiteral("<li>x"),
        QStringLiteral("&amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;"),
        QStringLiteral("<<<<<>>>><><>&&&&<#<#<#"),
        binary,
    };
    for (const QString& text : cases) {
        for (const bool wordWrap : {false, true}) {
            TCanvas canvas(200, 100);
            THtmlDrawOptions options;
            options.wordWrap = wordWrap;
            // The mouse lies inside the bounds, so hit-testing runs on every input as well.
            options.mouse = {50, 5};
            const THtmlDrawResult result = canvas.draw(text, QRect(0, 0, 200, 100), options);
            // Every input must yield at least one pixel of height and a width within a fixed
            // bound.
            EXPECT_GE(result.sizeY, 1);
            EXPECT_LE(result.sizeX, 2 * 100000 + 100000);
        }
    }
}

} // namespace
} // namespace qn
