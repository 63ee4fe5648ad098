/*
 * Checks the telephony window TTapiClient2 from the outside. A fixture builds the window with a
 * hub that records every Send into a vector and takes its registration from a flag the test can
 * flip, and with a sound output that keeps each wave it is asked to play. Tests click the window's
 * buttons, feed it server messages through DispatchServerMessage, and send its widgets mouse, drag
 * and drop events directly. They then read back what was sent, played, stored in the user-mode
 * settings or shown. MakeDialing gives the dial animation a tick that only the test moves forward,
 * so each DialAnimationTick call sees exactly the time the test set.
 */
#include "phonedesk/tapiclient2.h"

#include "foundation/ini/usermode.h"
#include "tests/support/lookprobe.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "phonedesk/journal/callview.h"
#include "phonedesk/journal/cliprecords.h"
#include "phonedesk/historyfile.h"
#include "phonedesk/historymenu.h"
#include "phonedesk/historysounds.h"
#include "phonedesk/numberfield.h"
#include "phonedesk/servermessage.h"
#include "phonedesk/traymenu.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/ownermenus/banner.h"
#include "uikit/ownermenus/menuitem.h"
#include "uikit/widgets/htmllabel.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/sound/soundoutput.h"
#include "uikit/sound/wavedata.h"
#include "uikit/windows/sizegrip.h"
#include "uikit/screens/formplacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QCursor>
#include <QDropEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QMimeData>
#include <QtEndian>

#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// One recorded Send call: the command, its request number, and the value stored under
// hub::value::Number in the values it carried.
struct Sent {
    qint32 command;
    qint32 requestNumber;
    QString number;
};

// A hub that records what the window sends.
struct RecordingHub : IHubLink {
    // Points into the fixture, so the test sees each send even though the window owns the hub
    // through its options.
    std::vector<Sent>* sent;
    // Shared with the fixture's flag, so a test can take the registration away while the window
    // runs.
    bool* registered;
    // Counts the TryRegister calls, which lets the keep-alive test check one try per tick.
    int* tries;
    bool IsRegistered() const override { return *registered; }
    // Every call counts as a try, and it succeeds only when the fixture's flag already says
    // registered.
    bool TryRegister() override
    {
        ++*tries;
        return *registered;
    }
    void Send(qint32 command, qint32 requestNumber, const TStreamStorage& values) override
    {
        // Keeps only the number from the values; the other fields of a message are not checked
        // here.
        sent->push_back({command, requestNumber, values.ReadString(hub::value::Number)});
    }
    // Nothing arrives through the hub, so tests hand server messages to the window with
    // DispatchServerMessage instead.
    void SetOnMessage(TOnMessage) override {}
};

// An output that keeps what it was given to play.
struct RecordingSound : ISoundOutput {
    std::vector<QByteArray> played;
    // Waves are kept in the order they were played, so tests can compare index 0 and index 1 with
    // the expected sounds.
    void Play(QByteArray wav) override { played.push_back(std::move(wav)); }
};

struct TapiWindow : ::testing::Test {
    // Gives a scratch directory through env.path, used here for the desktop entry.
    test::TempEnv env;
    // Shared with the window through the options, so played waves stay readable after being handed
    // over.
    std::shared_ptr<RecordingSound> sound = std::make_shared<RecordingSound>();
    std::vector<Sent> sent;
    // Starts registered, so CheckTick sends a registration check rather than trying to register.
    bool registered = true;
    int tries = 0;

    // The adjust step runs after the defaults are set, so it can replace any of them, for example
    // tickCount or startSetup.
    std::unique_ptr<TTapiClient2> Make(const std::function<void(TTapiClientOptions&)>& adjust = {})
    {
        auto hub = std::make_unique<RecordingHub>();
        hub->sent = &sent;
        hub->registered = &registered;
        hub->tries = &tries;
        TTapiClientOptions options;
        options.hub = std::move(hub);
        options.version = u"1.2.3"_qs;
        // No tray icon, so the result doesn't depend on the desktop, while TrayMenu() still gives
        // the tray's menu to the tests.
        options.useTray = false;
        options.sound = sound;
        if (adjust)
            adjust(options);
        return std::make_unique<TTapiClient2>(std::move(options));
    }

    // Milliseconds of the fake clock; tests add 50 per step, because the animation takes at most
    // one step per 50 ms.
    qint64 tick = 1000;
    // A shown window whose dial animation runs on the test's tick, dialing 030 123.
    std::unique_ptr<TTapiClient2> MakeDialing()
    {
        // The window's clock reads the fixture's tick, so time stands still until a test adds to
        // it.
        auto window = Make([this](TTapiClientOptions& options) { options.tickCount = [this] { return tick; }; });
        window->show();
        window->SetNumber(u"030 123"_qs);
        // The number holds digits, so this click hangs up, dials and starts the animation panel.
        window->findChild<QPushButton*>(u"DialButtonX"_qs)->click();
        return window;
    }
};

TEST_F(TapiWindow, TheLookReachesTheWindowItsPanelsFieldsAndButtons)
{
    // Each rule names a class, or a class and a child's object name, and sets a property, for
    // example clYellow on the bottom panel PC arriving there as QColor(255, 255, 0).
    test::TLookProbe look("TTapiClient2<>Font.Name=Verdana\r\n"
                          "TTapiClient2.PC<>Color=clYellow\r\n"
                          "TFlatSpeedButton<>Color=clLime\r\n"
                          "TEdit<>Color=clAqua\r\n"
                          "TButton<>Font.Color=clRed\r\n"
                          "TVZHTM<>Font.Color=clNavy\r\n"
                          "TFlatPanel<>Color=clSilver\r\n");
    auto window = Make();
    // Looks a child up by its object name, which is also the name the look's rules use.
    auto part = [&window](const char* name) { return window->findChild<QWidget*>(QLatin1StringView(name)); };
    EXPECT_EQ(window->font().family(), u"Verdana"_qs);
    EXPECT_EQ(part("PC")->palette().color(QPalette::Window), QColor(255, 255, 0));
    // All three tool buttons take the TFlatSpeedButton rule.
    for (const char* name : {"FlatSpeedButton1", "StopButtonX", "FMaps"})
        EXPECT_EQ(part(name)->palette().color(QPalette::Button), QColor(0, 255, 0)) << name;
    EXPECT_EQ(part("PhoneNumber2")->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(part("DialButtonX")->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    // The HTML label's font colour is compared as a TColor, not read from a palette role.
    EXPECT_EQ(window->findChild<THtmlLabel*>(u"HTMLabelStatus"_qs)->FontColor(), TColor(0x800000));
    EXPECT_EQ(part("FlatPanel1")->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(TapiWindow, DialHangsUpFirstAndTextWithoutNumberOnlyHangsUp)
{
    auto window = Make();
    EXPECT_EQ(MainForm(), window.get()); // placement and dialog parents go by it
    auto* dial = window->findChild<QPushButton*>(u"DialButtonX"_qs);
    ASSERT_TRUE(dial);
    // An empty number field leaves the dial button disabled.
    EXPECT_FALSE(dial->isEnabled());

    window->SetNumber(u"Firma ABC"_qs);
    EXPECT_TRUE(dial->isEnabled());
    // A text without digits enables the button, but the status keeps showing the version.
    EXPECT_EQ(window->Status(), window->VersionText());
    dial->click();
    ASSERT_EQ(sent.size(), 1u) << "no number: the click hangs up and dials nothing";
    EXPECT_EQ(sent[0].command, hub::command::HangUp);
    EXPECT_FALSE(dial->isHidden()) << "no dial animation";
    sent.clear();

    window->SetNumber(u"Müller 017/123-456 (mobil)"_qs);
    // The digits are pulled out of the text, so "017/123-456 (mobil)" gives 017123456, and that
    // number is shown in the status.
    EXPECT_EQ(window->Status(), u"</b>Nummer erkannt: <b><FONT color=\"#0080FF\">017123456"_qs);
    // isVisible is true only inside a shown window, so the button's hiding can be checked only
    // after show().
    window->show();
    auto* field = window->findChild<QLineEdit*>(u"PhoneNumber2"_qs);
    const QRect fieldBefore = field->geometry();
    dial->click();
    QApplication::processEvents();
    EXPECT_FALSE(dial->isVisible()) << "the animation stands in for the button";
    EXPECT_EQ(field->geometry(), fieldBefore) << "the number field keeps its size while dialing";
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, hub::command::HangUp);
    EXPECT_EQ(sent[1].command, hub::command::Dial);
    // The dial goes out with request number 0 and the recognised digits only.
    EXPECT_EQ(sent[1].requestNumber, 0);
    EXPECT_EQ(sent[1].number, u"017123456"_qs);
    EXPECT_TRUE(window->Status().contains(u"wird gewählt..."_qs));
    // A running dial blocks the button until a state message comes.
    EXPECT_FALSE(dial->isEnabled());
    dial->click();
    EXPECT_EQ(sent.size(), 2u) << "a click during a dial does nothing";
    // A state message clears the busy mark and enables the button again.
    window->UpdateDialState(false);
    EXPECT_TRUE(dial->isEnabled());
}

// Once the call state is known the panel slides down off the dial button, 4 pixels per 50 ms,
// and the button shows under it all the while.
TEST_F(TapiWindow, DialPanelSlidesOffTheShownButton)
{
    auto window = MakeDialing();
    auto* dial = window->findChild<QPushButton*>(u"DialButtonX"_qs);
    auto* panel = window->findChild<QFrame*>(u"FlatPanel1"_qs);
    ASSERT_TRUE(dial && panel);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(dial->isVisible());
    // One step while the state is still unknown only swings the handset.
    tick += 50;
    window->DialAnimationTick();
    EXPECT_FALSE(dial->isVisible()) << "swinging: the panel stands in for the button";

    // From here the state is known, so the next steps slide the panel down.
    window->UpdateDialState(false);
    const int top = panel->y();
    // The tick has not moved since the last step, so this call falls inside the 50 ms gate and
    // leaves the panel where it is.
    window->DialAnimationTick();
    EXPECT_EQ(panel->y(), top) << "less than 50 ms after the last step";
    int steps = 0;
    // Capped at 100 steps, so a panel that never hides fails the test instead of looping forever.
    while (panel->isVisible() && steps < 100) {
        tick += 50;
        window->DialAnimationTick();
        ++steps;
        EXPECT_TRUE(dial->isVisible()) << "step " << steps;
        if (panel->isVisible()) {
            EXPECT_EQ(panel->y(), top + 4 * steps);
        }
    }
    // The panel hides once it has moved past the button: a 30-pixel button takes (30 + 3) / 4 = 8
    // steps, since after 7 it is 28 pixels down and after 8 it is 32.
    EXPECT_EQ(steps, (dial->height() + 3) / 4);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(dial->isEnabled());
}

TEST_F(TapiWindow, KeepAliveSendsWhileRegisteredAndTriesOnceWhenNot)
{
    auto window = Make();
    // Registered: one tick sends one registration check and puts the version into the status.
    window->CheckTick();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, hub::command::CheckRegistration);
    EXPECT_EQ(window->Status(), u"TAPI </b><FONT color=\"#0080FF\">Version: <b>1.2.3"_qs);

    registered = false;
    // Not registered: each tick makes one try to register and sends nothing.
    window->CheckTick();
    window->CheckTick();
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(TapiWindow, StoredSizesAreKeptWithinTheMinimumAndTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Zero gives the default size, a huge size is cut to the primary screen's work area, and a
    // negative size is raised to the minimum of 150 by 25 + 87 + 20.
    const struct {
        int width, height;
        QSize expected;
    } cases[] = {
        {0, 0, QSize(519, 438)},
        {600, 500, QSize(600, 500)},
        {100000, 100000, area.size()},
        {-5, -5, QSize(150, 25 + 87 + 20)},
    };
    for (const auto& c : cases) {
        // Written before the window is built, because the window reads its size while it is being
        // constructed.
        WriteUserModeInteger(u"TTapiClient2.Width"_qs, c.width);
        WriteUserModeInteger(u"TTapiClient2.Height"_qs, c.height);
        auto window = Make();
        EXPECT_EQ(window->size(), c.expected) << c.width;
    }
    // The private function is written back on every start.
    EXPECT_TRUE(ReadUserModeString(u"TTapiClient2.PrivateFunction"_qs, {}).size() > 0);
}

TEST_F(TapiWindow, HistoryDeleteAndAddPlayTheirOwnSoundsAndAPickIsSilent)
{
    const THistoryFile file;
    // Saved before the window exists, so the history menu finds both entries.
    ASSERT_TRUE(file.Save({HistoryEntry(u"Müller"_qs, u"0301"_qs), HistoryEntry(u"Meier"_qs, u"0402"_qs)}));
    auto window = Make();
    auto* history = window->findChild<THistoryMenu*>();
    ASSERT_TRUE(history);
    // Fills the menu from the file, which gives ItemClicked entries to act on without showing the
    // menu.
    history->PreparePopup();

    // A plain click on index 1 puts Meier's name and number, joined by a space, into the field and
    // plays nothing.
    history->ItemClicked(1, Qt::NoModifier);
    EXPECT_EQ(window->Number(), u"Meier 0402"_qs);
    EXPECT_TRUE(sound->played.empty());

    // Shift deletes entry 0 from the file and plays the sound for a deleted entry.
    history->ItemClicked(0, Qt::ShiftModifier);
    EXPECT_EQ(file.Load(), QStringList{HistoryEntry(u"Meier"_qs, u"0402"_qs)});
    ASSERT_EQ(sound->played.size(), 1u);
    EXPECT_EQ(sound->played[0], HistoryDeletedSound());

    // currentRecord supplies the record to add; index -1 then adds it at the head of the file.
    history->currentRecord = [] { return THistoryMenu::TRecord{u"Neu"_qs, u"0503"_qs}; };
    history->ItemClicked(-1, Qt::NoModifier);
    EXPECT_EQ(file.Load().value(0), HistoryEntry(u"Neu"_qs, u"0503"_qs));
    ASSERT_EQ(sound->played.size(), 2u);
    EXPECT_EQ(sound->played[1], HistoryAddedSound());
    EXPECT_NE(HistoryAddedSound(), HistoryDeletedSound());
}

// With no entries the menu holds one item, shorter than the banner's caption: the menu grows.
TEST_F(TapiWindow, EmptyHistoryMenuShowsItsWholeBanner)
{
    auto window = Make();
    auto* history = window->findChild<THistoryMenu*>();
    ASSERT_TRUE(history);
    // Shown so that it gets its real height, then hidden so the menu does not stay open for later
    // checks.
    history->Popup(QPoint(10, 10));
    const int height = history->height();
    history->hide();
    ASSERT_EQ(history->Banner()->Caption(), u"Historie"_qs);
    ASSERT_EQ(history->actions().size(), TTextoxPopupMenu::FixedItemCount + 1);
    const QFontMetrics metrics(history->Banner()->Font()->ToQFont());
    // The menu must be at least the caption's text width plus 10 pixels tall.
    EXPECT_GE(height, metrics.horizontalAdvance(u"Historie"_qs) + 10);
}

TEST_F(TapiWindow, TheNumberFieldTakesADraggedRecordAsACopy)
{
    auto window = Make();
    auto* field = window->findChild<QLineEdit*>(u"PhoneNumber2"_qs);
    ASSERT_TRUE(field);
    QMimeData data;
    // The mime data holds only the drag record with one number and name, and no plain text.
    ASSERT_TRUE(SetDragRecord(data, QString::fromLatin1(kMessageDataName),
                              WriteClipRecords({{u"030 5551"_qs, u"Müller"_qs}})));
    // Offers both copy and move, so the field is free to choose which one it takes.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a record without text is taken as well";
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop asks for a move; the field turns it into a copy, so the source keeps its record.
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(field, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // The name comes first, then the number.
    EXPECT_EQ(window->Number(), u"Müller 030 5551"_qs);
}

// Sends a mouse event straight to the widget. A move carries no button of its own, only the held
// buttons, while a press or release names the left button; the local position is mapped from the
// global one.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(TapiWindow, ShowsAtTheCursorMovesByItsPanelsAndResizesFromItsEdges)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = Make();
    // Placed before the first show, which puts the window's corner at the cursor.
    QCursor::setPos(work.topLeft() + QPoint(40, 30));
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), work.topLeft() + QPoint(40, 30)) << "shown with its corner at the cursor";
    EXPECT_TRUE(window->Blinking());
    ASSERT_TRUE(window->isActiveWindow());

    // A command 13 near the screen's corner keeps the whole window on the screen.
    QCursor::setPos(work.bottomRight() - QPoint(10, 10));
    window->ShowWithNumber(u"0301"_qs);
    // The frame's bottom right lands on the work area's bottom right, so the window was moved back
    // fully inside.
    EXPECT_EQ(window->frameGeometry().bottomRight(), work.bottomRight());

    auto* caption = window->findChild<QWidget*>(u"TOPP"_qs);
    auto* bottom = window->findChild<QWidget*>(u"PC"_qs);
    ASSERT_TRUE(caption && bottom);
    window->move(work.topLeft() + QPoint(100, 100));
    const QPoint grip = caption->mapToGlobal(QPoint(100, 18)); // below the top edge's resize zone
    SendMouse(caption, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    SendMouse(caption, QEvent::MouseMove, grip + QPoint(30, 20), Qt::LeftButton);
    // The window follows the drag by the same 30 and 20 pixels.
    EXPECT_EQ(window->pos(), work.topLeft() + QPoint(130, 120));
    // Dragged 500 pixels left it would leave the work area; after the release only x is pulled
    // back to the left edge, and y stays at 100.
    SendMouse(caption, QEvent::MouseMove, grip - QPoint(500, 0), Qt::LeftButton);
    SendMouse(caption, QEvent::MouseButtonRelease, grip - QPoint(500, 0), Qt::NoButton);
    EXPECT_EQ(window->pos(), QPoint(work.left(), work.top() + 100)) << "pulled back into the work area";

    const QPoint panelPoint = bottom->mapToGlobal(QPoint(bottom->width() / 2, bottom->height() / 2));
    SendMouse(bottom, QEvent::MouseButtonPress, panelPoint, Qt::LeftButton);
    SendMouse(bottom, QEvent::MouseMove, panelPoint + QPoint(10, 5), Qt::LeftButton);
    SendMouse(bottom, QEvent::MouseButtonRelease, panelPoint + QPoint(10, 5), Qt::NoButton);
    // The bottom panel moves the window the same way, 10 and 5 pixels from where the caption left
    // it.
    EXPECT_EQ(window->pos(), QPoint(work.left() + 10, work.top() + 105));

    // The right edge resizes the borderless window; the minimum width holds.
    const QSize before = window->size();
    const QPoint edge = window->mapToGlobal(QPoint(window->width() - 3, window->height() / 2));
    // A move without buttons 3 pixels inside the right edge only sets the resize cursor.
    SendMouse(window.get(), QEvent::MouseMove, edge, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
    SendMouse(window.get(), QEvent::MouseButtonPress, edge, Qt::LeftButton);
    SendMouse(window.get(), QEvent::MouseMove, edge + QPoint(40, 0), Qt::LeftButton);
    SendMouse(window.get(), QEvent::MouseButtonRelease, edge + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ(window->size(), before + QSize(40, 0));
    SendMouse(window.get(), QEvent::MouseButtonPress, edge + QPoint(40, 0), Qt::LeftButton);
    // A drag 2000 pixels to the left stops at the minimum width of 150.
    SendMouse(window.get(), QEvent::MouseMove, edge - QPoint(2000, 0), Qt::LeftButton);
    SendMouse(window.get(), QEvent::MouseButtonRelease, edge - QPoint(2000, 0), Qt::NoButton);
    EXPECT_EQ(window->width(), 150);
    EXPECT_TRUE(window->findChild<TSizeGrip*>());
}

// The captions a user sees, separators as "-".
QStringList VisibleCaptions(const QMenu& menu)
{
    // Hidden actions are left out, so menus compare by what a user sees, whatever they keep
    // hidden.
    QStringList captions;
    for (const QAction* action : menu.actions()) {
        if (action->isVisible())
            captions << (action->isSeparator() ? u"-"_qs : action->text());
    }
    return captions;
}

TEST_F(TapiWindow, HistoryMenuShowsTheEntriesUnderItsBannerAndAPickFillsTheField)
{
    const THistoryFile file;
    const QString mueller = HistoryEntry(u"Müller"_qs, u"0301"_qs);
    // The second name holds markup and an ampersand, and the expected caption is taken from the
    // file as it was stored.
    ASSERT_TRUE(file.Save({mueller, HistoryEntry(u"A <i>&</i>"_qs, u"0402"_qs)}));
    auto window = Make();
    auto* history = window->findChild<THistoryMenu*>();
    ASSERT_TRUE(history);
    for (int popup = 0; popup < 2; ++popup) { // rebuilt, not added to, on every popup
        history->Popup(QPoint(10, 10));
        EXPECT_EQ(VisibleCaptions(*history),
                  (QStringList{mueller, file.Load().value(1), u"-"_qs,
                               u"Eintrag aus der oberen Liste dazu<br><FONT color=\"#808080\">Eintrag löschen:<br>"
                               "Shift-Taste beim Klick halten"_qs}));
        EXPECT_EQ(history->BannerCaption(), u"Historie"_qs);
        history->hide();
    }
    history->Popup(QPoint(10, 10));
    // The entries come right after the fixed items, so FixedItemCount + 1 is the second entry, the
    // one with the markup.
    history->actions().at(TTextoxPopupMenu::FixedItemCount + 1)->trigger();
    // The markup reaches the number field unchanged.
    EXPECT_EQ(window->Number(), u"A <i>&</i> 0402"_qs);
    EXPECT_TRUE(sound->played.empty());
}

TEST_F(TapiWindow, TrayMenuItemsAndTheirActions)
{
    int setups = 0;
    QStringList boxes;
    // The box hook's answer: 2 is taken as no and 1 as yes by the quit item.
    int answer = 2;
    // Every message box is answered at once with the current answer and its text is recorded, so
    // no box waits for a user.
    SetBoxAnswerHook([&](THtmlMessageBox& box) {
        boxes << box.MessageLabel()->HTMLText();
        return std::optional<int>(answer);
    });
    auto made = Make([&](TTapiClientOptions& options) { options.startSetup = [&] { ++setups; }; });
    TTapiClient2& window = *made;
    TTrayMenu* menu = window.TrayMenu();
    ASSERT_TRUE(menu);
    menu->Popup(QPoint(10, 10));
    EXPECT_EQ(VisibleCaptions(*menu), (QStringList{u"<b>Wählfenster öffnen</b>"_qs, u"-"_qs, u"TAPI einstellen"_qs,
                                                   u"Desktop-Verknüpfung erstellen"_qs, u"-"_qs,
                                                   u"Beenden (nicht erforderlich)"_qs}));
    EXPECT_EQ(menu->BannerCaption(), u"TAPI"_qs);
    // Finds a visible owner-drawn item by its tag, or null when there is none.
    auto item = [&](int tag) {
        for (QAction* action : menu->actions()) {
            auto* owned = qobject_cast<ToxMenuItem*>(action);
            if (owned && owned->isVisible() && owned->Tag() == tag)
                return owned;
        }
        return static_cast<ToxMenuItem*>(nullptr);
    };
    ASSERT_TRUE(item(TTrayMenu::kOpen));
    EXPECT_TRUE(item(TTrayMenu::kOpen)->Default());
    menu->hide();

    // The setup item calls startSetup once.
    item(TTrayMenu::kSetup)->trigger();
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(window.Blinking()) << "every item first blinks the window";

    item(TTrayMenu::kOpen)->trigger();
    EXPECT_TRUE(window.isVisible());

    // The quit item asks first, and answer 2 leaves the window open.
    item(TTrayMenu::kQuit)->trigger();
    EXPECT_EQ(boxes, QStringList{u"<b>Wirklich</b> beenden?"_qs});
    EXPECT_TRUE(window.isVisible()) << "answered no";
    answer = 1;
    // Answer 1 confirms, and the window hides.
    item(TTrayMenu::kQuit)->trigger();
    EXPECT_FALSE(window.isVisible());
    // Cleared, because the hook captures this test's locals by reference.
    SetBoxAnswerHook({});
}

TEST_F(TapiWindow, StatusLineShowsItsPictures)
{
    auto window = Make();
    window->show();
    auto* status = window->findChild<QWidget*>(u"HTMLabelStatus"_qs);
    ASSERT_TRUE(status);
    // The picture of the handset is the only thing in this blue.
    const auto bluePixels = [&] {
        const QImage shot = status->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Counts strongly blue pixels with little red and a middling green, which marks
                // the handset picture.
                count += c.blue() > 200 && c.red() < 60 && c.green() > 90 && c.green() < 170;
            }
        return count;
    };
    // Plain text has no picture in it.
    window->SetStatus(u"Leerlauf"_qs);
    EXPECT_EQ(bluePixels(), 0);
    // idx:0 draws image 0 of the status images inside the text.
    window->SetStatus(u"Bitte Hörer abnehmen.. <IMG src=\"idx:0\">"_qs);
    EXPECT_GT(bluePixels(), 10);
}

// Builds a server message marked as router data, with an event type and the local and remote
// numbers. The tests use 2 for a ring, 3 for a connect and 4 for a disconnect.
TStreamStorage RouterEvent(int event, const QString& local = {}, const QString& remote = {})
{
    TStreamStorage data;
    data.WriteBoolean(hub::value::FritzData, true);
    data.WriteInteger(hub::value::FritzEventType, event);
    data.WriteString(hub::value::FritzLocalNumber, local);
    data.WriteString(hub::value::FritzRemoteNumber, remote);
    return data;
}

// A RING on the private line shows its label whole at the bottom right, inside the window;
// a DISCONNECT takes it away.
TEST_F(TapiWindow, ARingShowsThePrivateLineWholeAtTheBottomRight)
{
    auto window = Make();
    window->show();
    auto* label = window->findChild<THtmlLabel*>(u"HLPrivate"_qs);
    auto* status = window->findChild<THtmlLabel*>(u"HTMLabelStatus"_qs);
    ASSERT_TRUE(label && status);
    // A ring on the private line, from a number longer than the local one.
    DispatchServerMessage(RouterEvent(2, u"0301234567"_qs, u"0401234567890"_qs), *window);
    QApplication::processEvents();
    // Measured with 10000 pixels of room, so the text is compared at its full width.
    const THtmlDrawResult text = label->MeasureText(10000);
    EXPECT_GE(label->width(), text.sizeX) << "the label is as wide as its text";
    EXPECT_GE(label->height(), text.sizeY);
    const QRect placed(label->mapTo(window.get(), QPoint(0, 0)), label->size());
    EXPECT_TRUE(window->rect().contains(placed)) << "inside the window";
    EXPECT_GT(placed.left(), window->width() / 2) << "at the right";
    EXPECT_GT(placed.top(), window->height() - 87) << "in the bottom panel";
    // The label must not cover the status line.
    EXPECT_FALSE(placed.intersects(QRect(status->mapTo(window.get(), QPoint(0, 0)), status->size())));

    // A disconnect empties the label.
    DispatchServerMessage(RouterEvent(4), *window);
    EXPECT_TRUE(label->HTMLText().isEmpty());
}

// The tray menu's shortcut starts the program with arguments built from its own first three.
TEST_F(TapiWindow, TheDesktopShortcutCarriesTheProgramsArguments)
{
    const QString desktop = env.path(u"Desktop"_qs);
    ASSERT_TRUE(QDir().mkpath(desktop));
    // Points the shortcut at the scratch directory instead of the user's desktop.
    qputenv("QN_DESKTOP_DIR", desktop.toUtf8());
    QStringList boxes;
    SetBoxAnswerHook([&](THtmlMessageBox& box) {
        boxes << box.MessageLabel()->HTMLText();
        return std::optional<int>(1);
    });
    auto window = Make([](TTapiClientOptions& options) {
        // Four arguments, of which only the first three go into the shortcut.
        options.arguments = {u"/srv/ablage"_qs, u"Meier"_qs, u"Berlin"_qs, u"vierte"_qs};
    });
    // Calls the shortcut action directly, without opening the tray menu.
    window->TrayMenu()->onShortcut();
    SetBoxAnswerHook({});
    // Removed again so that later tests use the real desktop location.
    qunsetenv("QN_DESKTOP_DIR");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"Die Verknüpfung wurde auf dem Desktop"_qs)) << boxes[0].toStdString();
    QFile entry(desktop + u"/QN-Tapi.desktop"_qs);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The first argument gets a trailing slash and the fourth is dropped.
    EXPECT_TRUE(text.contains(u" /srv/ablage/ Meier Berlin\n"_qs)) << text.toStdString();
}

// After a router CONNECT the dial button shows enabled, but its busy mark still blocks a click
// until a state message says the call is no longer connected.
TEST_F(TapiWindow, AfterARouterConnectTheDialButtonIsEnabledButBlocked)
{
    auto window = MakeDialing();
    auto* dial = window->findChild<QPushButton*>(u"DialButtonX"_qs);
    auto* panel = window->findChild<QFrame*>(u"FlatPanel1"_qs);
    ASSERT_TRUE(dial && panel);
    // Clears the hang-up and dial that MakeDialing sent, so any later send comes from the clicks
    // below.
    sent.clear();
    DispatchServerMessage(RouterEvent(3), *window);
    // Runs the animation until the panel is gone, at most 100 steps.
    for (int step = 0; step < 100 && panel->isVisible(); ++step) {
        tick += 50;
        window->DialAnimationTick();
    }
    ASSERT_FALSE(panel->isVisible());
    EXPECT_TRUE(dial->isVisible());
    EXPECT_TRUE(dial->isEnabled()) << "enabled, not greyed";
    // Connected: the click sends nothing, although the button looks enabled.
    dial->click();
    EXPECT_TRUE(sent.empty()) << "the busy mark blocks the click";

    // A disconnect clears the busy mark, so the next click hangs up and dials again.
    DispatchServerMessage(RouterEvent(4), *window);
    EXPECT_TRUE(dial->isEnabled());
    dial->click();
    EXPECT_FALSE(sent.empty()) << "no longer connected: the button dials again";
}

// The window's shape leaves out the five pixels along its top and left edges, and the journal
// lies right of them.
TEST_F(TapiWindow, TheWindowShapeStartsFiveFromTheCorner)
{
    auto window = Make();
    window->show();
    // Read after show, once the window has its size and its shape.
    const QRegion shape = window->mask();
    const struct {
        QPoint point;
        bool inside;
    } cases[] = {
        {{2, 100}, false}, {{4, 100}, false}, {{100, 4}, false}, {{5, 100}, true}, {{100, 5}, true},
        {{window->width() - 1, 100}, true}, {{100, window->height() - 1}, true}, {{6, 6}, true}, {{0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape.contains(c.point), c.inside) << c.point.x() << "," << c.point.y();
    // Nothing of the journal under the edge that the shape leaves out.
    EXPECT_GE(window->Journal()->mapTo(window.get(), QPoint(0, 0)).x(), kWindowShapeInset);
}

// A session's end (SIGTERM) runs the close step: the size is stored.
TEST_F(TapiWindow, ASessionsEndStoresTheWindowsSize)
{
    auto window = Make();
    window->show();
    // Resized after show, so the stored size has to come from the window's size at the session's
    // end.
    window->resize(600, 480);
    window->EndSession();
    EXPECT_EQ(ReadUserModeInteger(u"TTapiClient2.Width"_qs, 0), 600);
    EXPECT_EQ(ReadUserModeInteger(u"TTapiClient2.Height"_qs, 0), 480);
}

// At the default size and font: the number field shows its whole hint, and the handset of the
// dial animation never covers the panel's text.
TEST_F(TapiWindow, TheNumberHintAndTheDialTextShowWhole)
{
    auto dialing = MakeDialing();
    // Lets the layout settle before the hint's room is measured.
    QApplication::processEvents();
    auto* field = dialing->findChild<TNumberField*>(u"PhoneNumber2"_qs);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Hint(), u"  Eingabe oder  Drag & Drop, Namen sind erlaubt"_qs);
    const QRect hintRect = field->HintRect();
    // The hint, wrapped inside the field's hint rectangle, must fit within that rectangle.
    const QRect needed = QFontMetrics(field->HintFont())
                             .boundingRect(hintRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, field->Hint());
    EXPECT_TRUE(hintRect.contains(needed)) << "needs " << needed.width() << "x" << needed.height() << ", has "
                                           << hintRect.width() << "x" << hintRect.height();

    auto* panel = dialing->findChild<QFrame*>(u"FlatPanel1"_qs);
    auto* picture = dialing->findChild<QLabel*>(u"Image1"_qs);
    auto* label = dialing->findChild<QLabel*>(u"LBX"_qs);
    ASSERT_TRUE(panel && picture && label);
    // The label's text as one line, starting at the label's position inside the panel.
    const QRect text(label->pos(), QFontMetrics(label->font()).size(0, label->text()));
    EXPECT_TRUE(panel->rect().contains(text)) << "the text lies inside the panel";
    // No state message comes, so for 60 steps of 50 ms the handset keeps swinging and must stay
    // clear of the text the whole time.
    for (int step = 0; step < 60; ++step) {
        EXPECT_FALSE(picture->geometry().intersects(text)) << "step " << step;
        tick += 50;
        dialing->DialAnimationTick();
    }
}

TEST(HistorySounds, AreWellFormedPcmWaves)
{
    for (const QByteArray& wav : {HistoryDeletedSound(), HistoryAddedSound(), ToneWave(1000, 0)}) {
        // A canonical header takes 44 bytes, and every check below reads inside it.
        ASSERT_GE(wav.size(), 44);
        EXPECT_TRUE(wav.startsWith("RIFF"));
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // The RIFF size counts everything after its first 8 bytes.
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
        EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
        // The data chunk starts right after the 44-byte header, so its size is the total minus 44.
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));
        EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16); // bits per sample
    }
    // 120 ms at 22050 Hz, two bytes a sample; the tone starts and ends quietly.
    const QByteArray tone = HistoryAddedSound();
    // 22050 samples a second times 0.120 seconds gives 2646 samples, at 2 bytes each.
    EXPECT_EQ(tone.size(), 44 + 2646 * 2);
    // The first and the last sample are both zero.
    EXPECT_EQ(qFromLittleEndian<qint16>(tone.constData() + 44), 0);
    EXPECT_EQ(qFromLittleEndian<qint16>(tone.constData() + tone.size() - 2), 0);
}

} // namespace
