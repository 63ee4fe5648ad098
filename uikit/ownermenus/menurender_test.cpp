/*
 * Checks owner-drawn popup menus in two ways. First, each item's measured size is compared with
 * the laid-out geometry for every style. Then a grabbed image of the menu is tested pixel by pixel
 * for selection styles, check marks, disabled embossing, the ox3None effect, glyphs, background
 * and banner pictures, submenu arrows and colours. Helpers compare colours within a per-channel
 * tolerance and count matching pixels in a rectangle. TTwoItems builds a fresh two-item menu and
 * grabs it with a chosen row hovered, so no test shares state with another.
 */
#include "uikit/look/propcache.h"
#include "uikit/look/propertyrule.h"
#include "uikit/ownermenus/menufont.h"
#include "uikit/menudraw/menuglyphs.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/ownermenus/popupmenu.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace qn {
namespace {

QRgb Rgb(TColor color)
{
    // Forces full alpha so the value compares equal to pixels from an RGB32 image, whose alpha is
    // always 0xFF.
    return ColorToQColor(color).rgb() | 0xFF000000u;
}

bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    // Compares red, green and blue separately and ignores alpha.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

int Count(const QImage& image, const QRect& area, QRgb color, int tolerance = 6)
{
    int n = 0;
    // The area is clipped to the image first, so a rectangle reaching past the edge reads only
    // pixels inside it. Each match adds the bool as 0 or 1.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Near(image.pixel(x, y), color, tolerance);
    return n;
}

QImage Grab(QMenu& menu)
{
    // Resizing to sizeHint lays out the rows, so actionGeometry agrees with the grabbed picture.
    // Converting to RGB32 makes every pixel opaque.
    menu.resize(menu.sizeHint());
    return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QIcon SquareIcon(const QColor& color)
{
    // A transparent 16x16 image with a 10x10 square at (3, 3) gives exactly 100 coloured pixels,
    // which the glyph test's count of more than 90 relies on.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(3, 3, 10, 10), color);
    return QIcon(QPixmap::fromImage(image));
}

TEST(MenuMeasure, ItemSizesPerStyleMatchTheMenuGeometry)
{
    const QFont font = SystemMenuFont();
    const QFontMetrics fm(font);
    const int fh = QFontInfo(font).pixelSize();
    const int lh = fm.height();
    auto text = [&](const QString& s) { return fm.boundingRect(QRect(), Qt::AlignLeft | Qt::TextExpandTabs, s).size(); };
    const QString open = QStringLiteral("Öffnen");
    const QSize t = text(open);
    const int h = qMax(t.height(), lh) + 4;
    struct TRow {
        const char* name;
        ToxmStyle style;
        const char* caption;
        bool checkedNeighbour;
        bool iconNeighbour;
        QSize expected;
    };
    // Each width is text width + 4 plus 2 * fh + 5. The -13 drops a check column in the rows
    // without a checked neighbour, and the Win97 row adds a glyph box h wide in its place. Heights
    // are the taller of text and line height, plus 4. Separators are a fixed 5x8, and an empty
    // caption is 1 wide.
    const TRow rows[] = {
        {"Win95 plain", TOxm::oxmWin95, "Öffnen", false, false, {t.width() + 4 - 13 + 2 * fh + 5, h}},
        {"Win95 with a check column", TOxm::oxmWin95, "Öffnen", true, false, {t.width() + 4 + 2 * fh + 5, h}},
        {"Win97 adds the glyph box", TOxm::oxmWin97, "Öffnen", true, false, {t.width() + 4 + h - 13 + 2 * fh + 5, h}},
        {"with images", TOxm::oxmWin95, "Öffnen", false, true,
         {16 + t.width() + 4 - 13 + 2 * fh + 5, qMax(qMax(t.height(), lh), 16) + 4}},
        {"separator", TOxm::oxmWin95, "-", false, false, {5, 8}},
        {"empty caption is at least one pixel wide", TOxm::oxmWin95, "", false, false, {1, lh + 4}},
        {"two lines", TOxm::oxmWin95, "Zeile 1||Zeile 2", false, false,
         {text(QStringLiteral("Zeile 1\nZeile 2")).width() + 4 - 13 + 2 * fh + 5,
          qMax(text(QStringLiteral("Zeile 1\nZeile 2")).height(), lh) + 4}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ToxPopupMenu menu;
        menu.SetStyle(row.style);
        ToxMenuItem* item = menu.AddItem(QString::fromUtf8(row.caption));
        ToxMenuItem* neighbour = menu.AddItem(QStringLiteral("X"));
        neighbour->setCheckable(true);
        neighbour->setChecked(row.checkedNeighbour);
        if (row.iconNeighbour)
            neighbour->setIcon(SquareIcon(Qt::black));
        EXPECT_EQ(menu.MeasureAction(item), row.expected);
        menu.resize(menu.sizeHint());
        const QRect geometry = menu.actionGeometry(item);
        EXPECT_EQ(geometry.height(), row.expected.height());
        // Every row in a menu gets one width, the wider of the two measured items, while the
        // height stays the item's own.
        EXPECT_EQ(geometry.width(), qMax(row.expected.width(), menu.MeasureAction(neighbour).width()));
        EXPECT_EQ(menu.actionGeometry(neighbour).width(), geometry.width());
    }
}

// A menu of two items, the first hovered.
struct TTwoItems {
    ToxPopupMenu menu;
    ToxMenuItem* first = menu.AddItem(QStringLiteral("Kopieren"));
    ToxMenuItem* second = menu.AddItem(QStringLiteral("Einfügen"));
    QImage Hovered(QAction* action)
    {
        // Hovered resizes on every call and takes nullptr for no hovered row, so geometry read
        // before or after matches the grab.
        menu.resize(menu.sizeHint());
        menu.setActiveAction(action);
        return Grab(menu);
    }
};

TEST(MenuRender, SelectionStyles)
{
    const struct {
        ToxmSelectionStyle style;
        // fill is sampled inside the row near its right end. topLeft and bottomRight are sampled
        // on the top and bottom edges two pixels in from the ends. Raised and inset only frame the
        // row, so its inside keeps clMenu.
        TColor fill;           // right end of the hovered item
        TColor topLeft, bottomRight;
    } cases[] = {
        {TOxm::oxmNormSel, clHighlight, clHighlight, clHighlight},
        {TOxm::oxmNoSel, clMenu, clMenu, clMenu},
        {TOxm::oxmRaisedSel, clMenu, clBtnHighlight, clBtnShadow},
        {TOxm::oxmInsetSel, clMenu, clBtnShadow, clBtnHighlight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        TTwoItems t;
        t.menu.SetSelectionStyle(c.style);
        const QImage image = t.Hovered(t.first);
        const QRect r = t.menu.actionGeometry(t.first);
        EXPECT_EQ(image.pixel(r.right() - 3, r.center().y()), Rgb(c.fill));
        EXPECT_EQ(image.pixel(r.left() + 2, r.top()), Rgb(c.topLeft));
        EXPECT_EQ(image.pixel(r.right() - 2, r.bottom()), Rgb(c.bottomRight));
        // The other item keeps the menu colour.
        const QRect other = t.menu.actionGeometry(t.second);
        EXPECT_EQ(image.pixel(other.right() - 3, other.center().y()), Rgb(clMenu));
    }
}

TEST(MenuRender, CheckedItemInEachStyle)
{
    // oxmNormal leaves painting to Qt, so only the absence of the owner-drawn inner frame's
    // highlight at (1, 1) is checked.
    for (ToxmStyle style : {TOxm::oxmNormal, TOxm::oxmWin95, TOxm::oxmWin97}) {
        SCOPED_TRACE(int(style));
        TTwoItems t;
        t.menu.SetStyle(style);
        t.first->setCheckable(true);
        t.first->setChecked(true);
        const QImage image = t.Hovered(t.first);
        const QRect r = t.menu.actionGeometry(t.first);
        const QRect checkColumn(r.left(), r.top(), 13, r.height());
        if (style == TOxm::oxmNormal) {
            // Qt's own menu: none of the owner-drawn frame.
            EXPECT_NE(image.pixel(1, 1), Rgb(clBtnHighlight));
            continue;
        }
        EXPECT_EQ(image.pixel(1, 1), Rgb(clBtnHighlight));
        if (style == TOxm::oxmWin95) {
            // The tick in the highlight text colour on the selection.
            EXPECT_GT(Count(image, checkColumn, Rgb(clHighlightText)), 10);
            EXPECT_EQ(image.pixel(r.left() + 1, r.top() + 1), Rgb(clHighlight));
        } else {
            // Sunken box left out of the selection, with the dither and the tick.
            const int side = r.height();
            EXPECT_EQ(image.pixel(r.left(), r.top()), Rgb(clBtnShadow));
            EXPECT_EQ(image.pixel(r.left() + side - 1, r.top() + side - 1), Rgb(clBtnHighlight));
            EXPECT_EQ(image.pixel(r.left() + side + 2, r.center().y()), Rgb(clHighlight));
            EXPECT_NE(image.pixel(r.left() + 3, r.center().y()), Rgb(clHighlight));
            EXPECT_GT(Count(image, QRect(r.left() + 1, r.top() + 1, side - 2, side - 2), Rgb(clMenuText)), 10);
            // Not hovered: checkerboard of white and menu colour in the corner of the box.
            const QImage plain = t.Hovered(t.second);
            const QRgb a = plain.pixel(r.left() + 1, r.top() + 1);
            const QRgb b = plain.pixel(r.left() + 2, r.top() + 1);
            // The dither alternates pixels, so two horizontal neighbours differ and one of them is
            // white.
            EXPECT_NE(a, b);
            EXPECT_TRUE(a == qRgb(255, 255, 255) || b == qRgb(255, 255, 255));
        }
    }
}

TEST(MenuRender, DisabledItemsAreEmbossedUnlessSelected)
{
    TTwoItems t;
    t.first->setEnabled(false);
    const QRect r = t.menu.actionGeometry(t.first);
    const QImage plain = t.Hovered(t.second);
    // An unselected disabled row shows both highlight and shadow copies. A selected one shows no
    // white in the row and still shows shadow, with a looser tolerance of 30.
    EXPECT_GT(Count(plain, r, Rgb(clBtnHighlight)), 5);
    EXPECT_GT(Count(plain, r, Rgb(clBtnShadow), 30), 5);
    const QImage selected = t.Hovered(t.first);
    EXPECT_EQ(Count(selected, r.adjusted(0, 0, -1, -1), qRgb(255, 255, 255)), 0);
    EXPECT_GT(Count(selected, r, Rgb(clBtnShadow), 30), 5);
}

TEST(MenuRender, EffectNoneHidesTextButNotTheCheck)
{
    TTwoItems t;
    t.first->setCheckable(true);
    t.first->setChecked(true);
    t.first->SetShortCut(QKeySequence(QStringLiteral("Ctrl+C")));
    t.first->SetFont3D(TOxm::ox3None);
    const QImage image = t.Hovered(t.second);
    const QRect r = t.menu.actionGeometry(t.first);
    // From 14 pixels in, no menu-text pixels may appear even at tolerance 60, so both caption and
    // shortcut are hidden. The 13-pixel check column must still hold the tick.
    EXPECT_EQ(Count(image, r.adjusted(14, 0, 0, 0), Rgb(clMenuText), 60), 0);
    EXPECT_GT(Count(image, QRect(r.left(), r.top(), 13, r.height()), Rgb(clMenuText)), 10);
}

TEST(MenuRender, GlyphsDrawnEmbossedWhenDisabled)
{
    TTwoItems t;
    t.first->setIcon(SquareIcon(Qt::red));
    t.second->setIcon(SquareIcon(Qt::red));
    t.first->setEnabled(false);
    const QImage image = t.Hovered(nullptr);
    // The glyph area is the first 22 pixels of each row. The disabled icon shows no pure red,
    // while the enabled one keeps more than 90 of its 100 red pixels.
    const QRect glyph1(t.menu.actionGeometry(t.first).topLeft(), QSize(22, t.menu.actionGeometry(t.first).height()));
    const QRect glyph2(t.menu.actionGeometry(t.second).topLeft(), QSize(22, t.menu.actionGeometry(t.second).height()));
    EXPECT_EQ(Count(image, glyph1, qRgb(255, 0, 0)), 0);
    EXPECT_GT(Count(image, glyph1, Rgb(clBtnShadow)), 15);
    EXPECT_GT(Count(image, glyph2, qRgb(255, 0, 0)), 90);
}

TEST(MenuRender, BackgroundAndBannerPixels)
{
    TTwoItems t;
    t.menu.SetOptions(TOxm::oxmBanner | TOxm::oxmBackground);
    t.menu.SetColor(clYellow);
    t.menu.Background()->SetStyle(TOxm::oxmHorzGradient);
    t.menu.Banner()->SetVertical(true);
    t.menu.Banner()->SetWidth(20);
    t.menu.Banner()->SetCaption(QStringLiteral("Text bearbeiten"));
    QImage image = t.Hovered(nullptr);
    const QRect item = t.menu.actionGeometry(t.second);
    // With a vertical banner 20 wide, rows start after the 2-pixel frame plus the strip.
    EXPECT_EQ(item.left(), 2 + 20);
    // The strip: banner grey with white text.
    EXPECT_EQ(image.pixel(3, image.height() - 4), qRgb(128, 128, 128));
    EXPECT_GT(Count(image, QRect(2, 2, 20, image.height() - 4), qRgb(255, 255, 255), 40), 10);
    // The gradient from white at the left towards yellow at the right.
    EXPECT_TRUE(Near(image.pixel(item.left(), item.bottom()), qRgb(255, 255, 255)));
    EXPECT_LT(qBlue(image.pixel(image.width() - 3, item.bottom())), 20);

    // Changes through the look's names redraw the cached pictures.
    TPropCache rules;
    rules.LoadFromText(QStringLiteral("X<>Background.Gradient=clRed<>Banner.Color=clBlue<>Color=clLime"));
    // Setting the gradient, banner colour and menu colour through property names must change the
    // grab. That happens only if the cached banner and background pictures are rebuilt.
    ApplyPropertyRule(&t.menu, rules.ClassRules().front());
    image = Grab(t.menu);
    EXPECT_TRUE(Near(image.pixel(item.left(), item.bottom()), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(image.pixel(image.width() - 3, item.bottom()), qRgb(0, 255, 0), 10));
    EXPECT_EQ(image.pixel(3, image.height() - 4), qRgb(0, 0, 255));

    // A horizontal banner across the top; a very wide one is clamped.
    t.menu.Banner()->SetVertical(false);
    image = Grab(t.menu);
    EXPECT_EQ(t.menu.actionGeometry(t.first).top(), 2 + 20);
    EXPECT_EQ(image.pixel(image.width() - 4, 3), qRgb(0, 0, 255));
    t.menu.Banner()->SetWidth(30000);
    image = Grab(t.menu);
    // A horizontal banner pushes the rows down instead, and an over-wide banner is capped at
    // MaxBannerWidth.
    EXPECT_EQ(t.menu.actionGeometry(t.first).top(), 2 + TOwnerDrawnMenu::MaxBannerWidth);
}

TEST(MenuRender, ItemsWithASubmenuShowTheArrow)
{
    TTwoItems t;
    t.first->AddItem(QStringLiteral("Unten"));
    const QImage image = t.Hovered(nullptr);
    auto arrowPixels = [&](QAction* action) {
        const QRect r = t.menu.actionGeometry(action);
        // The arrow column lies just past the right edge of actionGeometry. The triangle has 7 + 5
        // + 3 + 1 = 16 pixels, so at least 12 are expected.
        return Count(image, QRect(r.right() + 1, r.top(), MenuCheckSize, r.height()), Rgb(clMenuText));
    };
    EXPECT_GE(arrowPixels(t.first), 12);
    EXPECT_EQ(arrowPixels(t.second), 0);
}

TEST(MenuRender, ColourShowsOnlyWithTheBackgroundOption)
{
    TTwoItems t;
    t.menu.SetColor(clYellow);
    const QRect r = t.menu.actionGeometry(t.second);
    EXPECT_EQ(t.Hovered(nullptr).pixel(r.right() - 2, r.center().y()), Rgb(clMenu));
    t.menu.SetOptions(TOxm::oxmBackground);
    // The colour set on the menu shows only once the background option is on.
    EXPECT_EQ(t.Hovered(nullptr).pixel(r.right() - 2, r.center().y()), Rgb(clYellow));
}

// clDefault, as a look file may set it, is the menu colour, not black.
TEST(MenuRender, DefaultColourPaintsTheMenuColour)
{
    TTwoItems t;
    t.menu.SetOptions(TOxm::oxmBackground);
    t.menu.SetColor(clDefault);
    const QRect r = t.menu.actionGeometry(t.second);
    EXPECT_EQ(t.Hovered(nullptr).pixel(r.right() - 2, r.center().y()), Rgb(clMenu));
}

} // namespace
} // namespace qn
