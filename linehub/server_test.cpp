/*
 * Exercises TServer against a simulated line provider, each test in a fresh temporary client root
 * with no notifier process. Client requests go through HandleCommand exactly as the hub would send
 * them, and the event loop is then pumped so that posted work has run before anything is checked.
 * The tests cover the choice of line device at start-up, which command numbers act on the lines,
 * and commands that run while the job queue is busy or while the server shuts down. They also
 * cover how datagate status replies become log lines and notices, settings that carry no usable
 * accounts, and the choice of mandant on a first run.
 */
#include "linehub/server.h"

#include "foundation/ini/usermode.h"
#include "foundation/timers/accronjob.h"
#include "linehub/lines/eventmessage.h"
#include "linehub/jobs/queuedexjob.h"
#include "linehub/jobs/queuethread.h"
#include "platform/system/messagepump.h"
#include "platform/system/postedmessage.h"
#include "platform/lines/simulatedlineprovider.h"
#include "tests/support/loglines.h"
#include "tests/support/officeinstall.h"
#include "tests/support/statusreply.h"
#include "tests/support/tempenv.h"
#include "ipc/datagateprotocol.h"
#include "ipc/hubprotocol.h"
#include "ipc/sessionid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace qn;
namespace value = hub::value;
namespace command = hub::command;

// Each test gets its own TempEnv and a TServerOptions that tests may change before they construct
// a server.
struct Server : ::testing::Test {
    test::TempEnv env;
    TServerOptions options;

    Server()
    {
        // The client root lies inside the temporary environment and keeps the trailing separator
        // that TServerOptions expects.
        options.clientRoot = env.path(u"client/"_qs);
        // No notifier program is launched, so no test depends on an external process.
        options.startNotifier = false;
        // Zero keeps the shutdown's pump step short; the late-rebuild test raises it to 50 so that
        // its pumps carry out a pending command.
        options.stopPumpMs = 0;
    }

    // Hands a client's request to the server the way the hub does and lets it run.
    static void Command(TServer& server, const std::function<void(TStreamStorage&)>& fill)
    {
        IMessageData request(u"7"_qs);
        fill(request.Data());
        IMessageData response;
        // The command number is read back from what the caller wrote, so the handler gets the same
        // number the request carries; the client id is always 1.
        server.HandleCommand(request.Data().ReadInteger(value::Command), request, 1, response);
        // None of the commands used here is expected to write a direct reply into the response.
        EXPECT_EQ(response.Data().Count(), 0);
        // Runs what HandleCommand posted to this thread, so the command has taken effect before
        // the caller checks.
        QCoreApplication::processEvents();
    }
};

TEST_F(Server, StartChoosesTheDeviceAndMakesTheDefaultAccount)
{
    // Each case pairs the devices the provider offers with the device the server is expected to
    // choose: "ISDN Tapi 2" when it is present, otherwise "Fax".
    const std::pair<QStringList, QString> cases[] = {
        {{u"Modem"_qs, u"ISDN Tapi 2"_qs, u"Fax"_qs}, u"ISDN Tapi 2"_qs},
        {{u"Modem"_qs, u"Fax"_qs}, u"Fax"_qs},
    };
    for (const auto& [devices, chosen] : cases) {
        TSimulatedLineProvider provider(devices);
        TServer server(provider, options);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.CurrentAccount().has_value());
        EXPECT_TRUE(server.CurrentAccount()->Signal());
        EXPECT_EQ(server.Lines().DeviceName(), chosen);
        // The chosen device is opened twice and no other device is opened.
        EXPECT_EQ(provider.OpenDevices(), (QStringList{chosen, chosen}));
        // The default account is not written until settings arrive.
        EXPECT_FALSE(QFile::exists(server.Accounts().FilePath()));
    }
}

TEST_F(Server, OnlyTheServersCommandsAreCarriedOut)
{
    TSimulatedLineProvider provider({u"TAPI"_qs});
    TServer server(provider, options);
    ASSERT_TRUE(server.Start());

    // None of these command numbers dials, though each request carries a number to dial.
    for (const int number : {13, 0, 99, 2}) {
        Command(server, [number](TStreamStorage& data) {
            data.WriteInteger(value::Command, number);
            data.WriteString(value::Number, u"0301"_qs);
        });
    }
    // A Dial without a number is ignored as well.
    Command(server, [](TStreamStorage& data) { data.WriteInteger(value::Command, command::Dial); });
    EXPECT_TRUE(provider.Dialled().empty());

    Command(server, [](TStreamStorage& data) {
        data.WriteInteger(value::Command, command::Dial);
        data.WriteString(value::Number, u"0301"_qs);
    });
    // Exactly one dial happens, and it uses the number from the request.
    ASSERT_EQ(provider.Dialled().size(), 1u);
    EXPECT_EQ(provider.Dialled()[0].number, u"0301"_qs);
    // HangUp drops that call once.
    Command(server, [](TStreamStorage& data) { data.WriteInteger(value::Command, command::HangUp); });
    EXPECT_EQ(provider.Dropped().size(), 1u);
}

// A job that holds the job thread until it is let go, as a long caller-name rebuild does.
class THeldJob : public TQueuedJob {
public:
    THeldJob(std::atomic<bool>& started, std::atomic<bool>& release) : m_started(started), m_release(release) {}
    // Sets started so the test knows the job thread is occupied, then spins until the test
    // releases it or the queue asks it to stop.
    void Execute() override
    {
        m_started = true;
        while (!m_release && !Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The job has no result to hand back.
    void PostResult() override {}

private:
    std::atomic<bool>& m_started;
    std::atomic<bool>& m_release;
};

// A Dial is carried out at once even though the only job thread is held by another job.
TEST_F(Server, CommandsDoNotWaitBehindALongJob)
{
    TSimulatedLineProvider provider({u"TAPI"_qs});
    TServer server(provider, options);
    ASSERT_TRUE(server.Start());
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    Enqueue(std::make_unique<THeldJob>(started, release));
    // The command is sent only after the job is really running, so the queue is busy when the
    // command arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));

    Command(server, [](TStreamStorage& data) {
        data.WriteInteger(value::Command, command::Dial);
        data.WriteString(value::Number, u"0301"_qs);
    });
    // The dial is checked before the job is released, which proves it did not wait for the job.
    EXPECT_EQ(provider.Dialled().size(), 1u);
    release = true;
    // Releasing the job and waiting for the queue leaves it empty for the next test.
    EXPECT_TRUE(WaitForQueueEmpty(5000));
}

TEST_F(Server, ASecondQuitStillEndsTheRunningJobBeforeTheServerGoes)
{
    std::atomic<bool> started = false;
    std::atomic<bool> serverGone = false;
    std::atomic<bool> goneUnderTheJob = false;
    // A long job addressed to the server: it runs until told to stop (or 2 s), then still
    // works a little, then posts its result; `started` is cleared when it ends.
    class TLongJob final : public TQueuedExJob {
    public:
        // The server is the job's owner, so its result is addressed to the server.
        TLongJob(QObject* owner, std::atomic<bool>& started, std::atomic<bool>& gone, std::atomic<bool>& seen)
            : TQueuedExJob(owner), m_started(started), m_gone(gone), m_seen(seen) {}
        void Execute() override
        {
            m_started = true;
            // The 2 s bound keeps the test finite should Stopping() never become true.
            const QDeadlineTimer bound(2000);
            while (!Stopping() && !bound.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // This extra work after the stop opens a window in which a server that did not wait
            // for its job would already be destroyed.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Records whether the server was already gone while the job still ran.
            m_seen = m_gone.load();
            TQueuedExJob::Execute();
            m_started = false;
        }
    private:
        std::atomic<bool>& m_started;
        std::atomic<bool>& m_gone;
        std::atomic<bool>& m_seen;
    };
    {
        TSimulatedLineProvider provider({u"TAPI"_qs});
        TServer server(provider, options);
        ASSERT_TRUE(server.Start());
        // A child object is deleted when the server's QObject base deletes its children, so its
        // destroyed signal marks the server's end.
        QObject::connect(new QObject(&server), &QObject::destroyed, [&] { serverGone = true; });
        Enqueue(std::make_unique<TLongJob>(&server, started, serverGone, goneUnderTheJob));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
        // The server is destroyed as this block ends, with the quit already posted.
        PostQuit(0); // the second quit: it ends the server's wait for the queue
    }
    // The job has ended by now; had it not, it would end within its bound.
    EXPECT_FALSE(started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started; }, 5000));
    // The job never ran while the server was gone.
    EXPECT_FALSE(goneUnderTheJob);
    // What is left of the quit is taken here, not by the next test.
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    // Running the loop takes up the quit that is still posted; the timer ends the loop if nothing
    // is left.
    QCoreApplication::exec();
}

// A caller-name rebuild asked for while the server ends (a late Command 5): the queue is
// gone by then, and a job of a new one would use the server's parts after they were freed.
TEST_F(Server, ARebuildAskedForDuringTheShutdownIsDropped)
{
    // Reads the server's settings from the job thread and flags its own destruction, so the test
    // can tell a dropped job from one that ran.
    class TReadsTheServer final : public TQueuedJob {
    public:
        TReadsTheServer(TServer* server, std::atomic<bool>& ran, std::atomic<bool>& freed)
            : m_server(server), m_ran(ran), m_freed(freed) {}
        // freed becomes true whether or not the job ever ran, which shows the rebuild hook did
        // create it.
        ~TReadsTheServer() override { m_freed = true; }
        void Execute() override
        {
            m_ran = true;
            m_cronMask = m_server->Setup().CronMask; // freed memory, had the server gone
        }
        void PostResult() override {}

    private:
        TServer* m_server;
        std::atomic<bool>& m_ran;
        std::atomic<bool>& m_freed;
        QString m_cronMask;
    };
    std::atomic<bool> ran = false;
    std::atomic<bool> freed = false;
    options.stopPumpMs = 50; // the shutdown's pumps run the late command
    {
        TSimulatedLineProvider provider({u"TAPI"_qs});
        TServer server(provider, options);
        // The rebuild hook enqueues a job that keeps a raw pointer to the server, which is the
        // case the test guards.
        server.SetRefreshCallerIndex([&] { Enqueue(std::make_unique<TReadsTheServer>(&server, ran, freed)); });
        ASSERT_TRUE(server.Start());
        IMessageData request(u"7"_qs);
        request.Data().WriteInteger(value::Command, command::RebuildCallerNames);
        IMessageData response;
        // The request is only handed over; no events are processed before the block ends, so the
        // command first runs in the shutdown's pumps.
        server.HandleCommand(command::RebuildCallerNames, request, 1, response);
    }
    // The job was created and destroyed, the queue is empty, and the job never ran.
    EXPECT_TRUE(freed);
    EXPECT_EQ(QueueCount(), 0);
    EXPECT_TRUE(WaitForQueueEmpty(5000));
    EXPECT_FALSE(ran);
}

// linehub has no window for the data connection's boxes: their texts go to its log.
TEST_F(Server, TheDataConnectionsBoxesGoToTheLog)
{
    QStringList notices;
    options.notice = [&](const QString& line) { notices.append(line); };
    options.openDataConnection = true;
    // The program name cannot be started, so no real datagate takes part and every status comes
    // from the test.
    options.dataConnection = TIOOptions {SessionId::NewId(), 200, 0, 200, u"no-such-program"_qs, [] {}};
    TSimulatedLineProvider provider({u"TAPI"_qs});
    TServer server(provider, options);
    ASSERT_TRUE(server.Start());
    // Start still succeeds and a data connection object exists even though datagate never started.
    ASSERT_TRUE(server.DataConnection());
    const struct {
        const char* what;
        qint32 command;
        std::function<void(TInfoData&)> fill;
        QString logged;
    } cases[] = {
        {"refused", datagate::command::AuthError, [](TInfoData& info) { info.AuthException = true; },
         u"Keine Berechtigung! | Sie sind mit dem Server verbunden, Ihre Anforderung wurde aber zurückgewiesen."_qs},
        {"given up", datagate::command::ConnectionLost, [](TInfoData& info) { info.TCPIPRECONNNUMBER = 199; },
         u"Keine Verbindung zum Server: | Host: localhost Port: %1 | Fehlerinformationen: | Programm wird beendet. | "
         "Die Verbindung konnte nicht wiederhergestellt werden."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        // Delivers a status message to the connection as if datagate had sent it.
        test::StatusReply(*server.DataConnection(), c.command, c.fill);
        const QString port = server.DataConnection()->Port();
        // Exactly one notice is expected: the box text with the connection's port in place of %1
        // and its whitespace collapsed by simplified().
        EXPECT_EQ(notices, QStringList {QString(c.logged).replace(u"%1"_qs, port).simplified()})
            << notices.join(u"\n"_qs).toStdString();
    }
    SetUserModeFolder({}); // the connection made the client root the settings folder
}

// A data connection that cannot be made is tried again and again (each new datagate may refuse
// its connect once more): linehub's log gets one warning when the outage begins and one line
// when datagate is back, not a line per try.
TEST_F(Server, AnOutageOfTheDataConnectionIsOneWarningAndOneLineWhenItIsBack)
{
    // Captures the log lines of every category that matches qn.*, so all of linehub's own logging
    // is counted.
    test::TLogLines log(u"qn.*"_qs);
    QStringList notices;
    options.notice = [&](const QString& line) { notices.append(line); };
    options.openDataConnection = true;
    // No datagate to start; the keep-alive's tries are the test's replies below.
    options.dataConnection = TIOOptions {SessionId::NewId(), 200, 600000, 200, u"no-such-program"_qs, [] {}};
    options.dataConnection.keepTrying = true;
    TSimulatedLineProvider provider({u"TAPI"_qs});
    TServer server(provider, options);
    // A configure status with an error and no connection stands for one refused try of the
    // keep-alive.
    const auto refused = [&] {
        test::StatusReply(*server.DataConnection(), datagate::command::Configure, [](TInfoData& info) {
            info.Error = u"Anmeldung abgelehnt"_qs;
            info.Status = u"Keine Verbindung"_qs;
        });
    };
    const auto connected = [&] {
        test::StatusReply(*server.DataConnection(), datagate::command::Configure,
                          [](TInfoData& info) { info.Connected = true; });
    };
    // The steps run in order against one server, so each step's expectation depends on the state
    // left by the steps before it.
    const struct {
        const char* what;
        std::function<void()> step;
        QString line; // the one line the step adds; empty: none
    } steps[] = {
        {"no datagate at the start", [&] { ASSERT_TRUE(server.Start() && server.DataConnection()); },
         u"datagate did not start: "_qs},
        {"refused", refused, {}},
        {"refused again", refused, {}},
        {"refused a third time", refused, {}},
        {"connected", connected, u"Datenverbindung über datagate hergestellt"_qs},
        {"refused after it was connected", refused,
         u"datagate connection failed: Server nicht gefunden. (Anmeldung abgelehnt | Keine Verbindung)"
         " - tried again every 600000 ms"_qs},
        {"refused once more", refused, {}},
        {"connected again", connected, u"Datenverbindung über datagate hergestellt"_qs},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Counts taken before the step let only the lines that this step added be compared.
        const qsizetype logged = log.All().size();
        const qsizetype noticed = notices.size();
        s.step();
        const QStringList added = log.All().mid(logged)
            + notices.mid(noticed).filter(QRegularExpression(u"^(?!linehub läuft)"_qs));
        if (s.line.isEmpty()) {
            EXPECT_EQ(added, QStringList()) << added.join(u"\n"_qs).toStdString();
        } else {
            EXPECT_EQ(added.size(), 1) << added.join(u"\n"_qs).toStdString();
            // A prefix is compared because the line goes on with details such as the reason for
            // the failure.
            EXPECT_TRUE(added.value(0).startsWith(s.line)) << added.value(0).toStdString();
        }
    }
    SetUserModeFolder({}); // the connection made the client root the settings folder
}

TEST_F(Server, SettingsWithoutAccountsLeaveAccountsAndLinesAlone)
{
    TSimulatedLineProvider provider({u"TAPI"_qs});
    TServer server(provider, options);
    ASSERT_TRUE(server.Start());
    // The line count and the outgoing line are kept so that the test can show the lines were not
    // opened again.
    const int linesBefore = provider.LineCount();
    ILineDevice* outgoing = server.Lines().OutgoingLine();

    TStreamStorage values;
    values.WriteInteger(value::Command, command::Settings);
    // A port of 0 is not kept: the check below expects 1012 after the settings are applied.
    values.WriteInteger(value::FritzPort, 0);
    values.WriteString(value::FritzHost, u"router"_qs);
    values.WriteString(value::CronMask, u"0 30 7 * * 1-5"_qs);
    // Ninety-nine bytes of 'x' are not a usable accounts stream, so the accounts and the lines
    // must stay as they are.
    values.WriteStream(value::Accounts, QByteArray(99, 'x'));
    server.ApplySetup(values);

    EXPECT_EQ(server.Setup().FritzPort, 1012);
    EXPECT_EQ(server.Setup().FritzHost, u"router"_qs);
    EXPECT_FALSE(server.Setup().UseFritzAsInline);
    EXPECT_FALSE(server.Monitor().IsEnabled());
    // A fresh TLocalSetup reads the file back, which proves the settings were written as well as
    // taken.
    TLocalSetup saved(options.clientRoot);
    saved.Load();
    EXPECT_EQ(saved.FritzHost, u"router"_qs);
    // The new rebuild hours hold at once, not only from the next start.
    EXPECT_EQ(saved.CronMask, u"0 30 7 * * 1-5"_qs);
    // The cron job follows the new mask at once.
    EXPECT_EQ(server.CronJob().CronMask(), u"0 30 7 * * 1-5"_qs);
    // The same outgoing line object and the same line count show that no line was reopened.
    EXPECT_EQ(server.Lines().OutgoingLine(), outgoing);
    EXPECT_EQ(provider.LineCount(), linesBefore);
    EXPECT_FALSE(QFile::exists(server.Accounts().FilePath()));
}

TEST_F(Server, FirstStartRespectsTheFirstInstalledMandantAndRebuildsOnce)
{
    // From "C:\Office\M1\[Muster GmbH]" the bracketed name is cut off and "C:\Office\M1\" is kept,
    // as the first case expects.
    const QList<QByteArray> installed {"C:\\Office\\M1\\[Muster GmbH]", "C:\\Office\\M2[Zweite]"};
    const struct {
        const char* name;
        QByteArray setup;           // LocalSetup.txt before the start
        bool officeInstalled;
        QList<QByteArray> mandants; // the office program's list
        QString respected;          // "RespectedMandants" after the start
        int rebuilds;
    } cases[] = {
        {"first run", {}, true, installed, u"C:\\Office\\M1\\"_qs, 1},
        {"mandants chosen before", "RespectedMandants=MDT:Eigen\r\n", true, installed, u"MDT:Eigen"_qs, 0},
        {"rebuilt before", "LastUpdate=13.12.2026 08:00:00<br>MDT:Alt\r\n", true, installed, {}, 0},
        {"office program not installed", {}, false, installed, {}, 0},
        {"empty mandant list", {}, true, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own environment, so no settings file or office install carries over to
        // the next case.
        test::TempEnv caseEnv;
        TServerOptions caseOptions = options;
        caseOptions.clientRoot = caseEnv.path(u"client/"_qs);
        // The Setup folder exists so that a case can place its LocalSetup.txt before the start.
        QDir().mkpath(caseOptions.clientRoot + u"TAPI/Setup"_qs);
        if (!c.setup.isEmpty()) {
            QFile file(caseOptions.clientRoot + u"TAPI/Setup/LocalSetup.txt"_qs);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.setup);
        }
        // Writes the office program's mandant list into this case's environment.
        if (c.officeInstalled)
            test::InstallOffice(caseEnv, c.mandants);

        TSimulatedLineProvider provider({u"TAPI"_qs});
        TServer server(provider, caseOptions);
        int rebuilds = 0;
        // Counts the hook's calls in place of a real caller-name rebuild.
        server.SetRefreshCallerIndex([&] { ++rebuilds; });
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(rebuilds, c.rebuilds);
        TLocalSetup saved(caseOptions.clientRoot);
        saved.Load();
        EXPECT_EQ(saved.RespectedMandants, c.respected);
    }
}

} // namespace
