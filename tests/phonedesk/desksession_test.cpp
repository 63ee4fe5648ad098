// phonedesk's start and end on a real X server with openbox next to linehub: the start note
// opens at the tray icon also when the tray embeds the icon late (at the work area's bottom
// right while it has not), and a session's end (SIGTERM) stores the window's size and ends
// phonedesk's datagate with it.
#include "tests/phonedesk/phonedeskdesktop.h"
#include "tests/support/datagatepid.h"
#include "tests/support/heldprocess.h"
#include "tests/support/xtesttray.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <csignal>

namespace {

using namespace qn;
using test::PhonedeskDesktop;
using test::WaitUntil;

TEST_F(PhonedeskDesktop, TheStartNoteOpensAtTheTrayIconAlsoWhenTheTrayEmbedsItLate)
{
    test::XTestTray tray(desktop.Display());
    ASSERT_TRUE(tray.Start()) << "no tray on " << desktop.Display().toStdString();
    std::optional<QRect> workArea;
    ASSERT_TRUE(WaitUntil([&] { return (workArea = desktop.WorkArea()) && workArea->bottom() < 799; }, 10000))
        << "the work area does not leave out the tray";
    StartLinehub();

    // Delays within the note's wait for the icon, and two trays that never embed it.
    for (int start = 0; start < 20; ++start) {
        const int delay = start % 10 == 9 ? -1 : 50 + start * 80;
        SCOPED_TRACE(delay);
        tray.SetEmbedDelay(delay);
        phonedesk = programs.Start(u"phonedesk"_qs, {}, X11());
        std::optional<QString> note;
        ASSERT_TRUE(WaitUntil([&] { return (note = desktop.VisibleWindow(u"LU-MO"_qs)).has_value(); }, 30000))
            << "no start note";
        const std::optional<QRect> place = desktop.WindowGeometry(*note);
        ASSERT_TRUE(place);
        if (delay < 0) {
            // At the work area's bottom right.
            EXPECT_LE(std::abs(place->right() - workArea->right()), 8) << place->x() << "," << place->y();
            EXPECT_LE(std::abs(place->bottom() - workArea->bottom()), 8) << place->x() << "," << place->y();
        } else {
            QList<QRect> icons;
            ASSERT_TRUE(WaitUntil([&] { return !(icons = tray.IconPlaces()).isEmpty(); }, 10000)) << "no icon";
            const QRect icon = icons.front();
            // Just above the icon, its right edge at the icon's.
            EXPECT_LT(place->bottom(), icon.top()) << place->x() << "," << place->y();
            EXPECT_LE(icon.top() - place->bottom(), 10) << place->x() << "," << place->y();
            EXPECT_LE(std::abs(place->right() - icon.right()), 2) << place->x() << "," << place->y();
        }
        ASSERT_TRUE(EndPhonedesk());
        ASSERT_TRUE(WaitUntil([&] { return tray.IconPlaces().isEmpty() && !desktop.VisibleWindow(u"LU-MO"_qs); }, 10000));
    }
}

TEST_F(PhonedeskDesktop, ASessionsEndStoresTheWindowsSizeAndEndsItsDatagate)
{
    StartLinehub();
    const QString runtime = env.path(u"runtime"_qs);
    // linehub's own datagate first.
    ASSERT_TRUE(WaitUntil([&] { return test::DatagateSessions(runtime).size() == 1; }, 30000));
    const QStringList before = test::DatagateSessions(runtime);
    const std::optional<QString> window = StartPhonedesk();
    ASSERT_TRUE(window) << "phonedesk shows no window";
    QString session;
    ASSERT_TRUE(WaitUntil([&] {
        for (const QString& started : test::DatagateSessions(runtime))
            session = before.contains(started) ? session : started;
        return !session.isEmpty();
    }, 30000)) << "phonedesk started no datagate";
    const qint64 datagate = test::DatagateOfSession(session);
    ASSERT_NE(datagate, 0);

    const QSize resized(640, 500);
    // Busy when the resize comes and the session ends: both wait for it together.
    ASSERT_TRUE(test::SignalProcess(phonedesk->processId(), SIGSTOP));
    auto resume = qScopeGuard([this] { test::SignalProcess(phonedesk->processId(), SIGCONT); });
    ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"windowsize"_qs, *window, QString::number(resized.width()),
                                            QString::number(resized.height())}));
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<QRect> place = desktop.WindowGeometry(*window);
        return place && place->size() == resized;
    }, 10000));

    phonedesk->terminate();
    resume.dismiss();
    test::SignalProcess(phonedesk->processId(), SIGCONT);
    ASSERT_TRUE(EndPhonedesk());
    EXPECT_EQ(ReadSetting(u"TTapiClient2.Width"_qs), resized.width());
    EXPECT_EQ(ReadSetting(u"TTapiClient2.Height"_qs), resized.height());
    // Ended with it, not left to notice the lost client by itself.
    EXPECT_TRUE(WaitUntil([&] { return ::kill(pid_t(datagate), 0) != 0; }, 10000)) << "phonedesk's datagate lingers";
}

} // namespace
