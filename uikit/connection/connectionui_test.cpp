/*
 * Drives a TIO connection through simulated status replies with a TConnectionUi installed, and
 * checks the splash, the status events, the error box and the server-address flow after a failed
 * connect. Program start, message box answers and the address dialog are replaced by hooks that
 * only count or record. After the UI is destroyed it checks that states go straight to the status
 * event and that the quit from the options runs.
 */
#include "uikit/connection/connectionui.h"

#include "dataclient/connectsettings.h"
#include "dataclient/io.h"
#include "foundation/ini/usermode.h"
#include "ipc/datagateprotocol.h"
#include "ipc/sessionid.h"
#include "tests/support/statusreply.h"
#include "tests/support/tempenv.h"
#include "uikit/connection/statussplash.h"
#include "uikit/dialogs/messageboxes.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::datagate;

namespace {

// Gives the first visible TStatusSplash among the top-level widgets, or null when none is open.
TStatusSplash* OpenSplash()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* splash = dynamic_cast<TStatusSplash*>(widget); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

} // namespace

TEST(ConnectionUi, StatesShowTheSplashAndALostConnectionAsksAndRestarts)
{
    test::TempEnv env;
    int optionQuits = 0;
    QStringList started;
    // The options' quit only counts; it must stay at zero while the UI's own quit is installed.
    TIOOptions options {SessionId::NewId(), 1000, 0, 1000, QStringLiteral("no-such-program"), [&optionQuits] { ++optionQuits; }};
    options.startProcess = [&started](const QString& program, const QStringList&) {
        started.append(program);
        return qint64(0);
    };
    TIO io(options);
    QStringList events;
    io.SetStatusEvent([&events](int, const QString& text, int) { events.append(text); });
    io.Open(false, QStringLiteral("Server1"), {}, {}, {}, QStringLiteral("49263")); // no datagate: host and port only
    int boxes = 0;
    // Every message box is answered with 1 without being shown.
    SetBoxAnswerHook([&boxes](THtmlMessageBox&) { ++boxes; return std::optional<int>(1); });

    QWidget mainForm;
    mainForm.setGeometry(100, 100, 300, 200);
    mainForm.show();
    QRect askedBelow;
    int asks = 0;
    size_t overlaysWhileAsking = 0;
    TServerAddressFlowHooks hooks;
    // Set right after the UI is built, so the dialog hook can reach the flow the UI owns.
    TConnectionUi* installed = nullptr;
    hooks.askServerAddress = [&](QString& address, quint16 port, const QRect& below, bool restartWording) {
        ++asks;
        EXPECT_EQ(address, u"Server1");
        EXPECT_EQ(port, 49263);
        EXPECT_TRUE(restartWording);
        askedBelow = below;
        // The main form is the one coverable window, so one overlay is expected while the dialog
        // is open.
        overlaysWhileAsking = installed->Flow().FormBlends().Overlays().size();
        address = QStringLiteral("Neuer-Server");
        return 1;
    };
    {
        TConnectionUi ui(io, &mainForm, hooks);
        installed = &ui;

        test::StatusReply(io, command::Hello); // state 1: the splash
        TStatusSplash* splash = OpenSplash();
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash->Text(), u"<b>Verbindungsaufbau.. <br>Server1</b>");
        EXPECT_TRUE(splash->closeRequest);
        EXPECT_TRUE(splash->CloseTimerActive());
        EXPECT_EQ(splash->CloseDelay(), 2000);
        const QRect splashBounds = splash->geometry();

        // The reply carries a TCP/IP error with retry 3 of 200, which appears in the second status
        // event.
        test::StatusReply(io, command::ConnectionLost, [](TInfoData& i) { i.TCPIPError = 1; i.TCPIPRECONNNUMBER = 3; i.TCPIPRECONNCOUNT = 200; });
        EXPECT_EQ(OpenSplash(), splash); // state 4 shows no splash of its own
        EXPECT_EQ(events, (QStringList {u"Verbindungsaufbau..  | Server1"_qs,
                                        u"Verbindung neu suchen.. | </b>Versuch <b>3</b> von <b>200  | Server1"_qs}));

        // A failed connect: the error box, then the flow in restart wording.
        test::StatusReply(io, command::Configure, [](TInfoData& i) { i.Error = QStringLiteral("kaputt"); });
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(asks, 1);
        EXPECT_EQ(askedBelow, splashBounds); // the dialog goes under the splash
        EXPECT_EQ(overlaysWhileAsking, 1u);
        // The hooks leave storeAddress empty, so the flow's default writes the answer,
        // lower-cased, to the user settings.
        EXPECT_EQ(ReadUserModeString(ConnectSettings::kServerAddressKey, {}), u"neuer-server");
        // requestRestart was left empty, so the connection's restart flag is set by the default
        // from WithConnection.
        EXPECT_TRUE(io.RestartFlag());
        // The flow's default quit calls io.QuitProgram, which runs the UI's quit handler and
        // closes the form instead of the options' quit.
        EXPECT_FALSE(mainForm.isVisible()); // the quit closes the main form
        EXPECT_EQ(optionQuits, 0);

        // The program is ending: states show nothing more.
        const qsizetype eventsBefore = events.size();
        io.SetState(csConnected);
        EXPECT_EQ(events.size(), eventsBefore);
    }
    // Taken back: the texts go to the event directly, the options' quit ends the program.
    io.SetState(csInterrupted);
    EXPECT_EQ(events.last(), u"Verbindung unterbrochen.  | Server1");
    io.QuitProgram();
    EXPECT_EQ(optionQuits, 1);
    // Resets the global state this test changed so later tests start clean: the box hook, open
    // splashes, the restart flag and the settings folder.
    SetBoxAnswerHook({});
    TSplashList::Instance().CloseAllSplashes();
    io.SetRestartFlag(false);
    SetUserModeFolder({}); // the connection made the client root the settings folder
}
