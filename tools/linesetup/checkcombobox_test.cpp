/*
 * Checks the click handling of the check box list with a real shown box. Opening the popup and
 * then sending a lone release onto the third item stands for the release of the click that opened
 * the list, which must tick nothing. A full click after that ticks the item, keeps the list open,
 * raises TicksChanged once and extends the summary.
 */
#include "tools/linesetup/checkcombobox.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(CheckComboBox, AClickInTheOpenListTicksAndTheOpeningClickDoesNot)
{
    TCheckComboBox box;
    box.resize(200, 24);
    box.show();
    box.SetItems({u"00 Uhr"_qs, u"01 Uhr"_qs, u"02 Uhr"_qs}, {false, true, false});
    EXPECT_EQ(box.Summary(), u"01 Uhr"_qs);
    QSignalSpy changed(&box, &TCheckComboBox::TicksChanged);

    box.showPopup();
    QWidget* list = box.view()->viewport();
    const QPoint third = box.view()->visualRect(box.model()->index(2, 0)).center();
    // The release of the click that opened the list lands on an item: nothing changes.
    QTest::mouseRelease(list, Qt::LeftButton, {}, third);
    EXPECT_EQ(box.Ticks(), (QList<bool> {false, true, false}));
    QTest::mouseClick(list, Qt::LeftButton, {}, third);
    EXPECT_EQ(box.Ticks(), (QList<bool> {false, true, true}));
    EXPECT_TRUE(box.view()->isVisible());
    // Only the full click raised TicksChanged.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(box.Summary(), u"01 Uhr, 02 Uhr"_qs);
}

} // namespace
