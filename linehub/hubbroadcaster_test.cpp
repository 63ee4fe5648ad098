/*
 * Tests THubBroadcaster against a running TCustomServer with two registered clients. SetUp
 * registers each client over the server pipe, then starts a pipe server under that client's pipe
 * name; the pipe server records every message it takes, both in one shared list and per client id.
 * One test checks that the id, the names and the typed values reach both clients. The other holds
 * the first event at a gate, to show that posting and broadcasting return before the clients take
 * an event and that each client gets the events in order.
 */
#include "linehub/hubbroadcaster.h"

#include "linehub/customserver.h"
#include "linehub/lines/eventmessage.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "tests/support/gate.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

namespace hub = qn::hub;

class HubBroadcasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.SetStopPumpTime(0);
        ASSERT_TRUE(server.Start());
        // Two clients, so the tests can check that each event reaches every one.
        for (int i = 0; i < 2; ++i) {
            qn::IMessageData registration;
            registration.Data().WriteString(hub::value::ExeName, QStringLiteral("/opt/qn/callpopup"));
            qn::TIPCClient client(hub::kServerPipe);
            // The registration reply carries the client id the hub assigns; the client's pipe is
            // named from that id.
            const qint32 id = client.ExecuteRequest(registration, 2000).Data().ReadInteger(hub::value::Client);
            auto pipe = std::make_unique<qn::TIPCServer>();
            pipe->SetServerName(hub::ClientPipeName(id));
            // Runs on the pipe's thread. A held event blocks at gate.Pass before it is recorded,
            // so Seen stays empty while it is held; seen and order are written only under lock.
            pipe->SetOnExecuteRequest([this, id](const qn::IMessageData& in, qn::IMessageData&) {
                if (in.ID() == held)
                    gate.Pass();
                std::lock_guard guard(lock);
                seen.append(in);
                order[id].append(in.ID());
            });
            ASSERT_TRUE(pipe->Start());
            pipes.push_back(std::move(pipe));
        }
    }

    QList<qn::IMessageData> Seen()
    {
        std::lock_guard guard(lock);
        return seen;
    }

    qn::test::TempEnv env;
    qn::TCustomServer server;
    QString held; // clients hold the event of this id at the gate
    qn::test::TGate gate;
    std::mutex lock;
    QList<qn::IMessageData> seen;
    QHash<qint32, QStringList> order; // ids of the events each client took
    std::vector<std::unique_ptr<qn::TIPCServer>> pipes; // last: they stop first
};

TEST_F(HubBroadcasterTest, EventsReachEveryClientWithTheirIdAndTypedValues)
{
    qn::TEventMessage event(QStringLiteral("123"));
    event.Add(hub::value::Dest, hub::kDestCallNotification)
        .Add(hub::value::Signal, true)
        .Add(hub::value::CallFrom, QStringLiteral("0221 555"))
        .Add(hub::value::NoName, QString())
        .Add(hub::value::DataSet, QByteArray("\x00\x01", 2));
    // A temporary broadcaster is enough: it keeps only a reference to the server, which outlives
    // it.
    qn::THubBroadcaster(server).Broadcast(event);

    // Waits up to 10 s for both copies, then demands exactly two.
    ASSERT_TRUE(qn::test::WaitUntil([this] { return Seen().size() >= 2; }, 10000));
    const QList<qn::IMessageData> messages = Seen();
    ASSERT_EQ(messages.size(), 2);
    for (const qn::IMessageData& message : messages) {
        EXPECT_EQ(message.ID(), QStringLiteral("123"));
        // NoName, set to an empty string, is absent from the names, and the other values keep
        // their Add order.
        EXPECT_EQ(message.Data().Names(),
                  QStringList({hub::value::Dest, hub::value::Signal, hub::value::CallFrom, hub::value::DataSet}));
        EXPECT_EQ(message.Data().ReadInteger(hub::value::Dest), 8000);
        EXPECT_TRUE(message.Data().ReadBoolean(hub::value::Signal));
        EXPECT_EQ(message.Data().ReadString(hub::value::CallFrom), QStringLiteral("0221 555"));
        EXPECT_EQ(message.Data().ReadStream(hub::value::DataSet), QByteArray("\x00\x01", 2));
    }
}

// Neither a post nor a broadcast holds up its sender while the clients take it, and each
// reaches every client after those before it.
TEST_F(HubBroadcasterTest, EventsLeaveInOrderWithoutHoldingTheCaller)
{
    held = QStringLiteral("1");
    qn::THubBroadcaster broadcaster(server);
    broadcaster.Post(qn::TEventMessage(QStringLiteral("1")));
    // Both clients are blocked at the gate with event 1, yet nothing has been recorded, so Post
    // has already returned.
    EXPECT_TRUE(gate.WaitForWaiting(2));
    EXPECT_TRUE(Seen().isEmpty()) << "the post waited for the clients";
    broadcaster.Post(qn::TEventMessage(QStringLiteral("2")));
    // Events 2 and 3 queue behind the held event 1; Broadcast also returns while the clients are
    // blocked.
    broadcaster.Broadcast(qn::TEventMessage(QStringLiteral("3")));
    EXPECT_TRUE(Seen().isEmpty()) << "the broadcast waited for the clients";
    gate.Open();
    // Six messages: three events for each of two clients.
    ASSERT_TRUE(qn::test::WaitUntil([this] { return Seen().size() >= 6; }, 10000));
    std::lock_guard guard(lock);
    // order maps each client id to the event ids it took; both lists must read 1, 2, 3.
    ASSERT_EQ(order.size(), 2);
    for (const QStringList& ids : order)
        EXPECT_EQ(ids, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

} // namespace
