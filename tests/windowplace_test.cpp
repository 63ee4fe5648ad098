// A window that a program placed before it was mapped, on a real X server whose window manager
// puts it into a frame: Qt's idea of its place must stay the server's, or every popup placed
// from the window (mapToGlobal) opens off its button.
#include "tests/support/framingmanager.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktop.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QRect>

namespace {

using namespace qn;

struct WindowPlaceDesktop : ::testing::Test {
    test::TempEnv env;
    test::XDesktop desktop;
    QProcess form;
    QString said;

    void SetUp() override
    {
        const QStringList missing = test::XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.StartServer()) << desktop.Error().toStdString();
    }

    void TearDown() override
    {
        if (form.state() == QProcess::NotRunning)
            return;
        form.closeWriteChannel();
        if (!form.waitForFinished(5000)) {
            form.kill();
            form.waitForFinished(5000);
        }
    }

    void StartForm(const QPoint& place)
    {
        QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
        values.insert(QStringLiteral("DISPLAY"), desktop.Display());
        form.setProcessEnvironment(values);
        form.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&form, &QProcess::readyReadStandardOutput,
            [this] { said += QString::fromLocal8Bit(form.readAllStandardOutput()); });
        form.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qn_placedform"),
            { QString::number(place.x()), QString::number(place.y()) });
        ASSERT_TRUE(form.waitForStarted(5000));
    }

    // Where the form's Qt has its window: the screen point of its corner and its size.
    QRect Told()
    {
        said.clear();
        form.write("where\n");
        if (!test::WaitUntil([this] { return said.endsWith(u'\n'); }, 5000))
            return {};
        const QStringList words = said.trimmed().split(u' ');
        if (words.size() != 5 || words[0] != u"AT")
            return {};
        return { words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt() };
    }
};

TEST_F(WindowPlaceDesktop, AFramedWindowKeepsItsPlaceWhenItHandledItsNoticeBeforeTheFrameMoved)
{
    test::FramingManager manager(desktop.Display());
    ASSERT_TRUE(manager.Ready());
    const QPoint place(400, 300);
    StartForm(place);
    const uint32_t client = manager.WaitForMapRequest(15000);
    ASSERT_NE(client, 0u) << said.toStdString();

    // The window manager takes the window into a frame at the screen's corner, and the form
    // handles the notice of that step before the frame is moved: a program busy right after
    // showing its window handles its events that late.
    manager.Frame(client);
    ASSERT_TRUE(test::WaitUntil([&] { return Told() == QRect(0, 0, 299, 200); }, 15000))
        << said.toStdString();

    // The frame goes to where the program put the window, with no notice to the client.
    manager.ShowFrameAt(place);
    ASSERT_EQ(manager.RootPosition(client), place);
    EXPECT_TRUE(test::WaitUntil([&] { return Told().topLeft() == place; }, 10000))
        << "Qt keeps the frame's first corner: " << said.toStdString();
}

} // namespace
