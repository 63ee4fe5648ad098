/*
 * Tests window placement, border resizing, the size grip and window dragging. Pure functions are
 * checked against tables of cases; widgets are checked by sending synthetic mouse events to
 * frameless windows and reading back geometry, cursors and pixels.
 */
#include "uikit/colors.h"
#include "uikit/screens/monitorlayout.h"
#include "uikit/windows/borderresize.h"
#include "uikit/windows/placeatcursor.h"
#include "uikit/windows/sizegrip.h"
#include "uikit/windows/windowdrag.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// Two monitors side by side: the primary's work area leaves out its bottom 40 pixels, the second's
// is the whole screen.
const TMonitorLayout kTwoMonitors = {
    {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), QStringLiteral("primary")},
    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), QStringLiteral("second")},
};

// Press and release carry the left button, moves none; buttons is the held state. sendEvent
// delivers at once and through installed event filters.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons)
{
    const QPointF local = widget->mapFromGlobal(QPointF(global));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A 300 x 200 window dropped at cursor (1820, 100) ends at x 1920, the work area's right edge, so
// x = 1620. Below the panel: 900 + 200 exceeds 1040, so y = 840. A centre at (3250, 1000) picks
// the second monitor, which pushes the window to (2900, 824).
TEST(PlaceAtCursor, KeepsTheWindowInsideTheWorkAreaOfTheNearestMonitor)
{
    struct Case {
        const char* name;
        QRect rect;
        bool atCursor;
        QPoint cursor;
        QPoint expected;
    } cases[] = {
        {"dropped 100 px from the right edge ends at it", {0, 0, 300, 200}, true, {1820, 100}, {1620, 100}},
        {"inside stays", {500, 300, 300, 200}, false, {}, {500, 300}},
        {"left of the work area", {-120, 300, 300, 200}, false, {}, {0, 300}},
        {"below the panel", {500, 900, 300, 200}, false, {}, {500, 840}},
        {"larger than the work area: top left wins", {-50, -50, 2500, 1500}, false, {}, {0, 0}},
        {"centre on the second monitor", {3100, 900, 300, 200}, false, {}, {2900, 824}},
        {"cursor on the second monitor", {0, 0, 300, 200}, true, {3150, 50}, {2900, 50}},
        {"centre beyond every monitor", {4000, -600, 300, 200}, false, {}, {2900, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceRectAtCursor(c.rect, c.atCursor, c.cursor, kTwoMonitors), QRect(c.expected, c.rect.size())) << c.name;
}

// Hit tests in a 300 x 200 rectangle. The cases pin the band edges: x 14 is still left and 15 is
// not, y 12 is still top and 13 is not, right starts at x 290 and bottom at y 192. Corners set two
// flags and take a diagonal cursor.
TEST(BorderResize, HitTestAndCursors)
{
    struct Case {
        QPoint point;
        int flags;
        Qt::CursorShape cursor;
    } cases[] = {
        {{5, 20}, kBorderLeft, Qt::SizeHorCursor},
        {{20, 20}, 0, Qt::ArrowCursor},
        {{15, 13}, 0, Qt::ArrowCursor},
        {{14, 13}, kBorderLeft, Qt::SizeHorCursor},
        {{15, 12}, kBorderTop, Qt::SizeVerCursor},
        {{289, 191}, 0, Qt::ArrowCursor},
        {{290, 100}, kBorderRight, Qt::SizeHorCursor},
        {{150, 192}, kBorderBottom, Qt::SizeVerCursor},
        {{5, 5}, kBorderLeft | kBorderTop, Qt::SizeFDiagCursor},
        {{295, 195}, kBorderRight | kBorderBottom, Qt::SizeFDiagCursor},
        {{295, 5}, kBorderRight | kBorderTop, Qt::SizeBDiagCursor},
        {{5, 195}, kBorderLeft | kBorderBottom, Qt::SizeBDiagCursor},
    };
    for (const Case& c : cases) {
        const int flags = BorderHitTest({300, 200}, c.point);
        EXPECT_EQ(flags, c.flags) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(BorderCursor(flags), c.cursor) << c.point.x() << "," << c.point.y();
    }
}

// From (100, 100, 300, 200) with minimum 60 x 40: a left edge ignores the vertical delta; a top
// delta of 500 stops at height 40 with the bottom kept at 300, so top = 260; left and top together
// end at (340, 260, 60, 40).
TEST(BorderResize, EdgesFollowTheMouseDownToTheMinimum)
{
    struct Case {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    } cases[] = {
        {Qt::RightEdge | Qt::BottomEdge, {40, 30}, {100, 100, 340, 230}},
        {Qt::LeftEdge, {-20, 99}, {80, 100, 320, 200}},
        {Qt::TopEdge, {0, 150}, {100, 250, 300, 50}},
        {Qt::TopEdge, {0, 500}, {100, 260, 300, 40}},
        {Qt::LeftEdge | Qt::TopEdge, {500, 500}, {340, 260, 60, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWindowResize::Resized({100, 100, 300, 200}, c.edges, c.delta, {60, 40}), c.expected);
}

TEST(BorderResize, PressNearTheEdgeOfTheActiveFormResizesIt)
{
    // ASSERT stops the test when the window system did not activate the form, since the case is
    // about the active form.
    QWidget form(nullptr, Qt::FramelessWindowHint);
    form.setGeometry(100, 100, 300, 200);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(form.isActiveWindow());
    TBorderResizer resizer(&form);

    // Global (395, 295) is local (295, 195), inside both the right and the bottom band, so the
    // cursor is diagonal; (200, 200) is local (100, 100), the interior.
    SendMouse(&form, QEvent::MouseMove, {100 + 295, 100 + 195}, Qt::NoButton);
    EXPECT_EQ(form.cursor().shape(), Qt::SizeFDiagCursor);
    SendMouse(&form, QEvent::MouseMove, {200, 200}, Qt::NoButton);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);

    SendMouse(&form, QEvent::MouseButtonPress, {100 + 295, 100 + 195}, Qt::LeftButton);
    // A drag of (40, 30) from the corner gives 340 x 230, as in the Resized table.
    SendMouse(&form, QEvent::MouseMove, {100 + 335, 100 + 225}, Qt::LeftButton);
    SendMouse(&form, QEvent::MouseButtonRelease, {100 + 335, 100 + 225}, Qt::NoButton);
    EXPECT_EQ(form.size(), QSize(340, 230));
    // A move with no button held after the release must leave the size alone.
    SendMouse(&form, QEvent::MouseMove, {100 + 400, 100 + 300}, Qt::NoButton);
    EXPECT_EQ(form.size(), QSize(340, 230)) << "the release ended the resize";
}

// A press at the edge on a child: a control that takes presses (a scroll bar) keeps it, a plain
// panel leaves it to the form, which resizes.
TEST(BorderResize, ChildControlAtTheEdgeKeepsItsPresses)
{
    QWidget form(nullptr, Qt::FramelessWindowHint);
    form.setGeometry(100, 100, 300, 200);
    auto* bar = new QScrollBar(Qt::Vertical, &form);
    // The bar fills x 284 to 299, right against the form's right edge, where the resize band lies.
    bar->setGeometry(284, 20, 16, 150);
    bar->setRange(0, 100);
    bar->setPageStep(10);
    auto* panel = new QFrame(&form);
    panel->setGeometry(0, 170, 300, 30);
    // The panel moves the window too, as the telephony window's bottom panel does: at the edge
    // the resize comes first.
    TWindowDrag drag(&form);
    // The panel spans the bottom 30 pixels, so a press in it at the right edge could start either
    // a move or a resize.
    drag.AddHandle(panel);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(form.isActiveWindow());
    TBorderResizer resizer(&form);

    // Local (296, 150) is (12, 130) in the bar, in the groove below the handle while the value is
    // 0.
    const QPoint onBarGroove(100 + 296, 100 + 150); // 4 pixels from the right edge
    SendMouse(bar, QEvent::MouseMove, onBarGroove, Qt::NoButton);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor) << "no resize cursor over the scroll bar";
    for (int click = 0; click < 2; ++click) {
        SendMouse(bar, QEvent::MouseButtonPress, onBarGroove, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseButtonRelease, onBarGroove, Qt::NoButton);
    }
    // Each click pages by the page step of 10, and the form keeps its size.
    EXPECT_EQ(bar->value(), 20) << "two clicks below the handle page down twice";
    EXPECT_EQ(form.size(), QSize(300, 200));

    // Panel local (296, 15), form local y 185: in the right band but above the bottom band at 192,
    // so the cursor is horizontal.
    const QPoint onPanelEdge(100 + 296, 100 + 185);
    SendMouse(panel, QEvent::MouseMove, onPanelEdge, Qt::NoButton);
    EXPECT_EQ(form.cursor().shape(), Qt::SizeHorCursor);
    SendMouse(panel, QEvent::MouseButtonPress, onPanelEdge, Qt::LeftButton);
    SendMouse(&form, QEvent::MouseMove, onPanelEdge + QPoint(40, 0), Qt::LeftButton);
    SendMouse(&form, QEvent::MouseButtonRelease, onPanelEdge + QPoint(40, 0), Qt::NoButton);
    // The width grows by the 40-pixel move; the unchanged position shows the panel's drag handle
    // did not move the window as well.
    EXPECT_EQ(form.size(), QSize(340, 200)) << "a plain panel at the edge resizes the form";
    EXPECT_EQ(form.pos(), QPoint(100, 100)) << "and does not move it";
}

TEST(SizeGrip, PixelsOfBothStyles)
{
    const QColor back(0xD0, 0xE0, 0xF0);
    const QColor shadow = ColorToQColor(clBtnShadow);
    const QColor highlight = ColorToQColor(clBtnHighlight);
    // Computed as PaintSizeGrip computes it, so the expected colours follow the same rounding.
    const QColor middle((back.red() + shadow.red()) / 2, (back.green() + shadow.green()) / 2, (back.blue() + shadow.blue()) / 2);
    struct Case {
        TSizeGripStyle style;
        // XP: (11, 11) starts the bottom-right dot, (11, 3) and (3, 11) start the top and left
        // dots. Classic: (9, 14) starts the shadow line of shift 4, (3, 14) the highlight line of
        // shift 8, and (14, 10) and (2, 14) fall between lines.
        QPoint pixel; // in a 15 x 15 grip at (5, 5)
        QColor color;
    } cases[] = {
        {TSizeGripStyle::XP, {11, 11}, shadow}, {TSizeGripStyle::XP, {12, 11}, shadow},
        {TSizeGripStyle::XP, {12, 12}, middle}, {TSizeGripStyle::XP, {13, 12}, highlight},
        {TSizeGripStyle::XP, {13, 13}, highlight}, {TSizeGripStyle::XP, {11, 3}, shadow},
        {TSizeGripStyle::XP, {3, 11}, shadow}, {TSizeGripStyle::XP, {10, 10}, back},
        {TSizeGripStyle::XP, {14, 14}, back}, {TSizeGripStyle::XP, {3, 3}, back},
        {TSizeGripStyle::Classic, {13, 14}, shadow}, {TSizeGripStyle::Classic, {14, 13}, shadow},
        {TSizeGripStyle::Classic, {13, 13}, middle}, {TSizeGripStyle::Classic, {14, 11}, highlight},
        {TSizeGripStyle::Classic, {11, 14}, highlight}, {TSizeGripStyle::Classic, {9, 14}, shadow},
        {TSizeGripStyle::Classic, {14, 14}, back}, {TSizeGripStyle::Classic, {14, 10}, back},
        {TSizeGripStyle::Classic, {3, 14}, highlight}, {TSizeGripStyle::Classic, {2, 14}, back},
    };
    for (const Case& c : cases) {
        QImage image(25, 25, QImage::Format_RGB32);
        // A fresh image per case, filled with the same colour, so every pixel the grip leaves
        // alone reads as back.
        image.fill(back);
        {
            // The painter's scope ends before the pixels are read.
            QPainter painter(&image);
            PaintSizeGrip(painter, {5, 5, 15, 15}, back, c.style);
        }
        EXPECT_EQ(image.pixelColor(c.pixel + QPoint(5, 5)), c.color)
            << int(c.style) << " at " << c.pixel.x() << "," << c.pixel.y();
    }
}

TEST(SizeGrip, SitsInTheCornerResizesAndHidesWhenMaximised)
{
    QWidget form(nullptr, Qt::FramelessWindowHint);
    form.setGeometry(100, 100, 300, 200);
    TSizeGrip grip(&form);
    form.show();
    // The corner of a 300 x 200 form: 300 - 15 and 200 - 15.
    EXPECT_EQ(grip.geometry(), QRect(285, 185, 15, 15));
    EXPECT_TRUE(grip.isVisible());

    SendMouse(&grip, QEvent::MouseButtonPress, grip.mapToGlobal(QPoint(7, 7)), Qt::LeftButton);
    // A drag of (50, 20) from the grip's centre; the resize event moves the grip to the new
    // corner, (335, 205).
    SendMouse(&grip, QEvent::MouseMove, grip.mapToGlobal(QPoint(57, 27)), Qt::LeftButton);
    SendMouse(&grip, QEvent::MouseButtonRelease, grip.mapToGlobal(QPoint(57, 27)), Qt::NoButton);
    EXPECT_EQ(form.size(), QSize(350, 220));
    EXPECT_EQ(grip.geometry(), QRect(335, 205, 15, 15));

    form.showMaximized();
    // processEvents lets the state change reach the grip's filter before visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(grip.isVisible());
    form.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(grip.isVisible());
}

TEST(WindowDrag, HandleMovesTheWindowAndTheReleasePutsItBackOnScreen)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    QWidget* title = new QWidget(&window);
    title->setGeometry(0, 0, 200, 20);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    TWindowDrag drag(&window);
    drag.AddHandle(title);
    int presses = 0;
    drag.SetOnPress([&] { ++presses; });

    SendMouse(title, QEvent::MouseButtonPress, {150, 110}, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    SendMouse(title, QEvent::MouseMove, {250, 160}, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(200, 150));
    // While dragging there is no clamping: the window may sit partly off screen.
    SendMouse(title, QEvent::MouseMove, {-50, 160}, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(-100, 150));
    SendMouse(title, QEvent::MouseButtonRelease, {-50, 160}, Qt::NoButton);
    // Placement uses the running system's monitors, so the expected left edge comes from the real
    // layout, and the y of 150 is kept.
    const QRect work = ReadMonitorLayout().front().workArea;
    EXPECT_EQ(window.pos(), QPoint(work.left(), 150));
    EXPECT_FALSE(drag.Dragging());
}

} // namespace
