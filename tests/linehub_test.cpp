// The line server as a program: a real linehub process, a fake router on 127.0.0.1 and the
// test itself as a registered client of its hub.
#include "linehub/accounts.h"
#include "linehub/server.h"
#include "linehub/testing/fakerouter.h"
#include "platform/lines/simulatedlinecontrol.h"
#include "platform/lines/simulatedlineprovider.h"
#include "platform/processes/suitemarker.h"
#include "tests/support/officeinstall.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qn;
namespace value = hub::value;
namespace command = hub::command;

// One message pushed by the hub, kept with the request number it came with, so replies can be
// matched to the request that asked for them.
struct Received {
    TStreamStorage data;
    qint32 requestNumber;
};

// Each test gets its own temporary environment, its own started programs and a hub client whose
// incoming messages pile up in received.
struct Linehub : ::testing::Test {
    test::TempEnv env;
    // The client root inside the temporary environment; WriteSetup puts LocalSetup.txt under it,
    // and the settings test reads linehub's stored files back from it.
    QString clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
    test::ProgramProcesses programs;
    std::unique_ptr<TMessageClient> client;
    std::vector<Received> received;

    void TearDown() override
    {
        // The client is released before the programs are killed, so it disconnects while its hub
        // still runs.
        client.reset();
        programs.KillAll();
    }

    static QString Program(const QString& name) { return test::ProgramProcesses::Path(name); }

    QProcess* Start(const QString& name, const QStringList& args = {}, const QStringList& environment = {})
    {
        return programs.Start(name, args, environment);
    }

    // Creates the TAPI/Setup folder first, because the file cannot be opened for writing in a
    // missing folder.
    void WriteSetup(const QByteArray& lines)
    {
        QDir().mkpath(clientRoot + u"TAPI/Setup"_qs);
        QFile file(clientRoot + u"TAPI/Setup/LocalSetup.txt"_qs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    // Registration is retried up to 200 times, 50 ms apart, which gives a just-started linehub
    // about ten seconds to open its hub pipe.
    void Register()
    {
        THubClientOptions options;
        options.registerTries = 200;
        options.retryDelayMs = 50;
        options.exeName = u"/test/client"_qs;
        client = std::make_unique<TMessageClient>(options);
        // Every message the hub pushes is recorded unfiltered; the tests pick what they need with
        // Messages or by request number.
        client->SetOnMessage([this](const TStreamStorage& data, qint32 number) { received.push_back({data, number}); });
        ASSERT_TRUE(client->IsRegistered());
    }

    // The reply is not inspected; anything the test checks arrives as pushed messages in received.
    void Send(qint32 number, const std::function<void(TStreamStorage&)>& fill = {}, qint32 requestNumber = 0)
    {
        IMessageData request = client->NewMessage();
        if (fill)
            fill(request.Data());
        IMessageData reply;
        client->SendCommand(request, reply, requestNumber, number);
    }

    // The messages received so far that pass the filter.
    std::vector<TStreamStorage> Messages(const std::function<bool(const TStreamStorage&)>& filter) const
    {
        std::vector<TStreamStorage> found;
        for (const Received& message : received) {
            if (filter(message.data))
                found.push_back(message.data);
        }
        return found;
    }

    // qWaitFor keeps the event loop running while it polls, which is what lets the client's
    // messages and the process signals arrive during the wait.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Waits until the program told the text on its standard output; all it told is in told.
    bool WaitForOutput(QProcess& process, const QString& text)
    {
        // told keeps growing across calls, so a later wait can match text that an earlier wait had
        // already read.
        return WaitFor([&] {
            told += QString::fromLocal8Bit(process.readAllStandardOutput());
            return told.contains(text);
        });
    }
    QString told;

    // Router events are the messages with the FritzData flag set.
    static bool IsRouterEvent(const TStreamStorage& data) { return data.ReadBoolean(value::FritzData); }
    static bool IsLineEvent(const TStreamStorage& data)
    {
        return data.ReadInteger(value::Command) == command::LineEvent;
    }

    // True once any line event with this event number and state text has been received.
    bool WaitForLineEvent(int event, const QString& text)
    {
        return WaitFor([&] {
            return !Messages([&](const TStreamStorage& data) {
                        return IsLineEvent(data) && data.ReadInteger(value::TAPIEvent) == event
                            && data.ReadString(value::TAPIStateText) == text;
                    }).empty();
        });
    }

    // The data pipes of the datagates serving in the test's runtime folder.
    QStringList DataPipes() const
    {
        // QDir::System is needed because the pipes are not regular files and would otherwise not
        // be listed.
        return QDir(env.path(u"runtime"_qs)).entryList({u"*_D"_qs}, QDir::System);
    }

    // Sends a request to the simulated line control that linehub runs when
    // QN_SIMULATED_LINE_CONTROL is set; an empty optional means no answer came.
    static std::optional<QString> LineControl(const QString& request)
    {
        return TSimulatedLineControl::Request(request);
    }
};

// linehub turns the router's text lines into router events, including a line split across two
// sends, skips garbage, and reconnects when the router drops it.
TEST_F(Linehub, RouterEventsReachClientsWholeAndAfterTheRouterCameBack)
{
    test::TFakeRouter router;
    ASSERT_TRUE(router.Listen());
    WriteSetup("UseFritzAsInline=1\r\nFritzHost=127.0.0.1\r\nFritzPort=" + QByteArray::number(router.Port()) + "\r\n");
    // The short router retry lets linehub reconnect quickly once the router drops it later in the
    // test.
    QProcess* linehub = Start(u"linehub"_qs, {}, {u"QN_ROUTER_RETRY_MS=20"_qs});
    Register();
    ASSERT_TRUE(router.WaitForClient(10000));
    // A user at the terminal sees that it runs, and what it watches.
    const QString routerText = u"Router 127.0.0.1:"_qs + QString::number(router.Port());
    ASSERT_TRUE(WaitForOutput(*linehub, routerText + u" verbunden"_qs)) << told.toStdString();
    // The first output line names the hub pipe, the watched router and the lines, and the check on
    // the first section shows that a TAPI line is among them.
    EXPECT_TRUE(told.startsWith(u"linehub läuft: Hub-Pipe \"LU-MO-GLOBALPIPESERVER\", "_qs + routerText
                                + u", Leitungen: "_qs))
        << told.toStdString();
    EXPECT_TRUE(told.section(u'\n', 0, 0).contains(u"TAPI"_qs)) << told.toStdString();

    // The line is cut inside "RING" with no line end; the pause lets the second half arrive as a
    // separate read, so linehub must join the pieces before parsing.
    ASSERT_TRUE(router.Send("13.12.26 10:00:00;RI"));
    QTest::qWait(30);
    ASSERT_TRUE(router.Send("NG;0;0301234;98765;SIP0;\r\n"));
    // Of these five lines, the undecodable "d;x;" line must yield no event, which is why exactly
    // five events are expected in all.
    ASSERT_TRUE(router.Send("d;CALL;1;11;98765;0309999;SIP0;\r\nd;x;\xff\x01\r\nd;CONNECT;1;11;0309999;\r\n"
                            "d;DISCONNECT;1;zz;\r\nd;DISCONNECT;2;42;\r\n"));
    ASSERT_TRUE(WaitFor([&] { return Messages(IsRouterEvent).size() >= 5; }));

    auto events = Messages(IsRouterEvent);
    // Events in order: joined RING (type 2), CALL (1), CONNECT (3), DISCONNECT with duration "zz"
    // (4), and DISCONNECT on connection 2 with 42.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].ReadString(value::FritzDateTime), u"13.12.26 10:00:00"_qs);
    EXPECT_EQ(events[0].ReadInteger(value::FritzEventType), 2);
    EXPECT_EQ(events[0].ReadString(value::FritzRemoteNumber), u"0301234"_qs);
    EXPECT_EQ(events[0].ReadString(value::FritzLocalNumber), u"98765"_qs);
    EXPECT_EQ(events[1].ReadInteger(value::FritzEventType), 1);
    EXPECT_EQ(events[1].ReadString(value::FritzExtension), u"11"_qs);
    EXPECT_EQ(events[1].ReadString(value::FritzRemoteNumber), u"0309999"_qs);
    EXPECT_EQ(events[2].ReadInteger(value::FritzEventType), 3);
    EXPECT_EQ(events[3].ReadInteger(value::FritzEventType), 4);
    // The non-numeric duration "zz" comes through as 0.
    EXPECT_EQ(events[3].ReadInteger(value::FritzDuration), 0);
    EXPECT_EQ(events[4].ReadInteger(value::FritzConnectionID), 2);
    EXPECT_EQ(events[4].ReadInteger(value::FritzDuration), 42);

    // The router goes away and comes back: linehub reconnects by itself.
    router.DropClient();
    // The same fake router takes linehub's new connection once the old one is dropped.
    ASSERT_TRUE(router.WaitForClient(10000));
    // The lost connection is reported first, then the reconnect.
    EXPECT_TRUE(WaitForOutput(*linehub, u"Verbindung zum Router 127.0.0.1:"_qs)) << told.toStdString();
    EXPECT_TRUE(WaitForOutput(*linehub, routerText + u" wieder verbunden"_qs)) << told.toStdString();
    ASSERT_TRUE(router.Send("d;RING;7;0307777;98765;SIP0;\r\n"));
    ASSERT_TRUE(WaitFor([&] { return Messages(IsRouterEvent).size() >= 6; }));
    // Index 5 is the RING sent after the reconnect, with connection 7.
    EXPECT_EQ(Messages(IsRouterEvent)[5].ReadInteger(value::FritzConnectionID), 7);
}

// With the simulated line control on, a Dial command reaches the line and its states travel back
// as line events; linehub also refuses a second instance and ends normally on SIGTERM.
TEST_F(Linehub, DialAndHangUpDriveTheLineAndItsStatesComeBack)
{
    QProcess* linehub = Start(u"linehub"_qs, {}, {u"QN_SIMULATED_LINE_CONTROL=1"_qs});
    Register();
    EXPECT_TRUE(WaitForOutput(*linehub, u"linehub läuft: Hub-Pipe \"LU-MO-GLOBALPIPESERVER\", kein Router überwacht"_qs))
        << told.toStdString();

    // A second linehub ends at once, silently.
    QProcess* second = Start(u"linehub"_qs);
    // The second linehub finds the first one running and exits with code 0 while the first keeps
    // running.
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);

    Send(command::Dial, [](TStreamStorage& data) { data.WriteString(value::Number, u"030 123-45"_qs); });
    std::optional<QString> dialled;
    ASSERT_TRUE(WaitFor([&] {
        dialled = LineControl(u"DIALLED"_qs);
        return dialled && !dialled->isEmpty();
    }));
    const QStringList fields = dialled->split(u'\t');
    ASSERT_EQ(fields.size(), 3);
    // The dialled number arrives without spaces and dash: "030 123-45" becomes "03012345".
    EXPECT_EQ(fields[1], u"03012345"_qs);
    EXPECT_TRUE(fields[0].contains(u"TAPI"_qs)) << fields[0].toStdString();
    ASSERT_TRUE(WaitForLineEvent(1, u"DIALING"_qs));

    // fields[2] names the call in the control's STATE and DROPPED requests; forcing it to
    // CONNECTED must answer "1" and bring a CONNECTED line event.
    EXPECT_EQ(LineControl(u"STATE\t"_qs + fields[2] + u"\tCONNECTED"_qs), u"1"_qs);
    ASSERT_TRUE(WaitForLineEvent(1, u"CONNECTED"_qs));

    Send(command::HangUp);
    // HangUp must drop exactly the call that Dial started.
    ASSERT_TRUE(WaitFor([&] { return LineControl(u"DROPPED"_qs) == fields[2]; }));
    ASSERT_TRUE(WaitFor([&] {
        return !Messages([](const TStreamStorage& data) {
                    return IsLineEvent(data) && data.ReadInteger(value::TAPIEvent) == 2;
                }).empty();
    }));
    const auto lineEvents = Messages(IsLineEvent);
    // The first line event recorded is the outbound dial.
    EXPECT_EQ(lineEvents.front().ReadString(value::TAPIOriginStr), u"OUTBOUND"_qs);

    // linehub has its own datagate, which ends with it.
    ASSERT_TRUE(WaitFor([&] { return DataPipes().size() == 1; }));

    // The system's request to end is a normal shutdown.
    client.reset();
    // terminate sends SIGTERM, which must lead to a normal exit with code 0 and remove linehub's
    // datagate pipe.
    linehub->terminate();
    ASSERT_TRUE(linehub->waitForFinished(15000));
    EXPECT_EQ(linehub->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(linehub->exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return DataPipes().isEmpty(); }));
}

// linehub refuses a runtime folder that is a symbolic link or owned by another user, exits
// non-zero, and names the folder and reason on standard error.
TEST_F(Linehub, RefusedRuntimeFolderIsNamedAndFailsTheStart)
{
    const QString link = env.path(u"runtime-link"_qs);
    ASSERT_TRUE(QFile::link(env.path(u"runtime"_qs), link));
    const QString foreign = env.path(u"foreign"_qs);
    ASSERT_TRUE(QDir().mkpath(foreign));
    // When chown fails, the foreign case is skipped below and only the link case runs.
    const bool foreignMade = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    const struct {
        QString folder;
        QString reason;
    } cases[] = {{link, u"ist ein symbolischer Verweis"_qs}, {foreign, u"gehört einem anderen Benutzer"_qs}};
    for (const auto& c : cases) {
        if (c.folder == foreign && !foreignMade)
            continue; // only root can give a folder away
        QProcess linehub;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QN_RUNTIME_DIR"_qs, c.folder);
        linehub.setProcessEnvironment(environment);
        linehub.start(Program(u"linehub"_qs), QStringList());
        ASSERT_TRUE(linehub.waitForFinished(10000));
        EXPECT_EQ(linehub.exitStatus(), QProcess::NormalExit);
        // The folder goes into the failure message, so a failing case shows which folder it was.
        EXPECT_NE(linehub.exitCode(), 0) << c.folder.toStdString();
        const QString errors = QString::fromLocal8Bit(linehub.readAllStandardError());
        EXPECT_TRUE(errors.contains(u"linehub startet nicht: Der Ordner "_qs + c.folder + u' ' + c.reason))
            << errors.toStdString();
    }
}

// A settings request returns the current values and the office mandants; a Settings command stores
// the new values, applies the router address at once, and later requests return them.
TEST_F(Linehub, SetupExchangeSavesTheValuesAndUsesThem)
{
    test::TFakeRouter router;
    ASSERT_TRUE(router.Listen());
    // Mandant paths are expected without their bracketed part and with a trailing backslash:
    // "C:\Office\M2[Zweite]" becomes "C:\Office\M2\".
    test::InstallOffice(env, {"C:\\Office\\M1\\[Muster GmbH]", "C:\\Office\\M2[Zweite]"});
    Start(u"linehub"_qs, {}, {u"QN_ROUTER_RETRY_MS=20"_qs});
    Register();

    // A fresh request id lets the Settings reply be told apart from other messages the client
    // receives.
    const qint32 requestId = TCustomClient::NewRequestId();
    Send(command::RequestSettings, {}, requestId);
    auto settings = [&] {
        for (const Received& message : received) {
            if (message.data.ReadInteger(value::Command) == command::Settings && message.requestNumber == requestId)
                return std::optional<TStreamStorage>(message.data);
        }
        return std::optional<TStreamStorage>();
    };
    ASSERT_TRUE(WaitFor([&] { return settings().has_value(); }));
    const TStreamStorage current = *settings();
    // With no LocalSetup.txt written, the reply carries the default port, host and router setting.
    EXPECT_EQ(current.ReadInteger(value::FritzPort), 1012);
    EXPECT_FALSE(current.ReadBoolean(value::UseFritzAsInline));
    EXPECT_EQ(current.ReadString(value::FritzHost), TLocalSetup::DefaultFritzHost());
    EXPECT_TRUE(current.ReadString(value::DeviceList).contains(u"TAPI"_qs));
    // The office program's mandants; at the first run the first one is respected.
    EXPECT_EQ(current.ReadString(value::AllMandants), u"C:\\Office\\M1\\\r\nC:\\Office\\M2\\"_qs);
    EXPECT_EQ(current.ReadString(value::Mandants), u"C:\\Office\\M1\\"_qs);

    TAccounts accounts;
    accounts.LoadFromStream(current.ReadStream(value::Accounts));
    ASSERT_EQ(accounts.GetCount(), 1);
    // The change to the only account's outside-line prefix shows whether the accounts block sent
    // back is saved.
    accounts.GetAccount(0).SetText(accountcol::kOutsideLinePrefix, u"0"_qs);
    const QByteArray accountsBlock = accounts.SaveToStream();
    ASSERT_GT(accountsBlock.size(), 100);

    Send(command::Settings, [&](TStreamStorage& data) {
        data.WriteString(value::Mandants, u"MDT:Eins\r\nMDT:Zwei"_qs);
        data.WriteString(value::CronMask, u"0 0 8 * * *"_qs);
        data.WriteString(value::ExtraSet, u"0301*=Zentrale=\r\n0302=Weg=n"_qs);
        data.WriteBoolean(value::UseFritzAsInline, true);
        data.WriteInteger(value::FritzPort, router.Port());
        data.WriteString(value::FritzHost, u"127.0.0.1"_qs);
        data.WriteString(value::FritzMSN, u"111,222"_qs);
        data.WriteStream(value::Accounts, accountsBlock);
    });
    // linehub uses the new router address at once.
    ASSERT_TRUE(router.WaitForClient(10000));
    // The line is reinitialised after the new settings; the state text is matched exactly as
    // linehub sends it.
    ASSERT_TRUE(WaitForLineEvent(4, u"Leitung neu initalizieren"_qs));

    QFile setupFile(clientRoot + u"TAPI/Setup/LocalSetup.txt"_qs);
    ASSERT_TRUE(setupFile.open(QIODevice::ReadOnly));
    // The first run's caller-name rebuild noted when it was asked for.
    QString setupText = QString::fromLatin1(setupFile.readAll());
    // The LastUpdate line carries a run-time timestamp followed by the first mandant, so it is
    // matched by pattern and removed before the rest is compared byte for byte.
    const QRegularExpression lastUpdate(u"LastUpdate=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d<br>C:\\\\Office\\\\M1\\\\\r\n"_qs);
    EXPECT_TRUE(setupText.contains(lastUpdate)) << setupText.toStdString();
    setupText.remove(lastUpdate);
    // Stored form: line breaks in the mandant list become "<br>", and each CRLF-ended ExtraSet
    // line ends with "%c%n", the last one too.
    EXPECT_EQ(setupText.toLatin1(), "CronMask=0 0 8 * * *\r\n"
                                   "RespectedMandants=MDT:Eins<br>MDT:Zwei\r\n"
                                   "UseFritzAsInline=1\r\n"
                                   "FritzPort="
                                       + QByteArray::number(router.Port())
                                       + "\r\n"
                                         "FritzHost=127.0.0.1\r\n"
                                         "FritzMSN=111,222\r\n"
                                         "ExtraSet=0301*=Zentrale=%c%n0302=Weg=n%c%n\r\n");
    TAccounts saved;
    saved.SetFilePath(clientRoot + u"TAPI/Setup/accounts_qn_tapi.txt"_qs);
    saved.LoadFromFile();
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(saved.GetAccount(0).OutsideLinePrefix(), u"0"_qs);
    struct stat st {};
    ::stat(QFile::encodeName(saved.FilePath()).constData(), &st);
    // The saved accounts file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next request gets the new values back.
    const qint32 again = TCustomClient::NewRequestId();
    // Clearing received ensures that only the second request's reply can satisfy the wait.
    received.clear();
    Send(command::RequestSettings, {}, again);
    ASSERT_TRUE(WaitFor([&] {
        for (const Received& message : received) {
            if (message.requestNumber == again && message.data.ReadInteger(value::Command) == command::Settings)
                return message.data.ReadInteger(value::FritzPort) == router.Port()
                    && message.data.ReadString(value::FritzMSN) == u"111,222"_qs;
        }
        return false;
    }));
}

// CloseAll ends every program carrying the suite marker, and linehub ends no earlier than any of
// them and within 25 seconds.
TEST_F(Linehub, CloseAllEndsEverySuiteProgramAndLinehubLast)
{
    QProcess* linehub = Start(u"linehub"_qs);
    std::vector<QProcess*> programs;
    for (int i = 0; i < 2; ++i) {
        // Each marker program signals readiness with a line on standard output, which the loop
        // below waits for before the test registers.
        programs.push_back(Start(u"qn_testapp"_qs, {u"marker"_qs, SuiteMarkerWindowClass()}));
        programs.back()->setReadChannel(QProcess::StandardOutput);
    }
    for (QProcess* program : programs)
        ASSERT_TRUE(WaitFor([&] { return program->canReadLine() || program->waitForReadyRead(50); }));
    Register();

    QElapsedTimer clock;
    clock.start();
    std::map<QProcess*, qint64> endedAt;
    for (QProcess* process : programs)
        QObject::connect(process, &QProcess::finished, [&, process] { endedAt[process] = clock.elapsed(); });
    QObject::connect(linehub, &QProcess::finished, [&] { endedAt[linehub] = clock.elapsed(); });

    Send(command::CloseAll);
    ASSERT_TRUE(WaitFor([&] { return endedAt.size() == 3; }, 25000));
    EXPECT_LE(endedAt[linehub], 20000 + 5000);
    for (QProcess* program : programs) {
        EXPECT_EQ(program->exitCode(), 0);
        // The suite programs end no later than linehub, which ends last.
        EXPECT_LE(endedAt[program], endedAt[linehub]);
    }
    EXPECT_EQ(linehub->exitCode(), 0);
}

} // namespace

namespace {

// The notifier as the server starts and ends it, with a marker program standing in for it.
TEST_F(Linehub, NotifierIsReplacedAtStartAndOnlyTheOneStartedIsEnded)
{
    const QStringList notifierArgs{u"marker"_qs, TServer::NotifierWindowClass()};
    auto waitReady = [this](QProcess* process) {
        return WaitFor([process] { return process->canReadLine() || process->waitForReadyRead(50); });
    };
    QProcess* previous = Start(u"qn_testapp"_qs, notifierArgs);
    ASSERT_TRUE(waitReady(previous));

    // The server runs inside the test process on a simulated line provider and starts qn_testapp
    // as its notifier.
    TSimulatedLineProvider provider;
    TServerOptions options;
    options.clientRoot = clientRoot;
    options.programFolder = QCoreApplication::applicationDirPath();
    options.notifierProgram = u"qn_testapp"_qs;
    options.notifierArguments = notifierArgs;
    // Short pump and poll intervals and a zero stop pump keep the server's waits on the notifier
    // brief.
    options.notifierIdlePumpMs = 10;
    options.notifierRegisterPollMs = 10;
    options.notifierRegisterLimitMs = 50;
    options.stopPumpMs = 0;
    auto server = std::make_unique<TServer>(provider, options);
    ASSERT_TRUE(server->Start());
    // The pid of the notifier the server itself started, kept to check that it ends with the
    // server.
    const qint64 started = server->NotifierPid();
    ASSERT_NE(started, 0);
    // The notifier that ran before was asked to close.
    ASSERT_TRUE(WaitFor([previous] { return previous->state() == QProcess::NotRunning; }));
    EXPECT_EQ(previous->exitCode(), 0);

    // Another program of the same kind, not started by the server, must survive it.
    QProcess* other = Start(u"qn_testapp"_qs, notifierArgs);
    ASSERT_TRUE(waitReady(other));
    server.reset();
    // kill with signal 0 only checks for the process; a nonzero result means the started notifier
    // is gone, while the other marker program must still run.
    EXPECT_TRUE(WaitFor([started] { return ::kill(static_cast<pid_t>(started), 0) != 0; }));
    EXPECT_EQ(other->state(), QProcess::Running);
}

} // namespace
