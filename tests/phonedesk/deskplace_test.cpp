// phonedesk on a real X server with a window manager (openbox), placed at the cursor as it
// starts: a drag on its size grip grows the window by the drag. The window manager resizes
// from the screen point to which Qt maps the press; a Qt that kept the window at the corner of
// openbox's new frame grew it by the window's whole distance from the screen's corner.
#include "tests/phonedesk/phonedeskdesktop.h"

#include <cstdlib>

namespace {

using namespace qn;
using test::PhonedeskDesktop;

TEST_F(PhonedeskDesktop, ItsSizeGripGrowsTheWindowPlacedAtTheCursorByTheDrag)
{
    StartLinehub();
    const QPoint cursor(400, 250);
    ASSERT_TRUE(MoveTo(cursor));
    const std::optional<QString> window = StartPhonedesk();
    ASSERT_TRUE(window) << "phonedesk shows no window";
    std::optional<QRect> placed;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (placed = desktop.WindowGeometry(*window)) && placed->topLeft() == cursor; }, 15000))
        << "phonedesk is not at the cursor";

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
