/*
 * Tests the form geometry functions against a fixed two-monitor layout and a temporary folder. The
 * fixture reads and writes the "MODE" section directly, so a test can seed stored values or
 * inspect what a save wrote. The cases cover a round trip on the second monitor, size bounds,
 * default placements, the stored monitor, maximised saves with the offset flag, and splitters.
 */
#include "uikit/windows/formgeometry.h"
#include "foundation/ini/fastinifile.h"
#include "tests/support/tempenv.h"

#include <QDir>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// Two monitors side by side; the primary's work area leaves 40 px for a panel at the bottom.
const TMonitorLayout kTwoMonitors = {
    {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), QStringLiteral("primary")},
    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), QStringLiteral("second")},
};

struct Geometry : ::testing::Test {
    test::TempEnv env;
    QString folder = env.path(QStringLiteral("root"));

    // The folder is created here because loading does not create it.
    Geometry() { QDir().mkpath(folder); }

    QString Value(const QString& key)
    {
        TFastIniFile ini(folder + QStringLiteral("/UserMode.INI"));
        return ini.ReadString(QStringLiteral("MODE"), key, QStringLiteral("<none>"));
    }
    void Store(const QList<std::pair<QString, QString>>& values)
    {
        TFastIniFile ini(folder + QStringLiteral("/UserMode.INI"));
        // Erasing the section first means each case sees only the keys it gives.
        ini.EraseSection(QStringLiteral("MODE"));
        for (const auto& [key, value] : values)
            ini.WriteString(QStringLiteral("MODE"), key, value);
        ini.UpdateFile();
    }
};

TEST_F(Geometry, RoundTripKeepsSizeAndPositionRelativeToTheSecondMonitor)
{
    QWidget form;
    // The form lies 100 pixels into the second monitor, so its left is expected to be stored as
    // 100 with monitor 1.
    form.setGeometry(1920 + 100, 60, 400, 300);
    ASSERT_TRUE(SaveFormPlacement(&form, folder, QStringLiteral("Box"), 7, false, kTwoMonitors));
    EXPECT_EQ(Value(u"Box.MontorNum"_qs), u"1");
    EXPECT_EQ(Value(u"Box.Left"_qs), u"100");
    EXPECT_EQ(Value(u"Box.Top"_qs), u"60");
    EXPECT_EQ(Value(u"Box.Width"_qs), u"400");
    EXPECT_EQ(Value(u"Box.Height"_qs), u"300");
    EXPECT_EQ(Value(u"Box.Add0"_qs), u"7");
    EXPECT_EQ(Value(u"Box.Splitters"_qs), u"<none>") << "a form without splitters";

    QWidget again;
    // The starting geometry differs from the stored one, so the final check proves the load moved
    // and resized the form.
    again.setGeometry(10, 10, 200, 100);
    EXPECT_EQ(LoadFormPlacement(&again, folder, QStringLiteral("Box"), -1, kPlaceCentred, kTwoMonitors), 7);
    EXPECT_EQ(again.geometry(), QRect(1920 + 100, 60, 400, 300));
}

TEST_F(Geometry, StoredSizesOutsideTheLimitsAndTheMonitorAreBounded)
{
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        QSize minimum;
        QSize maximum;
        QSize expected;
    } cases[] = {
        {"missing", nullptr, nullptr, {}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {200, 100}},
        {"zero", "0", "0", {}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {200, 100}},
        {"negative", "-400", "-1", {}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {200, 100}},
        {"absurd", "2000000", "90000", {}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {1920, 1040}},
        {"below the minimum", "50", "20", {120, 80}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {120, 80}},
        {"above the maximum", "900", "700", {}, {600, 500}, {600, 500}},
        {"no number", "breit", "hoch", {}, {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::pair<QString, QString>> stored;
        // A null width stores no keys at all, which is the "missing" case.
        if (c.width)
            stored = {{u"F.Width"_qs, QString::fromLatin1(c.width)}, {u"F.Height"_qs, QString::fromLatin1(c.height)}};
        Store(stored);
        QWidget form;
        form.setMinimumSize(c.minimum);
        form.setMaximumSize(c.maximum);
        // The start size is at least the minimum, so 200x100 is what the missing cases fall back
        // to.
        form.setGeometry(100, 100, std::max(200, c.minimum.width()), std::max(100, c.minimum.height()));
        LoadFormGeometry(&form, folder, u"F"_qs, -1, kPlaceSizeOnly, kTwoMonitors);
        // Expected sizes pass through the form's limits because Qt's own resize also bounds them.
        // The "absurd" case ends at the primary work area, 1920x1040.
        EXPECT_EQ(form.size(), c.expected.expandedTo(c.minimum).boundedTo(c.maximum));
    }
}

TEST_F(Geometry, PlacementsWithoutAStoredPosition)
{
    struct Case {
        int placement;
        QPoint expected;
    } cases[] = {{kPlaceCentred, {960 - 200, 520 - 100}}, {kPlaceTopLeft, {0, 0}}, {kPlaceTopRight, {1920 - 400, 0}},
        {kPlaceBottomRight, {1920 - 400, 1040 - 200}}, {kPlaceSizeOnly, {333, 222}}, {9, {0, 0}}};
    // Only a size is stored, so every case uses its placement's fallback position.
    Store({{u"F.Width"_qs, u"400"_qs}, {u"F.Height"_qs, u"200"_qs}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        QWidget form;
        form.setGeometry(333, 222, 50, 50);
        LoadFormGeometry(&form, folder, u"F"_qs, -1, c.placement, kTwoMonitors);
        // kPlaceSizeOnly keeps 333, 222 from the starting geometry, and the unknown placement 9
        // gives 0, 0.
        EXPECT_EQ(form.geometry(), QRect(c.expected, QSize(400, 200)));
    }
}

TEST_F(Geometry, StoredMonitorCountsOnlyWhenItExistsNow)
{
    struct Case {
        const char* monitor;
        int expectedLeft;
    } cases[] = {{"1", 1920 + 100}, {"3", 100}, {"-1", 100}, {"zwei", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        Store({{u"F.MontorNum"_qs, QString::fromLatin1(c.monitor)}, {u"F.Left"_qs, u"100"_qs}, {u"F.Top"_qs, u"60"_qs},
            {u"F.Width"_qs, u"400"_qs}, {u"F.Height"_qs, u"300"_qs}});
        QWidget form;
        LoadFormPlacement(&form, folder, u"F"_qs, -1, kPlaceCentred, kTwoMonitors);
        EXPECT_EQ(form.geometry(), QRect(c.expectedLeft, 60, 400, 300));
    }
}

TEST_F(Geometry, MaximisedFormAndOffsetFlag)
{
    struct Case {
        bool maximised;
        bool offset;
        int leftMoved; // the left stored, less the form's left
        const char* width;
    } cases[] = {{true, false, 0, "592"}, {true, true, 50, "592"}, {false, true, 50, "600"}, {false, false, 0, "600"}};
    for (const Case& c : cases) {
        QWidget form;
        form.setGeometry(30, 40, 600, 500);
        if (c.maximised)
            form.setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(SaveFormGeometry(&form, folder, u"M"_qs, -1, c.offset, kTwoMonitors));
        // The form's x is read after the save because maximising may have moved it; without the
        // offset, a maximised form stores 0.
        const int left = c.maximised && !c.offset ? 0 : form.x() + c.leftMoved;
        EXPECT_EQ(Value(u"M.Left"_qs), QString::number(left)) << c.maximised << c.offset;
        EXPECT_EQ(Value(u"M.Width"_qs), QString::fromLatin1(c.width)) << c.maximised << c.offset;
        // Every case passes -1 for Add0, so that key must stay absent.
        EXPECT_EQ(Value(u"M.Add0"_qs), u"<none>") << "Add0 -1 is not written";
    }
}

TEST_F(Geometry, SplittersKeepTheSizeOfTheirFirstPane)
{
    auto makeForm = [](QWidget& form) {
        auto* splitter = new QSplitter(&form);
        splitter->setObjectName(u"Split1"_qs);
        splitter->addWidget(new QLabel(u"links"_qs));
        splitter->addWidget(new QLabel(u"rechts"_qs));
        (new QVBoxLayout(&form))->addWidget(splitter);
        form.resize(600, 300);
        // The form is shown so the splitter has real sizes and counts as visible to the form.
        form.show();
        splitter->setSizes({150, 450});
        return splitter;
    };
    QWidget form;
    // The first pane is read back after setSizes, since the layout may not give it exactly 150.
    const int first = makeForm(form)->sizes().front();
    ASSERT_TRUE(SaveFormPlacement(&form, folder, u"S"_qs, -1, false, kTwoMonitors));
    EXPECT_EQ(Value(u"S.Splitters"_qs), u"S.Split1=" + QString::number(first));

    // The stored list also names a splitter the form does not have, and that entry is ignored.
    Store({{u"S.Splitters"_qs, u"S.Other=10,S.Split1=220"_qs}});
    QWidget again;
    QSplitter* splitter = makeForm(again);
    LoadFormPlacement(&again, folder, u"S"_qs, -1, kPlaceSizeOnly, kTwoMonitors);
    EXPECT_EQ(splitter->sizes().front(), 220);
}

} // namespace
