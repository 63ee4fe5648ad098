/*
 * Checks that CentreOnScreen follows the active window's monitor. With no active window the dialog
 * centres in the first monitor's work area; with one shown on DP-1 it centres in that monitor's
 * area. The dialog keeps its 400x300 size in both cases.
 */
#include "tools/linesetup/screencentre.h"

#include "tests/support/centredwindow.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// The forms open centred on the monitor the user works on: that of the active window.
TEST(ScreenCentre, CentresOnTheMonitorOfTheActiveWindow)
{
    const TMonitorLayout layout {
        {QRect(0, 0, 1280, 900), QRect(0, 40, 1280, 860), QStringLiteral("eDP-1"), 96},
        {QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1050), QStringLiteral("DP-1"), 96},
    };
    QWidget active;
    // x 1400 lies inside DP-1, which spans 1280 to 3200.
    active.setGeometry(1400, 100, 300, 200);
    const struct {
        const char* name;
        bool activeShown;
        QRect area;
    } cases[] = {{"no active window", false, layout[0].workArea}, {"active window on DP-1", true, layout[1].workArea}};
    // The cases depend on their order: the active window is shown only in the second and never
    // hidden again, so the first case must run first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.activeShown) {
            active.show();
            active.activateWindow();
            // Lets the activation be processed before it is checked.
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), &active);
        }
        QDialog dialog;
        dialog.resize(400, 300);
        CentreOnScreen(&dialog, layout);
        EXPECT_TRUE(test::CentredIn(dialog, c.area)) << dialog.x() << "," << dialog.y();
        EXPECT_EQ(dialog.size(), QSize(400, 300));
    }
}

} // namespace
