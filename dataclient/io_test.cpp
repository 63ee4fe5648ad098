#include "dataclient/io.h"

#include "foundation/files/folders.h"
#include "foundation/ini/usermode.h"
#include "tests/support/filebytes.h"
#include "tests/support/loglines.h"
#include "tests/support/statusreply.h"
#include "tests/support/tempenv.h"
#include "dataclient/connectsettings.h"
#include "ipc/datagateprotocol.h"
#include "dataclient/initconnection.h"
#include "ipc/ipcserver.h"
#include "dataclient/loader.h"
#include "ipc/sessionid.h"
#include "platform/processes/instancelock.h"
#include "platform/processes/processlauncher.h"
#include "ipc/ipcclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace qn;
using namespace qn::datagate;

namespace {

struct Recorder {
    explicit Recorder(const QString& port = {}, const QString& host = QStringLiteral("server1"), bool keepTrying = false)
        : io(Options(keepTrying))
    {
        io.SetStatusCallback([this](int state, const QString& text) { states.append({state, text}); });
        io.SetFailureHandler([this](const QString& html) { failures.append(html); });
        // Host and port as Open stores them; no datagate is started here.
        io.Open(false, host, {}, {}, {}, port);
    }
    TIOOptions Options(bool keepTrying)
    {
        TIOOptions options {SessionId::NewId(), 1000, 0, 1000, QStringLiteral("no-such-program"), [this] { ++quits; }};
        options.keepTrying = keepTrying;
        return options;
    }
    void reply(qint32 command, std::function<void(TInfoData&)> fill = {}) { test::StatusReply(io, command, fill); }
    TIO io;
    QList<std::pair<int, QString>> states;
    QStringList failures;
    int quits = 0;
};

// Catches the data requests of a connection on its "_D" pipe.
struct DataPipe {
    explicit DataPipe(TIO& io)
    {
        server.SetServerName(io.DataPipe());
        server.SetOnExecuteRequest([this](const IMessageData& request, IMessageData& reply) {
            seen.append(request);
            reply.SetID(request.ID());
        });
        EXPECT_TRUE(server.Start());
    }
    QList<IMessageData> seen;
    TIPCServer server;
};

} // namespace

TEST(IO, StatusMessagesMoveTheStateWithItsTexts)
{
    test::TempEnv env;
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
    Recorder r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = r.states.size();
        r.reply(c.command, c.fill);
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
    EXPECT_TRUE(r.failures[0].endsWith(u"Programm wird beendet.<br>Die Verbindung konnte nicht wiederhergestellt werden."));
    EXPECT_TRUE(r.failures[1].endsWith(u"Fehlerinformationen:<br>kaputt<br>Keine Verbindung"));
    EXPECT_EQ(r.quits, 2);
}

TEST(IO, RefusalIsShownOnceAndPortTextIsShown)
{
    test::TempEnv env;
    // A program that keeps trying (linehub) reports the refusal too, but goes on.
    for (const bool keepTrying : {false, true}) {
        SCOPED_TRACE(keepTrying);
        Recorder r(QStringLiteral("49263"), QStringLiteral("server1"), keepTrying);
        for (int i = 0; i < 2; ++i)
            r.reply(command::AuthError, [](TInfoData& info) { info.AuthException = true; });
        ASSERT_EQ(r.failures.size(), 1);
        EXPECT_TRUE(r.failures[0].contains(u"Keine Berechtigung!"));
        EXPECT_EQ(r.quits, keepTrying ? 0 : 1);
    }
    Recorder r(QStringLiteral("49263"));
    EXPECT_EQ(r.io.StateText(csConnected), u"Verbunden!<br></b>Host:<b>server1</b>  Port:<b>49263");
}

TEST(IO, OutsideTextsReachTheBoxEscaped)
{
    test::TempEnv env;
    Recorder r(QStringLiteral("49<i>"), QStringLiteral("<IMG src=\"x\">&host"));
    r.reply(command::Hello);
    r.reply(command::Configure, [](TInfoData& i) {
        i.Error = QStringLiteral("<a href=\"http://x\">hier</a>");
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
    DataPipe data(r.io);
    QList<IMessageData>& seen = data.seen;
    for (quint8 mode : {0, 1, 2}) {
        TLoader loader(r.io, mode);
        loader.AddRequest().SetServiceName(QStringLiteral("KBMMW_SQLSERVICE"));
        EXPECT_TRUE(loader.Execute());
        EXPECT_EQ(loader.Number(), 0); // a synchronous request leaves the loader unnumbered
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].ID(), u"1");
    EXPECT_EQ(seen[2].ID(), u"3");
    EXPECT_TRUE(seen[0].Data().ReadBoolean(value::DirectFileMode));  // a local connection
    EXPECT_TRUE(seen[1].Data().ReadBoolean(value::DirectFileMode));
    EXPECT_FALSE(seen[2].Data().ReadBoolean(value::DirectFileMode));
}

TEST(IO, QuitTellsAConnectedDatagateFirst)
{
    test::TempEnv env;
    Recorder r;
    DataPipe data(r.io);
    r.io.QuitProgram(); // not connected: nothing to tell
    EXPECT_EQ(data.seen.size(), 0);
    EXPECT_EQ(r.quits, 1);

    r.reply(command::Configure, [](TInfoData& i) { i.Connected = true; });
    r.reply(command::AuthError, [](TInfoData& i) { i.AuthException = true; }); // quits through the same sequence
    ASSERT_EQ(data.seen.size(), 1);
    EXPECT_EQ(r.quits, 2);
    TServiceStreamStorage request;
    request.LoadFromBuffer(data.seen[0].Data().ReadStream(value::Request));
    ASSERT_EQ(request.GetCount(), 1);
    EXPECT_EQ(request.GetItem(0).GetPart(TServiceStream::ServiceNamePart), "1");
}

TEST(IO, StatusEventAndConnectionLostHearTheConnection)
{
    test::TempEnv env;
    Recorder r(QStringLiteral("49263"));
    r.io.SetStatusCallback({}); // without a status display the texts go to the status event
    QStringList events;
    r.io.SetStatusEvent([&events](int zero, const QString& text, int six) {
        events.append(QString::number(zero) + u'|' + text + u'|' + QString::number(six));
    });
    QStringList lost;
    r.io.SetConnectionLost([&lost](const QString& host, int port, int flag) {
        lost.append(host + u' ' + QString::number(port) + u' ' + QString::number(flag));
    });
    r.reply(command::Hello);
    r.reply(command::Configure, [](TInfoData& i) { i.Error = QStringLiteral("kaputt"); }); // fails: the flow takes over
    r.io.NotifyProgress(2);
    EXPECT_EQ(events, (QStringList {QStringLiteral("0|Verbindungsaufbau..  | server1|6"),
                                    QStringLiteral("0|Verbindung unterbrochen.  | server1|6")}));
    EXPECT_EQ(lost, (QStringList {QStringLiteral("server1 49263 1"), QStringLiteral("server1 49263 2")}));
    EXPECT_EQ(r.quits, 0);
    // The quit set later replaces the options' one.
    int closed = 0;
    r.io.SetQuitProgram([&closed] { ++closed; });
    r.io.QuitProgram();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(r.quits, 0);
    // A status display decides itself what reaches the event.
    int shown = 0;
    r.io.SetStatusCallback([&shown](int, const QString&) { ++shown; });
    r.io.SetState(csConnected);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(events.size(), 2);
}

TEST(IO, StartsThroughTheInjectedStarterAndRestartsWhenFlagged)
{
    test::TempEnv env;
    const QString self = QCoreApplication::applicationFilePath() + u' ' + QCoreApplication::arguments().mid(1).join(u' ');
    const QString lockName = QStringLiteral("QN-IO-Test-Instance");
    const struct {
        const char* name;
        bool restart;
        bool holdLock; // the program still holds its single-instance lock when the connection ends
    } cases[] = {
        {"no restart", false, false},
        {"restart", true, false},
        {"restart while the lock is held", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList started;
        TInstanceLock lock(lockName);
        if (c.holdLock) {
            ASSERT_TRUE(lock.TryLock());
        }
        {
            TIOOptions options {SessionId::NewId(), 1000, 0, 1000, QCoreApplication::applicationName(), [] {}};
            options.startProcess = [&started](const QString& program, const QStringList& arguments) {
                started.append(program + u' ' + arguments.join(u' '));
                return qint64(0);
            };
            options.instanceLock = lockName;
            TIO io(options);
            // This test program stands in for datagate: the start goes through the starter.
            EXPECT_FALSE(io.Open(false, QStringLiteral("server1"), {}, {}, {}, {}));
            ASSERT_EQ(started.size(), 1);
            EXPECT_TRUE(started[0].startsWith(QCoreApplication::applicationFilePath() + u' ' + datagate::kStartToken));
            started.clear();
            io.SetRestartFlag(c.restart);
        }
        // A new instance meeting the old one's lock would end at once: it starts after the release.
        EXPECT_EQ(started, c.restart && !c.holdLock ? QStringList {self} : QStringList {});
        lock.Release();
        EXPECT_EQ(started, c.restart ? QStringList {self} : QStringList {});
    }
}

TEST(IO, CommandLineTail)
{
    const struct { const char* line; const char* tail; } cases[] = {
        {"\"C:\\Programme\\QN Office\\phonedesk.exe\"   /min  \"a b\"", "/min  \"a b\""},
        {"phonedesk.exe -x", "-x"},
        {"phonedesk.exe", ""},
        {"\"phonedesk.exe\"", ""},
        {"\"unclosed quote -x", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineTail(QString::fromUtf8(c.line)), QString::fromUtf8(c.tail)) << c.line;
    // This program's own tail reads back as its arguments.
    EXPECT_EQ(CommandLineTail(QStringLiteral("x ") + GetCommandLineTail()), GetCommandLineTail());
}

// A fresh user has no settings folder at all: the connection's settings still land in the
// client root, readable by the owner only.
TEST(IO, SettingsGoToTheClientRootAndAreWrittenPrivately)
{
    test::TempEnv env;
    QDir(env.path(QStringLiteral("config"))).removeRecursively();
    QDir(env.path(QStringLiteral("documents"))).removeRecursively();
    TIO io(TIOOptions {SessionId::NewId(), 200, 0, 200, QStringLiteral("no-such-program"), [] {}});
    EXPECT_FALSE(InitConnection(io, false, true, {}, {})); // no datagate here; the settings are read first

    const QString file = GetClientRoot() + QStringLiteral("UserMode.INI");
    EXPECT_EQ(UserModeFolder(), GetClientRoot());
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(test::readFileBytes(file).contains(ConnectSettings::kPassPhraseKey.toLatin1()));
    EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("config"))));
}

// What the log says after a start whose datagate never says its hello is what follows: a
// program that keeps trying (linehub) starts the next one at the keep-alive's pace; one whose
// start gives datagate its one wait (phonedesk) starts none and says so.
TEST(IO, TheLogOfAStartWithoutHelloSaysWhetherAnotherFollows)
{
    test::TempEnv env;
    for (const bool keepTrying : {false, true}) {
        SCOPED_TRACE(keepTrying);
        test::TLogLines log(QStringLiteral("qn.transport.io"));
        int starts = 0;
        TIOOptions options {SessionId::NewId(), 300, 50, 200, QCoreApplication::applicationName(), [] {}};
        options.keepTrying = keepTrying;
        // This test program stands in for a datagate that runs and never says its hello.
        options.startProcess = [&starts](const QString&, const QStringList&) {
            ++starts;
            return QCoreApplication::applicationPid();
        };
        TIO io(options);
        EXPECT_FALSE(io.Open(false, QStringLiteral("server1"), {}, {}, {}, {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.With(QStringLiteral("datagate did not start")).isEmpty(); }, 5000));
        const QString warning = log.With(QStringLiteral("datagate did not start")).front();
        const QRegularExpressionMatch claim = QRegularExpression(QStringLiteral(" - tried again every (\\d+) ms$")).match(warning);
        EXPECT_EQ(claim.hasMatch(), keepTrying) << warning.toStdString();
        if (claim.hasMatch()) {
            // The next starts come at the pace the line gives.
            EXPECT_TRUE(QTest::qWaitFor([&] { return starts >= 3; }, 20 * claim.captured(1).toInt() + 5000)) << starts;
        } else {
            EXPECT_TRUE(warning.endsWith(QStringLiteral(" - not tried again"))) << warning.toStdString();
            QTest::qWait(20 * options.keepAliveMs); // many keep-alive rounds
            EXPECT_EQ(starts, 1);
        }
        EXPECT_EQ(log.With(QStringLiteral("datagate did not start")).size(), 1); // one line, not one per try
    }
}

// A datagate that says its hello and then takes its connect without answering: a program that
// keeps trying sends the connect on a worker and serves its own events meanwhile; once the
// connect's wait is over, that datagate is ended and the next one started.
TEST(IO, KeepingTryingAConnectThatHangsHoldsUpNeitherTheProgramNorTheNextDatagate)
{
    test::TempEnv env;
    const QString session = SessionId::NewId();
    constexpr int kConnectWaitMs = 2000;
    TIPCServer control; // takes every control request and answers none in time
    control.SetServerName(PipeName(session, EPipeKind::Control));
    control.SetOnExecuteRequest([](const IMessageData&, IMessageData&) { QThread::msleep(kConnectWaitMs + 1000); });
    ASSERT_TRUE(control.Start());
    QList<qint64> started; // a sleeping process stands for each datagate, and says its hello
    TIOOptions options {session, 20000, 100, kConnectWaitMs, QCoreApplication::applicationName(), [] {}};
    options.keepTrying = true;
    options.startProcess = [&](const QString&, const QStringList&) {
        const qint64 pid = ProcessLauncher::start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        started.append(pid);
        IMessageData hello(QStringLiteral("1"));
        hello.Data().WriteInteger(value::Command, command::Hello);
        TIPCClient(PipeName(session, EPipeKind::Client)).ExecuteRequest(hello, 5000);
        return pid;
    };
    QList<int> states;
    {
        TIO io(options);
        io.SetStatusCallback([&states](int state, const QString&) { states.append(state); });
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longestGap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        tick.start(10);
        EXPECT_FALSE(io.Open(false, QStringLiteral("server1"), {}, {}, {}, {}));
        ASSERT_EQ(started.size(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return states.contains(csReady); }, 10000)); // its hello
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 2; }, 4 * kConnectWaitMs + 5000));
        std::printf("longest time between two ticks of the program's timer: %lld ms\n", static_cast<long long>(longestGap));
        EXPECT_LT(longestGap, kConnectWaitMs / 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessLauncher::isRunning(started[0]); }, 5000));
        EXPECT_FALSE(io.IsConnected());
        EXPECT_EQ(states, (QList<int> {csReady, csInterrupted}));
    }
    // The end does not wait for a connect either: the one waiting is ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessLauncher::isRunning(started[1]); }, 5000));
}
