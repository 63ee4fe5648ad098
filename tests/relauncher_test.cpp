// relauncher with real programs: "STOP" ends linehub and the suite's marker programs through
// the hub's close-all, and without a hub closes them directly, datagates and the pipe host
// included; "START" brings linehub back from the install folder and the client after it.
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "ipc/pipehostprotocol.h"
#include "platform/channel/localchannel.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"
#include "tests/support/heldprocess.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "tests/support/xdesktop.h"
#include "tools/relauncher/suiteprograms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

using namespace qn;

struct Relauncher : ::testing::Test {
    test::TempEnv env;
    test::ProgramProcesses programs;
    QString installFolder = env.path(u"install"_qs);
    QString clientStarts = env.path(u"phonedesk-starts"_qs);

    void SetUp() override
    {
        // The install folder: the real linehub and a client stand-in that notes each start.
        ASSERT_TRUE(QDir().mkpath(installFolder));
        ASSERT_TRUE(QFile::link(test::ProgramProcesses::Path(u"linehub"_qs), installFolder + u"/linehub"_qs));
        WriteFile(installFolder + u"/phonedesk"_qs, "#!/bin/sh\necho started >> '" + clientStarts.toUtf8() + "'\n");
        QFile::setPermissions(installFolder + u"/phonedesk"_qs, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        SetInstallFolder(installFolder);
    }

    void TearDown() override
    {
        // The linehub that relauncher started runs detached: end it through the registry.
        for (const TProgramEntry& entry : ProgramRegistry::entries()) {
            ProcessLauncher::end(entry.pid);
            ProcessLauncher::waitForExit(entry.pid, 10000);
        }
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static void SetInstallFolder(const QString& folder)
    {
        WriteFile(qEnvironmentVariable("QN_REGISTRY"), (kSuiteInstallLocationValue + u'=' + folder + u'\n').toUtf8());
    }

    // Runs relauncher with the word; its exit code, -1 when it did not end in time.
    int Run(const QString& word, int timeoutMs = 30000)
    {
        QProcess* relauncher = programs.Start(u"relauncher"_qs, {word}, {}, QProcess::ForwardedChannels);
        if (!relauncher->waitForFinished(timeoutMs) || relauncher->exitStatus() != QProcess::NormalExit)
            return -1;
        return relauncher->exitCode();
    }

    QProcess* StartMarkerProgram()
    {
        QProcess* program = programs.Start(u"qn_testapp"_qs, {u"marker"_qs, SuiteMarkerWindowClass()});
        EXPECT_TRUE(ProgramRegistry::waitForProgram(program->processId(), 15000));
        return program;
    }

    static std::optional<TProgramEntry> RunningLinehub()
    {
        for (const TProgramEntry& entry : ProgramRegistry::entries()) {
            if (QFileInfo(entry.exePath).fileName() == u"linehub")
                return entry;
        }
        return std::nullopt;
    }

    // Processes of that program of build/bin that run with this test's folders, found as a
    // user would look for them, not through the suite's own registry.
    static QList<qint64> RunningCopies(const QString& name)
    {
        const QString path = QFileInfo(test::ProgramProcesses::Path(name)).canonicalFilePath();
        const QByteArray runtime = "QN_RUNTIME_DIR=" + qgetenv("QN_RUNTIME_DIR");
        QList<qint64> pids;
        for (const QString& entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || QFileInfo(u"/proc/%1/exe"_qs.arg(pid)).canonicalFilePath() != path)
                continue;
            QFile environ(u"/proc/%1/environ"_qs.arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(runtime)
                && ProcessLauncher::isRunning(pid))
                pids.append(pid);
        }
        return pids;
    }

    int ClientStarts() const
    {
        QFile file(clientStarts);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
};

TEST_F(Relauncher, StopEndsTheSuiteWithOrWithoutHubAndStartBringsItBack)
{
    QProcess* linehub = programs.Start(u"linehub"_qs);
    QProcess* marker = StartMarkerProgram();
    // A client of the hub sees the close-all go past, so the stop went through the hub.
    THubClientOptions patient;
    patient.registerTries = 200;
    patient.retryDelayMs = 50;
    patient.exeName = u"/test/client"_qs;
    auto client = std::make_unique<TMessageClient>(patient);
    ASSERT_TRUE(client->IsRegistered());
    bool closeAllSeen = false;
    client->SetOnMessage([&](const TStreamStorage& data, qint32) {
        closeAllSeen |= data.ReadInteger(hub::value::Command) == hub::command::CloseAll;
    });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run(u"STOP"_qs), 0);
    EXPECT_LE(clock.elapsed(), 25000);
    // relauncher waited until the suite was gone, not for a fixed time.
    EXPECT_TRUE(linehub->waitForFinished(1000));
    EXPECT_TRUE(marker->waitForFinished(1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closeAllSeen; }, 1000));
    client.reset();

    // Without a hub: a few tries, then the marker programs are closed directly.
    marker = StartMarkerProgram();
    clock.restart();
    EXPECT_EQ(Run(u"STOP"_qs), 0);
    EXPECT_LE(clock.elapsed(), 10000);
    EXPECT_TRUE(marker->waitForFinished(1000));

    clock.restart();
    EXPECT_EQ(Run(u"START"_qs), 0);
    EXPECT_GE(clock.elapsed(), 5000); // the client follows after the delay
    EXPECT_TRUE(QTest::qWaitFor([] { return RunningLinehub().has_value(); }, 15000));
    // The client stand-in runs detached and may note its start only now.
    EXPECT_TRUE(QTest::qWaitFor([this] { return ClientStarts() == 1; }, 5000));
}

TEST_F(Relauncher, StopAfterLinehubWasKilledEndsItsDatagateAndThePipeHost)
{
    // As on a user's machine, a datagate notices its lost linehub only after a minute.
    QProcess* linehub = programs.Start(u"linehub"_qs, {}, {u"QN_DATAGATE_CHECK_MS=60000"_qs});
    ASSERT_TRUE(QTest::qWaitFor([] { return !RunningCopies(u"datagate"_qs).isEmpty(); }, 30000));
    // The pipe host as callpopup starts it, with a program connected.
    QProcess* pipehost = programs.Start(u"pipehost"_qs);
    std::unique_ptr<TLocalConnection> pipeClient;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (pipeClient = TLocalConnection::connectTo(pipehost::kPipeName, 500)) != nullptr; }, 15000));
    pipeClient.reset();
    linehub->kill();
    ASSERT_TRUE(linehub->waitForFinished(5000));
    ASSERT_FALSE(RunningCopies(u"datagate"_qs).isEmpty());

    EXPECT_EQ(Run(u"STOP"_qs), 0);
    // Done means nothing runs: the office database is free.
    EXPECT_EQ(RunningCopies(u"datagate"_qs), QList<qint64>());
    EXPECT_TRUE(pipehost->waitForFinished(1000));
}

// The whole suite on a desktop, as a user has it running: linehub with its notifier and
// datagate, phonedesk with its own datagate, and the pipe host.
struct RelauncherDesktop : Relauncher {
    test::XDesktop desktop;
    const QStringList suite {u"linehub"_qs, u"datagate"_qs, u"phonedesk"_qs, u"callpopup"_qs, u"pipehost"_qs};

    void SetUp() override
    {
        const QStringList missing = test::XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        Relauncher::SetUp();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
    }

    QStringList Desktop() const
    {
        return {u"DISPLAY="_qs + desktop.Display(), u"QT_QPA_PLATFORM=xcb"_qs, u"QN_START_NOTIFIER=1"_qs};
    }

    // The suite's programs that still run, with their counts.
    QStringList Running() const
    {
        QStringList running;
        for (const QString& name : suite) {
            if (const qsizetype copies = RunningCopies(name).size())
                running.append(u"%1 x%2"_qs.arg(name).arg(copies));
        }
        return running;
    }
};

TEST_F(RelauncherDesktop, StopWithAStoppedLinehubEndsItAndClosesTheOthers)
{
    QProcess* linehub = programs.Start(u"linehub"_qs, {}, Desktop());
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningLinehub().has_value(); }, 30000));
    programs.Start(u"phonedesk"_qs, {}, Desktop());
    const QStringList everything {u"linehub x1"_qs, u"datagate x2"_qs, u"phonedesk x1"_qs, u"callpopup x1"_qs,
        u"pipehost x1"_qs};
    ASSERT_TRUE(QTest::qWaitFor([&] { return Running() == everything; }, 60000)) << Running().join(u", ").toStdString();

    // linehub hangs: it answers neither the hub's pipe nor a close request.
    ASSERT_TRUE(test::SignalProcess(linehub->processId(), SIGSTOP));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run(u"STOP"_qs, 40000), 0);
    EXPECT_LE(clock.elapsed(), 25000);
    EXPECT_TRUE(Running().isEmpty()) << "left after the stop: " << Running().join(u", ").toStdString();
    if (linehub->state() != QProcess::NotRunning)
        linehub->kill(); // a stopped process ends by a kill only
}

TEST_F(Relauncher, StartFromFolderWithoutTheProgramsFails)
{
    SetInstallFolder(env.path(u"empty"_qs));
    EXPECT_EQ(Run(u"START"_qs), 1);
    SetInstallFolder(u"install"_qs); // relative
    EXPECT_EQ(Run(u"START"_qs), 1);
    EXPECT_FALSE(RunningLinehub());
    EXPECT_EQ(ClientStarts(), 0);
}

} // namespace
