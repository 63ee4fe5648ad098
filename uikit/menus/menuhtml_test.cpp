/*
 * Tests accelerator stripping against a table of captions, rich-text drawing by the colours it
 * leaves on a white image, measuring by the sizes it returns, and the global caption hook. Draw
 * and InkColours turn a caption into the set of its non-white pixel colours. The checks therefore
 * ask only whether a colour is present, not how the glyph edges blend.
 */
#include "uikit/menus/menuaccelerator.h"
#include "uikit/menus/menuhtml.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(MenuAccelerator, StripTable)
{
    // Each pair is a caption and its expected stripped form; the input is streamed on failure so
    // that the failing row is named.
    const std::pair<const char*, const char*> cases[] = {
        {"&Datei", "Datei"},
        {"Sichern &unter", "Sichern unter"},
        {"Tom && &Jerry", "Tom & Jerry"},
        {"Tom && Jerry", "Tom & Jerry"},
        {"M\xc3\xbcller &amp; Sohn", "M\xc3\xbcller &amp; Sohn"},
        {"&Ablage &#228; &#xE4;", "Ablage &#228; &#xE4;"},
        {"&Neu &nix", "Neu nix"},
        {"A & B &C", "A & B &C"},   // the first "&" is followed by a blank
        {"Bearbeite&n", "Bearbeite&n"}, // only before the last character
        {"Zeile&", "Zeile&"},
        {"ohne", "ohne"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripMenuAccelerator(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

QImage Draw(bool enabled, const QString& caption, bool selected = false)
{
    // A fixed pixel ratio, a white fill and a set font keep two drawings of the same caption equal
    // pixel for pixel.
    QImage image(200, 30, QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    // The black pen and white brush become the hover colours the renderer is given.
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(QColor(255, 255, 255));
    DrawMenuHtmlText(painter, enabled, caption, false, selected, QRect(0, 0, 200, 30));
    return image;
}

// The text colours found in the picture (white background left out).
QSet<QRgb> InkColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                colours.insert(image.pixel(x, y));
    return colours;
}

TEST(MenuHtml, DisabledCaptionsAreGreyUnlessTheyColourThemselves)
{
    EXPECT_TRUE(InkColours(Draw(true, QStringLiteral("MMMM"))).contains(qRgb(0, 0, 0)));
    const QSet<QRgb> grey = InkColours(Draw(false, QStringLiteral("MMMM")));
    // The grey is exactly 0x808080, the colour that the disabled tag sets.
    EXPECT_TRUE(grey.contains(qRgb(0x80, 0x80, 0x80)));
    EXPECT_FALSE(grey.contains(qRgb(0, 0, 0)));
    // A colour set by the caption itself overrides the grey even when the caption is disabled.
    const QSet<QRgb> red = InkColours(Draw(false, QStringLiteral("<FONT color=\"#FF0000\">MMMM</FONT>")));
    EXPECT_TRUE(red.contains(qRgb(255, 0, 0)));
    EXPECT_FALSE(red.contains(qRgb(0x80, 0x80, 0x80)));
    // The accelerator mark is not drawn: "&M" looks like "M".
    EXPECT_EQ(Draw(true, QStringLiteral("&MMMM")), Draw(true, QStringLiteral("MMMM")));
}

TEST(MenuHtml, MeasuresLinesAsTheirSumAndWideCaptionsUnwrapped)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    // Only the left and top of the starting rectangle survive; its width and height are replaced
    // by the measurement.
    QRect one(4, 2, 10, 10);
    MeasureMenuHtmlText(font, true, QStringLiteral("Anrufen"), 200, one);
    EXPECT_EQ(one.left(), 4);
    EXPECT_GT(one.width(), 20);
    QRect two(4, 2, 10, 10);
    MeasureMenuHtmlText(font, true, QStringLiteral("Anrufen<BR>Anrufen"), 200, two);
    // Two lines of the same word give double the height and the same width.
    EXPECT_EQ(two.height(), 2 * one.height());
    EXPECT_EQ(two.width(), one.width());

    const QString longCaption = QString(QStringLiteral("Weiterleiten ")).repeated(20);
    QRect wide(0, 0, 0, 0);
    // Width 0 allows 2000 pixels, so twenty repeats stay on one line that is wider than 1000
    // pixels.
    MeasureMenuHtmlText(font, true, longCaption, 0, wide);
    EXPECT_GT(wide.width(), 1000);
    EXPECT_EQ(wide.height(), one.height());
}

TEST(MenuHtml, HookIsSetByTheStartUp)
{
    // Expects that no earlier test left a hook set; the reset at the end keeps this true for later
    // tests.
    EXPECT_EQ(MenuHtmlHook(), nullptr);
    const TMenuHtml hook;
    SetMenuHtmlHook(&hook);
    EXPECT_EQ(MenuHtmlHook(), &hook);
    SetMenuHtmlHook(nullptr);
}

} // namespace
