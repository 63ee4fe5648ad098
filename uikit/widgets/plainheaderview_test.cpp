#include "uikit/widgets/plainheaderview.h"

#include <QImage>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace qn {
namespace {

// The share of a rectangle's pixels darker than the given grey level.
double DarkShare(const QImage& image, const QRect& area, int below)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < below ? 1 : 0;
    }
    return double(dark) / (area.width() * area.height());
}

TEST(PlainHeaderView, SectionsShowTheirCaptionsBetweenTheirEdges)
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Datum-Zeit")});
    TPlainHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    header.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header.resize(300, 21);
    header.resizeSection(0, 120);
    header.resizeSection(1, 180);
    QImage image = header.grab().toImage();
    image.setDevicePixelRatio(1);
    ASSERT_EQ(image.size(), QSize(300, 21));

    const QRgb edge = header.palette().window().color().darker(140).rgb();
    // The bottom edge runs under both sections; each section ends in a separator.
    for (const int x : {0, 60, 119, 120, 299})
        EXPECT_EQ(image.pixel(x, 20), edge) << x;
    for (const int x : {119, 299})
        EXPECT_EQ(image.pixel(x, 10), edge) << x;
    EXPECT_NE(image.pixel(60, 10), edge);
    // Each caption stands at the left of its own section; the rest of the section is bare.
    const int text = 128;
    EXPECT_GT(DarkShare(image, QRect(2, 3, 40, 15), text), 0.05);
    EXPECT_GT(DarkShare(image, QRect(122, 3, 80, 15), text), 0.05);
    EXPECT_EQ(DarkShare(image, QRect(70, 1, 45, 18), text), 0.0);
    EXPECT_EQ(DarkShare(image, QRect(230, 1, 65, 18), text), 0.0);
}

} // namespace
} // namespace qn
