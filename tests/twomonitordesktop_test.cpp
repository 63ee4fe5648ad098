// Two monitors side by side on one X screen, as RandR describes them, with a panel along the
// top of both that keeps its strip from the other windows: a form that opens centred on a
// monitor lies below the panel with its whole frame, also when it is taller than what the
// panel leaves of the monitor.
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace qn;

constexpr int kPanelHeight = 40;
const QRect kLeft(0, 0, 1600, 1080);
const QRect kRight(1600, 0, 1600, 1080);

struct TwoMonitorDesktop : ::testing::Test {
    test::TempEnv env;
    test::XDesktop desktop {QSize(3200, 1080)};
    std::vector<std::unique_ptr<QProcess>> programs;

    void SetUp() override
    {
        QStringList missing = test::XDesktop::MissingTools();
        if (QStandardPaths::findExecutable(u"xrandr"_qs).isEmpty())
            missing.append(u"xrandr"_qs);
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
        // Each half of the screen becomes a monitor of its own (about 96 dpi).
        const bool split = desktop.Run(u"xrandr"_qs, {u"--setmonitor"_qs, u"Links"_qs, u"1600/423x1080/286+0+0"_qs, u"none"_qs})
            && desktop.Run(u"xrandr"_qs, {u"--setmonitor"_qs, u"Rechts"_qs, u"1600/423x1080/286+1600+0"_qs, u"none"_qs});
        const QString listed = desktop.Run(u"xrandr"_qs, {u"--listmonitors"_qs}).value_or(QString());
        if (!split || !listed.contains(u"Links") || !listed.contains(u"Rechts"))
            GTEST_SKIP() << "the X server has no RandR monitors: " << listed.toStdString();
    }

    void TearDown() override
    {
        for (auto it = programs.rbegin(); it != programs.rend(); ++it)
            test::EndProcess(**it);
    }

    void StartPlacedForm(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
        values.insert(u"DISPLAY"_qs, desktop.Display());
        process->setProcessEnvironment(values);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationDirPath() + u"/qn_placedform"_qs, arguments);
        ASSERT_TRUE(process->waitForStarted(5000));
        programs.push_back(std::move(process));
    }
};

TEST_F(TwoMonitorDesktop, ATallCentredFormLiesBelowThePanelOnItsMonitor)
{
    StartPlacedForm({u"panel"_qs, QString::number(kPanelHeight)});
    const QRect kept(0, kPanelHeight, 3200, 1080 - kPanelHeight);
    ASSERT_TRUE(test::WaitUntil([&] { return desktop.WorkArea() == kept; }, 20000)) << "the panel keeps no strip";

    StartPlacedForm({u"centred"_qs, u"562"_qs, u"1100"_qs});
    std::optional<QString> window;
    ASSERT_TRUE(test::WaitUntil([&] { return (window = desktop.VisibleWindow(u"Mittige Form"_qs)).has_value(); },
        20000));
    std::optional<QRect> framed;
    const auto belowThePanel = [&] {
        framed = desktop.FramedGeometry(*window);
        if (!framed)
            return false;
        const QRect& monitor = kLeft.contains(framed->center()) ? kLeft : kRight;
        return monitor.contains(*framed) && framed->top() >= kPanelHeight
            && std::abs(framed->center().x() - monitor.center().x()) <= 1;
    };
    EXPECT_TRUE(test::WaitUntil(belowThePanel, 10000))
        << "framed " << (framed ? framed->x() : -1) << "," << (framed ? framed->y() : -1) << " "
        << (framed ? framed->width() : -1) << "x" << (framed ? framed->height() : -1);
    EXPECT_EQ(framed ? framed->height() : -1, 1080 - kPanelHeight) << "the frame fills the monitor below the panel";
}

} // namespace
