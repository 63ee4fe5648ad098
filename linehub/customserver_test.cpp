/*
 * Drives a live hub through its pipe and checks hashing and number ranges, registration, relaying,
 * removal, clients set aside and brought back, time bounds, parallel hand-over, delivery order and
 * shutdown. FakeClient and CountingClient serve the pipes the hub sends to and record what
 * arrives. RecordingHub records each HandleCommand call. The free helpers send, registerAs and
 * command build requests and send them to the hub pipe the way a client program does. Each Hub
 * test starts its own server with short stop pumping and a one-second send timeout.
 */
#include "linehub/customserver.h"

#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "tests/support/loglines.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using qn::IMessageData;
using qn::TCustomServer;
namespace hub = qn::hub;

TEST(HashClientKey, KnownValues)
{
    // The hash shifts left by four and adds each byte, so for the last case it goes 0xC4, then
    // 0xC40+0xD6=0xD16, then 0xD160+0xDC=0xD23C. Signed bytes would give a different value.
    const std::pair<QByteArray, quint32> cases[] = {
        {"", 0x0},
        {"a", 0x61},
        {"printf", 0x077905A6},
        {"exit", 0x0006CF04},
        {"LU-MO-GLOBALPIPESERVER", 0x0EFF8DF2},
        {"C9A646D3-9C61-4CB7-BFCD-EE2522C8F633", 0x08DBA503},
        {"\xC4\xD6\xDC", 0xD23C}, // bytes above 127 count unsigned
    };
    for (const auto& [text, hash] : cases)
        EXPECT_EQ(static_cast<quint32>(TCustomServer::HashClientKey(text)), hash) << text.constData();
    // Twenty fresh numbers are only a sample of the 0..0x0FFFFFFF range, not a proof that every
    // number falls in it.
    for (int i = 0; i < 20; ++i) {
        const qint32 id = TCustomServer::NewClientID();
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 0x0FFFFFFF);
    }
}

// A client pipe that records what the hub sends it.
class FakeClient {
public:
    // Serves the pipe name the hub derives from the client number. delayMs makes every answer
    // late, which is how the tests model a silent client that outlasts the send timeout.
    explicit FakeClient(qint32 id, int delayMs = 0)
    {
        m_pipe.SetServerName(hub::ClientPipeName(id));
        m_pipe.SetOnExecuteRequest([this, delayMs](const IMessageData& in, IMessageData& out) {
            QThread::msleep(delayMs);
            std::lock_guard lock(m_lock);
            // The message is recorded after the delay whether or not the hub is still waiting, so
            // a silent client still counts a message the hub gave up on.
            m_seen.append(in);
            out.SetID(in.ID());
        });
        m_pipe.Start();
    }
    QList<IMessageData> seen() const
    {
        std::lock_guard lock(m_lock);
        return m_seen;
    }
    // Waits until that many came; false when they did not within the bound.
    bool waitForSeen(qsizetype count) const
    {
        // True as soon as at least count messages are recorded, checked against a 10000 bound.
        return qn::test::WaitUntil([&] { return seen().size() >= count; }, 10000);
    }

private:
    mutable std::mutex m_lock;
    QList<IMessageData> m_seen;
    // Declared last so it is destroyed first: no pipe worker can reach m_seen after it has gone.
    qn::TIPCServer m_pipe;
};

class RecordingHub : public TCustomServer {
public:
    // Stops the pipe before the derived part goes, so no pipe worker calls this HandleCommand on a
    // half-destroyed object.
    ~RecordingHub() override { StopServer(); }
    void HandleCommand(qint32 command, const IMessageData&, qint32 clientId, IMessageData&) override
    {
        std::lock_guard lock(m_lock);
        handled.emplace_back(command, clientId);
    }
    std::mutex m_lock;
    std::vector<std::pair<qint32, qint32>> handled;
};

// Opens a fresh connection to the hub pipe with a 3000 ms limit. A failed answer is only reported
// as a non-fatal expectation, and the reply is returned anyway.
IMessageData send(const IMessageData& request)
{
    qn::TIPCClient client(hub::kServerPipe);
    IMessageData reply = client.ExecuteRequest(request, 3000);
    EXPECT_TRUE(client.AnswerValid()) << client.ErrorDesc().toStdString();
    return reply;
}

// No Client value is written, so the hub finds no entry and registers the caller. The new number
// comes back in the reply's Client value.
qint32 registerAs(const QString& exeName)
{
    IMessageData request(QStringLiteral("0"));
    request.Data().WriteString(hub::value::ExeName, exeName);
    return send(request).Data().ReadInteger(hub::value::Client);
}

// With no commandNumber the request has no Command value, and the hub hands HandleCommand the 0 it
// reads, as checked in the relay test. The Number text gives the relayed copy some payload to
// compare, and id is what the reply must echo.
IMessageData command(qint32 sender, std::optional<qint32> commandNumber, const QString& id = QStringLiteral("4711"))
{
    IMessageData request(id);
    request.Data().WriteInteger(hub::value::Client, sender);
    if (commandNumber)
        request.Data().WriteInteger(hub::value::Command, *commandNumber);
    request.Data().WriteString(hub::value::Number, QStringLiteral("0221 12345"));
    return request;
}

// The send timeout of 1000 ms is what the timing tests measure against.
class Hub : public ::testing::Test {
protected:
    qn::test::TempEnv env;
    RecordingHub server;
    void SetUp() override
    {
        server.SetStopPumpTime(0);
        server.SetSendTimeout(1000);
        ASSERT_TRUE(server.Start());
    }
};

// A request from number 0 that carries a command and a program path still counts as a
// registration.
TEST_F(Hub, RegistrationGivesDistinctNumbersAndIsNeitherHandledNorRelayed)
{
    const qint32 a = registerAs(QStringLiteral("/Opt/QN/phonedesk"));
    FakeClient clientA(a);
    const qint32 b = registerAs(QStringLiteral("/opt/qn/PHONEDESK"));
    IMessageData withCommand = command(0, hub::command::Dial);
    withCommand.Data().WriteString(hub::value::ExeName, QStringLiteral("/opt/qn/linesetup"));
    const IMessageData reply = send(withCommand);
    const qint32 c = reply.Data().ReadInteger(hub::value::Client);

    EXPECT_EQ(reply.ID(), QStringLiteral("4711"));
    for (qint32 id : {a, b, c})
        EXPECT_NE(id, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(server.Clients().size(), 3);
    // Paths are stored in lower case and compared after lower-casing, so names that differ only in
    // case match.
    EXPECT_TRUE(server.IsClientRegistered(QStringLiteral("/OPT/qn/phonedesk")));
    EXPECT_FALSE(server.IsClientRegistered(QStringLiteral("/opt/qn/callpopup")));
    EXPECT_TRUE(server.handled.empty());
    // Neither the registrations nor the request from number 0 are relayed, so client A, though its
    // pipe is up, receives nothing.
    EXPECT_TRUE(clientA.seen().isEmpty());
}

TEST_F(Hub, RequestReachesEveryOtherClientUnchangedAndIsHandled)
{
    const qint32 a = registerAs(QStringLiteral("a"));
    const qint32 b = registerAs(QStringLiteral("b"));
    const qint32 c = registerAs(QStringLiteral("c"));
    FakeClient clientA(a), clientB(b), clientC(c);

    const IMessageData request = command(a, std::nullopt);
    const IMessageData reply = send(request);
    EXPECT_EQ(reply.ID(), request.ID());
    // The reply is empty because this HandleCommand writes nothing into it; the hub only copies
    // the ID.
    EXPECT_EQ(reply.Data().Count(), 0);
    ASSERT_TRUE(clientB.waitForSeen(1));
    ASSERT_TRUE(clientC.waitForSeen(1));
    // The relay filter skips the sender's own number.
    EXPECT_TRUE(clientA.seen().isEmpty());
    ASSERT_EQ(clientB.seen().size(), 1);
    ASSERT_EQ(clientC.seen().size(), 1);
    EXPECT_TRUE(clientB.seen().first() == request);
    EXPECT_TRUE(clientC.seen().first() == request);
    ASSERT_EQ(server.handled.size(), 1u);
    EXPECT_EQ(server.handled[0], std::make_pair(0, a));
}

// Removing an unknown number is a no-op. Removing a known one keeps the others in their order,
// because the entry is erased from the list.
TEST_F(Hub, RemoveTakesExactlyThatClientOut)
{
    const qint32 a = registerAs(QStringLiteral("a"));
    const qint32 b = registerAs(QStringLiteral("b"));
    const qint32 c = registerAs(QStringLiteral("c"));
    FakeClient clientA(a), clientB(b), clientC(c);

    IMessageData remove(QStringLiteral("1"));
    remove.Data().WriteInteger(hub::value::Client, b);
    remove.Data().WriteBoolean(hub::value::Remove, true);
    EXPECT_EQ(send(remove).Data().Count(), 0);
    IMessageData removeUnknown(QStringLiteral("2"));
    removeUnknown.Data().WriteInteger(hub::value::Client, 12345);
    removeUnknown.Data().WriteBoolean(hub::value::Remove, true);
    send(removeUnknown);

    const QList<qn::TClientItem> clients = server.Clients();
    ASSERT_EQ(clients.size(), 2);
    EXPECT_EQ(clients[0].Id, a);
    EXPECT_EQ(clients[1].Id, c);

    IMessageData event(QString {});
    event.Data().WriteInteger(hub::value::Dest, hub::kDestCallNotification);
    server.Broadcast(event);
    ASSERT_TRUE(clientA.waitForSeen(1));
    ASSERT_TRUE(clientC.waitForSeen(1));
    EXPECT_EQ(clientA.seen().size(), 1);
    EXPECT_EQ(clientB.seen().size(), 0);
    EXPECT_EQ(clientC.seen().size(), 1);

    // The removed client's next request counts as a registration and goes nowhere.
    const IMessageData reply = send(command(b, hub::command::Dial));
    EXPECT_NE(reply.Data().ReadInteger(hub::value::Client), 0);
    EXPECT_EQ(clientA.seen().size(), 1);
    EXPECT_EQ(server.handled.size(), 0u);
}

// The "crashed" client is registered but serves no pipe, so every relay to it fails.
TEST_F(Hub, ClientWithoutPipeDoesNotStopTheOthers)
{
    const qint32 gone = registerAs(QStringLiteral("crashed"));
    const qint32 a = registerAs(QStringLiteral("a"));
    const qint32 b = registerAs(QStringLiteral("b"));
    FakeClient clientB(b);
    QElapsedTimer timer;
    timer.start();
    send(command(a, hub::command::HangUp));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(clientB.waitForSeen(1));
    EXPECT_EQ(server.Clients().size(), 3); // a failed send drops nobody
    // The call only queues the message for the pipeless client; nothing waits for that delivery.
    server.SendToClient(gone, command(a, 1));
}

// A client whose pipe stays missing is set aside, not forgotten: it keeps its number and place,
// a command of its own is handled and relayed and brings it back, and its pipe is tried again
// now and then, so that it is reached again once it serves the pipe without sending anything.
TEST_F(Hub, ClientSetAsideForAMissingPipeKeepsItsNumberAndIsReachedAgain)
{
    // Each case sets how the client set aside is brought back: by speaking, or by the hub retrying
    // its pipe.
    struct Case {
        const char* what;
        bool speaks;     // it sends a command once its pipe is back
        int retryGoneMs; // how often the pipe of a client set aside is tried again
    };
    // With a 60000 ms retry only the client's own command can bring it back; with 0 its next due
    // time has already passed at the next relay.
    const Case cases[] = {
        {"it speaks again", true, 60000},
        {"its pipe is tried again", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qn::TOutboxLimits limits;
        // The two HangUp relays below, from a and from b, both miss the crashed client's pipe;
        // these limits let the hub set it aside after them.
        limits.goneAfter = 2;
        limits.goneAfterMs = 0;
        limits.retryGoneMs = c.retryGoneMs;
        server.SetOutboxLimits(limits);
        const qint32 crashed = registerAs(QStringLiteral("/opt/qn/crashed"));
        const qint32 a = registerAs(QStringLiteral("a"));
        FakeClient clientA(a);
        const qint32 b = registerAs(QStringLiteral("b"));
        FakeClient clientB(b);
        auto waitFor = [](const std::function<bool()>& done) {
            for (QDeadlineTimer deadline(5000); !done() && !deadline.hasExpired();)
                QThread::msleep(5);
            return done();
        };

        // The hub logs "set aside" under this category, which is the only sign the test waits on.
        qn::test::TLogLines log(QStringLiteral("qn.linehub.hub.outbox"));
        send(command(a, hub::command::HangUp));
        send(command(b, hub::command::HangUp));
        ASSERT_TRUE(waitFor([&] { return !log.With(QStringLiteral("set aside")).isEmpty(); }));
        // Set aside: until its pipe is tried again it gets nothing.
        FakeClient back(crashed);
        if (c.speaks) {
            // Not yet due for a retry, so the broadcast skips the client entirely; that is why an
            // immediate check of back is enough.
            server.Broadcast(IMessageData(QStringLiteral("unseen")));
            EXPECT_TRUE(back.seen().isEmpty());
            // The hub finds the number with no outbox, gives it a new one and handles and relays
            // the command. No Client value is written, so the number reads as 0.
            const IMessageData reply = send(command(crashed, hub::command::Dial, QStringLiteral("spoken")));
            EXPECT_EQ(reply.Data().ReadInteger(hub::value::Client), 0) << "registered anew";
            // Client a has by now received b's HangUp, "unseen" and "spoken": three messages.
            ASSERT_TRUE(waitFor([&] { return clientA.seen().size() == 3; }));
            EXPECT_EQ(clientA.seen().last().ID(), QStringLiteral("spoken"));
            std::lock_guard lock(server.m_lock);
            EXPECT_EQ(server.handled.back(), std::make_pair(qint32(hub::command::Dial), crashed));
        }
        // In the second case the expired retry time makes the hub open a new outbox here.
        server.Broadcast(IMessageData(QStringLiteral("reached")));
        ASSERT_TRUE(waitFor([&] { return !back.seen().isEmpty(); }));
        EXPECT_EQ(back.seen().last().ID(), QStringLiteral("reached"));
        EXPECT_TRUE(server.IsClientRegistered(QStringLiteral("/opt/qn/crashed")));
        ASSERT_EQ(server.Clients().size(), 3);
        // The client keeps the first place it took at registration.
        EXPECT_EQ(server.Clients().front().Id, crashed);

        // Removes every client so that the next case starts with an empty list; handled is cleared
        // under its lock.
        for (const qn::TClientItem& item : server.Clients()) {
            IMessageData remove(QStringLiteral("1"));
            remove.Data().WriteInteger(hub::value::Client, item.Id);
            remove.Data().WriteBoolean(hub::value::Remove, true);
            send(remove);
        }
        std::lock_guard lock(server.m_lock);
        server.handled.clear();
    }
}

TEST_F(Hub, ClientsThatDoNotAnswerHoldUpTheRelayByOneSendTimeoutAtMost)
{
    const qint32 sender = registerAs(QStringLiteral("sender"));
    std::vector<std::unique_ptr<FakeClient>> silent;
    // Each silent client answers after 1500 ms, beyond the 1000 ms send timeout, yet still records
    // the message.
    for (int i = 0; i < 3; ++i)
        silent.push_back(std::make_unique<FakeClient>(registerAs(QStringLiteral("silent")), 1500));
    FakeClient quick(registerAs(QStringLiteral("quick")));

    QElapsedTimer timer;
    timer.start();
    send(command(sender, hub::command::Dial));
    // One after the other, the three would take three send time-outs (3 s).
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(quick.waitForSeen(1));
    for (const auto& client : silent) {
        // The 3000 ms allow for the 1500 ms delay after which a silent client records.
        for (QDeadlineTimer deadline(3000); client->seen().isEmpty() && !deadline.hasExpired();)
            QThread::msleep(10);
        EXPECT_EQ(client->seen().size(), 1);
    }
}

// With more clients than one thread opens, the deliveries go out side by side: each client,
// wherever it stands, gets the request once and unchanged, and silent ones among them hold up
// the relay by one send time-out at most.
TEST_F(Hub, RelayToManyClientsReachesEachOnceAndSilentOnesCostOneSendTimeout)
{
    struct Layout {
        int clients;
        std::vector<int> silent; // places of the clients that answer too late
    };
    // With four clients per thread, the claimed outboxes are cut into groups from the end. Nine
    // clients split into 5–8 and 1–4 on helper threads and 0 on the request thread. Thirteen
    // clients split into 9–12, 5–8 and 1–4, with 0 left on the request thread, so the silent
    // places 1, 6 and 12 each fall in a different group.
    const Layout layouts[] = {{9, {}}, {13, {1, 6, 12}}};
    for (const Layout& layout : layouts) {
        const qint32 sender = registerAs(QStringLiteral("sender"));
        std::vector<std::unique_ptr<FakeClient>> clients;
        for (int i = 0; i < layout.clients; ++i) {
            const bool silent = std::count(layout.silent.begin(), layout.silent.end(), i) > 0;
            clients.push_back(std::make_unique<FakeClient>(registerAs(QStringLiteral("client")), silent ? 1500 : 0));
        }
        const IMessageData request = command(sender, hub::command::Dial);
        QElapsedTimer timer;
        timer.start();
        send(request);
        EXPECT_LT(timer.elapsed(), 2000) << layout.clients << " clients";
        for (int i = 0; i < layout.clients; ++i) {
            for (QDeadlineTimer deadline(3000); clients[size_t(i)]->seen().isEmpty() && !deadline.hasExpired();)
                QThread::msleep(10);
            const QList<IMessageData> seen = clients[size_t(i)]->seen();
            ASSERT_EQ(seen.size(), 1) << "client " << i << " of " << layout.clients;
            EXPECT_TRUE(seen.first() == request) << "client " << i << " of " << layout.clients;
        }
        // The next layout's clients only.
        for (const qn::TClientItem& item : server.Clients()) {
            IMessageData remove(QStringLiteral("1"));
            remove.Data().WriteInteger(hub::value::Client, item.Id);
            remove.Data().WriteBoolean(hub::value::Remove, true);
            send(remove);
        }
    }
}

// Messages arrive one at a time and in the same order at every client, however many clients
// send at once.
TEST_F(Hub, ConcurrentRelaysReachEveryClientOneAtATimeInTheSameOrder)
{
    // Counts how many deliveries are inside the handler at once; a value above one shows that two
    // relays overlapped at this client.
    class CountingClient {
    public:
        explicit CountingClient(qint32 id)
        {
            m_pipe.SetServerName(hub::ClientPipeName(id));
            m_pipe.SetOnExecuteRequest([this](const IMessageData& in, IMessageData& out) {
                const int inside = ++m_inside;
                QThread::msleep(2); // long enough for an overlapping delivery to show
                {
                    std::lock_guard lock(m_lock);
                    m_most = std::max(m_most, inside);
                    m_order.append(in.ID());
                }
                --m_inside;
                out.SetID(in.ID());
            });
            m_pipe.Start();
        }
        QStringList order() const
        {
            std::lock_guard lock(m_lock);
            return m_order;
        }
        int most() const
        {
            std::lock_guard lock(m_lock);
            return m_most;
        }

    private:
        mutable std::mutex m_lock;
        std::atomic<int> m_inside {0};
        int m_most = 0;
        QStringList m_order;
        // Declared last so it is destroyed before the fields its handler uses.
        qn::TIPCServer m_pipe;
    };

    constexpr int kSenders = 4;
    constexpr int kMessages = 15;
    std::vector<qint32> senders;
    std::vector<std::unique_ptr<FakeClient>> senderPipes; // as every registered program serves one
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(registerAs(QStringLiteral("sender")));
        senderPipes.push_back(std::make_unique<FakeClient>(senders.back()));
    }
    std::vector<std::unique_ptr<CountingClient>> receivers;
    for (int i = 0; i < 3; ++i)
        receivers.push_back(std::make_unique<CountingClient>(registerAs(QStringLiteral("receiver"))));

    // Four threads send 15 messages each. The IDs are s*100+m, so sender 2's fifth message is
    // "204" and every ID is distinct.
    std::vector<std::thread> threads;
    for (int s = 0; s < kSenders; ++s) {
        threads.emplace_back([s, sender = senders[size_t(s)]] {
            for (int m = 0; m < kMessages; ++m)
                send(command(sender, hub::command::Dial, QString::number(s * 100 + m)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (const auto& receiver : receivers)
        ASSERT_TRUE(qn::test::WaitUntil([&] { return receiver->order().size() >= kSenders * kMessages; }, 10000));
    const QStringList first = receivers.front()->order();
    EXPECT_EQ(first.size(), kSenders * kMessages);
    for (const auto& receiver : receivers) {
        // The same joined sequence at every receiver shows that there is one hub-wide order, and
        // most() of 1 shows that deliveries never overlapped.
        EXPECT_EQ(receiver->order().join(u' ').toStdString(), first.join(u' ').toStdString());
        EXPECT_EQ(receiver->most(), 1);
    }
}

// A client that does not answer holds up neither registering, leaving nor any sender: relays
// are answered at once and reach the others.
TEST_F(Hub, ARelayWaitingForASilentClientHoldsUpNobodyBeyondTheSendTimeout)
{
    // The silent client's 2500 ms delay outlasts this 2000 ms timeout.
    server.SetSendTimeout(2000);
    const qint32 leaving = registerAs(QStringLiteral("leaving"));
    std::vector<qint32> senders;
    for (int i = 0; i < 3; ++i)
        senders.push_back(registerAs(QStringLiteral("sender")));
    FakeClient silent(registerAs(QStringLiteral("silent")), 2500);
    FakeClient quick(registerAs(QStringLiteral("quick")));

    std::atomic<int> relaysEnded {0};
    std::atomic<qint64> slowest {0};
    std::vector<std::thread> threads;
    for (qint32 sender : senders) {
        threads.emplace_back([&, sender] {
            QElapsedTimer timer;
            timer.start();
            qn::TIPCClient client(hub::kServerPipe);
            client.ExecuteRequest(command(sender, hub::command::Dial), 5000);
            slowest = std::max<qint64>(slowest, timer.elapsed());
            ++relaysEnded;
        });
    }
    // Quick has its first relay, so the hub is already delivering while the silent client holds
    // its message.
    for (QDeadlineTimer deadline(3000); quick.seen().isEmpty() && !deadline.hasExpired();)
        QThread::msleep(5);
    ASSERT_FALSE(quick.seen().isEmpty());

    // The first relay is now in the silent client's hands.
    const qint32 newcomer = registerAs(QStringLiteral("newcomer"));
    IMessageData remove(QStringLiteral("1"));
    remove.Data().WriteInteger(hub::value::Client, leaving);
    remove.Data().WriteBoolean(hub::value::Remove, true);
    send(remove);
    EXPECT_TRUE(server.IsClientRegistered(QStringLiteral("newcomer")));
    EXPECT_FALSE(server.IsClientRegistered(QStringLiteral("leaving")));
    EXPECT_NE(newcomer, 0);

    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(relaysEnded, 3);
    // Well before the silent client answers its first message.
    EXPECT_LT(slowest, 2000);
    for (QDeadlineTimer deadline(3000); quick.seen().size() < 3 && !deadline.hasExpired();)
        QThread::msleep(5);
    // Quick still gets all three relays, one from each sender.
    EXPECT_EQ(quick.seen().size(), 3);
}

TEST(HubLifetime, DestroyingTheHubWaitsForARelayInFlight)
{
    qn::test::TempEnv env;
    auto server = std::make_unique<RecordingHub>();
    server->SetStopPumpTime(0);
    ASSERT_TRUE(server->Start());
    const qint32 a = registerAs(QStringLiteral("a"));
    const qint32 b = registerAs(QStringLiteral("b"));
    // The 300 ms answer delay keeps the relay in flight when the hub is destroyed.
    FakeClient slowB(b, 300);
    std::thread sender([a] {
        qn::TIPCClient client(hub::kServerPipe);
        client.ExecuteRequest(command(a, 1), 3000);
    });
    // Once the hub has handled the command, the relay to the slow client is under way; on a
    // busy machine that may take longer than any fixed pause.
    const auto handled = [&server] {
        std::lock_guard lock(server->m_lock);
        return !server->handled.empty();
    };
    // Polls under the hub's own lock, because pipe workers write handled.
    for (QDeadlineTimer deadline(10000); !handled() && !deadline.hasExpired();)
        QThread::msleep(5);
    EXPECT_TRUE(handled()) << "the hub never took the command";
    server.reset(); // must stop serving before the list goes
    sender.join();
    // Stopping cuts the wait for the slow client's answer, not the relay itself.
    for (QDeadlineTimer deadline(10000); slowB.seen().isEmpty() && !deadline.hasExpired();)
        QThread::msleep(10);
    EXPECT_EQ(slowB.seen().size(), 1);
}

// Events posted just before the hub ends still reach a client that takes them, if slowly.
TEST(HubLifetime, EndingHubSendsWhatIsStillWaitingFirst)
{
    qn::test::TempEnv env;
    // A plain hub with no HandleCommand override, so its own destructor stops the pipe.
    auto server = std::make_unique<TCustomServer>();
    server->SetStopPumpTime(0);
    ASSERT_TRUE(server->Start());
    FakeClient slow(registerAs(QStringLiteral("slow")), 100);
    for (int i = 1; i <= 3; ++i)
        server->Broadcast(IMessageData(QString::number(i)));
    server.reset();
    // Read at once, with no waiting: the destructor has already waited for the outbox to drain,
    // within the answer wait.
    const QList<IMessageData> seen = slow.seen();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last().ID(), QStringLiteral("3"));
}

} // namespace
