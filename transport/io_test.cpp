/*
 * Drives TIO with control replies built by hand. It checks the state changes, texts, failure
 * messages and quit calls that TIO reports, and the request numbers and direct file mode flag that
 * it sends over the data pipe.
 */
#include "transport/io.h"

#include "tests/support/tempenv.h"
#include "transport/datagateprotocol.h"
#include "transport/ipcserver.h"
#include "transport/loader.h"
#include "transport/sessionid.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::datagate;

namespace {

// Collects what TIO reports: each status change with its text, each failure message, and how often
// the quit callback in the options ran.
struct Recorder {
    explicit Recorder(const QString& port = {}, const QString& host = QStringLiteral("server1"))
        : io(TIOOptions {SessionId::NewId(), 1000, 0, 1000, QStringLiteral("no-such-program"), [this] { ++quits; }})
    {
        io.SetStatusCallback([this](int state, const QString& text) { states.append({state, text}); });
        io.SetFailureHandler([this](const QString& html) { failures.append(html); });
        // Host and port as Open stores them; no datagate is started here.
        io.Open(false, host, {}, {}, {}, port);
    }
    // Builds a TInfoData, lets the case fill it, and encodes it with the command into a stream.
    // That stream goes to TIO as a control reply.
    void reply(qint32 command, std::function<void(TInfoData&)> fill = {})
    {
        TInfoData info;
        if (fill)
            fill(info);
        TStreamStorage store;
        WriteInfoData(store, command, info);
        io.HandleControlReply(store);
    }
    TIO io;
    QList<std::pair<int, QString>> states;
    QStringList failures;
    int quits = 0;
};

} // namespace

TEST(IO, StatusMessagesMoveTheStateWithItsTexts)
{
    test::TempEnv env;
    // The cases run in order on one Recorder. Each case expects the failure count so far, and each
    // state change follows from the one before.
    const struct {
        const char* name;
        qint32 command;
        std::function<void(TInfoData&)> fill;
        int state; // -1: unchanged
        const char* text;
        int failures;
    } cases[] = {
        {"hello", command::Hello, {}, csReady, "Verbindungsaufbau.. <br>server1", 0},
        {"connected", command::Configure, [](TInfoData& i) { i.Connected = true; i.ConnData = QStringLiteral("HOST=a;PORT=1"); },
         csConnected, "Verbunden!<br></b>Host:<b>server1</b>  Port:<b>file", 0},
        {"searching", command::ConnectionLost, [](TInfoData& i) { i.TCPIPError = 1; i.TCPIPRECONNCOUNT = 200; i.TCPIPRECONNNUMBER = 198; },
         csSearching, "Verbindung neu suchen..<br></b>Versuch <b>198</b> von <b>200 <br>server1", 0},
        {"found again", command::Connected, [](TInfoData& i) { i.Connected = true; }, csReconnected,
         "Verbunden!<br></b>Host:<b>server1</b>  Port:<b>file", 0},
        {"progress changes nothing", command::Progress, {}, -1, "", 0},
        {"lost", command::ConnectionLost, [](TInfoData& i) { i.TCPIPError = 2; }, csInterrupted, "Verbindung unterbrochen. <br>server1", 0},
        {"given up at attempt 199", command::ConnectionLost, [](TInfoData& i) { i.TCPIPError = 1; i.TCPIPRECONNNUMBER = 199; },
         csSearching, "", 1},
        {"refused connect", command::Configure, [](TInfoData& i) { i.Error = QStringLiteral("kaputt"); i.Status = QStringLiteral("Keine Verbindung"); },
         csInterrupted, "Verbindung unterbrochen. <br>server1", 3},
    };
    // No port is given, so the stored port text is "file", as the expected Connected texts show.
    Recorder r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = r.states.size();
        r.reply(c.command, c.fill);
        // A negative state means the reply must add no status entry. Otherwise the first new entry
        // must carry the expected state, and its text is compared only when the case gives one.
        if (c.state < 0) {
            EXPECT_EQ(r.states.size(), before);
        } else {
            ASSERT_GT(r.states.size(), before);
            EXPECT_EQ(r.states[before].first, c.state);
            if (*c.text) {
                EXPECT_EQ(r.states[before].second, QString::fromUtf8(c.text));
            }
        }
        EXPECT_EQ(r.failures.size(), c.failures);
    }
    // The first failure comes from giving up at attempt 199. The second comes from the refused
    // Configure, which raised the count from 1 to 3. There are two quit calls in all.
    EXPECT_TRUE(r.failures[0].endsWith(u"Programm wird beendet.<br>Die Verbindung konnte nicht wiederhergestellt werden."));
    EXPECT_TRUE(r.failures[1].endsWith(u"Fehlerinformationen:<br>kaputt<br>Keine Verbindung"));
    EXPECT_EQ(r.quits, 2);
}

TEST(IO, RefusalIsShownOnceAndPortTextIsShown)
{
    test::TempEnv env;
    // A port given to Open replaces the "file" text in the Connected state text.
    Recorder r(QStringLiteral("49263"));
    // The same refusal arrives twice but must produce only one failure message and one quit.
    for (int i = 0; i < 2; ++i)
        r.reply(command::AuthError, [](TInfoData& info) { info.AuthException = true; });
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures[0].contains(u"Keine Berechtigung!"));
    EXPECT_EQ(r.quits, 1);
    EXPECT_EQ(r.io.StateText(csConnected), u"Verbunden!<br></b>Host:<b>server1</b>  Port:<b>49263");
}

TEST(IO, OutsideTextsReachTheBoxEscaped)
{
    test::TempEnv env;
    // The host and the port carry markup and an ampersand, to check that texts from outside are
    // HTML-escaped in state texts and in the failure message.
    Recorder r(QStringLiteral("49<i>"), QStringLiteral("<IMG src=\"x\">&host"));
    r.reply(command::Hello);
    r.reply(command::Configure, [](TInfoData& i) {
        i.Error = QStringLiteral("<a href=\"http://x\">hier</a>");
        // The CR LF in the status text must come out as <br> in the failure message.
        i.Status = QStringLiteral("Zeile 1\r\nZeile 2");
    });
    EXPECT_EQ(r.states[0].second, u"Verbindungsaufbau.. <br>&lt;IMG src=&quot;x&quot;&gt;&amp;host");
    ASSERT_FALSE(r.failures.isEmpty());
    EXPECT_EQ(r.failures[0],
        u"<b>Keine Verbindung zum Server: <br></b>Host:<b> &lt;IMG src=&quot;x&quot;&gt;&amp;host </b>Port:<b> 49&lt;i&gt;"
        "</b><br>Fehlerinformationen:<br>&lt;a href=&quot;http://x&quot;&gt;hier&lt;/a&gt;<br>Zeile 1<br>Zeile 2");
    EXPECT_EQ(r.io.StateText(csConnected),
        u"Verbunden!<br></b>Host:<b>&lt;IMG src=&quot;x&quot;&gt;&amp;host</b>  Port:<b>49&lt;i&gt;");
}

TEST(IO, RequestNumbersAndDirectFileMode)
{
    test::TempEnv env;
    Recorder r;
    // Catches what a loader sends on "_D".
    QList<IMessageData> seen;
    TIPCServer data;
    data.SetServerName(r.io.DataPipe());
    // Records each request that arrives on TIO's data pipe and answers with a reply carrying the
    // request's ID.
    data.SetOnExecuteRequest([&seen](const IMessageData& request, IMessageData& reply) {
        seen.append(request);
        reply.SetID(request.ID());
    });
    ASSERT_TRUE(data.Start());
    // One synchronous request is sent per loader mode, and TIO numbers them 1, 2 and 3 across the
    // loaders in order.
    for (quint8 mode : {0, 1, 2}) {
        TLoader loader(r.io, mode);
        loader.AddRequest().SetServiceName(QStringLiteral("KBMMW_SQLSERVICE"));
        EXPECT_TRUE(loader.Execute());
        EXPECT_EQ(loader.Number(), 0); // a synchronous request leaves the loader unnumbered
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].ID(), u"1");
    EXPECT_EQ(seen[2].ID(), u"3");
    // Modes 0 and 1 send the direct file mode flag set, and mode 2 sends it cleared.
    EXPECT_TRUE(seen[0].Data().ReadBoolean(value::DirectFileMode));  // a local connection
    EXPECT_TRUE(seen[1].Data().ReadBoolean(value::DirectFileMode));
    EXPECT_FALSE(seen[2].Data().ReadBoolean(value::DirectFileMode));
}
