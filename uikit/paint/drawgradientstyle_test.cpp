#include "uikit/paint/drawgradientstyle.h"
#include "uikit/paint/splitgradientfill.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace qn;

namespace {

QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return image;
}

QColor C(TColor color)
{
    return ColorToQColor(color);
}

// Bands thinner than a pixel overwrite each other, so a row shows a step a little past its
// start: close to, not equal to, the colour a band begins with.
::testing::AssertionResult Near(const QColor& got, TColor expected, int tolerance = 12)
{
    const QColor want = ColorToQColor(expected);
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.name().toStdString() << " is not near " << want.name().toStdString();
}

} // namespace

TEST(SplitGradientFill, TwoPartTopAndBottomWithFrame)
{
    QImage image = Canvas(40, 20);
    {
        QPainter painter(&image);
        SplitGradientFill(painter, image.rect(), {0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, clSilver}, false, true);
    }
    EXPECT_EQ(image.pixelColor(0, 0), C(clSilver));
    EXPECT_EQ(image.pixelColor(39, 19), C(clSilver));
    EXPECT_TRUE(Near(image.pixelColor(20, 1), 0xEBFDFF));  // upper half starts light
    EXPECT_TRUE(Near(image.pixelColor(20, 8), 0xABEBFF));  // and ends deeper
    EXPECT_TRUE(Near(image.pixelColor(20, 10), 0x69D6FF)); // lower half starts warm
    EXPECT_TRUE(Near(image.pixelColor(20, 18), 0x96E4FF));

    // Split left and right: each half runs top to bottom.
    QImage sideways = Canvas(40, 20);
    {
        QPainter painter(&sideways);
        SplitGradientFill(painter, sideways.rect(), {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, clNone}, true, true);
    }
    EXPECT_TRUE(Near(sideways.pixelColor(5, 0), 0xFFFFFF));
    EXPECT_TRUE(Near(sideways.pixelColor(25, 0), 0x0000FF));
    EXPECT_LT(sideways.pixelColor(5, 19).red(), 40);

    // Without mirror colours and border: one gradient, left to right, no frame.
    QImage single = Canvas(128, 4);
    {
        QPainter painter(&single);
        SplitGradientFill(painter, single.rect(), {0x000000, 0xFFFFFF, clNone, clNone, clNone}, false, true);
    }
    EXPECT_EQ(single.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(single.pixelColor(127, 3), QColor(253, 253, 253));
}

TEST(DrawGradientStyle, PresetsAssignAndNotification)
{
    TDrawGradientStyle style;
    int changes = 0;
    style.SetOnChange([&] { ++changes; });
    style.SetStyle(5);
    EXPECT_TRUE(style.Rounded());
    EXPECT_EQ(style.BorderColor(), clSilver);
    EXPECT_EQ(style.ColorMirrorTo(), 0x96E4FFu);
    EXPECT_EQ(changes, 6);

    changes = 0;
    style.SetStyle(20); // only clears Rounded
    EXPECT_FALSE(style.Rounded());
    EXPECT_EQ(style.ColorFrom(), 0xEBFDFFu);
    EXPECT_EQ(changes, 1);
    style.SetDirection(1);
    EXPECT_EQ(changes, 1);

    TDrawGradientStyle copy;
    copy.SetRounded(true);
    int copyChanges = 0;
    copy.SetOnChange([&] { ++copyChanges; });
    copy.Assign(style);
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.ColorTo(), 0xABEBFFu);
    EXPECT_TRUE(copy.Rounded());
    EXPECT_EQ(copy.Direction(), 0);
}

TEST(DrawGradientStyle, DrawsPlainRoundedOrSplit)
{
    TDrawGradientStyle style;
    style.SetColorFrom(clRed);
    style.SetRounded(true); // ColorTo none: a plain rectangle all the same
    QImage plain = Canvas(20, 10);
    {
        QPainter painter(&plain);
        style.Draw(painter, plain.rect());
    }
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(19, 9), QColor(Qt::red));

    style.SetStyle(13); // rounded, border 0xFDDE99
    QImage rounded = Canvas(20, 10);
    {
        QPainter painter(&rounded);
        style.Draw(painter, rounded.rect());
    }
    EXPECT_EQ(rounded.pixelColor(0, 0), C(clWindow));      // outer corner
    EXPECT_EQ(rounded.pixelColor(1, 0), C(0xFDDE99));      // inner corner
    EXPECT_EQ(rounded.pixelColor(10, 0), C(0xFDDE99));     // top line
    EXPECT_EQ(rounded.pixelColor(19, 5), C(0xFDDE99));     // right line
    EXPECT_EQ(rounded.pixelColor(10, 9), C(0xFDDE99));     // bottom line on the last row
    EXPECT_EQ(rounded.pixelColor(19, 9), C(clWindow));     // outer corner
}
