/*
 * Runs TPipeClientConnect against FakePipeHost, a local server under a test pipe name in the same
 * process. The tests check delivery by kind, per-destination copies, the write wait, the behaviour
 * without a host and the reconnect limit. FastOptions points the program path at a file that does
 * not exist, so Connect never starts a real pipe host, and it shortens the pumps so retries and
 * reconnects run quickly. Each test builds its messages with WriteTransportMessage and reads the
 * host's records under its lock.
 */
#include "ipc/pipeclientconnect.h"

#include "platform/channel/localchannel.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace qn;

namespace {

constexpr int kWaitMs = 5000;
const QString kPipe = QStringLiteral("test-pipehost");

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    // qWaitFor runs the thread's events while polling, which lets the connection's deliveries
    // reach the callbacks.
    return QTest::qWaitFor(done, timeoutMs);
}

TPipeConnectOptions FastOptions()
{
    TPipeConnectOptions options;
    options.pipeName = kPipe;
    options.programPath = QStringLiteral("/nonexistent/pipehost"); // never started here
    // Zero lets HandlePipeError reconnect at once, so twenty reconnects fit in the test's wait.
    options.reconnectPumpMs = 0;
    options.retryPumpMs = 5;
    options.waitWrittenMs = kWaitMs;
    return options;
}

// A pipe host in this process: sends each new connection the prepared messages, records
// what it receives and optionally hangs up at once.
struct FakePipeHost {
    std::mutex lock;
    QList<QByteArray> toSend;
    QList<QByteArray> received;
    bool hangUp = false;
    std::atomic<bool> reading {true}; // false: reads only once it is set again
    int connections = 0;
    TLocalServer server {kPipe, [this](TLocalConnection& connection) { Serve(connection); }, 4,
                         TLocalServer::EServing::Sessions};

    // The counters and lists are changed only under lock, and the lock is released before the
    // frame writes, which may wait up to kWaitMs each.
    void Serve(TLocalConnection& connection)
    {
        QList<QByteArray> messages;
        {
            std::lock_guard guard(lock);
            ++connections;
            // Returning at once ends the session before any frame is written; the reconnect test
            // counts on this to break every pipe.
            if (hangUp)
                return;
            messages = toSend;
        }
        for (const QByteArray& message : messages)
            connection.writeFrame(message, kWaitMs);
        QElapsedTimer held;
        held.start();
        // While reading is false, the host leaves the client's frames unread for at most kWaitMs,
        // so a large write cannot finish until the client has handled the greeting.
        while (!reading && held.elapsed() < kWaitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Frames are recorded until readFrame gives no frame within kWaitMs.
        while (auto message = connection.readFrame(kWaitMs)) {
            std::lock_guard guard(lock);
            received.append(*message);
        }
    }
    int Received()
    {
        std::lock_guard guard(lock);
        return static_cast<int>(received.size());
    }
};

QByteArray ImpMessage(int valueCount)
{
    TInternalMessage message = NewInternalMessage();
    message.Values.clear();
    for (int i = 0; i < valueCount; ++i)
        message.Values.append(TVariant(QStringLiteral("v%1").arg(i)));
    QByteArray payload;
    WriteInternalMessage(message, payload);
    QByteArray bytes;
    // Command -1, from the line server to the notifier, as a message kind, so the client decodes
    // the payload into result values.
    WriteTransportMessage(-1, pipehost::kNotifierId, 0, pipehost::kLineServerId, TTransportHeader::kKindMessage,
                          bytes, payload);
    return bytes;
}

// One callback call as a test sees it; hasValues tells whether result values came with it.
struct Delivery {
    TTransportHeader header;
    bool hasValues = false;
    QStringList values;
    QString error, status;
    QByteArray stream;
};

} // namespace

TEST(PipeClientConnect, HandsMessagesToTheOwnerByKind)
{
    test::TempEnv env;
    FakePipeHost host;
    QByteArray raw;
    WriteTransportMessage(-1, 7000, 0, 9000, TTransportHeader::kKindRecordStream, raw, "TPF0 rows");
    QByteArray nothing;
    WriteTransportMessage(-1, 7000, 0, 9000, TTransportHeader::kKindNothing, nothing, "ignored");
    QByteArray wrongSignature = raw;
    wrongSignature[0] = '\x01';
    // Order matters: only the three good messages may arrive, in this order.
    host.toSend = {QByteArray("short"), ImpMessage(3), nothing, wrongSignature, ImpMessage(30), raw};
    ASSERT_TRUE(host.server.listen());

    QList<Delivery> got;
    TPipeClientConnect connection(
        [&](const TTransportHeader& header, const TClientBackData* values, const QString& error,
            const QString& status, QByteArrayView stream) {
            Delivery d {header, values != nullptr, {}, error, status, stream.toByteArray()};
            if (values) {
                for (const TVariant& value : values->Values)
                    d.values.append(value.ToString());
            }
            got.append(d);
        },
        {}, FastOptions());
    ASSERT_TRUE(WaitUntil([&] { return got.size() >= 3; }));
    // Runs pending events once more, so a delivery beyond the third would be counted before the
    // size check.
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 3);

    // Three values become 21, the rest empty texts.
    EXPECT_TRUE(got[0].hasValues);
    ASSERT_EQ(got[0].values.size(), 21);
    EXPECT_EQ(got[0].values.mid(0, 3), (QStringList {QStringLiteral("v0"), QStringLiteral("v1"), QStringLiteral("v2")}));
    EXPECT_EQ(got[0].values.mid(3), QStringList(18));
    EXPECT_EQ(got[0].header, FillTransportHeader(-1, 7000, 0, 9000, 1));
    EXPECT_TRUE(got[0].stream.isEmpty());
    // Thirty values: the first 21; status and error are elements 19 and 20.
    ASSERT_EQ(got[1].values.size(), 21);
    EXPECT_EQ(got[1].values.last(), QStringLiteral("v20"));
    EXPECT_EQ(got[1].status, QStringLiteral("v19"));
    EXPECT_EQ(got[1].error, QStringLiteral("v20"));
    // Any other kind: the bytes behind the header.
    EXPECT_FALSE(got[2].hasValues);
    EXPECT_EQ(got[2].stream, "TPF0 rows");
    EXPECT_EQ(got[2].header.Kind, TTransportHeader::kKindRecordStream);
}

TEST(PipeClientConnect, SendsOneCopyPerDestinationWithTheBuilderIdAsSource)
{
    test::TempEnv env;
    FakePipeHost host;
    ASSERT_TRUE(host.server.listen());
    QByteArray row;
    // The builder puts kLineServerId, 9000, into Destination and 0 into Source; SendToDestinations
    // moves 9000 into each copy's Source.
    WriteTransportMessage(-1, pipehost::kLineServerId, 0, 0, TTransportHeader::kKindRecordStream, row, "row data");
    {
        TPipeClientConnect connection({}, {}, FastOptions());
        EXPECT_TRUE(connection.SendToDestinations(row, {7000, 8000}));
        // The text is no valid transport message, so ReadTransportHeader fails after Connect
        // succeeds.
        EXPECT_FALSE(connection.SendToDestinations("no header", {7000}));
    } // the destructor waits for the writes
    ASSERT_TRUE(WaitUntil([&] { return host.Received() >= 2; }));
    std::lock_guard guard(host.lock);
    ASSERT_EQ(host.received.size(), 2);
    for (int i = 0; i < 2; ++i) {
        TTransportHeader header;
        ASSERT_TRUE(ReadTransportHeader(host.received[i], header));
        // Copies arrive in list order, 7000 first and 8000 second, both with source 9000 and the
        // payload unchanged.
        EXPECT_EQ(header, FillTransportHeader(-1, i == 0 ? 7000 : 8000, 0, 9000, 2));
        EXPECT_EQ(host.received[i].mid(TTransportHeader::kSize), "row data");
    }
}

// The wait for the writes delivers the connection's own messages but runs no other event of
// the thread: a program that makes a connection per message would otherwise handle its next
// message inside the wait, with a new connection beside the one still waiting.
TEST(PipeClientConnect, WaitingForWritesRunsOnlyItsOwnDeliveries)
{
    test::TempEnv env;
    FakePipeHost host;
    QByteArray greeting;
    WriteTransportMessage(-1, 7000, 0, 9000, TTransportHeader::kKindRecordStream, greeting, "hello");
    host.toSend = {greeting};
    // With reads held back, the large message below can only be written once the callback has set
    // reading again.
    host.reading = false; // until the owner has the greeting
    ASSERT_TRUE(host.server.listen());

    TPipeClientConnect connection([&](const TTransportHeader&, const TClientBackData*, const QString&,
                                      const QString&, QByteArrayView) { host.reading = true; },
                                  {}, FastOptions());
    bool otherEventRan = false;
    // Queued before the wait, it must still be pending afterwards, which shows that WaitWritten
    // does not run the thread's general event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { otherEventRan = true; }, Qt::QueuedConnection);
    // More than the socket takes unread, so the write waits for the host.
    QByteArray large;
    WriteTransportMessage(-1, 7000, 0, 9000, TTransportHeader::kKindRecordStream, large, QByteArray(4 << 20, 'r'));
    ASSERT_TRUE(connection.Send(large));
    connection.WaitWritten();

    // reading is true only if WaitWritten delivered the greeting to the callback while it waited.
    EXPECT_TRUE(host.reading);
    EXPECT_FALSE(otherEventRan);
    ASSERT_TRUE(WaitUntil([&] { return host.Received() == 1; }));
    std::lock_guard guard(host.lock);
    // The whole large frame arrived in one piece, header included.
    EXPECT_EQ(host.received.first().size(), large.size());
}

TEST(PipeClientConnect, WithoutPipeHostNothingIsSent)
{
    test::TempEnv env;
    // Nothing listens on the test pipe and the program path does not exist, so Connect fails
    // without starting anything.
    TPipeClientConnect connection({}, {}, FastOptions());
    EXPECT_FALSE(connection.Connect());
    QByteArray message;
    WriteTransportMessage(-1, 9000, 0, 0, 2, message, "x");
    EXPECT_FALSE(connection.Send(message));
    EXPECT_FALSE(connection.SendToDestinations(message, {7000}));
    EXPECT_EQ(connection.StartedPipeHostPid(), 0);
}

TEST(PipeClientConnect, ReconnectsTwentyTimesThenShowsTheMessageOnce)
{
    test::TempEnv env;
    FakePipeHost host;
    host.hangUp = true; // every connection breaks at once
    ASSERT_TRUE(host.server.listen());
    QStringList shown;
    TPipeClientConnect connection({}, {}, FastOptions());
    connection.SetFailureMessage([&](const QString& text) { shown.append(text); });
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    // Twenty reconnects bring the count to 20, and the error after them, which shows the text,
    // brings it to 21.
    EXPECT_EQ(connection.ReconnectCount(), 21);
    EXPECT_EQ(host.connections, 21); // the first and twenty reconnects
    EXPECT_EQ(shown, QStringList {pipehost::kBlockedText});
    // With the count past the limit, neither a broken pipe nor another code shows the text again.
    connection.HandlePipeError(109);
    connection.HandlePipeError(13);
    EXPECT_EQ(shown.size(), 1);
}

TEST(PipeClientConnect, OnlyABrokenPipeReconnects)
{
    test::TempEnv env;
    FakePipeHost host;
    ASSERT_TRUE(host.server.listen());
    TPipeClientConnect connection({}, {}, FastOptions());
    connection.HandlePipeError(13); // a refused frame: no reconnect
    EXPECT_EQ(connection.ReconnectCount(), 0);
    // Only kBrokenPipe reconnects, and only while the count is below maxReconnects.
    connection.HandlePipeError(109);
    EXPECT_EQ(connection.ReconnectCount(), 1);
}
