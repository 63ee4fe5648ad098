// Dialogs that open centred, on a real X server whose window manager frames them: the whole
// window, frame included, lies inside the work area and in its middle, also when the dialog
// is taller than the work area.
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktoptest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace qn;

// Fixture whose `desktop` supplies the X display and its window manager; `env` lives as long as
// each test.
struct CentredFormDesktop : test::XDesktopTest {
    test::TempEnv env;

    // The work area the window manager announces: left, top, width, height.
    QRect WorkArea() const
    {
        // xprop prints the property as a name, then "=", then comma-separated numbers. For
        // example, "= 0, 27, 1920, 1053" becomes the rect 0,27 1920x1053.
        const std::optional<QString> said = desktop.Run(u"xprop"_qs, {u"-root"_qs, u"_NET_WORKAREA"_qs});
        // With no answer, or nothing after "=", the list has fewer than four items and an empty
        // rect comes back. When several desktops are listed, only the first four numbers are used.
        const QStringList values = said ? said->section(u'=', 1).split(u',') : QStringList();
        if (values.size() < 4)
            return {};
        return {values[0].trimmed().toInt(), values[1].trimmed().toInt(), values[2].trimmed().toInt(),
            values[3].trimmed().toInt()};
    }
};

TEST_F(CentredFormDesktop, TheWholeFramedWindowIsCentredInsideTheWorkArea)
{
    QRect area;
    // The assignment inside the condition keeps the last non-empty work area in `area` for the
    // cases below.
    ASSERT_TRUE(test::WaitUntil([&] { return !(area = WorkArea()).isEmpty(); }, 10000)) << "no work area announced";
    // The second case is checked for filling the work area's height only when its requested height
    // really exceeds the announced height.
    const struct {
        const char* name;
        QSize size;
    } cases[] = {
        {"a small dialog", QSize(400, 200)},
        {"a dialog taller than the work area", QSize(562, 825)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess form;
        QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
        // The dialog process must draw on the test's display, not on whatever DISPLAY the test
        // runner has.
        values.insert(u"DISPLAY"_qs, desktop.Display());
        form.setProcessEnvironment(values);
        // The child's error output goes into the test log, so a dialog that fails to start still
        // leaves its reason.
        form.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        form.start(QCoreApplication::applicationDirPath() + u"/qn_placedform"_qs,
            {u"centred"_qs, QString::number(c.size.width()), QString::number(c.size.height())});
        ASSERT_TRUE(form.waitForStarted(5000));
        std::optional<QString> window;
        ASSERT_TRUE(test::WaitUntil([&] { return (window = desktop.VisibleWindow(u"Mittige Form"_qs)).has_value(); },
            20000));
        std::optional<QRect> framed;
        // Geometry is read again on each poll, because the window manager may still move or resize
        // the frame after mapping. Centres may differ by up to one pixel per axis. QRect::center
        // rounds down, so an odd difference in sizes leaves half a pixel.
        const auto centredInside = [&] {
            framed = desktop.FramedGeometry(*window);
            if (!framed)
                return false;
            const QPoint offset = framed->center() - area.center();
            return area.contains(*framed) && std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
        };
        // -1 in the message means no frame geometry could be read at all.
        EXPECT_TRUE(test::WaitUntil(centredInside, 10000))
            << "framed " << (framed ? framed->x() : -1) << "," << (framed ? framed->y() : -1) << " "
            << (framed ? framed->width() : -1) << "x" << (framed ? framed->height() : -1) << " in " << area.width()
            << "x" << area.height();
        // A dialog taller than the work area must be shrunk to exactly the work area's height,
        // frame included.
        if (c.size.height() > area.height()) {
            EXPECT_EQ(framed ? framed->height() : -1, area.height()) << "the frame fills the work area's height";
        }
        // The process is ended and awaited before the next case, so the next window lookup by the
        // same title cannot find this dialog.
        form.kill();
        form.waitForFinished(5000);
    }
}

} // namespace
