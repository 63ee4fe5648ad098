/*
 * Tests that OpenDataConnection, when its datagate never answers a control request or answers but
 * the server then refuses, shows exactly one German box and calls the quitProgram hook once, only
 * after the box. TDatagateStandIn runs in the test process: startProcess is pointed at its Start,
 * which serves the control pipe for the session and says hello on the status pipe. A box answer
 * hook records each box's HTML and checks that no quit came first. Each case runs in its own
 * TempEnv and clears the user mode folder after itself.
 */
#include "phonedesk/phonedeskstart.h"

#include "foundation/ini/usermode.h"
#include "ipc/datagateprotocol.h"
#include "ipc/infodata.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"
#include "ipc/sessionid.h"
#include "tests/support/statusreply.h"
#include "tests/support/tempenv.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/widgets/htmllabel.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace qn;
using namespace qn::datagate;

namespace {

// A datagate in this process: it says hello on the connection's status pipe and serves the
// control pipe, answering a connect, or holding every request past the connection's wait.
struct TDatagateStandIn {
    // hangs is atomic because the control pipe's request handler reads it while the test body
    // clears it before the final stop.
    explicit TDatagateStandIn(bool hangs) : hangs(hangs) {}

    // The control server is started before the hello, so any control request the connection sends
    // once it sees the hello finds a listener; returns 0 when the server cannot start.
    qint64 Start(const QString& sessionId)
    {
        control.SetServerName(PipeName(sessionId, EPipeKind::Control));
        control.SetOnExecuteRequest([this](const IMessageData& request, IMessageData& reply) {
            if (hangs) {
                // 600 ms outlasts the test's controlTimeoutMs of 200, so the request times out and
                // the empty reply is never seen.
                QThread::msleep(kHangMs);
                return;
            }
            TInfoData info;
            info.Connected = true;
            // Echoes the request's command with Connected set; the reply carries the request's ID
            // so the client can pair it with its request.
            WriteInfoData(reply.Data(), request.Data().ReadInteger(value::Command), info);
            reply.SetID(request.ID());
        });
        if (!control.Start())
            return 0;
        IMessageData hello(QStringLiteral("1"));
        hello.Data().WriteInteger(value::Command, command::Hello);
        // The hello waits up to 5000 ms for the connection's status pipe to take it.
        TIPCClient(PipeName(sessionId, EPipeKind::Client)).ExecuteRequest(hello, 5000);
        // Any nonzero id counts as a started process; the test's own pid is used.
        return QCoreApplication::applicationPid(); // runs as long as the test does
    }

    static constexpr int kHangMs = 600;
    std::atomic<bool> hangs;
    TIPCServer control;
};

TEST(PhonedeskStart, AFailedOrRefusedConnectionShowsItsBoxBeforeTheProgramEnds)
{
    // Each case gives the datagate's behaviour, what to do once the connection is ready, and the
    // box HTML expected; %1 stands for the connection's port.
    const struct {
        const char* what;
        bool hangs;
        std::function<void(TIO&)> then;
        QString shown;
    } cases[] = {
        {"datagate hangs after its hello", true, {},
         u"<b>Keine Verbindung zum Server: <br></b>Host:<b> localhost </b>Port:<b> %1</b><br>Fehlerinformationen:<br>"
         "Programm wird beendet.<br>Server nicht gefunden."_qs},
        {"the server refuses", false,
         [](TIO& io) {
             // The refusal comes as a status reply with AuthError and AuthException set, after the
             // connection is already ready.
             test::StatusReply(io, command::AuthError, [](TInfoData& info) { info.AuthException = true; });
         },
         u"<b><FONT color=\"#FF0000\">Keine Berechtigung!</B></FONT><br>Sie sind mit dem Server verbunden, Ihre "
         "Anforderung wurde aber zurückgewiesen."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempEnv env;
        QStringList shown;
        int quits = 0;
        // Answering 1 closes each box at once so the test never blocks on a dialog.
        SetBoxAnswerHook([&](THtmlMessageBox& box) {
            shown << box.MessageLabel()->HTMLText();
            EXPECT_EQ(quits, 0) << "the box comes before the end";
            return std::optional<int>(1);
        });
        TDatagateStandIn datagate(c.hangs);
        TIOOptions options;
        options.sessionId = SessionId::NewId();
        // readyTimeoutMs must cover the hello's arrival; controlTimeoutMs is kept well under
        // kHangMs so the hanging case fails quickly.
        options.readyTimeoutMs = 5000;
        options.keepAliveMs = 0;
        options.controlTimeoutMs = 200;
        options.quitProgram = [&] { ++quits; };
        // The session id is captured by value so the datagate serves the same pipes the connection
        // uses.
        options.startProcess = [&datagate, id = options.sessionId](const QString&, const QStringList&) {
            return datagate.Start(id);
        };
        std::unique_ptr<TIO> io = OpenDataConnection(options);
        // Both cases reach ready, since the hello alone makes the connection ready; the failure
        // only shows afterwards.
        ASSERT_TRUE(io->IsReady());
        if (c.then)
            c.then(*io);
        SetBoxAnswerHook({});
        // The expected HTML gets the real port substituted, as the port is only known once the
        // connection exists.
        EXPECT_EQ(shown, QStringList {QString(c.shown).replace(u"%1"_qs, io->Port())}) << shown.join(u"\n"_qs).toStdString();
        EXPECT_EQ(quits, 1);
        // Without this the stop sent while destroying io would wait the full 600 ms.
        datagate.hangs = false; // the stop at the end is answered at once
        io.reset();
        SetUserModeFolder({}); // the connection made the client root the settings folder
    }
}

} // namespace
