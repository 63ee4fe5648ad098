/*
 * Grabs the viewport of a frameless 120 by 100 list of four entries, with the third entry current.
 * It checks the row height, the striping, the highlight and where the long fourth entry's text
 * lies.
 */
#include "uikit/dialogs/stripedlistdelegate.h"

#include "uikit/colors.h"

#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <gtest/gtest.h>

namespace qn {
namespace {

QRgb rgb(TColor color)
{
    // Alpha is masked off so that only RGB is compared.
    return ColorToQColor(color).rgb() & 0xFFFFFF;
}

TEST(StripedListDelegate, EntriesAlternateWhiteAndYellowAndTheSelectedIsHighlighted)
{
    QStringListModel model({QStringLiteral("Köln"), QStringLiteral("Bonn"), QStringLiteral("Aachen"),
        QStringLiteral("ein sehr langer Eintrag, der nicht in die Liste passt")});
    QListView view;
    view.setFrameShape(QFrame::NoFrame);
    view.setModel(&model);
    view.setItemDelegate(new TStripedListDelegate(&view));
    view.resize(120, 100);
    view.setCurrentIndex(model.index(2, 0));
    view.show();
    QImage image = view.viewport()->grab().toImage();
    image.setDevicePixelRatio(1);

    const int row = TStripedListDelegate::kItemHeight;
    EXPECT_EQ(view.visualRect(model.index(1, 0)).height(), row);
    // Each row is sampled at x = 2 at half its height: row 0 is white, row 1 yellow, row 2 (the
    // current one) highlighted.
    EXPECT_EQ(image.pixel(2, row / 2) & 0xFFFFFF, rgb(clWhite));
    EXPECT_EQ(image.pixel(2, row + row / 2) & 0xFFFFFF, rgb(RGBColor(0xFE, 0xF4, 0xBC)));
    EXPECT_EQ(image.pixel(2, 2 * row + row / 2) & 0xFFFFFF, rgb(clHighlight));
    // Text starts five pixels in and ends, cut with an ellipsis, before the right edge.
    int leftmostText = view.viewport()->width();
    int rightmostText = 0;
    // Row 3 is odd and so yellow; every pixel that is not yellow is taken as text.
    for (int y = 3 * row; y < 4 * row; ++y) {
        for (int x = 0; x < view.viewport()->width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != rgb(RGBColor(0xFE, 0xF4, 0xBC))) {
                leftmostText = qMin(leftmostText, x);
                rightmostText = qMax(rightmostText, x);
            }
        }
    }
    EXPECT_GE(leftmostText, 5);
    // Text that stops before the last column shows that the long entry was elided to the view's
    // width.
    EXPECT_LT(rightmostText, view.viewport()->width() - 1);
}

} // namespace
} // namespace qn
