/*
 * Checks WithDesktopWorkAreas on two 1600x1080 monitors side by side, case by case. The cases
 * cover announced areas alone, struts alone, both together and an announced area that lies off the
 * monitors.
 */
#include "uikit/screens/desktopworkarea.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

// Two monitors side by side as Qt reports them on X11: each work area is the whole monitor.
const TMonitorLayout kTwoMonitors{
    {QRect(0, 0, 1600, 1080), QRect(0, 0, 1600, 1080), QStringLiteral("left"), 96},
    {QRect(1600, 0, 1600, 1080), QRect(1600, 0, 1600, 1080), QStringLiteral("right"), 96},
};

TEST(DesktopWorkArea, EachMonitorLosesWhatTheDesktopKeepsOnIt)
{
    using Edge = TStrut::Edge;
    // Each case gives the reservations and the expected work areas of the left and the right
    // monitor.
    struct Case {
        const char* name;
        TDesktopReservations reserved;
        QRect left;
        QRect right;
    } const cases[] = {
        {"nothing known: as Qt has it", {}, QRect(0, 0, 1600, 1080), QRect(1600, 0, 1600, 1080)},
        {"a 40 px panel over both monitors, announced only", {{}, QRect(0, 40, 3200, 1040)},
         QRect(0, 40, 1600, 1040), QRect(1600, 40, 1600, 1040)},
        {"the same panel by its strut", {{{Edge::Top, QRect(0, 0, 3200, 40)}}, QRect(0, 40, 3200, 1040)},
         QRect(0, 40, 1600, 1040), QRect(1600, 40, 1600, 1040)},
        {"a panel on the right monitor only: the left keeps its whole height",
         {{{Edge::Top, QRect(1600, 0, 1600, 40)}}, QRect(0, 40, 3200, 1040)}, QRect(0, 0, 1600, 1080),
         QRect(1600, 40, 1600, 1040)},
        {"a task bar at the bottom of the left monitor and a dock at the right edge",
         {{{Edge::Bottom, QRect(0, 1040, 1600, 40)}, {Edge::Right, QRect(3136, 0, 64, 1080)}}, std::nullopt},
         QRect(0, 0, 1600, 1040), QRect(1600, 0, 1536, 1080)},
        {"a dock at the left edge", {{{Edge::Left, QRect(0, 100, 48, 500)}}, std::nullopt},
         QRect(48, 0, 1552, 1080), QRect(1600, 0, 1600, 1080)},
        {"an announced area off the monitors changes nothing", {{}, QRect(5000, 0, 100, 100)},
         QRect(0, 0, 1600, 1080), QRect(1600, 0, 1600, 1080)},
    };
    // Where a case carries both struts and an announced area, the struts decide. A top panel on
    // the right monitor alone leaves the left monitor its full height, although the announced area
    // starts at y 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is passed by value, so kTwoMonitors stays the same input for every case.
        const TMonitorLayout placed = WithDesktopWorkAreas(kTwoMonitors, c.reserved);
        ASSERT_EQ(placed.size(), 2);
        EXPECT_EQ(placed[0].workArea, c.left);
        EXPECT_EQ(placed[1].workArea, c.right);
        // Only the work areas may change; the bounds come back as they were.
        EXPECT_EQ(placed[0].bounds, kTwoMonitors[0].bounds);
        EXPECT_EQ(placed[1].bounds, kTwoMonitors[1].bounds);
    }
}

} // namespace
