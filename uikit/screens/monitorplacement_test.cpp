/*
 * Table tests of the placement rules. They use two side-by-side monitors with a 40-pixel task bar
 * on the primary, and a panel layout with a second monitor to the left. They also cover the stored
 * monitor number in a temporary settings folder.
 */
#include "uikit/screens/monitorplacement.h"

#include "foundation/ini/usermode.h"
#include "tests/support/tempenv.h"
#include "uikit/screens/monitornumber.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

// The primary with a task bar at the bottom, a second monitor to its right.
const TMonitorLayout kTwoSideBySide{
    {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), QStringLiteral("DP-1"), 96},
    {QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1080), QStringLiteral("DP-2"), 96},
};
// The primary with a panel at the top and a low work area, a second monitor to its left.
const TMonitorLayout kPanelAndLeft{
    {QRect(0, 0, 1280, 940), QRect(0, 40, 1280, 860), QStringLiteral("eDP-1"), 120},
    {QRect(-1920, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080), QStringLiteral("HDMI-1"), 96},
};

// The boundary is at 1920. A rectangle at 1520 that is 800 wide has 400 columns on each monitor.
// The low rectangle keeps only 280 of its 600 rows on screen.
TEST(MonitorPlacement, MonitorOfARectNeedsMoreThanHalfOfIt)
{
    struct Case {
        const char* name;
        QRect rect;
        int holding;
        // The expected result of MonitorIndexOf, which turns -1 into 0.
        int indexOf;
    } const cases[] = {
        {"exactly half on each monitor: on none", QRect(1520, 100, 800, 600), -1, 0},
        {"one column more on the second", QRect(1521, 100, 800, 600), 1, 1},
        {"one column more on the primary", QRect(1519, 100, 800, 600), 0, 0},
        {"wide but too low on the screen", QRect(100, 800, 800, 600), -1, 0},
        {"off every monitor", QRect(5000, 100, 300, 200), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonitorHolding(kTwoSideBySide, c.rect), c.holding);
        EXPECT_EQ(MonitorIndexOf(kTwoSideBySide, c.rect), c.indexOf);
    }
}

TEST(MonitorPlacement, PlacementTable)
{
    struct Case {
        const char* name;
        // A reference to the file-scope layouts, which outlive the table.
        const TMonitorLayout& layout;
        int preferred;
        std::optional<QRect> activeForm;
        QRect form;
        bool centred;
        // Worked examples: the bottom 950 becomes min(950, 1040 - 200) = 840. Centring on monitor
        // 1 gives 1920 + 760 = 2680 and 390. The 2500-wide form is cut to 1920 and clamped to
        // -1920. The form at 1800 shares 180 columns with monitor 1 against 120 with monitor 0.
        // The form at 5000 shares no area, so it goes to the monitor nearest its centre, ends up
        // at 6920 and is clamped to 3540.
        QRect placed;
    } const cases[] = {
        {"preferred second monitor: a left relative to it", kTwoSideBySide, 1, std::nullopt,
         QRect(100, 100, 400, 300), false, QRect(2020, 100, 400, 300)},
        {"preferred monitor left of the primary", kPanelAndLeft, 1, std::nullopt, QRect(100, 100, 400, 300), false,
         QRect(-1820, 100, 400, 300)},
        {"invalid preferred: the active form's monitor", kTwoSideBySide, 2, QRect(2000, 50, 300, 300),
         QRect(100, 100, 400, 300), false, QRect(2020, 100, 400, 300)},
        {"on the second monitor already, over its right edge: pushed back, not off screen", kTwoSideBySide, 1,
         std::nullopt, QRect(3700, 100, 300, 200), false, QRect(3540, 100, 300, 200)},
        {"inside the second monitor: stays", kTwoSideBySide, 1, std::nullopt, QRect(2100, 300, 300, 200), false,
         QRect(2100, 300, 300, 200)},
        {"below the task bar: raised into the work area", kTwoSideBySide, 0, std::nullopt,
         QRect(100, 950, 300, 200), false, QRect(100, 840, 300, 200)},
        {"under a top panel: moved below it", kPanelAndLeft, 0, std::nullopt, QRect(200, 10, 300, 200), false,
         QRect(200, 40, 300, 200)},
        {"centred and taller than the work area: top at the work area, height cut", kPanelAndLeft, 0, std::nullopt,
         QRect(0, 0, 600, 900), true, QRect(340, 40, 600, 860)},
        {"centred on the second monitor", kTwoSideBySide, 1, std::nullopt, QRect(0, 0, 400, 300), true,
         QRect(2680, 390, 400, 300)},
        {"wider than the monitor: cut and put at its left", kPanelAndLeft, 1, std::nullopt,
         QRect(-1900, 0, 2500, 500), false, QRect(-1920, 0, 1920, 500)},
        {"no target: the monitor sharing most of the form", kTwoSideBySide, -1, std::nullopt,
         QRect(1800, 100, 300, 200), false, QRect(1920, 100, 300, 200)},
        {"no target and off screen: the nearest monitor", kTwoSideBySide, -1, std::nullopt,
         QRect(5000, 100, 300, 200), false, QRect(3540, 100, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeepRectOnMonitor(c.layout, c.preferred, c.activeForm, c.form, c.centred), c.placed);
    }
    // With an empty layout the rectangle comes back as given, even when centred.
    EXPECT_EQ(KeepRectOnMonitor({}, 0, std::nullopt, QRect(5, 6, 7, 8), true), QRect(5, 6, 7, 8));
}

TEST(MonitorPlacement, TargetMonitor)
{
    // The preference beats an active form on monitor 0.
    EXPECT_EQ(ChooseTargetMonitor(kTwoSideBySide, 1, QRect(0, 0, 100, 100)), 1);
    EXPECT_EQ(ChooseTargetMonitor(kTwoSideBySide, -1, QRect(2000, 0, 100, 100)), 1);
    // Columns 1870..1969 have 50 on each monitor, which is not more than half.
    EXPECT_EQ(ChooseTargetMonitor(kTwoSideBySide, -1, QRect(1870, 0, 100, 100)), -1); // half and half
    EXPECT_EQ(ChooseTargetMonitor(kTwoSideBySide, -1, std::nullopt), -1);
    // The cap of 255 holds even with 300 monitors.
    EXPECT_FALSE(IsValidMonitorIndex(256, 300));
    EXPECT_TRUE(IsValidMonitorIndex(255, 300));
}

TEST(MonitorPlacement, MonitorAtPointIsTheNearest)
{
    // Invalid work areas; only the bounds matter here.
    const TMonitorLayout unequal{
        {QRect(0, 0, 1920, 1080), QRect(), QStringLiteral("A"), 96},
        {QRect(1920, 0, 1280, 720), QRect(), QStringLiteral("B"), 96},
    };
    EXPECT_EQ(MonitorAtPoint(unequal, QPoint(10, 10)), 0);
    // To B: dx 0, dy 281. To A: dx 581, dy 0. B is nearer.
    EXPECT_EQ(MonitorAtPoint(unequal, QPoint(2500, 1000)), 1); // below B, far right of A
    // To A: dx 81, dy 3921. To B: dy 4281. A is nearer.
    EXPECT_EQ(MonitorAtPoint(unequal, QPoint(2000, 5000)), 0);
    EXPECT_EQ(MonitorAtPoint({}, QPoint(0, 0)), -1);
}

TEST(MonitorPlacement, CoordinatesRelativeToASecondaryMonitor)
{
    const QRect onSecond(2000, 100, 300, 200);
    // 2000 - 1920 = 80. Vertically, the monitor's top is 0.
    EXPECT_EQ(MonitorRelativeCoordinate(kTwoSideBySide, onSecond, 2000, true), 80);
    EXPECT_EQ(MonitorRelativeCoordinate(kTwoSideBySide, onSecond, 100, false), 100);
    EXPECT_EQ(MonitorRelativeCoordinate(kTwoSideBySide, QRect(10, 10, 300, 200), 10, true), 10);
    // Stored relative and placed again on that monitor, the form is back where it was.
    EXPECT_EQ(KeepRectOnMonitor(kTwoSideBySide, 1, std::nullopt, QRect(80, 100, 300, 200), false), onSecond);
}

TEST(MonitorPlacement, RemembersTheMonitorNumberAsStored)
{
    test::TempEnv env;
    const QString folder = env.root() + QLatin1Char('/');
    // The key is missing, which gives 0.
    EXPECT_EQ(ReadMonitorNumber(QStringLiteral("TQNNotifier"), folder, 2), 0); // missing
    ASSERT_TRUE(WriteUserModeInteger(QStringLiteral("TQNNotifier.MontorNum"), 1, folder));
    EXPECT_EQ(ReadMonitorNumber(QStringLiteral("TQNNotifier"), folder, 2), 1);
    ASSERT_TRUE(WriteUserModeInteger(QStringLiteral("TQNNotifier.MontorNum"), 2, folder));
    // 2 is invalid with two monitors and valid with three.
    EXPECT_EQ(ReadMonitorNumber(QStringLiteral("TQNNotifier"), folder, 2), -1);
    EXPECT_EQ(ReadMonitorNumber(QStringLiteral("TQNNotifier"), folder, 3), 2);
}

} // namespace
