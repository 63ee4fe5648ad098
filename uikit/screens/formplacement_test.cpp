/*
 * Exercises widget placement against a fixed layout. Monitor 0 has a 40-pixel panel at the top and
 * a work area 860 high; monitor 1 lies to its right. The widgets are never mapped, except the main
 * form in the second test.
 */
#include "uikit/screens/formplacement.h"

#include "uikit/screens/preferredmonitor.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace qn;

const TMonitorLayout kLayout{
    {QRect(0, 0, 1280, 900), QRect(0, 40, 1280, 860), QStringLiteral("eDP-1"), 96},
    {QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080), QStringLiteral("DP-1"), 96},
};

TEST(FormPlacement, CentredFormIsCentredOnceAndFramelessFormsNeedForce)
{
    QWidget form;
    // 900 is taller than the work area, so the height is cut to 860. Centring gives x = (1280 -
    // 600) / 2 = 340 and y = 40.
    form.setGeometry(0, 0, 600, 900);
    SetScreenCentred(&form, true);
    {
        TPreferredMonitorScope preferred(0);
        KeepFormOnMonitor(&form, false, kLayout);
    }
    EXPECT_EQ(form.geometry(), QRect(340, 40, 600, 860));
    EXPECT_FALSE(IsScreenCentred(&form));
    // The scope has ended, so the earlier -1 is back.
    EXPECT_EQ(GetPreferredMonitor(), -1);

    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.setGeometry(100, 0, 300, 200);
    TPreferredMonitorScope preferred(1);
    KeepFormOnMonitor(&frameless, false, kLayout);
    EXPECT_EQ(frameless.geometry(), QRect(100, 0, 300, 200));
    KeepFormOnMonitor(&frameless, true, kLayout);
    // A frameless window adds no margins. Its span 100..400 lies wholly left of monitor 1, so its
    // left counts as relative: 1280 + 100 = 1380.
    EXPECT_EQ(frameless.geometry(), QRect(1380, 0, 300, 200));
}

TEST(FormPlacement, GivenMonitorCountsOnlyWhileTheMainFormIsHidden)
{
    QWidget mainForm;
    mainForm.setGeometry(100, 100, 400, 300); // on monitor 0
    SetMainForm(&mainForm);

    QWidget dialog;
    dialog.setGeometry(200, 100, 300, 200);
    PlaceFormOnMonitor(&dialog, 1, kLayout);
    // While the main form is hidden, index 1 holds and the left of 200 is taken as relative: 1480.
    EXPECT_EQ(dialog.geometry(), QRect(1480, 100, 300, 200));
    EXPECT_EQ(GetPreferredMonitor(), -1);

    mainForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainForm));
    dialog.setGeometry(200, 10, 300, 200);
    PlaceFormOnMonitor(&dialog, 1, kLayout);
    // Here the index is dropped, and the active window or the main form lies on monitor 0. The top
    // of 10 is clamped to the work area's top of 40.
    EXPECT_EQ(dialog.geometry(), QRect(200, 40, 300, 200)); // the main form's monitor, below its panel
    SetMainForm(nullptr);
}

TEST(FormPlacement, WindowRectNeedsATarget)
{
    QWidget window;
    window.setGeometry(1, 2, 30, 40);
    KeepWindowRectOnMonitor(&window, QRect(3000, 500, 400, 300), kLayout); // no active form, none preferred
    // With no preference and no active form there is no target, and the geometry is untouched.
    EXPECT_EQ(window.geometry(), QRect(1, 2, 30, 40));
    TPreferredMonitorScope preferred(1);
    KeepWindowRectOnMonitor(&window, QRect(3000, 500, 400, 300), kLayout);
    // The left of 3000 is not wholly beside monitor 1, so it is clamped to 3200 - 400 = 2800.
    EXPECT_EQ(window.geometry(), QRect(2800, 500, 400, 300));
    // Far below and to the right of everything, the point is nearest to DP-1.
    EXPECT_EQ(MonitorInfoAtPoint(QPoint(5000, 5000), kLayout)->name, QStringLiteral("DP-1"));
}

} // namespace
