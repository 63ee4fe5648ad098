// callpopup on a real X server with a window manager, as a user meets it: a notifier the user
// minimised comes back with the next message (it has no task-bar entry through which it could
// be found), its hints, pictures and the drag of a line out of it.
#include "callpopup/basisaccounts.h"
#include "callpopup/messagestructure.h"
#include "ipc/pipeclientconnect.h"
#include "linehub/server.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "tests/support/animatedgif.h"
#include "tests/support/messagetable.h"
#include "tests/support/notifierprograms.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktoptest.h"
#include "wire/fieldstructure.h"
#include "wire/recordrows.h"
#include "wire/transportheader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

const QString kTitle = QStringLiteral("Meldungen und Nachrichten");

struct NotifierDesktop : test::XDesktopTest, test::NotifierPrograms {
    test::TempEnv env;

    void SetUp() override
    {
        XDesktopTest::SetUp();
        environment = {u"DISPLAY="_qs + desktop.Display(), u"QT_QPA_PLATFORM=xcb"_qs};
    }

    void TearDown() override { EndAll(); }

    std::unique_ptr<TPipeClientConnect> mailSide;

    // The pipe host and linehub, which starts its notifier on the desktop; mail lines come in
    // by the template given.
    void StartNotifier(const QByteArray& accounts)
    {
        WriteFile(TBasisAccounts::FileName(), accounts);
        WriteFile(MessageStructureFileName(), WriteFieldStructure(test::MessageTableFields()));
        Start(u"pipehost"_qs);
        Start(u"linehub"_qs);
        ASSERT_TRUE(test::WaitUntil([] { return ProgramRegistry::findFirst(u"TQNNotifier"_qs).has_value(); }, 15000))
            << told.toStdString();
        TPipeConnectOptions options;
        options.programPath = u"/nonexistent/pipehost"_qs;
        options.startWaitMs = 0;
        mailSide = std::make_unique<TPipeClientConnect>(nullptr, TIdentity {}, options);
        ASSERT_TRUE(test::WaitUntil([&] { return mailSide->Connect(); }, 10000));
    }

    bool Post(const QString& uid, const QString& from, const QList<std::pair<QString, QVariant>>& more = {})
    {
        QByteArray message;
        WriteTransportMessage(
            -1, 7000, 0, 0, TTransportHeader::kKindRecordStream, message, test::MailRowStream(uid, from, more));
        return mailSide->SendToDestinations(message, {8000});
    }

    // The notifier joins the pipe host a little after it registered: the first row is posted
    // again (the same line is only updated) until it is shown. The notifier's window.
    std::optional<QString> PostFirst(
        const QString& uid, const QString& from, const QList<std::pair<QString, QVariant>>& more = {})
    {
        if (!test::WaitUntil([&] {
                Post(uid, from, more);
                return test::WaitUntil([&] { return told.contains(from); }, 500);
            }, 15000))
            return std::nullopt;
        std::optional<QString> window;
        test::WaitUntil([&] { return (window = desktop.VisibleWindow(kTitle)).has_value(); }, 15000);
        return window;
    }
    // The notifier showing the first line of the accounts given: its window and its place.
    struct TShownNotifier {
        QString window;
        QRect place;
    };
    std::optional<TShownNotifier> ShowFirstLine(const QByteArray& accounts, const QString& uid, const QString& from,
        const QList<std::pair<QString, QVariant>>& more = {})
    {
        StartNotifier(accounts);
        if (HasFatalFailure())
            return std::nullopt;
        const std::optional<QString> window = PostFirst(uid, from, more);
        const std::optional<QRect> place = window ? desktop.ClientGeometry(*window) : std::nullopt;
        if (!place)
            return std::nullopt;
        return TShownNotifier {*window, *place};
    }
};

TEST_F(NotifierDesktop, AMinimisedNotifierShowsAgainWithTheNextMessage)
{
    StartNotifier("1,,\"<b>[NAME]</b> [CALLFROM]\",info@firma.de\r\n");
    const std::optional<QString> window = PostFirst(u"mail-1"_qs, u"eva@example.org"_qs);
    ASSERT_TRUE(window) << told.toStdString();

    // The window manager's minimise: the window goes away, as a hide does.
    ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"windowminimize"_qs, *window}));
    ASSERT_TRUE(test::WaitUntil([&] { return !desktop.VisibleWindow(kTitle); }, 10000));

    ASSERT_TRUE(Post(u"mail-2"_qs, u"max@example.org"_qs));
    ASSERT_TRUE(test::WaitUntil([&] { return told.contains(u"max@example.org"_qs); }, 15000)) << told.toStdString();
    EXPECT_TRUE(test::WaitUntil([&] { return desktop.VisibleWindow(kTitle).has_value(); }, 10000))
        << "the notifier stays minimised";
    const std::optional<QString> shown = desktop.VisibleWindow(kTitle);
    ASSERT_TRUE(shown);
    const std::optional<QString> state = desktop.Run(u"xprop"_qs, {u"-id"_qs, *shown, u"_NET_WM_STATE"_qs});
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->contains(u"_NET_WM_STATE_HIDDEN"_qs)) << state->toStdString();
}

} // namespace

// The notifier never takes the focus by itself: its hints show while it is inactive, open
// under the resting mouse and stay there. A mouse that jumps off the line takes the hint away,
// also where the window system reports no leave (no move inside the window on the way).
TEST_F(NotifierDesktop, TheLineHintShowsOverTheInactiveNotifierStaysAndGoesWithTheMouse)
{
    const std::optional<TShownNotifier> shown
        = ShowFirstLine("1,,\"<b>[NAME]</b><br>[CALLFROM]<br>Anschlu\xdf: Zentrale\",info@firma.de\r\n", u"mail-1"_qs,
            u"eva@example.org"_qs);
    ASSERT_TRUE(shown) << told.toStdString();
    const QString& window = shown->window;
    const QRect& place = shown->place;
    const std::optional<QString> active = desktop.Run(u"xdotool"_qs, {u"getactivewindow"_qs});
    EXPECT_FALSE(active && active->trimmed() == window) << "the notifier took the focus";

    // The line: left margin 12 px, title 25 px and 8 px under it.
    const QPoint line = place.topLeft() + QPoint(12, 33);
    const QPoint rest = line + QPoint(40, 12);
    const auto moveTo = [&](const QPoint& point) {
        return desktop.Run(u"xdotool"_qs, {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y())})
            .has_value();
    };
    // The hint lies over the line, with the hint colour inside its border.
    const auto hintShown = [&] {
        for (int dy = 1; dy <= 3; ++dy) {
            for (int dx = 1; dx <= 3; ++dx) {
                if (desktop.ScreenPixel(line + QPoint(dx, dy)) == 0xFFFFE1u)
                    return true;
            }
        }
        return false;
    };
    const struct {
        const char* where;
        QPoint to;
    } jumps[] = {
        {"far away from the window", QPoint(5, place.bottom() + 100)},
        {"onto the title", place.topLeft() + QPoint(60, 12)},
    };
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.where);
        // The mouse comes to rest on the line.
        ASSERT_TRUE(moveTo(rest - QPoint(5, 0)));
        ASSERT_TRUE(moveTo(rest));
        ASSERT_TRUE(test::WaitUntil(hintShown, 10000)) << "no hint over the inactive notifier\n" << told.toStdString();
        // A hint taken away by the mouse leaving the line would be gone within this time.
        QTest::qWait(2000);
        EXPECT_TRUE(hintShown()) << "the hint went while the mouse rested on the line\n" << told.toStdString();

        ASSERT_TRUE(moveTo(jump.to));
        EXPECT_TRUE(test::WaitUntil([&] { return !hintShown(); }, 10000)) << "the hint stays without the mouse";
    }
}

// An animated picture of a line plays on the screen: the window shows its frames in turn.
TEST_F(NotifierDesktop, AnAnimatedPictureInALinePlaysOnTheScreen)
{
    const QString picture = HelperFolder() + u"klingel.gif"_qs;
    WriteFile(picture, test::TwoColourGif(QColor(255, 0, 0), QColor(0, 0, 255), 400, 32));
    const std::optional<TShownNotifier> shown
        = ShowFirstLine("1,,\"<IMG src=\"\"FILE://" + picture.toLocal8Bit()
                + "\"\"> <b>[NAME]</b> [CALLFROM]\",info@firma.de\r\n",
            u"mail-1"_qs, u"eva@example.org"_qs);
    ASSERT_TRUE(shown) << told.toStdString();
    const QRect& place = shown->place;
    // The picture's middle: the list lies 12 px in and 33 px down, its text 2 px in.
    const QPoint middle = place.topLeft() + QPoint(12 + 2 + 16, 33 + 16);
    for (const quint32 colour : {0xFF0000u, 0x0000FFu, 0xFF0000u, 0x0000FFu}) {
        EXPECT_TRUE(test::WaitUntil([&] { return desktop.ScreenPixel(middle) == colour; }, 10000))
            << "the picture does not show 0x" << std::hex << colour;
    }
}

// A line dragged out of the notifier onto another program's window drops the sender's
// address there: the target reads the text in its drop, after the drag loop has ended.
TEST_F(NotifierDesktop, ALineDraggedOntoAnotherProgramDropsTheSendersAddress)
{
    const std::optional<TShownNotifier> shown
        = ShowFirstLine("1,,\"<b>[NAME]</b> [CALLFROM]\",info@firma.de\r\n", u"mail-1"_qs, u"eva@example.org"_qs);
    ASSERT_TRUE(shown) << told.toStdString();
    const QRect& place = shown->place;

    QProcess target;
    QString heard;
    QObject::connect(&target, &QProcess::readyReadStandardOutput,
                     [&] { heard += QString::fromUtf8(target.readAllStandardOutput()); });
    QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
    values.insert(u"DISPLAY"_qs, desktop.Display());
    target.setProcessEnvironment(values);
    target.start(QCoreApplication::applicationDirPath() + u"/qn_droptarget"_qs);
    ASSERT_TRUE(test::WaitUntil([&] { return heard.contains(u"SHOWN"_qs); }, 15000));
    std::optional<QString> drop;
    ASSERT_TRUE(test::WaitUntil([&] { return (drop = desktop.VisibleWindow(u"Ablage"_qs)).has_value(); }, 10000));
    // Away from the notifier at the top right.
    ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"windowmove"_qs, *drop, u"60"_qs, u"300"_qs}));
    std::optional<QRect> dropPlace;
    ASSERT_TRUE(test::WaitUntil([&] {
        dropPlace = desktop.ClientGeometry(*drop);
        return dropPlace && !dropPlace->intersects(place);
    }, 10000));

    const auto moveTo = [&](const QPoint& point) {
        return desktop.Run(u"xdotool"_qs, {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y())})
            .has_value();
    };
    const auto moves = [&] { return heard.count(u"MOVED"_qs); };
    for (int drag = 1; drag <= 2; ++drag) {
        SCOPED_TRACE(drag);
        heard.clear();
        // The line: left margin 12 px, title 25 px and 8 px under it.
        const QPoint line = place.topLeft() + QPoint(12 + 40, 33 + 10);
        ASSERT_TRUE(moveTo(line));
        ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"mousedown"_qs, u"1"_qs}));
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE(moveTo(line - QPoint(8 * step, 0)));
        // Over the target until it took two positions: the notifier then knows it accepts.
        const QPoint middle = dropPlace->center();
        ASSERT_TRUE(moveTo(middle));
        ASSERT_TRUE(test::WaitUntil([&] { return moves() >= 1; }, 10000)) << "the drag never reached the target";
        const int taken = moves();
        ASSERT_TRUE(moveTo(middle + QPoint(10, 5)));
        ASSERT_TRUE(test::WaitUntil([&] { return moves() > taken; }, 10000));
        ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"mouseup"_qs, u"1"_qs}));
        ASSERT_TRUE(test::WaitUntil([&] { return heard.contains(u"DROPPED"_qs); }, 10000)) << heard.toStdString();
        EXPECT_TRUE(heard.contains(u"DROPPED [eva@example.org]"_qs)) << heard.toStdString();
    }
    target.kill();
    target.waitForFinished(5000);
}

// The hint of a line with a long caller name and the default template lies on the work area
// and shows every row of the line, its last one ("Anschluß:...") too.
TEST_F(NotifierDesktop, TheHintOfALongCallerLiesOnTheWorkAreaWithAllItsRows)
{
    const QString account = u"FRITZ! 987654"_qs;
    QByteArray templ = TServer::NotifierSmallTemplate().toLatin1();
    templ.replace('"', "\"\"");
    const QString caller = u"M\u00fcller Sanit\u00e4r Heizung L\u00fcftung GmbH & Co. KG Niederlassung "
                           u"Berlin-Charlottenburg Kundendienst Notruf"_qs;
    const std::optional<TShownNotifier> shown
        = ShowFirstLine("1,,\"" + templ + "\"," + account.toLatin1() + "\r\n", u"call-1"_qs, u"0301234567"_qs,
        {{u"MSGACCOUNT"_qs, account}, {u"MSGSUBJECT"_qs, QString()}, {u"ANAME"_qs, caller}});
    ASSERT_TRUE(shown) << told.toStdString();
    const QString& window = shown->window;
    const QRect& place = shown->place;
    const std::optional<TProgramEntry> notifier = ProgramRegistry::findFirst(u"TQNNotifier"_qs);
    ASSERT_TRUE(notifier);

    // The mouse comes to rest on the line: left margin 12 px, title 25 px and 8 px under it.
    const QPoint rest = place.topLeft() + QPoint(12 + 40, 33 + 12);
    for (const QPoint& point : {rest - QPoint(5, 0), rest})
        ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y())}));
    std::optional<QRect> hint;
    ASSERT_TRUE(test::WaitUntil([&] {
        for (const QString& other : desktop.VisibleWindowsOf(notifier->pid)) {
            if (other != window)
                hint = desktop.ClientGeometry(other);
        }
        return hint.has_value();
    }, 10000)) << "no hint";

    const std::optional<QString> announced = desktop.Run(u"xprop"_qs, {u"-root"_qs, u"_NET_WORKAREA"_qs});
    ASSERT_TRUE(announced && announced->contains(u'='));
    const QStringList area = announced->section(u'=', 1).split(u',');
    ASSERT_GE(area.size(), 4);
    const QRect workArea(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
    EXPECT_TRUE(workArea.contains(*hint)) << hint->x() << ',' << hint->y() << ' ' << hint->width() << 'x'
                                          << hint->height();
    EXPECT_LE(hint->width(), 606);

    // The last row is drawn: ink in the hint's lowest rows, above its padding and border.
    std::optional<test::TScreenPixels> picture;
    ASSERT_TRUE(test::WaitUntil([&] {
        picture = desktop.ScreenImage(*hint);
        return picture && picture->At(picture->width / 2, 1) == 0xFFFFE1u;
    }, 10000)) << "the hint is not drawn";
    int lowestInk = -1;
    for (int y = picture->height - 2; y >= 1 && lowestInk < 0; --y) {
        for (int x = 1; x < picture->width - 1; ++x) {
            if (picture->At(x, y) != 0xFFFFE1u) {
                lowestInk = y;
                break;
            }
        }
    }
    EXPECT_GE(lowestInk, picture->height - 12) << "the last row is missing";
}
