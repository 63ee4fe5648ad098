/*
 * Tests TIPCServer and TIPCClient end to end over the local pipe "ipc-test", inside a temporary
 * environment. The fixture's handler records its thread and sleeps for delayMs. It then echoes the
 * request's "Text" as "Echo" under the request's id. The ask helper returns "id:echo", or an empty
 * string when the answer is invalid. The cases cover worker threads, concurrent callers, idle
 * connections, client failures, malformed frames and the Start and Stop rules.
 */
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"

#include "platform/channel/localchannel.h"
#include "tests/support/tempenv.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qn::IMessageData;
using qn::TIPCClient;
using qn::TIPCServer;

const QString kPipe = QStringLiteral("ipc-test");

IMessageData request(const QString& id, const QString& text)
{
    IMessageData message(id);
    message.Data().WriteString(QStringLiteral("Text"), text);
    return message;
}

class IPC : public ::testing::Test {
protected:
    qn::test::TempEnv env;
    TIPCServer server;
    // The handler's worker threads read this value, so it is atomic; cases change it between
    // requests to slow the handler down.
    std::atomic<int> delayMs {0};
    std::atomic<QThread*> handlerThread {nullptr};

    void SetUp() override
    {
        server.SetServerName(kPipe);
        server.SetOnExecuteRequest([this](const IMessageData& in, IMessageData& out) {
            handlerThread = QThread::currentThread();
            QThread::msleep(delayMs);
            out.SetID(in.ID());
            out.Data().WriteString(QStringLiteral("Echo"), in.Data().ReadString(QStringLiteral("Text")));
        });
        ASSERT_TRUE(server.Start());
    }

    QString ask(const QString& text, int timeoutMs = 2000)
    {
        TIPCClient client(kPipe);
        const IMessageData reply = client.ExecuteRequest(request(QStringLiteral("7"), text), timeoutMs);
        // An invalid answer gives an empty string, which never equals an expected "7:..." value.
        return client.AnswerValid() ? reply.ID() + u':' + reply.Data().ReadString(QStringLiteral("Echo")) : QString();
    }
};

TEST_F(IPC, ReplyCarriesTheRequestIdAndComesFromAWorker)
{
    EXPECT_EQ(ask(QStringLiteral("hallo")), QStringLiteral("7:hallo"));
    EXPECT_NE(handlerThread.load(), QThread::currentThread());
}

TEST_F(IPC, ServesManyCallersAtOnce)
{
    // A 20 ms handler delay keeps several requests in progress on the server at the same time.
    delayMs = 20;
    std::atomic<int> answered {0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 30; ++i)
        callers.emplace_back([&, i] { answered += ask(QString::number(i), 5000) == QStringLiteral("7:%1").arg(i); });
    for (auto& t : callers)
        t.join();
    EXPECT_EQ(answered, 30);
}

// Connections that never send hold no worker: a request behind a crowd of them is answered
// as soon as it arrives.
TEST_F(IPC, SilentConnectionsDoNotHoldUpRequests)
{
    std::vector<std::unique_ptr<qn::TLocalConnection>> silent;
    for (int i = 0; i < 100; ++i)
        silent.push_back(qn::TLocalConnection::connectTo(kPipe, 2000));
    QThread::msleep(100);
    EXPECT_EQ(ask(QStringLiteral("through"), 2000), QStringLiteral("7:through"));
}

TEST_F(IPC, FailuresLeaveTheAnswerInvalidWithoutRaising)
{
    struct Case {
        const char* name;
        QString computer;
        QString pipe;
        int handlerDelayMs;
        int timeoutMs;
        QString errorStart;
    };
    const Case cases[] = {
        {"missing pipe", {}, QStringLiteral("no-such-pipe"), 0, 2000, QStringLiteral("IPC client failed with WAIT timeout")},
        {"other computer", QStringLiteral("OFFICE-PC"), kPipe, 0, 2000, QStringLiteral("IPC client: only this computer")},
        {"slow handler", {}, kPipe, 400, 100, QStringLiteral("IPC client got no answer")},
    };
    for (const Case& c : cases) {
        delayMs = c.handlerDelayMs;
        TIPCClient client(c.pipe);
        client.SetComputerName(c.computer);
        QElapsedTimer timer;
        timer.start();
        client.ExecuteRequest(request(QStringLiteral("1"), QStringLiteral("x")), c.timeoutMs);
        // Each failure must return within its timeout plus 300 ms; for example, the slow-handler
        // case must finish in under 400 ms.
        EXPECT_LT(timer.elapsed(), c.timeoutMs + 300) << c.name;
        EXPECT_FALSE(client.AnswerValid()) << c.name;
        EXPECT_NE(client.LastError(), 0) << c.name;
        EXPECT_TRUE(client.ErrorDesc().startsWith(c.errorStart)) << c.name << ": " << client.ErrorDesc().toStdString();
    }
    // This is reset so that the final request, which checks that serving continues after the
    // failures, is not delayed.
    delayMs = 0;
    EXPECT_EQ(ask(QStringLiteral("after")), QStringLiteral("7:after"));
}

TEST_F(IPC, MalformedRequestGetsNoReplyAndServingGoesOn)
{
    // The first frame lacks the "QNM1" magic, and the second is a real request cut short by 3
    // bytes; both must be refused.
    for (const QByteArray& frame : {QByteArray("garbage"), request(QStringLiteral("1"), QStringLiteral("x")).ToBytes().chopped(3)}) {
        auto connection = qn::TLocalConnection::connectTo(kPipe, 1000);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->writeFrame(frame, 1000));
        // No frame arrives within 1000 ms because Serve returns without writing when parsing
        // fails.
        EXPECT_FALSE(connection->readFrame(1000));
    }
    EXPECT_EQ(ask(QStringLiteral("fine")), QStringLiteral("7:fine"));
}

TEST(IPCServer, StartNeedsAHandlerAndStopEndsServing)
{
    qn::test::TempEnv env;
    TIPCServer server;
    server.SetServerName(kPipe);
    try {
        server.Start();
        FAIL() << "Start without a handler";
    } catch (const qn::EIPCServer& e) {
        EXPECT_STREQ(e.what(), "OnExecuteRequest not assigned");
    }
    server.SetOnExecuteRequest([](const IMessageData&, IMessageData&) {});
    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(server.Listening());
    server.Stop();
    EXPECT_FALSE(server.Listening());
    TIPCClient client(kPipe);
    // After Stop nothing serves the pipe name, so the request must come back invalid.
    client.ExecuteRequest(IMessageData(), 500);
    EXPECT_FALSE(client.AnswerValid());
}

} // namespace
