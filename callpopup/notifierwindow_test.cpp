/*
 * Drives a real TQNNotifier under gtest in a temporary environment. The Notifier fixture builds a
 * window whose countdown reads a scripted cursor. Notify repeats a notification's steps:
 * InsertLine at row 0, EndUpdate, ShowNotifier. StartFade and FadeSteps drive the auto-hide by
 * hand instead of by timer. The cases check the look against the window's own colours, placement
 * and hiding, animated pictures in lines and hints, minimising, the fade, the hide-time menu,
 * focus, link presses against drags, the stored geometry and title drags.
 */
#include "callpopup/notifierwindow.h"
#include "callpopup/basisaccounts.h"
#include "callpopup/messagelistview.h"
#include "callpopup/notifiermenu.h"
#include "foundation/files/folders.h"
#include "foundation/ini/usermode.h"
#include "foundation/shell/shellex.h"
#include "tests/support/animatedgif.h"
#include "tests/support/lookprobe.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/shownhint.h"
#include "tests/support/shownpixels.h"
#include "tests/support/tempenv.h"
#include "uikit/dialogs/boxkeys.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/ownermenus/banner.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/screens/monitorlayout.h"
#include "uikit/screens/formplacement.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QDrag>
#include <QScreen>
#include <QTest>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qn;

namespace {

struct Notifier : ::testing::Test {
    test::TempEnv env;
    // The reader returns this field, so a test moves the cursor by assigning it, and nullopt
    // stands for a cursor that cannot be read.
    std::optional<QPoint> cursor = QPoint(10, 10);
    std::unique_ptr<TQNNotifier> window;

    Notifier()
    {
        window = std::make_unique<TQNNotifier>();
        // The reader is replaced after construction; the countdown still picks it up because the
        // window reads m_cursor at the moment of use.
        window->SetCursorReader([this] { return cursor; });
    }
    void Notify(const QString& text)
    {
        // An empty TNItem has no uid, so FindLine never matches these lines.
        window->InsertLine(0, text, {});
        window->EndUpdate();
        window->ShowNotifier();
    }
    // Runs the countdown until the fade has begun.
    void StartFade()
    {
        // Moves the scripted cursor 50 px, then ticks at most Seconds() + 1 times and stops as
        // soon as the fade has begun; if it never begins, the assertion fails the test.
        cursor = *cursor + QPoint(50, 0);
        for (int i = 0; i <= window->AutoHide().Seconds() && !window->AutoHide().Fading(); ++i)
            window->AutoHide().CountdownTick();
        ASSERT_TRUE(window->AutoHide().Fading());
    }
    void FadeSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            window->AutoHide().FadeStep();
    }
};

TEST(NotifierLook, TheLookReachesTheTitleFontAndTheListButNotTheWindowsOwnColours)
{
    test::TempEnv env;
    // Each rule names a class, optionally with an object name, and its properties separated by <>;
    // the window's colour and the label's blue must not win over the window's own colours.
    test::TLookProbe look("TQNNotifier<>Color=clSilver\r\n"
                          "TLabel<>Font.Color=clBlue\r\n"
                          "TSpeedButton<>Color=clWhite<>Font.Color=clBlue\r\n"
                          "TQNNotifier.Lb<>Font.Name=Verdana<>Font.Size=14\r\n"
                          "TMessageHTM_ListBox<>Color=clYellow<>Font.Color=clNavy<>Font.Size=12\r\n");
    TQNNotifier window;
    EXPECT_EQ(window.Title().font().family(), u"Verdana"_qs);
    EXPECT_EQ(window.Title().font().pointSize(), 14);
    EXPECT_EQ(window.List().palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(window.List().palette().color(QPalette::Text), QColor(0, 0, 0x80));
    EXPECT_EQ(window.List().font().pointSize(), 12);

    // The margins, the black title and its white text are the window's own, set after the look.
    window.resize(TQNNotifier::kDesignSize);
    const QImage picture = window.grab().toImage();
    // x = 8 lies inside the 12 px left margin, beside the list.
    EXPECT_EQ(picture.pixelColor(8, 100), ColorToQColor(SystemColor(28))) << "margin left of the list";
    const QRect title = window.Title().geometry().translated(window.Title().parentWidget()->pos());
    EXPECT_EQ(picture.pixelColor(title.right() - 2, title.top() + 1), QColor(Qt::black));
    int white = 0;
    int bluish = 0;
    for (int y = title.top(); y <= title.bottom(); ++y) {
        for (int x = title.left(); x <= title.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Counts over the label's rectangle: light pixels are the white text, and a bluish
            // pixel would mean the look's blue reached the label.
            white += c.lightness() > 200;
            bluish += c.blue() > 100 && c.red() < 80;
        }
    }
    EXPECT_GT(white, 20) << "\"Meldungen\" in white";
    EXPECT_EQ(bluish, 0) << "\"Meldungen\" took the look's blue";
    const QToolButton* hide = window.findChild<QToolButton*>(u"FHIDE"_qs);
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->palette().color(QPalette::Button), QColor(Qt::black));
}

TEST_F(Notifier, FirstShowIsTopRightWithItsTitleAndTheHideButtonClears)
{
    EXPECT_EQ(window->windowTitle(), u"Meldungen und Nachrichten"_qs);
    EXPECT_EQ(MainForm(), window.get()); // placement and dialog parents go by it
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->AutoHide().Counting()) << "no hide time stored";

    Notify(u"<b>Anruf</b>"_qs);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->Title().text(), u"Meldungen"_qs);
    const QRect work = ReadMonitorLayout().front().workArea;
    // PlaceTopRight leaves 5 px to the right edge and to the top of the work area.
    EXPECT_EQ(window->geometry().right(), work.right() - 5);
    EXPECT_EQ(window->geometry().top(), work.top() + 5);
    // EndUpdate selected row 0 because no line was current.
    EXPECT_EQ(window->List().currentIndex().row(), 0);

    // Alt+F4 hides and keeps the lines; the hide button hides and clears them.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->LineCount(), 1);
    window->ShowNotifier();
    window->HideButton().click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->LineCount(), 0);
}

// An animated picture of a line, named by its file beside the account templates, plays on
// the screen: the window shows each of its frames in turn without anything else happening.
TEST_F(Notifier, AnAnimatedPictureInALinePlays)
{
    const QString path = HelperFolder() + u"klingel.gif"_qs;
    ASSERT_TRUE(test::WriteTwoColourGif(path, QColor(255, 0, 0), QColor(0, 0, 255), 200, 16));
    Notify(u"<IMG src=\"FILE://"_qs + path + u"\"> <b>Anruf</b>"_qs);
    ASSERT_TRUE(window->isVisible());
    const auto shown = [this](QRgb colour) { return test::ShownPixels(*window, colour) >= 100; };
    // Each colour is awaited in turn for up to 10 s, and red, blue, red, blue can only all be seen
    // if the frames keep changing.
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)})
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(colour); }, 10000)) << std::hex << colour;
}

// The hint over a line shows the line's animated picture, and it plays there too.
TEST_F(Notifier, TheLineHintShowsTheLinesAnimatedPicture)
{
    const QString path = HelperFolder() + u"klingel.gif"_qs;
    ASSERT_TRUE(test::WriteTwoColourGif(path, QColor(255, 0, 0), QColor(0, 0, 255), 200, 16));
    Notify(u"<IMG src=\"FILE://"_qs + path + u"\"> <b>Anruf</b><br>Anschlu\u00df: Zentrale"_qs);
    ASSERT_TRUE(window->isVisible());
    QWidget* lines = window->List().viewport();
    const QPoint point = window->List().visualRect(window->List().model()->index(0, 0)).center();
    // The cursor rests on the line while the tooltip event is sent directly, so the hint has no
    // reason to go away.
    QCursor::setPos(lines->mapToGlobal(point));
    QHelpEvent help(QEvent::ToolTip, point, lines->mapToGlobal(point));
    QCoreApplication::sendEvent(lines, &help);
    const THtmlHintPopup* hint = test::ShownHint();
    ASSERT_NE(hint, nullptr);
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::ShownPixels(*hint, colour) >= 100; }, 10000))
            << std::hex << colour;
    }
    EXPECT_EQ(test::ShownHint(), hint) << "the hint went with the mouse resting on the line";
}

// The first message after the start is inserted while the window was never laid out: its
// line shows all its rows as soon as the window shows, with or without a picture.
TEST_F(Notifier, TheFirstLineShowsWholeAtOnce)
{
    const QString path = HelperFolder() + u"klingel.gif"_qs;
    ASSERT_TRUE(test::WriteTwoColourGif(path, QColor(255, 0, 0), QColor(0, 0, 255), 200, 32));
    const QString rows = u"<b>Angebot</b><br>eva@example.org<br>Anschlu\u00df: Zentrale"_qs;
    for (const QString& text : QStringList {rows, u"<IMG src=\"FILE://"_qs + path + u"\">"_qs + rows}) {
        SCOPED_TRACE(text.toStdString());
        // A fresh window for each text, so each first line is inserted before the window was ever
        // laid out.
        window.reset();
        window = std::make_unique<TQNNotifier>();
        window->SetCursorReader([this] { return cursor; });
        Notify(text);
        ASSERT_TRUE(window->isVisible());
        const int rowHeight = QFontMetrics(window->List().font()).height();
        // The text has three rows separated by <br>, so the first line must be at least three font
        // heights tall.
        EXPECT_GE(window->List().visualRect(window->List().model()->index(0, 0)).height(), 3 * rowHeight);
    }
}

// The window has no task-bar entry: minimised, it hides, and the next notification shows it
// again, normal and with every line.
TEST_F(Notifier, AMinimiseHidesAndTheNextNotificationShowsTheWindowAgain)
{
    Notify(u"erste"_qs);
    ASSERT_TRUE(window->isVisible());
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    // Runs the queued HideMinimised.
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->LineCount(), 1);

    // ShowNotifier clears the minimised state before it shows, and both lines are kept.
    Notify(u"zweite"_qs);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->LineCount(), 2);
}

TEST_F(Notifier, FadeShowsTheSecondsAndANotificationMidFadeKeepsEveryLine)
{
    window->AutoHide().SetSeconds(2);
    Notify(u"erste"_qs);
    StartFade();
    FadeSteps(1);
    // After one fade step the title shows the remaining time that TNotifierAutoHide reports; after
    // 121 steps the opacity is near 80/255.
    EXPECT_EQ(window->Title().text(), u"Noch 12 Sek.");
    FadeSteps(120);
    EXPECT_NEAR(window->windowOpacity(), 80 / 255.0, 0.01);

    // A notification in the middle of the fade restarts the countdown: the title comes back, the
    // opacity is near 200/255, and 200 more steps do not hide the window.
    Notify(u"zweite"_qs);
    EXPECT_EQ(window->Title().text(), u"Meldungen");
    EXPECT_NEAR(window->windowOpacity(), 200 / 255.0, 0.01);
    FadeSteps(200);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->LineCount(), 2);

    // A fade that runs to its end hides the window through HideAndClear, so the lines are gone.
    StartFade();
    FadeSteps(200);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->LineCount(), 0);
}

TEST_F(Notifier, MenuAsksForTheHideTimeAndAppliesTheSettingsRule)
{
    struct Case {
        const char* entry;
        int seconds;
    } cases[] = {{"12", 12}, {"0", 0}, {"-5", 30}, {"5000", 30}, {"zehn", 30}};
    window->AutoHide().SetSeconds(7);
    Notify(u"Anruf"_qs);
    QString caption, prefill;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The hook answers the input box with Yes after typing the entry, and keeps its caption
        // and the text it was prefilled with.
        SetBoxAnswerHook([&](THtmlMessageBox& box) -> std::optional<int> {
            caption = box.windowTitle();
            auto* entry = box.findChild<QComboBox*>(QStringLiteral("FINPE"));
            prefill = entry->currentText();
            entry->setEditText(QString::fromLatin1(c.entry));
            return kBoxYes;
        });
        const int before = window->AutoHide().Seconds();
        TTAPIPopupMenu& menu = window->PopupMenu();
        menu.SetPopupComponent(&window->List());
        // Popup runs PreparePopup, which hides the edit and symbol items and leaves the hide-time
        // item as the only visible one.
        menu.Popup(window->mapToGlobal(QPoint(20, 40)));
        EXPECT_EQ(menu.Banner()->Caption(), u"Aus!");
        QList<QAction*> shown;
        for (QAction* item : menu.actions()) {
            if (item->isVisible())
                shown.append(item);
        }
        ASSERT_EQ(shown.size(), 1) << "the edit items are hidden";
        auto* ask = static_cast<ToxMenuItem*>(shown.front());
        EXPECT_EQ(ask->Tag(), 1);
        EXPECT_EQ(ask->text(), kAskHideTimeCaption);
        menu.close();
        // The menu is closed first; triggering the item then reaches AskHideTime through the
        // menu's callback.
        ask->trigger();
        SetBoxAnswerHook({});
        EXPECT_EQ(caption, u"Eingabe");
        EXPECT_EQ(prefill, QString::number(before));
        EXPECT_EQ(window->AutoHide().Seconds(), c.seconds);
        // The value is stored in the user mode settings under TQNNotifier.AutoHide.
        EXPECT_EQ(ReadUserModeInteger(u"TQNNotifier.AutoHide"_qs, -1), c.seconds);
        EXPECT_EQ(window->AutoHide().Counting(), c.seconds != 0);
    }
}

TEST_F(Notifier, PassingMouseNeverTakesTheFocusAClickDoes)
{
    Notify(u"Anruf"_qs);
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    QWidget* viewport = window->List().viewport();
    const QPointF at(20, 10);
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move with no button reaches the filter but only touches the countdown, so the other window
    // stays active.
    QApplication::sendEvent(viewport, &move);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), window.get());
}

// A press on a mail or web link opens it; only a press beside the links drags the sender out.
TEST_F(Notifier, APressOnALinkStartsNoDrag)
{
    auto launcher = std::make_shared<test::RecordingLauncher>();
    TShellOpener opener(launcher);
    window->List().SetShellOpener(&opener);
    int drags = 0;
    window->SetDragStarter([&](QDrag&) { ++drags; });
    Notify(u"<A href=\"mailto:eva@example.org\">Eva</A> ruft an, bitte zurückrufen"_qs);
    QApplication::processEvents();
    TMessageListView& list = window->List();
    QWidget* viewport = list.viewport();
    const QRect line = list.visualRect(list.model()->index(0, 0));
    std::optional<QPoint> onLink, beside;
    // Walks along the line in 2 px steps: first the first point on the link, then a point off the
    // link more than 40 px past it.
    for (int x = line.left(); x < line.right(); x += 2) {
        const QPoint point(x, line.center().y());
        if (!list.AnchorAt(point).isEmpty())
            onLink = onLink.value_or(point);
        else if (onLink && !beside && x > onLink->x() + 40)
            beside = point;
    }
    ASSERT_TRUE(onLink && beside);

    const struct {
        const char* name;
        QPoint at;
        int drags;
        size_t opened;
    } cases[] = {{"on the link", *onLink, 0, 1}, {"beside it", *beside, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second move goes further than the drag distance, while the first, 1 px, stays below
        // it.
        const QPoint away = c.at + QPoint(0, QApplication::startDragDistance() + 2);
        auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, c.at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, c.at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(opener.WaitIdle(5000));
        EXPECT_EQ(drags, c.drags);
        // The counts are not reset between cases: the link opens once in the first case, and the
        // second case adds one drag but no further open.
        EXPECT_EQ(launcher->Calls().size(), c.opened);
    }
}

TEST_F(Notifier, HideStoresTheGeometryAndTheNextShowTakesItsSize)
{
    Notify(u"Anruf"_qs);
    window->resize(420, 300);
    // close() hides the window, and the hide saves its size and position under the client root.
    window->close();
    const QString root = GetClientRoot();
    auto stored = [&](const char* key) { return ReadUserModeInteger(u"QNNotifier."_qs + QLatin1StringView(key), -999, root); };
    EXPECT_EQ(stored("Width"), 420);
    EXPECT_EQ(stored("Height"), 300);
    EXPECT_EQ(stored("Left"), window->x());
    EXPECT_EQ(stored("Top"), window->y());
    EXPECT_EQ(stored("MontorNum"), 0);

    struct Case {
        int width;
        int height;
        QSize expected;
    } cases[] = {{420, 300, {420, 300}}, {0, -20, TQNNotifier::kDesignSize}, {90000, 300, {ReadMonitorLayout().front().workArea.width(), 300}}};
    for (const Case& c : cases) {
        WriteUserModeInteger(u"QNNotifier.Width"_qs, c.width, root);
        WriteUserModeInteger(u"QNNotifier.Height"_qs, c.height, root);
        TQNNotifier next;
        const QPoint placed = next.pos();
        next.ShowNotifier();
        EXPECT_EQ(next.size(), c.expected) << c.width;
        // The show after PlaceTopRight leaves the top where construction put it, because only the
        // size is loaded.
        EXPECT_EQ(next.pos().y(), placed.y()) << "the position is not restored";
        EXPECT_TRUE(ReadMonitorLayout().front().workArea.contains(next.frameGeometry())) << "kept on screen";
        next.close();
    }
}

TEST_F(Notifier, TitleDragStopsTheCountdownAndEndsInsideTheWorkArea)
{
    window->AutoHide().SetSeconds(30);
    Notify(u"Anruf"_qs);
    ASSERT_TRUE(window->AutoHide().Counting());
    QWidget* title = window->findChild<QWidget*>(u"TOPP"_qs);
    auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, title->mapFromGlobal(QPointF(global)), QPointF(global),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(title, &event);
    };
    const QPoint grab = title->mapToGlobal(QPoint(40, 10));
    // A press on the title stops the countdown through TitlePressed and activates the window.
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    EXPECT_FALSE(window->AutoHide().Counting());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), window.get()) << "a press activates";
    send(QEvent::MouseMove, grab + QPoint(5000, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(5000, 0), Qt::NoButton);
    const QRect work = ReadMonitorLayout().front().workArea;
    // A move of 5000 px to the right ends with the frame's right edge on the work area's right
    // edge.
    EXPECT_EQ(window->frameGeometry().right(), work.right());
}

} // namespace
