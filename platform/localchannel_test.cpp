/*
 * Exercises the local channel end to end inside a temporary environment, against an echo server
 * with four workers on "test-pipe" that each test starts in SetUp. The tests cover frames from
 * empty to 1 MiB on one connection, bad input that must not stop the server, refusal of a foreign
 * uid and of a second server on one name, a stale socket file taken over, and close cutting an
 * idle connection short.
 */
#include "platform/localchannel.h"

#include "platform/systemfolders.h"
#include "tests/support/tempenv.h"

#include <QElapsedTimer>
#include <QFile>

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using qn::EChannelError;
using qn::TLocalConnection;
using qn::TLocalServer;

// A generous limit for every connect, read and write, so slow machines do not fail the tests.
constexpr int kWaitMs = 5000;

// Answers every frame with "echo:" + frame until the peer closes.
TLocalServer::Handler echoHandler()
{
    // readFrame gives nothing at peer close, time-out or a bad frame, which ends the handler;
    // write results are ignored.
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
    // An empty read, from a close or a time-out, is mapped to "<refused>" as well.
    return connection->readFrame(kWaitMs).value_or("<refused>");
}

class LocalChannel : public ::testing::Test {
protected:
    qn::test::TempEnv env;
    // Declared after env, so it is built inside the temporary environment and is closed by its
    // destructor before env is torn down.
    TLocalServer server {QStringLiteral("test-pipe"), echoHandler(), 4};

    void SetUp() override { ASSERT_TRUE(server.listen()); }
};

TEST_F(LocalChannel, ServesFramesOfAnySizeUpToTheCapOverOneConnection)
{
    auto connection = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->peer().uid, qn::CurrentUserId());
    // The empty payload checks a zero-length frame; the 1 MiB one spans many 64 KiB reads on both
    // sides.
    for (const QByteArray& payload : {QByteArray(), QByteArrayLiteral("hello"), QByteArray(1024 * 1024, 'q')}) {
        ASSERT_TRUE(connection->writeFrame(payload, kWaitMs));
        EXPECT_EQ(connection->readFrame(kWaitMs).value_or("<none>"), "echo:" + payload);
    }
}

TEST_F(LocalChannel, BadInputIsRefusedAndTheServerGoesOnServing)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // A four-byte little-endian length one past the cap, followed by 64 bytes, so only the
    // declared size is wrong.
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
        // A fresh connection after each bad one still gets its echo, showing the server kept
        // serving.
        EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "still here"), "echo:still here") << c.name;
    }
    // With handle -1 no socket is touched; the frame-size check alone must refuse the write.
    TLocalConnection writer(-1);
    EXPECT_FALSE(writer.writeFrame(QByteArray(qn::kMaxFrameBytes + 1, 'w'), 10));
    EXPECT_EQ(writer.error(), EChannelError::BadFrame);
}

TEST_F(LocalChannel, ConnectionOfAnotherUserIsRefused)
{
    // A uid the server can never match, so the next connection is refused.
    server.setTrustedUid(qn::CurrentUserId() + 1);
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "intruder"), "<refused>");
    EXPECT_EQ(server.refusedConnections(), 1);
    server.setTrustedUid(qn::CurrentUserId());
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "owner"), "echo:owner");
}

TEST_F(LocalChannel, OneNameHasOneServerAndAStaleSocketIsReplaced)
{
    // Built with the default worker count; its listen must fail while the fixture's server holds
    // the lock.
    TLocalServer rival(QStringLiteral("test-pipe"), echoHandler());
    QString error;
    EXPECT_FALSE(rival.listen(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("already served"))) << error.toStdString();

    server.close();
    EXPECT_FALSE(server.isListening());
    EChannelError code {};
    // After close the socket file is gone, so connecting reports NotFound within 100 ms.
    EXPECT_FALSE(TLocalConnection::connectTo(QStringLiteral("test-pipe"), 100, &code));
    EXPECT_EQ(code, EChannelError::NotFound);

    // A socket file left behind by a crashed server does not block the next one.
    QFile stale(qn::SystemFolders::runtimePath(QStringLiteral("test-pipe")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The lock is free now; listen removes the stale file before binding.
    ASSERT_TRUE(rival.listen(&error)) << error.toStdString();
    EXPECT_EQ(roundTrip(QStringLiteral("test-pipe"), "again"), "echo:again");
}

TEST_F(LocalChannel, CloseCutsAnIdleConnectionInsteadOfWaitingForIt)
{
    auto idle = TLocalConnection::connectTo(QStringLiteral("test-pipe"), kWaitMs);
    ASSERT_TRUE(idle);
    ASSERT_TRUE(idle->writeFrame("one", kWaitMs));
    ASSERT_TRUE(idle->readFrame(kWaitMs));
    // The handler waits up to 5 s for another frame, so finishing under 400 ms shows close shut
    // the connection rather than waited.
    QElapsedTimer timer;
    timer.start();
    server.close();
    EXPECT_LT(timer.elapsed(), 400);
    // The server side was shut down, so the client reads end of stream.
    EXPECT_FALSE(idle->readFrame(kWaitMs));
}

} // namespace
