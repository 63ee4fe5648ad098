#include "platform/channel/localchannel.h"

#include "platform/system/systemfolders.h"
#include "tests/support/tempenv.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cstring>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using qn::EChannelError;
using qn::TLocalConnection;
using qn::TLocalServer;

constexpr int kWaitMs = 5000;

// Answers every frame with "echo:" + frame until the peer closes.
TLocalServer::Handler echoHandler()
{
    return [](TLocalConnection& connection) {
        while (auto frame = connection.readFrame(kWaitMs))
            connection.writeFrame("echo:" + *frame, kWaitMs);
    };
}

// The reply, or "<refused>" for any failure: a refusing server may close before or after
// the request was written.
QByteArray roundTrip(const QString& pipe, const QByteArray& payload)
{
    auto connection = TLocalConnection::connectTo(pipe, kWaitMs);
    if (!connection || !connection->writeFrame(payload, kWaitMs))
        return "<refused>";
    return connection->readFrame(kWaitMs).value_or("<refused>");
}

class LocalChannel : public ::testing::Test {
protected:
    qn::test::TempEnv env;
    TLocalServer server {QStringLiteral("test-pipe"), echoHandler(), 4};

    void SetUp() override { ASSERT_TRUE(server.listen()); }
};

TEST_F(LocalChannel, ServesFramesOfAnySizeUpToTheCapOverOneConnection)
{
    auto connection = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->peer().uid, qn::CurrentUserId());
    for (const QByteArray& payload : {QByteArray(), QByteArrayLiteral("hello"), QByteArray(1024 * 1024, 'q')}) {
        ASSERT_TRUE(connection->writeFrame(payload, kWaitMs));
        EXPECT_EQ(connection->readFrame(kWaitMs).value_or("<none>"), "echo:" + payload);
    }
}

// However the bytes of frames come in, in pieces or several at once, each frame is served
// whole and in order: the first one by the server's intake, the rest by the handler's reads.
TEST_F(LocalChannel, FramesArrivingInPiecesOrTogetherAreServedWhole)
{
    const QByteArray big(5000, 'b'); // more than one read of a frame whose length is not known
    struct Case {
        const char* name;
        QList<QByteArray> payloads;
        QList<qsizetype> cuts; // offsets into the whole stream where a new write starts
    };
    const Case cases[] = {
        {"header byte by byte", {"abc"}, {1, 2, 3, 4}},
        {"two frames in one write", {"one", "two"}, {}},
        {"a frame and a half, then the rest", {"first", "second"}, {9 + 6}},
        {"header and some payload, then the rest", {QByteArray(100, 'p')}, {6}},
        {"a large frame cut beyond one read", {big, "after"}, {4100}},
        {"a large frame cut inside its header", {big}, {2}},
    };
    for (const Case& c : cases) {
        QByteArray stream;
        for (const QByteArray& payload : c.payloads)
            stream += qn::EncodeFrame(payload);
        auto connection = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
        ASSERT_TRUE(connection) << c.name;
        qsizetype from = 0;
        for (qsizetype cut : c.cuts) {
            ASSERT_TRUE(connection->writeRaw(stream.mid(from, cut - from), kWaitMs)) << c.name;
            from = cut;
            QThread::msleep(20); // so that the pieces arrive one by one
        }
        ASSERT_TRUE(connection->writeRaw(stream.mid(from), kWaitMs)) << c.name;
        for (const QByteArray& payload : c.payloads)
            EXPECT_EQ(connection->readFrame(kWaitMs).value_or("<none>"), "echo:" + payload) << c.name;
    }
}

TEST_F(LocalChannel, BadInputIsRefusedAndTheServerGoesOnServing)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray overCap(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(qn::kMaxFrameBytes + 1), overCap.data());
    const Case cases[] = {
        {"frame over the cap", overCap + QByteArray(64, 'x')},
        {"truncated frame", qn::EncodeFrame(QByteArray(100, 't')).left(40)},
        {"garbage bytes", QByteArrayLiteral("\x13\x37garbage\xff\xfe\x00\x01 more garbage")},
    };
    for (const Case& c : cases) {
        {
            auto bad = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
            ASSERT_TRUE(bad) << c.name;
            bad->writeRaw(c.bytes, kWaitMs); // the server may cut it short
            // Whatever comes back, it is never an answer to a whole frame.
            const auto reply = bad->readFrame(300);
            EXPECT_FALSE(reply && reply->startsWith("echo:")) << c.name;
        }
        EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "still here"), "echo:still here") << c.name;
    }
    TLocalConnection writer(-1);
    EXPECT_FALSE(writer.writeFrame(QByteArray(qn::kMaxFrameBytes + 1, 'w'), 10));
    EXPECT_EQ(writer.error(), EChannelError::BadFrame);
}

TEST_F(LocalChannel, ConnectionOfAnotherUserIsRefused)
{
    server.setTrustedUid(qn::CurrentUserId() + 1);
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "intruder"), "<refused>");
    EXPECT_EQ(server.refusedConnections(), 1);
    server.setTrustedUid(qn::CurrentUserId());
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "owner"), "echo:owner");
}

TEST_F(LocalChannel, OneNameHasOneServerAndAStaleSocketIsReplaced)
{
    TLocalServer rival(QStringLiteral("test-pipe"), echoHandler());
    QString error;
    EXPECT_FALSE(rival.listen(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("already served"))) << error.toStdString();

    EXPECT_TRUE(server.close()) << "a thread waiting for connections held up the stop";
    EXPECT_FALSE(server.isListening());
    EChannelError code {};
    EXPECT_FALSE(TLocalConnection::connectTo(QStringLiteral("test-pipe"), 100, &code));
    EXPECT_EQ(code, EChannelError::NotFound);

    // A socket file left behind by a crashed server does not block the next one.
    QFile stale(qn::SystemFolders::runtimePath(QStringLiteral("test-pipe")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(rival.listen(&error)) << error.toStdString();
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "again"), "echo:again");
}

// Also a silent one that an idle handler thread waits on for its first frame.
TEST_F(LocalChannel, CloseCutsIdleConnectionsInsteadOfWaitingForThem)
{
    ASSERT_EQ(roundTrip(QStringLiteral("test-pipe"), "warm"), "echo:warm");
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // its handler thread turns idle
    auto silent = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
    auto idle = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
    ASSERT_TRUE(silent && idle);
    ASSERT_TRUE(idle->writeFrame("one", kWaitMs));
    ASSERT_TRUE(idle->readFrame(kWaitMs));
    QElapsedTimer timer;
    timer.start();
    server.close();
    EXPECT_LT(timer.elapsed(), 400);
    EXPECT_FALSE(idle->readFrame(kWaitMs));
    EXPECT_FALSE(silent->readFrame(kWaitMs));
}

// Silent peers hold no handler thread needed for complete frames: a request behind many of
// them is served at once, and each of them is closed when its first bytes do not come in time,
// whether an idle handler thread or the listener waited for them.
TEST_F(LocalChannel, SilentConnectionsNeitherBlockOthersNorStay)
{
    TLocalServer quick(QStringLiteral("quick-pipe"), echoHandler(), 2);
    TLocalServer::TLimits limits = quick.limits();
    limits.firstBytesMs = 300;
    quick.setLimits(limits);
    ASSERT_TRUE(quick.listen());
    // Leaves idle handler threads behind, which the first silent connections go to.
    for (const QByteArray payload : {"a", "b", "c"})
        ASSERT_EQ(roundTrip(QStringLiteral("quick-pipe"), payload), "echo:" + payload);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto firstSilent = TLocalConnection::connectTo(QStringLiteral("quick-pipe"), kWaitMs);
    ASSERT_TRUE(firstSilent);
    std::vector<std::unique_ptr<TLocalConnection>> silent;
    for (int i = 0; i < 40; ++i)
        silent.push_back(TLocalConnection::connectTo(QStringLiteral("quick-pipe"), kWaitMs));
    auto lastSilent = TLocalConnection::connectTo(QStringLiteral("quick-pipe"), kWaitMs);
    ASSERT_TRUE(lastSilent);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(roundTrip(QStringLiteral("quick-pipe"), "next"), "echo:next");
    EXPECT_LT(timer.elapsed(), 2000) << "a request waited for silent connections";

    for (TLocalConnection* connection : {firstSilent.get(), lastSilent.get()}) {
        EXPECT_FALSE(connection->readFrame(kWaitMs)); // closed by the server, not timed out here
        EXPECT_EQ(connection->error(), EChannelError::BrokenPipe);
    }
    EXPECT_LT(timer.elapsed(), 3000);
}

// Beyond the cap a connection is closed at once; the held ones still get served.
TEST_F(LocalChannel, ConnectionsOverTheCapAreClosedAtOnce)
{
    TLocalServer capped(QStringLiteral("capped-pipe"), echoHandler(), 2);
    TLocalServer::TLimits limits = capped.limits();
    limits.maxConnections = 4;
    capped.setLimits(limits);
    ASSERT_TRUE(capped.listen());
    std::vector<std::unique_ptr<TLocalConnection>> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(TLocalConnection::connectTo(QStringLiteral("capped-pipe"), kWaitMs));
    int closed = 0;
    for (auto& connection : held) {
        ASSERT_TRUE(connection);
        if (!connection->readFrame(200) && connection->error() == EChannelError::BrokenPipe)
            ++closed;
    }
    EXPECT_EQ(closed, 6);
    EXPECT_EQ(capped.droppedConnections(), 6);
    for (auto& connection : held) {
        if (connection->error() == EChannelError::TimedOut) {
            ASSERT_TRUE(connection->writeFrame("held", kWaitMs));
            EXPECT_EQ(connection->readFrame(kWaitMs).value_or("<none>"), "echo:held");
        }
    }
}

int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// With no file descriptor left the server closes what it cannot take and serves again as
// soon as there are descriptors; nothing ends the process.
TEST_F(LocalChannel, RunningOutOfFileDescriptorsIsSurvived)
{
    sockaddr_un address {};
    const QByteArray path = QFile::encodeName(qn::SystemFolders::runtimePath(QStringLiteral("test-pipe")));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    // The sanitizer's type check opens a pipe for a type it meets for the first time; with no
    // descriptor left that fails and reads as a broken object. So the server's paths for callers
    // that are slow to write are walked once while there are descriptors: three at a time, one
    // for each of the two handler threads that accept, one for the listener.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TLocalConnection> slow[3];
        for (auto& connection : slow) {
            connection = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
            ASSERT_TRUE(connection);
        }
        QThread::msleep(30);
        for (auto& connection : slow) {
            ASSERT_TRUE(connection->writeFrame("warm", kWaitMs));
            ASSERT_EQ(connection->readFrame(kWaitMs).value_or("<none>"), "echo:warm");
        }
    }
    // The server's warning about dropped connections may come while descriptors are still out
    // (a held connection timing out frees one), so the text stream of a log line meets the
    // type check here first.
    {
        QString line;
        QDebug(&line) << "pipe" << QStringLiteral("test-pipe") << "closes connections unserved:" << 1;
    }
    // The callers' sockets exist before the descriptors run out, so only the server lacks them.
    std::vector<int> callers;
    for (int i = 0; i < 60; ++i)
        callers.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = openDescriptors() + 2;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd : callers)
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    for (QDeadlineTimer deadline(kWaitMs); server.droppedConnections() == 0 && !deadline.hasExpired();)
        QThread::msleep(10);
    const int dropped = server.droppedConnections();
    for (int fd : callers)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_GT(dropped, 0) << "the descriptors never ran out";
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "after"), "echo:after");
}

// Frames near the cap are read one budget's worth at a time; small ones pass meanwhile.
TEST_F(LocalChannel, FramesInFlightStayWithinTheBudget)
{
    std::atomic<int> inHandler {0}, most {0};
    TLocalServer budgeted(QStringLiteral("budget-pipe"), [&](TLocalConnection& connection) {
        const auto frame = connection.readFrame(kWaitMs);
        if (!frame)
            return;
        if (frame->size() > 1000) {
            const int now = ++inHandler;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            QThread::msleep(150);
            --inHandler;
        }
        connection.writeFrame(QByteArray::number(frame->size()), kWaitMs);
    }, 4);
    TLocalServer::TLimits limits = budgeted.limits();
    limits.frameBudget = 3 * 1024 * 1024;
    budgeted.setLimits(limits);
    ASSERT_TRUE(budgeted.listen());

    const QByteArray big(2 * 1024 * 1024, 'b');
    std::vector<std::thread> senders;
    std::atomic<int> answered {0};
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            if (roundTrip(QStringLiteral("budget-pipe"), big) == QByteArray::number(big.size()))
                ++answered;
        });
    }
    QThread::msleep(50);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(roundTrip(QStringLiteral("budget-pipe"), "small"), "5");
    EXPECT_LT(timer.elapsed(), 500) << "a small frame waited behind the big ones";
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(answered, 4);
    EXPECT_EQ(most, 1);
}

// Stop cuts every channel wait of the running handlers and waits for the rest only so long.
TEST_F(LocalChannel, StopEndsHandlerWaitsAndWaitsBoundedForTheRest)
{
    TLocalServer silentPeer(QStringLiteral("silent-peer"), [](TLocalConnection& c) { c.readFrame(kWaitMs); }, 2);
    ASSERT_TRUE(silentPeer.listen());
    struct Gate {
        std::mutex mutex;
        std::condition_variable open;
        bool released = false;
    };
    auto gate = std::make_shared<Gate>();
    std::atomic<int> started {0};
    TLocalServer stopping(QStringLiteral("stopping-pipe"), [gate, &started](TLocalConnection& connection) {
        const auto frame = connection.readFrame(kWaitMs);
        ++started;
        if (frame == "wait on a pipe") {
            // Asks a peer that never answers: the stop must cut this wait.
            auto peer = TLocalConnection::connectTo(QStringLiteral("silent-peer"), kWaitMs);
            peer->writeFrame("?", kWaitMs);
            peer->readFrame(20000);
        } else {
            std::unique_lock lock(gate->mutex);
            gate->open.wait_for(lock, std::chrono::seconds(20), [&] { return gate->released; });
        }
    }, 2);
    TLocalServer::TLimits limits = stopping.limits();
    limits.stopMs = 300;
    stopping.setLimits(limits);

    for (const QByteArray& request : {QByteArray("wait on a pipe"), QByteArray("wait on the gate")}) {
        ASSERT_TRUE(stopping.listen());
        started = 0;
        auto caller = TLocalConnection::connectTo(QStringLiteral("stopping-pipe"), kWaitMs);
        ASSERT_TRUE(caller->writeFrame(request, kWaitMs));
        for (QDeadlineTimer deadline(kWaitMs); started == 0 && !deadline.hasExpired();)
            QThread::msleep(5);
        QElapsedTimer timer;
        timer.start();
        const bool allEnded = stopping.close();
        EXPECT_LT(timer.elapsed(), 2000) << request.constData();
        EXPECT_EQ(allEnded, request == "wait on a pipe") << request.constData();
    }
    {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
    }
    gate->open.notify_all();
}

} // namespace
