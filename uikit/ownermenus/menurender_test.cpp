#include "uikit/look/propcache.h"
#include "uikit/look/propertyrule.h"
#include "uikit/ownermenus/drawtext3d.h"
#include "uikit/ownermenus/menubackground.h"
#include "uikit/ownermenus/measureitem.h"
#include "uikit/ownermenus/menufont.h"
#include "uikit/ownermenus/menuglyphs.h"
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
    return ColorToQColor(color).rgb() | 0xFF000000u;
}

bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

int Count(const QImage& image, const QRect& area, QRgb color, int tolerance = 6)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Near(image.pixel(x, y), color, tolerance);
    return n;
}

QImage Grab(QMenu& menu)
{
    menu.resize(menu.sizeHint());
    return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QIcon SquareIcon(const QColor& color)
{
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
        EXPECT_EQ(geometry.width(), qMax(row.expected.width(), menu.MeasureAction(neighbour).width()));
        EXPECT_EQ(menu.actionGeometry(neighbour).width(), geometry.width());
    }
}

TEST(MenuMeasure, BannerExtrasAddToTheFirstItem)
{
    TItemMeasure separator;
    separator.separator = true;
    separator.checkWidth = 13;
    separator.bannerHeightExtra = 17;
    EXPECT_EQ(MeasureItemSize(separator).height(), 25);
    TItemMeasure item;
    item.text = QSize(40, 13);
    item.lineHeight = 13;
    item.fontHeight = 11;
    item.checkWidth = 13;
    item.bannerWidthExtra = 17;
    EXPECT_EQ(MeasureItemSize(item).width(), 40 + 17 + 4 - 13 + 22 + 5);
}

// A menu of two items, the first hovered.
struct TTwoItems {
    ToxPopupMenu menu;
    ToxMenuItem* first = menu.AddItem(QStringLiteral("Kopieren"));
    ToxMenuItem* second = menu.AddItem(QStringLiteral("Einfügen"));
    QImage Hovered(QAction* action)
    {
        menu.resize(menu.sizeHint());
        menu.setActiveAction(action);
        return Grab(menu);
    }
};

TEST(MenuRender, SelectionStyles)
{
    const struct {
        ToxmSelectionStyle style;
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
    const QRect glyph1(t.menu.actionGeometry(t.first).topLeft(), QSize(22, t.menu.actionGeometry(t.first).height()));
    const QRect glyph2(t.menu.actionGeometry(t.second).topLeft(), QSize(22, t.menu.actionGeometry(t.second).height()));
    EXPECT_EQ(Count(image, glyph1, qRgb(255, 0, 0)), 0);
    EXPECT_GT(Count(image, glyph1, Rgb(clBtnShadow)), 15);
    EXPECT_GT(Count(image, glyph2, qRgb(255, 0, 0)), 90);

    QImage square(6, 6, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter(&square).fillRect(QRect(1, 1, 4, 4), Qt::black);
    for (bool shadowOnly : {false, true}) {
        QImage out(8, 8, QImage::Format_RGB32);
        out.fill(qRgb(1, 2, 3));
        QPainter painter(&out);
        DrawEmbossedGlyph(painter, QPoint(0, 0), square, shadowOnly);
        painter.end();
        EXPECT_EQ(out.pixel(1, 1), Rgb(clBtnShadow));
        EXPECT_EQ(out.pixel(3, 3), qRgb(1, 2, 3));
        EXPECT_EQ(out.pixel(5, 5), shadowOnly ? qRgb(1, 2, 3) : Rgb(clBtnHighlight));
    }
}

TEST(MenuRender, TextEffects)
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
    font.setStyleStrategy(QFont::NoAntialias);
    const QRgb back = qRgb(200, 0, 200);
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.effect));
        QImage image(80, 50, QImage::Format_RGB32);
        image.fill(back);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        DrawText3D(painter, 10, 10, 0, c.effect, QStringLiteral("H"));
        EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
        painter.end();
        EXPECT_EQ(Count(image, image.rect(), qRgb(0, 0, 0), 0) > 0, c.text);
        EXPECT_EQ(Count(image, image.rect(), Rgb(clBtnHighlight), 0) > 0, c.highlight);
        EXPECT_EQ(Count(image, image.rect(), Rgb(clBtnShadow), 0) > 0, c.shadow);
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

TEST(MenuRender, CutWithDotsTakesWholeCharacters)
{
    const QFontMetrics fm(SystemMenuFont());
    const QString emoji = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    const QString dots = QStringLiteral("...");
    const int full = fm.horizontalAdvance(emoji);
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
        if (c.width <= 0 || fm.horizontalAdvance(c.text) <= c.width) {
            EXPECT_EQ(cut, c.text);
            continue;
        }
        ASSERT_TRUE(cut.endsWith(dots));
        const QString kept = cut.chopped(3);
        EXPECT_TRUE(c.text.startsWith(kept));
        EXPECT_TRUE(kept.isEmpty() || !kept.back().isHighSurrogate());
        if (!kept.isEmpty()) {
            EXPECT_LE(fm.horizontalAdvance(cut), c.width);
        }
    }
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
    EXPECT_EQ(t.menu.actionGeometry(t.first).top(), 2 + TOwnerDrawnMenu::MaxBannerWidth);
}

TEST(MenuRender, ItemsWithASubmenuShowTheArrow)
{
    TTwoItems t;
    t.first->AddItem(QStringLiteral("Unten"));
    const QImage image = t.Hovered(nullptr);
    auto arrowPixels = [&](QAction* action) {
        const QRect r = t.menu.actionGeometry(action);
        return Count(image, QRect(r.right() + 1, r.top(), MenuCheckSize, r.height()), Rgb(clMenuText));
    };
    EXPECT_GE(arrowPixels(t.first), 12);
    EXPECT_EQ(arrowPixels(t.second), 0);
}

TEST(MenuRender, PictureBackgrounds)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgb(255, 0, 0));
    const QRgb red = qRgb(255, 0, 0);
    const QRgb fill = Rgb(clYellow);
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

TEST(MenuRender, ColourShowsOnlyWithTheBackgroundOption)
{
    TTwoItems t;
    t.menu.SetColor(clYellow);
    const QRect r = t.menu.actionGeometry(t.second);
    EXPECT_EQ(t.Hovered(nullptr).pixel(r.right() - 2, r.center().y()), Rgb(clMenu));
    t.menu.SetOptions(TOxm::oxmBackground);
    EXPECT_EQ(t.Hovered(nullptr).pixel(r.right() - 2, r.center().y()), Rgb(clYellow));
}

} // namespace
} // namespace qn
