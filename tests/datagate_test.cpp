// Real datagate processes started by real connections (TIO) of this test process.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/serverfolders.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/processlauncher.h"
#include "tests/support/heldprocess.h"
#include "tests/support/tempenv.h"
#include "ipc/datagateprotocol.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "ipc/ipcclient.h"
#include "dataclient/loader.h"
#include "ipc/sessionid.h"
#include "ipc/threadstrings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <atomic>
#include <mutex>
#include <thread>

using namespace qn;
using namespace qn::datagate;

namespace {

// Default wait for every poll, process start and answer in these tests; it also goes into each
// Client's TIOOptions.
constexpr int kWaitMs = 10000;

QString datagatePath()
{
    // The datagate binary is expected next to the test executable.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/datagate");
}

// A connection whose waits are short and whose failures are recorded, not fatal.
struct Client {
    // Each Client gets a fresh session id unless one is passed, so two Clients start two
    // datagates. The quit callback only counts quits instead of ending the test process.
    explicit Client(const QString& sessionId = SessionId::NewId())
        : io(TIOOptions {sessionId, kWaitMs, 0, 5000, QStringLiteral("datagate"), [this] { ++quits; }})
    {
        // Status texts are kept in order, so tests can compare the whole sequence or check only
        // the last one.
        io.SetStatusCallback([this](int, const QString& text) { texts.append(text); });
        io.SetFailureHandler([this](const QString& html) { failures.append(html); });
    }
    // As a program starts: settings read with their defaults, no server-address flow.
    bool connect()
    {
        // Records every key the connection asks for and hands back the default it offered, so no
        // stored settings influence the test.
        const auto settings = [this](const QString& key, const QByteArray& fallback) {
            settingsRead.append(key);
            return fallback;
        };
        // Both must hold: InitConnection reporting success and the connection actually being
        // connected afterwards.
        return InitConnection(io, false, true, {}, settings) && io.IsConnected();
    }
    QStringList settingsRead;
    TIO io;
    QStringList texts;
    QStringList failures;
    int quits = 0;
};

// Polls `done`, running queued events between checks so timers, signals and posted results are
// handled. The condition is tested before the deadline, so a condition already true succeeds even
// with a zero timeout.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

TServiceStream& serviceCall(TLoader& loader, const QString& service)
{
    // Adds a LOADMESSAGE call to the named service with no extra parts. The item is returned so a
    // caller can add to it before executing.
    TServiceStream& item = loader.AddRequest();
    item.SetServiceName(service);
    item.Message().ServiceName = service;
    item.Message().FunctionName = QStringLiteral("LOADMESSAGE");
    item.PackParts({});
    return item;
}

void fileRequest(TLoader& loader, int function, std::initializer_list<std::pair<const char*, QString>> values)
{
    TServiceStream& item = loader.AddRequest();
    // File requests carry their function number as the service name. Each name/value pair becomes
    // a value of the request.
    item.SetServiceName(QString::number(function));
    for (const auto& [name, value] : values)
        item.Values().SetValue(QString::fromLatin1(name), value);
    item.PackParts({});
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The running datagates started for the session (their command line names it).
QList<qint64> datagatesOf(const QString& sessionId)
{
    QList<qint64> pids;
    // Every numeric entry of /proc is a process. Its cmdline holds the arguments separated by NUL
    // bytes.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> args = readFile(QStringLiteral("/proc/%1/cmdline").arg(entry)).split('\0');
        // Matches processes whose program path ends in "/datagate" and whose arguments contain the
        // session id exactly. Processes that are no longer running are dropped.
        if (!args.isEmpty() && args.first().endsWith("/datagate") && args.contains(sessionId.toLatin1())
            && ProcessLauncher::isRunning(pid))
            pids.append(pid);
    }
    return pids;
}

// datagate run directly, with its exit code and what it printed.
struct DirectRun {
    int exitCode = -1;
    QString errors;
};
DirectRun runDatagate(const QStringList& args)
{
    QProcess process;
    process.start(datagatePath(), args);
    // Exit code and standard error are read only after waiting up to kWaitMs for the process to
    // end.
    process.waitForFinished(kWaitMs);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(DatagateProcesses, ClientStartsItsDatagateAndWorksThroughIt)
{
    test::TempEnv env;
    Client client;
    ASSERT_TRUE(client.connect()) << client.failures.join(u'\n').toStdString();
    // Exactly two status texts: one while connecting and one once connected, both naming localhost
    // and the port.
    EXPECT_EQ(client.texts, (QStringList {QStringLiteral("Verbindungsaufbau.. <br>localhost"),
                                          QStringLiteral("Verbunden!<br></b>Host:<b>localhost</b>  Port:<b>49263")}));
    // Shows the connection reads the crypt phrase setting through the settings callback.
    EXPECT_TRUE(client.settingsRead.contains(u"QN.Client.Server.Setup.CryptPhrase."));
    const qint64 pid = client.io.DatagatePid();
    ASSERT_TRUE(ProcessLauncher::isRunning(pid));

    // Service calls: the status service answers, an unknown service says so.
    TLoader calls(client.io);
    // Both calls go in one loader and one round trip. The answer must hold two items even though
    // one service does not exist.
    serviceCall(calls, QStringLiteral("KBMMW_STATUSSERVICE"));
    serviceCall(calls, QStringLiteral("KBMMW_NOSUCHSERVICE"));
    ASSERT_TRUE(calls.Execute());
    EXPECT_EQ(calls.Result().Answer->GetCount(), 2);
    EXPECT_EQ(calls.Result().Info.Error, u"Unbekannter Dienst: \"KBMMW_NOSUCHSERVICE\"");
    EXPECT_TRUE(client.io.CheckStatusService());

    // Upload, download byte for byte, list.
    const QString local = env.path(QStringLiteral("client/"));
    const QString back = env.path(QStringLiteral("back/"));
    QDir().mkpath(local);
    // A byte pattern (i * 131) mod 256, which is not simply repeating blocks of zeros. For
    // example, i = 2 gives 262 mod 256 = 6. The odd size of 300001 rules out lucky block-aligned
    // copies.
    QByteArray content(300001, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) % 256);
    QFile source(local + QStringLiteral("Anruf.eml"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(content);
    source.close();
    TLoader files(client.io);
    // Functions 31, 30 and 32 run in this order in one loader. The download into `back` therefore
    // reads what the upload just stored, and the listing (item 2) sees the uploaded file.
    fileRequest(files, 31, {{"LocalRoot", local}, {"LocalFileName", QStringLiteral("Anruf.eml")}, {"RemoteRoot", QStringLiteral("ALL:Mails\\")}});
    fileRequest(files, 30, {{"LocalRoot", back}, {"LocalFileName", QStringLiteral("Anruf.eml")}, {"RemoteRoot", QStringLiteral("ALL:Mails\\")}});
    fileRequest(files, 32, {{"RemoteRoot", QStringLiteral("ALL:Mails")}, {"Mask", QStringLiteral("*.eml")}});
    ASSERT_TRUE(files.Execute());
    EXPECT_EQ(files.Result().Info.Error, QString());
    ASSERT_EQ(files.Result().Answer->GetCount(), 3);
    EXPECT_EQ(readFile(back + QStringLiteral("Anruf.eml")), content);
    // The listing's data part holds full server paths, each ending in CRLF.
    const QString listed = QString::fromLatin1(files.Result().Answer->GetItem(2).GetPart(TServiceStream::DataPart));
    // "ALL:Mails" maps below the temporary environment's documents/QN-ServerRoot/default folder.
    EXPECT_EQ(listed, env.path(QStringLiteral("documents/QN-ServerRoot/default/All/Mails/Anruf.eml")) + QStringLiteral("\r\n"));

    // A second client with its own session id gets its own datagate.
    {
        // Scoped so the second client is gone before the first client's datagate is checked for
        // still running.
        Client second;
        ASSERT_TRUE(second.connect());
        EXPECT_NE(second.io.DatagatePid(), pid);
        EXPECT_NE(second.io.SessionId(), client.io.SessionId());
        EXPECT_TRUE(second.io.CheckStatusService());
        const qint64 secondPid = second.io.DatagatePid();
        // Stopping the connector must end only this client's datagate, within kWaitMs.
        second.io.SendStopConnector();
        EXPECT_TRUE(ProcessLauncher::waitForExit(secondPid, kWaitMs));
    }
    EXPECT_TRUE(ProcessLauncher::isRunning(pid));
    EXPECT_TRUE(client.io.CheckStatusService());
    client.io.SendStopConnector();
    EXPECT_TRUE(ProcessLauncher::waitForExit(pid, kWaitMs));
    EXPECT_TRUE(client.failures.isEmpty());
}

TEST(DatagateProcesses, KilledDatagateIsReportedAndConnectsAgain)
{
    test::TempEnv env;
    Client client;
    ASSERT_TRUE(client.connect());
    const qint64 first = client.io.DatagatePid();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(ProcessLauncher::waitForExit(first, kWaitMs));

    // The first keep-alive after the kill notices the loss. The state and the last status text
    // must report the interruption.
    client.io.KeepAlive();
    ASSERT_TRUE(waitUntil([&] { return client.io.State() == csInterrupted; }));
    EXPECT_EQ(client.texts.last(), u"Verbindung unterbrochen. <br>localhost");

    // This call both starts a new datagate and reconnects, so the state is csReconnected as soon
    // as it returns.
    client.io.KeepAlive(); // the next round starts a new datagate
    EXPECT_EQ(client.io.State(), csReconnected);
    EXPECT_EQ(client.texts.last(), u"Verbunden!<br></b>Host:<b>localhost</b>  Port:<b>49263");
    EXPECT_NE(client.io.DatagatePid(), first);
    EXPECT_TRUE(client.io.CheckStatusService());
    // A lost and regained datagate must not make the client quit.
    EXPECT_EQ(client.quits, 0);
}

TEST(DatagateProcesses, DatagateTooSlowForAKeepAliveKeepsTheConnection)
{
    test::TempEnv env;
    Client client;
    ASSERT_TRUE(client.connect());
    const qint64 pid = client.io.DatagatePid();
    const int state = client.io.State();
    const QStringList texts = client.texts;
    // One keep-alive round, its result handled.
    const auto keepAlive = [&] {
        client.io.KeepAlive();
        // Waits up to 6 * kWaitMs = 60000 ms for the round's work in the pool. Posted events are
        // then delivered so state and status-text changes reach the client before they are
        // checked.
        const bool done = client.io.Pool().WaitForAll(6 * kWaitMs);
        QCoreApplication::sendPostedEvents();
        return done;
    };
    {
        // Held past the keep-alive's wait for an answer.
        const test::THeldProcess held(static_cast<pid_t>(pid), kWaitMs);
        ASSERT_TRUE(held.Held());
        ASSERT_TRUE(keepAlive());
    }
    // A late answer must leave the state as it was, with no interruption reported.
    EXPECT_EQ(client.io.State(), state);
    // The next round starts no datagate beside the one that runs: it answers again.
    ASSERT_TRUE(keepAlive());
    EXPECT_EQ(client.io.State(), state);
    EXPECT_EQ(client.io.DatagatePid(), pid);
    // No status text may have been added by either round; the message lists all texts if one was.
    EXPECT_EQ(client.texts, texts) << client.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(client.io.CheckStatusService());
    EXPECT_EQ(client.quits, 0);
}

TEST(DatagateProcesses, KeepAliveDuringAReconnectStartsNoSecondDatagate)
{
    test::TempEnv env;
    Client client;
    ASSERT_TRUE(client.connect());
    const qint64 first = client.io.DatagatePid();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(ProcessLauncher::waitForExit(first, kWaitMs));
    client.io.KeepAlive();
    ASSERT_TRUE(waitUntil([&] { return client.io.State() == csInterrupted; }));

    // Keep-alive rounds keep coming while the reconnect waits for its datagate; every
    // datagate of the session that runs meanwhile is seen.
    std::atomic<bool> watching = true;
    QSet<qint64> seen;
    std::thread watcher([&] {
        while (watching) {
            for (qint64 pid : datagatesOf(client.io.SessionId()))
                seen.insert(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int rounds = 0;
    QTimer keepAlive;
    // The 1 ms timer fires only while the event loop runs. Between start and stop, that happens
    // only inside the reconnecting KeepAlive call. So `rounds` counts keep-alives that arrived
    // during the reconnect.
    keepAlive.setInterval(1);
    QObject::connect(&keepAlive, &QTimer::timeout, [&] {
        ++rounds;
        client.io.KeepAlive();
    });
    keepAlive.start();
    client.io.KeepAlive();
    keepAlive.stop();
    watching = false;
    watcher.join();
    // One last scan after the watcher has stopped, for a datagate started after its final pass.
    for (qint64 pid : datagatesOf(client.io.SessionId())) // a slow scan may have missed it
        seen.insert(pid);
    // rounds > 0 proves at least one keep-alive overlapped the reconnect.
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(client.io.State(), csReconnected);

    // One datagate was started, and it is the one whose pid the connection holds.
    EXPECT_EQ(seen, QSet<qint64> {client.io.DatagatePid()});
    // Extra datagates, if the check failed, are killed so they do not outlive the test.
    for (qint64 pid : seen) {
        if (pid != client.io.DatagatePid())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    client.io.SendStopConnector();
    EXPECT_TRUE(ProcessLauncher::waitForExit(client.io.DatagatePid(), kWaitMs));
}

TEST(DatagateProcesses, DatagateEndsWhenItsClientIsGone)
{
    test::TempEnv env;
    // Set only around the start, because the child takes the environment when it starts. It is
    // removed afterwards so later tests start datagates without it.
    qputenv("QN_DATAGATE_CHECK_MS", "1000");
    const QString id = SessionId::NewId();
    QProcess owner; // stands in for the client process
    // A long sleep stands in for a living client process whose end the test controls.
    owner.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(owner.waitForStarted(kWaitMs));
    QProcess datagate;
    datagate.start(datagatePath(), {kStartToken, id});
    ASSERT_TRUE(datagate.waitForStarted(kWaitMs));
    qunsetenv("QN_DATAGATE_CHECK_MS");

    IMessageData configure(QStringLiteral("1"));
    // The configure command gives the datagate the owner's pid as its client handle. The datagate
    // is expected to end when that pid is gone.
    configure.Data().WriteInteger(value::Command, command::Configure);
    configure.Data().WriteBoolean(value::DirectFileMode, true);
    configure.Data().WriteInteger(value::ClientDebugHandle, static_cast<qint32>(owner.processId()));
    TIPCClient control(PipeName(id, EPipeKind::Control));
    // Retried until the control pipe answers, since the pipe may not be ready right after the
    // process starts.
    ASSERT_TRUE(waitUntil([&] {
        control.ExecuteRequest(configure, 1000);
        return control.AnswerValid();
    }));
    // 1500 ms without exiting shows it stays alive while its client runs.
    EXPECT_FALSE(datagate.waitForFinished(1500)); // lives while its client lives
    owner.kill();
    owner.waitForFinished(kWaitMs);
    // Once the owner is killed, the datagate must end by itself, with exit code 0.
    EXPECT_TRUE(datagate.waitForFinished(kWaitMs));
    EXPECT_EQ(datagate.exitCode(), 0);
}

TEST(DatagateProcesses, BadInputGetsClearErrorsAndChangesNothing)
{
    test::TempEnv env;
    Client client;
    ASSERT_TRUE(client.connect());

    // Containers on "_D" that cannot be read.
    QByteArray corrupt;
    {
        TServiceStreamStorage storage;
        storage.AddItem().SetServiceName(QStringLiteral("KBMMW_SQLSERVICE"));
        storage.SaveToStream(corrupt);
        corrupt[11] = '\x40';
    }
    const struct {
        const char* name;
        QByteArray request;
        const char* error;
    } containers[] = {
        {"oversized", QByteArray(5242881, 'x'), "Daten beschädigt: Falsche Größe=5.242.881"},
        {"corrupt", corrupt, "Daten beschädigt"},
    };
    for (const auto& c : containers) {
        SCOPED_TRACE(c.name);
        IMessageData request(QStringLiteral("9"));
        request.Data().WriteStream(value::Request, c.request);
        request.Data().WriteBoolean(value::DirectFileMode, true);
        // Sent straight over the data pipe, bypassing the loader, so the raw container reaches the
        // datagate unchanged.
        TIPCClient data(client.io.DataPipe());
        const IMessageData reply = data.ExecuteRequest(request, kWaitMs);
        ASSERT_TRUE(data.AnswerValid());
        EXPECT_EQ(reply.ID(), u"9");
        TInfoData info;
        // ReadInfoData returns 0 when the reply's info could be read. The error text is then
        // checked against the expected prefix.
        EXPECT_EQ(ReadInfoData(&reply.Data(), info), 0);
        EXPECT_TRUE(info.Error.startsWith(QString::fromUtf8(c.error))) << info.Error.toStdString();
    }

    // A file request leaving the server root.
    TLoader escape(client.io);
    fileRequest(escape, 31, {{"LocalRoot", env.path(QStringLiteral("documents/"))}, {"LocalFileName", QStringLiteral("x.txt")},
                             {"RemoteRoot", QStringLiteral("ALL:..\\..\\..\\..")}});
    ASSERT_TRUE(escape.Execute());
    EXPECT_TRUE(escape.Result().Info.Error.startsWith(u"Zugriff verweigert")) << escape.Result().Info.Error.toStdString();

    // Start-up refusals: each names its reason and leaves the running datagate alone.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        const char* error;
    } starts[] = {
        {"same session id", {kStartToken, client.io.SessionId()}, 3, "datagate läuft bereits"},
        {"not of the id form", {kStartToken, QStringLiteral("../../x")}, 2, "Ungültige Sitzungskennung"},
        {"no session id", {kStartToken}, 2, "Keine Sitzungskennung"},
        {"wrong token", {QStringLiteral("{falsch}")}, 1, ""},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        const DirectRun run = runDatagate(s.args);
        EXPECT_EQ(run.exitCode, s.exitCode);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(s.error))) << run.errors.toStdString();
    }
    // None of the refused starts may disturb the datagate already serving this client.
    EXPECT_TRUE(client.io.CheckStatusService());
    EXPECT_TRUE(client.failures.isEmpty());
}

TEST(DatagateProcesses, FailedStartsAndSilentConnectsFailAtOnce)
{
    test::TempEnv env;
    {
        // No program to start: fails without waiting for the hello.
        TIOOptions options {SessionId::NewId(), 60000, 0, 5000, QStringLiteral("no-such-datagate"), [] {}};
        TIO io(options);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(io.Open(false, QStringLiteral("localhost"), {}, {}, {}, {}));
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(io.LastOpenError().endsWith(u"no-such-datagate nicht gefunden!")) << io.LastOpenError().toStdString();
    }
    {
        // A datagate that ends before its hello (its session is taken) fails the open at once.
        // The session is held here, not by a running datagate: that one's own hello would
        // reach the client as well, before or after the refusal.
        const QString id = SessionId::NewId();
        // Holding the session's named mutex here makes the started datagate find its session
        // taken.
        TNamedMutex session(id);
        ASSERT_TRUE(session.tryLock());
        TIO io(TIOOptions {id, 60000, 0, 5000, QStringLiteral("datagate"), [] {}});
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(io.Open(false, QStringLiteral("localhost"), {}, {}, {}, {}));
        EXPECT_LT(timer.elapsed(), 5000);
        // The datagate the failed open started must already have ended.
        EXPECT_FALSE(ProcessLauncher::isRunning(io.DatagatePid()));
    }
    {
        // A debug session names a datagate that does not answer: the connect fails.
        SessionId::ResetForTests();
        const QString id = SessionId::NewId();
        QFile debug(SessionId::DebugFilePath());
        ASSERT_TRUE(debug.open(QIODevice::WriteOnly));
        debug.write(id.toLatin1() + "\r\n");
        debug.close();
        // An empty session id makes the client take the id from the debug file. The file is
        // deleted once read.
        Client client {QString()};
        EXPECT_EQ(client.io.SessionId(), id);
        EXPECT_FALSE(QFile::exists(SessionId::DebugFilePath()));
        // Open itself succeeds. Setting the identity then meets no answering datagate: the state
        // becomes interrupted, one failure is reported, and the quit callback runs once.
        ASSERT_TRUE(client.io.Open(false, QStringLiteral("localhost"), {}, {}, {}, {}));
        client.io.SetIdentity({});
        EXPECT_EQ(client.io.State(), csInterrupted);
        ASSERT_EQ(client.failures.size(), 1);
        EXPECT_TRUE(client.failures[0].endsWith(u"Programm wird beendet.<br>Server nicht gefunden.")) << client.failures[0].toStdString();
        EXPECT_EQ(client.quits, 1);
        SessionId::ResetForTests();
    }
}

// Two programs' datagates on one data folder: a table made through one, numbers drawn through
// both at the same time, none handed out twice.
TEST(DatagateProcesses, TwoDatagatesNeverHandOutTheSameDocumentNumber)
{
    test::TempEnv env;
    Client first;
    Client second;
    ASSERT_TRUE(first.connect());
    ASSERT_TRUE(second.connect());
    // Two clients with their own session ids must run two separate datagates on the same data
    // folder.
    ASSERT_NE(first.io.DatagatePid(), second.io.DatagatePid());
    const QString folder = QStringLiteral("ALL:\\Daten\\");

    TLoader create(first.io);
    TServiceStream& item = create.AddRequest();
    item.SetServiceName(QStringLiteral("KBMMW_CREATETABLESERVICE"));
    item.Message().ServiceName = item.ServiceName();
    // Values[0] names the table and Values[9] its folder. The table has an autoincrement ID and a
    // 30-character DOCNO field.
    item.Message().FunctionName = QStringLiteral("CANCREATE,CANUPDATE");
    item.Message().Values[0] = QStringLiteral("Belege");
    item.Message().Values[9] = folder;
    item.Structure() << TStruct {QStringLiteral("ID"), ftAutoInc, 0, 2, 0}
                     << TStruct {QStringLiteral("DOCNO"), ftString, 0, 1, 30};
    item.PackParts({});
    ASSERT_TRUE(create.Execute());
    EXPECT_EQ(create.Result().Info.Status, u"Tabelle Belege wurde erzeugt");
    EXPECT_EQ(create.Result().Info.Error, QString());
    {
        // Two rows are inserted directly, outside any datagate. Numbers are drawn below for
        // NumAutoInc 1 and 2, the IDs these rows are expected to have.
        TAdsConnection connection;
        connection.SetConnectPath(TServerFolders().MapServerPath(folder, false));
        connection.Connect();
        TAdsTable rows(&connection);
        rows.SetTableName(QStringLiteral("Belege"));
        rows.Open();
        for (int i = 0; i < 2; ++i) {
            rows.Insert();
            rows.Post();
        }
    }

    // 10 requests of 3 calls from each of 2 clients gives 60 numbers in all.
    constexpr int kRequests = 10;
    constexpr int kItems = 3;
    std::mutex lock;
    QStringList numbers;
    QStringList errors;
    // Each client draws for its own row through its own loaders. The mutex guards the shared
    // lists. A failed or short answer is recorded and its numbers are skipped.
    const auto draw = [&](Client& client, int row) {
        for (int request = 0; request < kRequests; ++request) {
            TLoader loader(client.io);
            for (int i = 0; i < kItems; ++i) {
                TServiceStream& call = loader.AddRequest();
                call.SetServiceName(QStringLiteral("KBMMW_NUMBERSERVICE"));
                call.Message().ServiceName = call.ServiceName();
                call.Message().FunctionName = QStringLiteral("GETDOCNUM");
                call.Message().Values[0] = QStringLiteral("Belege");
                call.Message().Values[9] = folder;
                call.Values().SetValue(QStringLiteral("NumAutoInc"), QString::number(row));
                call.Values().SetValue(QStringLiteral("NumFieldName"), QStringLiteral("DOCNO"));
                call.Values().SetValue(QStringLiteral("NumRange"), QStringLiteral("1"));
                call.PackParts({});
            }
            TQueryResult result;
            const bool answered = ExecuteSync(loader, kWaitMs, result);
            std::lock_guard guard(lock);
            if (!answered || !result.Info.Error.isEmpty() || result.Answer->GetCount() != kItems) {
                errors << QStringLiteral("answered %1: %2").arg(answered).arg(result.Info.Error);
                continue;
            }
            for (int i = 0; i < kItems; ++i)
                numbers << result.Answer->GetItem(i).Values().Values(QStringLiteral("NumAutoInc"));
        }
    };
    // The second client draws for row 2 on another thread while the first draws for row 1 here, so
    // both datagates hand out numbers at the same time.
    std::thread other([&] { draw(second, 2); });
    draw(first, 1);
    other.join();

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(numbers.size(), 2 * kRequests * kItems);
    EXPECT_FALSE(numbers.contains(QString()));
    // The set is as large as the list only when no number appears twice.
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());
    numbers.sort();
    // After sorting, the highest must be "--000" followed by 1 + 60 = 61, giving "--00061".
    EXPECT_EQ(numbers.last(), QStringLiteral("--000%1").arg(1 + 2 * kRequests * kItems));
    {
        // Each row holds the last number drawn for it.
        TAdsConnection connection;
        connection.SetConnectPath(TServerFolders().MapServerPath(folder, false));
        TAdsTable rows(&connection);
        connection.Connect();
        rows.SetTableName(QStringLiteral("Belege"));
        rows.Open();
        // Each row's stored DOCNO must be one of the numbers handed out.
        for (rows.First(); !rows.Eof(); rows.Next())
            EXPECT_TRUE(numbers.contains(rows.FieldByName(QStringLiteral("DOCNO")).AsString()));
    }
    // Both datagates must still answer after the concurrent drawing.
    EXPECT_TRUE(first.io.CheckStatusService());
    EXPECT_TRUE(second.io.CheckStatusService());
}
