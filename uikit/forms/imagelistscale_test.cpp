/*
 * Checks the percent an image list grows by for given form percents and screen resolutions, and
 * that rebuilding a list rescales every picture in order.
 */
#include "uikit/forms/imagelistscale.h"
#include "uikit/imagelist.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(ImageListScale, PercentBySizeOfFormAndScreen)
{
    // Expected widths use integer arithmetic, percent * width / 100: 144 dpi gives 150 % and 16 *
    // 150 / 100 = 24; 120 % of 32 is 38.4, cut to 38.
    const struct {
        int formPercent;
        double dpi;
        int width;
        int scaled;
    } cases[] = {
        {100, 120, 32, 40}, // no form scaling: the screen's 125 %
        {100, 96, 32, 32},
        {100, 144, 16, 24},
        {100, 100, 16, 16}, // 104 %, rounded down, of 16 pixels
        {120, 96, 32, 38},  // the form's own scale wins
        {140, 144, 16, 22},
    };
    for (const auto& c : cases) {
        const int percent = ImageListScalePercent(c.formPercent, c.dpi);
        EXPECT_EQ(percent * c.width / 100, c.scaled) << c.formPercent << " " << c.dpi;
    }
}

TEST(ImageListScale, RebuildsEveryPictureAtTheNewSize)
{
    TImageList list(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    list.add(red);
    list.add(blue);
    ScaleImageList(list, 40);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.width(), 40);
    EXPECT_EQ(list.height(), 40);
    EXPECT_EQ(list.image(1).size(), QSize(40, 40));
    // The corner pixel shows index 1 still holds the blue picture after the rebuild.
    EXPECT_EQ(list.image(1).pixelColor(39, 39), QColor(Qt::blue));

    // Without a form scale the offscreen screen decides; a missing form changes nothing.
    ScaleImageListForForm(list, nullptr);
    EXPECT_EQ(list.width(), 40);
    QWidget form;
    const double dpi = form.screen()->logicalDotsPerInch();
    ScaleImageListForForm(list, &form);
    // The expectation passes 100 as the form percent, so the dpi the test screen reports decides
    // the width.
    EXPECT_EQ(list.width(), ImageListScalePercent(100, dpi) * 40 / 100);
}

} // namespace
