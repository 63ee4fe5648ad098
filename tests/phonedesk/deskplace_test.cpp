// phonedesk on a real X server with a window manager (openbox), placed at the cursor as it
// starts: a drag on its size grip grows the window by the drag. The window manager resizes
// from the screen point to which Qt maps the press; a Qt that kept the window at the corner of
// openbox's new frame grew it by the window's whole distance from the screen's corner.
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace qn;

struct PhonedeskDesktop : ::testing::Test {
    test::TempEnv env;
    test::XDesktop desktop;
    test::ProgramProcesses programs;

    void SetUp() override
    {
        const QStringList missing = test::XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
    }

    bool Pointer(const QStringList& arguments)
    {
        return desktop.Run(QStringLiteral("xdotool"), arguments).has_value();
    }
    bool MoveTo(const QPoint& point)
    {
        return Pointer(
            { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()) });
    }
};

TEST_F(PhonedeskDesktop, ItsSizeGripGrowsTheWindowPlacedAtTheCursorByTheDrag)
{
    const QStringList x11 = { u"DISPLAY="_qs + desktop.Display(), u"QT_QPA_PLATFORM=xcb"_qs };
    programs.Start(u"linehub"_qs, {}, x11);
    const QPoint cursor(400, 250);
    ASSERT_TRUE(MoveTo(cursor));
    programs.Start(u"phonedesk"_qs, {}, x11);
    std::optional<QString> window;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (window = desktop.VisibleWindow(u"TAPI Wählen"_qs)).has_value(); }, 30000));
    std::optional<QRect> placed;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (placed = desktop.WindowGeometry(*window)) && placed->topLeft() == cursor; }, 15000))
        << "phonedesk is not at the cursor";

    // Its caption blinks red from a timer once the window is up: phonedesk has then handled the
    // window's first events and what it posted meanwhile, so the press below comes after them.
    // Below the five pixels that the window's shape leaves out along its top.
    const QPoint caption = placed->topLeft() + QPoint(placed->width() / 2, 15);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const std::optional<quint32> pixel = desktop.ScreenPixel(caption);
            return pixel && *pixel == 0xff0000; // red
        },
        15000))
        << "the caption does not blink";

    // Press on the grip and move the pointer until the window manager has taken the resize over
    // and follows it (a pixel back and forth, so that every step is a motion).
    const QPoint grip = placed->topLeft() + QPoint(placed->width() - 4, placed->height() - 4);
    const QPoint drag(40, 30);
    ASSERT_TRUE(MoveTo(grip));
    ASSERT_TRUE(Pointer({ u"mousedown"_qs, u"1"_qs }));
    int step = 0;
    const bool followed = test::WaitUntil(
        [&] {
            MoveTo(grip + drag + QPoint(step % 2, step % 2));
            ++step;
            const std::optional<QRect> now = desktop.WindowGeometry(*window);
            return now && now->size() != placed->size();
        },
        15000);
    MoveTo(grip + drag);
    Pointer({ u"mouseup"_qs, u"1"_qs });
    ASSERT_TRUE(followed) << "the window manager took no resize over";

    const std::optional<QRect> resized = desktop.WindowGeometry(*window);
    ASSERT_TRUE(resized);
    const QSize grown = resized->size() - placed->size();
    EXPECT_LE(std::abs(grown.width() - drag.x()), 2) << grown.width() << "x" << grown.height();
    EXPECT_LE(std::abs(grown.height() - drag.y()), 2) << grown.width() << "x" << grown.height();
    EXPECT_EQ(resized->topLeft(), cursor);
}

} // namespace
