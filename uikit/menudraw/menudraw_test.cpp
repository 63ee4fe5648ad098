/*
 * Pixel-level tests for the menu drawing helpers: gradient steps, item measuring, 3D text effects,
 * text cutting, picture backgrounds and glyph embossing. Each drawing test paints into a fresh
 * QImage filled with a colour the helper under test does not draw. It then inspects single pixels
 * or counts exact colour matches, which is why the text-effect font turns antialiasing off.
 */
#include "uikit/menudraw/drawtext3d.h"
#include "uikit/menudraw/gradient.h"
#include "uikit/menudraw/measureitem.h"
#include "uikit/menudraw/menubackground.h"
#include "uikit/menudraw/menuglyphs.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace qn {
namespace {

QRgb Rgb(TColor color)
{
    // pixel() on an RGB32 image reports full alpha, so the expected colour gets alpha 0xFF forced
    // in to compare equal.
    return ColorToQColor(color).rgb() | 0xFF000000u;
}

int Count(const QImage& image, const QRect& area, QRgb color)
{
    int n = 0;
    // Clipping the area to the image keeps pixel() inside its bounds.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

QFont MenuFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

TEST(MenuGradient, StepsTowardsTheEndWithoutReachingIt)
{
    TGradient gradient;
    gradient.SetStartColor(clWhite);
    gradient.SetEndColor(clBlack);
    EXPECT_EQ(gradient.GetColor(0), qRgb(255, 255, 255));
    // 255 - trunc(255 / 128 * i): 128 at 64, 2 at 127
    EXPECT_EQ(gradient.GetColor(64), qRgb(128, 128, 128));
    EXPECT_EQ(gradient.GetColor(127), qRgb(2, 2, 2));
    for (int bad : {-1, 128, 1000})
        EXPECT_THROW(gradient.GetColor(bad), EInvalidIndex) << bad;
    gradient.SetEndColor(clRed);
    // Only green and blue change: as the expectation shows, start and end share a red of 255.
    EXPECT_EQ(gradient.GetColor(127), qRgb(255, 2, 2));
}

TEST(MenuDraw, BannerExtrasAddToTheFirstItem)
{
    TItemMeasure separator;
    separator.separator = true;
    separator.checkWidth = 13;
    separator.bannerHeightExtra = 17;
    // A separator's height is the banner extra plus 8: 17 + 8 = 25.
    EXPECT_EQ(MeasureItemSize(separator).height(), 25);
    TItemMeasure item;
    item.text = QSize(40, 13);
    item.lineHeight = 13;
    item.fontHeight = 11;
    item.checkWidth = 13;
    item.bannerWidthExtra = 17;
    // 40 text + 17 banner + 4, minus the 13 check width (checks are not in the menu), plus 2 × 11
    // font height, plus 5, giving 75.
    EXPECT_EQ(MeasureItemSize(item).width(), 40 + 17 + 4 - 13 + 22 + 5);
}

TEST(MenuDraw, TextEffects)
{
    struct TCase {
        T3DEffect effect;
        bool text, highlight, shadow;
        int highlightSide;  // -1 above the text, +1 below, 0 none
    };
    const TCase cases[] = {
        {TOxm::ox3Normal, true, false, false, 0},   {TOxm::ox3Flat, false, false, true, 0},
        {TOxm::ox3Raised, true, true, false, -1},   {TOxm::ox3Inset, true, true, false, +1},
        {TOxm::ox3Ridged, true, true, true, -1},    {TOxm::ox3Grooved, true, true, true, +1},
        {TOxm::ox3Shadow, true, false, true, 0},    {TOxm::ox3None, false, false, false, 0},
        {TOxm::ox3Disabled, false, true, true, +1},
    };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    // With no antialiasing, every drawn pixel is exactly the pen colour or a button colour, so the
    // counts below are exact.
    font.setStyleStrategy(QFont::NoAntialias);
    const QRgb back = qRgb(200, 0, 200);
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.effect));
        QImage image(80, 50, QImage::Format_RGB32);
        image.fill(back);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // A maxWidth of 0 means no cut, so the whole "H" is drawn.
        DrawText3D(painter, 10, 10, 0, c.effect, QStringLiteral("H"));
        // DrawText3D must hand the pen back unchanged.
        EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
        painter.end();
        EXPECT_EQ(Count(image, image.rect(), qRgb(0, 0, 0)) > 0, c.text);
        EXPECT_EQ(Count(image, image.rect(), Rgb(clBtnHighlight)) > 0, c.highlight);
        EXPECT_EQ(Count(image, image.rect(), Rgb(clBtnShadow)) > 0, c.shadow);
        // Compares the topmost highlight row with the topmost row of any other drawn colour. A
        // highlight copy offset upward (-1) starts higher than the text or its shadow.
        if (c.highlightSide != 0) {
            int topLight = 99;
            int topOther = 99;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (p == Rgb(clBtnHighlight))
                        topLight = qMin(topLight, y);
                    else if (p != back)
                        topOther = qMin(topOther, y);
                }
            EXPECT_EQ(topLight < topOther, c.highlightSide < 0);
        }
    }
}

TEST(MenuDraw, CutWithDotsTakesWholeCharacters)
{
    const QFontMetrics fm(MenuFont());
    const QString emoji = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    const QString dots = QStringLiteral("...");
    const int full = fm.horizontalAdvance(emoji);
    // Width 0 and a generous width keep the text. The exact width of "Text b..." must give that
    // cut, and width 2 leaves only "...". An empty text fits. For the emoji text, one pixel short
    // of full width and just wider than "ab...", the cuts must fall on character boundaries.
    const struct {
        QString text;
        int width;
    } cases[] = {
        {QStringLiteral("Text bearbeiten"), 0},
        {QStringLiteral("Text bearbeiten"), 1000},
        {QStringLiteral("Text bearbeiten"), fm.horizontalAdvance(QStringLiteral("Text b..."))},
        {QStringLiteral("Text bearbeiten"), 2},
        {QString(), 5},
        {emoji, full - 1},
        {emoji, fm.horizontalAdvance(QStringLiteral("ab...")) + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.width));
        const QString cut = CutTextToWidth(fm, c.text, c.width);
        // Decides the uncut cases independently, measuring with horizontalAdvance.
        if (c.width <= 0 || fm.horizontalAdvance(c.text) <= c.width) {
            EXPECT_EQ(cut, c.text);
            continue;
        }
        ASSERT_TRUE(cut.endsWith(dots));
        const QString kept = cut.chopped(3);
        EXPECT_TRUE(c.text.startsWith(kept));
        // A kept part ending on a high surrogate would mean a character was split in half.
        EXPECT_TRUE(kept.isEmpty() || !kept.back().isHighSurrogate());
        // A bare "..." can be wider than the width (as at width 2), so the fit is checked only
        // when something was kept.
        if (!kept.isEmpty()) {
            EXPECT_LE(fm.horizontalAdvance(cut), c.width);
        }
    }
}

TEST(MenuDraw, PictureBackgrounds)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgb(255, 0, 0));
    const QRgb red = qRgb(255, 0, 0);
    const QRgb fill = Rgb(clYellow);
    // The 4x4 red picture sits in a 10x10 rectangle whose centre is (4, 4). Clip places the
    // picture over 3..6, so (5, 5) is red and the corners stay yellow. Pattern tiles start at 0, 4
    // and 8, so (9, 9) is red. Stretch covers everything, Solid draws only the colour, and no
    // picture leaves yellow everywhere.
    const struct {
        ToxmBackStyle style;
        bool pictureGiven;
        QRgb corner, centre, lastTile;
    } cases[] = {
        {TOxm::oxmSolid, true, fill, fill, fill},
        {TOxm::oxmPictureClip, true, fill, red, fill},
        {TOxm::oxmPictureStretch, true, red, red, red},
        {TOxm::oxmPicturePattern, true, red, red, red},
        {TOxm::oxmPictureStretch, false, fill, fill, fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        PaintMenuBackground(painter, QRect(0, 0, 10, 10), c.style, clWhite, c.pictureGiven ? picture : QImage(),
                            clYellow);
        painter.end();
        EXPECT_EQ(image.pixel(0, 0), c.corner);
        EXPECT_EQ(image.pixel(5, 5), c.centre);
        EXPECT_EQ(image.pixel(9, 9), c.lastTile);
    }
}

TEST(MenuGlyphs, EmbossMarksTheEdgesOfTheShape)
{
    QImage square(6, 6, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    // A 4x4 black square at (1, 1) inside a transparent 6x6 glyph.
    QPainter(&square).fillRect(QRect(1, 1, 4, 4), Qt::black);
    for (bool shadowOnly : {false, true}) {
        QImage out(8, 8, QImage::Format_RGB32);
        out.fill(qRgb(1, 2, 3));
        QPainter painter(&out);
        DrawEmbossedGlyph(painter, QPoint(0, 0), square, shadowOnly);
        painter.end();
        // (1, 1) is in the shape but (0, 0) is not, so it gets the shadow. (3, 3) and (2, 2) are
        // both inside, so the interior keeps the background. (5, 5) is outside while (4, 4) is
        // inside, so it gets the highlight unless shadowOnly.
        EXPECT_EQ(out.pixel(1, 1), Rgb(clBtnShadow));
        EXPECT_EQ(out.pixel(3, 3), qRgb(1, 2, 3));
        EXPECT_EQ(out.pixel(5, 5), shadowOnly ? qRgb(1, 2, 3) : Rgb(clBtnHighlight));
    }
}

} // namespace
} // namespace qn
