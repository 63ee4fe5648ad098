#include "uikit/gradientbands.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace qn {
namespace {

QList<int> redRow(const QImage& image, int y)
{
    QList<int> row;
    for (int x = 0; x < image.width(); ++x)
        row << qRed(image.pixel(x, y));
    return row;
}

TEST(GradientBands, ColoursAndEdgesRoundHalfToEven)
{
    struct {
        int width;
        int to;
        int count;
        QList<int> reds;
    } const cases[] = {
        // band 2.5 px: edges round(0, 2.5, 5, 7.5) = 0, 2, 5, 8; colours 0, 2.5, 5, 7.5 -> 0, 2, 5, 8
        {10, 10, 4, {0, 0, 2, 2, 2, 5, 5, 5, 8, 8}},
        // a count of 0 counts as 1: one band in the start colour
        {4, 200, 0, {0, 0, 0, 0}},
        // colours 0, 1.5, 3, 4.5 -> 0, 2, 3, 4
        {4, 6, 4, {0, 2, 3, 4}},
        // more bands than pixels: band 0.375 px, edges 0, 0, 1, 1, 2, 2, 2, 3 (empty); colours
        // 0, 2, 3, 4, 6, 8, 9, 10: each pixel shows the last band on it
        {3, 12, 8, {2, 4, 9}},
    };
    for (const auto& c : cases) {
        QImage image(c.width, 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        FillGradientBands(painter, clBlack, RGBColor(c.to, 0, 0), true, QRect(0, 0, c.width, 3), c.count);
        painter.end();
        EXPECT_EQ(redRow(image, 1), c.reds) << c.width << " " << c.count;
    }
}

TEST(GradientBands, VerticalBandsStayInsideTheRectangle)
{
    QImage image(3, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    FillGradientBands(painter, RGBColor(0, 0, 0), RGBColor(0, 0, 90), false, QRect(0, 2, 3, 8), 3);
    painter.end();
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 9), qRgb(0, 0, 60));
    EXPECT_EQ(image.pixel(1, 10), qRgb(255, 255, 255));
}

} // namespace
} // namespace qn
