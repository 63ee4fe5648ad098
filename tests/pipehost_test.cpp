// A real pipehost process with programs connected through TPipeClientConnect (and raw
// connections for the misbehaving ones).
#include "platform/channel/localchannel.h"
#include "platform/processes/processlauncher.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "wire/littleendian.h"
#include "ipc/pipeclientconnect.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace qn;

namespace {

constexpr int kWaitMs = 10000;
constexpr qint32 kSyncCommand = 77;

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    // QTest::qWaitFor keeps processing events while it polls, so the connections' receive
    // callbacks run during every wait in these tests.
    return QTest::qWaitFor(done, timeoutMs);
}

QByteArray Message(qint32 command, qint32 kind, const QByteArray& payload)
{
    QByteArray bytes;
    // Every test message carries the same header (notifier as source, line server as destination,
    // reserved 0), so a relayed message can be compared byte for byte with one built here.
    WriteTransportMessage(command, pipehost::kNotifierId, 0, pipehost::kLineServerId, kind, bytes, payload);
    return bytes;
}

// One connected program: what reached it, as header plus the bytes behind it.
struct Program {
    explicit Program(const QString& name)
        : connection(
              [this](const TTransportHeader& header, const TClientBackData* values, const QString&, const QString& status,
                     QByteArrayView stream) {
                  // Sync messages are only counted, never stored in got, so synchronizing leaves
                  // the relay checks below untouched.
                  if (header.Command == kSyncCommand) {
                      ++syncs;
                      return;
                  }
                  QByteArray bytes;
                  // Rebuilds the whole message from the header; when values arrive, the status
                  // text becomes the payload, which is why StatusMessage("Neue Nachricht") is
                  // expected as Message(-1, kKindMessage, "Neue Nachricht").
                  WriteTransportMessage(header.Command, header.Destination, header.Reserved, header.Source, header.Kind,
                                        bytes, values ? status.toUtf8() : stream.toByteArray());
                  got.append(bytes);
              },
              TIdentity {{}, name, {}, {}, {}}, Options())
    {
    }
    static TPipeConnectOptions Options()
    {
        TPipeConnectOptions options;
        options.programPath = QCoreApplication::applicationDirPath() + QStringLiteral("/pipehost");
        // Short pump intervals let reconnects after a killed host finish well inside kWaitMs.
        options.reconnectPumpMs = 50;
        options.retryPumpMs = 20;
        options.startWaitMs = kWaitMs;
        return options;
    }
    int syncs = 0;
    QList<QByteArray> got;
    TPipeClientConnect connection;
};

// Until the host relays between all of them: a sync from the first that reached every other
// proves every connection is registered at the host.
bool Synchronize(QList<Program*> programs)
{
    // Counts from earlier rounds are cleared so that only syncs sent in this call prove
    // registration.
    for (Program* p : programs)
        p->syncs = 0;
    return WaitUntil([&] {
        // The sync is sent again on every poll, because one sent before all peers were registered
        // would reach only some of them.
        programs.first()->connection.Send(Message(kSyncCommand, TTransportHeader::kKindRecordStream, "sync"));
        bool all = true;
        // The sender is skipped: the host never relays a message back to its sender.
        for (Program* p : programs.mid(1))
            all = all && p->syncs > 0;
        if (!all)
            QThread::msleep(20);
        return all;
    });
}

// Ends every pipe host the programs started.
void EndPipeHosts(std::initializer_list<qint64> pids)
{
    for (qint64 pid : pids) {
        // A pid of 0 means that connection started no host, so it is skipped.
        if (pid != 0 && ProcessLauncher::isRunning(pid)) {
            ProcessLauncher::end(pid);
            EXPECT_TRUE(ProcessLauncher::waitForExit(pid, kWaitMs));
        }
    }
}

QByteArray StatusMessage(const QString& status)
{
    TInternalMessage imp = NewInternalMessage();
    imp.Values[kResultStatus] = TVariant(status);
    QByteArray payload;
    WriteInternalMessage(imp, payload);
    return Message(-1, TTransportHeader::kKindMessage, payload);
}

} // namespace

TEST(PipeHostProcess, RelaysToTheOthersOnlyAndOutlivesBadPeers)
{
    test::TempEnv env;
    auto a = std::make_unique<Program>(QStringLiteral("a"));
    ASSERT_NE(a->connection.StartedPipeHostPid(), 0) << "the first connection starts the pipe host";
    const qint64 pid = a->connection.StartedPipeHostPid();
    auto b = std::make_unique<Program>(QStringLiteral("b"));
    auto c = std::make_unique<Program>(QStringLiteral("c"));
    // Only the first connection starts a host; later ones find it running.
    EXPECT_EQ(b->connection.StartedPipeHostPid(), 0);
    ASSERT_TRUE(Synchronize({a.get(), b.get(), c.get()}));

    // The payload holds a NUL byte, so it is 8 bytes long; the relay must pass raw bytes through.
    const QByteArray row = Message(-1, TTransportHeader::kKindRecordStream, QByteArray("row\0data", 8));
    ASSERT_TRUE(a->connection.Send(row));
    ASSERT_TRUE(WaitUntil([&] { return b->got.size() == 1 && c->got.size() == 1; }));
    ASSERT_TRUE(b->connection.Send(StatusMessage(QStringLiteral("Neue Nachricht"))));
    // c now holds both the row and the status, so its count is 2.
    ASSERT_TRUE(WaitUntil([&] { return a->got.size() == 1 && c->got.size() == 2; }));
    // Relayed unchanged, header included; never back to the sender.
    const QByteArray status = Message(-1, TTransportHeader::kKindMessage, "Neue Nachricht");
    EXPECT_EQ(a->got, QList<QByteArray> {status});
    EXPECT_EQ(b->got, QList<QByteArray> {row});
    EXPECT_EQ(c->got, (QList<QByteArray> {row, status}));

    // Programs that misbehave: the host drops or cuts them and goes on relaying.
    QByteArray overCap;
    // A length prefix one past kMaxFrameBytes, which the host must refuse before any body arrives.
    AppendInt32LE(overCap, qint32(kMaxFrameBytes + 1));
    const struct {
        const char* name;
        QByteArray raw;
    } bad[] = {
        {"frame without a header", EncodeFrame("garbage, no header at all")},
        {"frame shorter than a header", EncodeFrame(QByteArray(10, '\x27'))},
        {"wrong signature", EncodeFrame(QByteArray(24, '\x01') + "payload")},
        {"frame over the cap", overCap + QByteArray(100, 'x')},
        {"gone inside a frame", EncodeFrame(row).left(20)},
        {"gone inside the length", QByteArray("\x30\x00", 2)},
    };
    // Each bad peer connects raw and is closed at the end of its scope; the host must still run
    // and still relay c's next message to a and b.
    for (const auto& test : bad) {
        SCOPED_TRACE(test.name);
        a->got.clear();
        b->got.clear();
        c->got.clear();
        {
            auto peer = TLocalConnection::connectTo(pipehost::kPipeName, kWaitMs);
            ASSERT_TRUE(peer);
            peer->writeRaw(test.raw, kWaitMs);
            peer->readFrame(50); // gives the host time to read; nothing comes back
        }
        ASSERT_TRUE(ProcessLauncher::isRunning(pid));
        const QByteArray next = Message(-1, TTransportHeader::kKindRecordStream, test.name);
        ASSERT_TRUE(c->connection.Send(next));
        ASSERT_TRUE(WaitUntil([&] { return a->got.size() == 1 && b->got.size() == 1; }));
        EXPECT_EQ(a->got, QList<QByteArray> {next});
        EXPECT_EQ(b->got, QList<QByteArray> {next});
    }
    // Gives any late delivery back to c a chance to arrive before checking that c got nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->got.isEmpty());
    // None of the well-behaved programs was cut off while the bad peers came and went.
    EXPECT_EQ(a->connection.ReconnectCount() + b->connection.ReconnectCount() + c->connection.ReconnectCount(), 0);

    // The connections are dropped before their host is ended.
    a.reset();
    b.reset();
    c.reset();
    EndPipeHosts({pid});
}

TEST(PipeHostProcess, ProgramsReconnectAfterThePipeHostRestarts)
{
    test::TempEnv env;
    auto a = std::make_unique<Program>(QStringLiteral("a"));
    auto b = std::make_unique<Program>(QStringLiteral("b"));
    const qint64 first = a->connection.StartedPipeHostPid();
    ASSERT_NE(first, 0);
    ASSERT_TRUE(Synchronize({a.get(), b.get()}));

    ::kill(static_cast<pid_t>(first), SIGKILL); // a crash leaves its socket file behind
    ASSERT_TRUE(ProcessLauncher::waitForExit(first, kWaitMs));
    // Each sees the broken pipe, reconnects, and one of them starts a new pipe host.
    ASSERT_TRUE(WaitUntil([&] { return a->connection.ReconnectCount() == 1 && b->connection.ReconnectCount() == 1; }));
    // If a did not start the new host, its pid may still be the killed one; it then counts as 0
    // here.
    const qint64 restartedA = a->connection.StartedPipeHostPid() == first ? 0 : a->connection.StartedPipeHostPid();
    const qint64 restartedB = b->connection.StartedPipeHostPid();
    EXPECT_TRUE(restartedA != 0 || restartedB != 0);

    // b synchronizes first, so a must receive from b over the new host.
    ASSERT_TRUE(Synchronize({b.get(), a.get()}));
    const QByteArray row = Message(-1, TTransportHeader::kKindRecordStream, "after restart");
    ASSERT_TRUE(b->connection.Send(row));
    ASSERT_TRUE(WaitUntil([&] { return a->got.size() == 1; }));
    EXPECT_EQ(a->got.first(), row);
    EXPECT_TRUE(b->got.isEmpty());

    a.reset();
    b.reset();
    EndPipeHosts({restartedA, restartedB});
}

TEST(PipeHost, EndsOnceNoProgramIsConnected)
{
    test::TempEnv env;
    test::ProgramProcesses programs;
    // An idle time of 1000 ms makes the host end soon after its last program leaves.
    QProcess* pipehost = programs.Start(u"pipehost"_qs, {}, {u"QN_PIPEHOST_IDLE_MS=1000"_qs});
    std::unique_ptr<TLocalConnection> client;
    // Connect attempts are repeated until the freshly started host listens.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (client = TLocalConnection::connectTo(pipehost::kPipeName, 500)) != nullptr; }, 15000));
    // A connected program keeps it.
    EXPECT_FALSE(pipehost->waitForFinished(3000));
    // Dropping the only client starts the idle time, after which the host exits normally with code
    // 0.
    client.reset();
    EXPECT_TRUE(pipehost->waitForFinished(15000));
    EXPECT_EQ(pipehost->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pipehost->exitCode(), 0);
}
