// The hub of the real linehub with fake clients over the real sockets, one of them frozen: its
// pipe listens but never takes a connection, as a hung program's does.
#include "linehub/calls/localsetup.h"
#include "linehub/testing/fakerouter.h"
#include "tests/support/frozenpipe.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <mutex>
#include <thread>

namespace {

using namespace qn;
namespace value = hub::value;

constexpr int kWaitMs = 15000;          // bound of every wait for what must happen
constexpr int kSenderTimeoutMs = 4500;  // a sender that waits longer counts its command as failed

qint32 RegisterAt(const QString& exeName)
{
    IMessageData request(QStringLiteral("0"));
    request.Data().WriteString(value::ExeName, exeName);
    // linehub may still be starting.
    for (QDeadlineTimer deadline(kWaitMs); !deadline.hasExpired(); QThread::msleep(20)) {
        TIPCClient client(hub::kServerPipe);
        const IMessageData reply = client.ExecuteRequest(request, 2000);
        if (client.AnswerValid())
            return reply.Data().ReadInteger(value::Client);
    }
    return 0;
}

// A registered program that serves its pipe and keeps what the hub sends it, in order.
class FakeClient {
public:
    explicit FakeClient(const QString& exeName)
        : m_id(RegisterAt(exeName))
    {
        EXPECT_NE(m_id, 0) << exeName.toStdString();
        m_pipe.SetServerName(hub::ClientPipeName(m_id));
        m_pipe.SetOnExecuteRequest([this](const IMessageData& in, IMessageData& out) {
            std::lock_guard lock(m_lock);
            m_ids.append(in.ID());
            m_messages.push_back(in.Data());
            out.SetID(in.ID());
        });
        EXPECT_TRUE(m_pipe.Start());
    }
    qint32 Id() const { return m_id; }
    QStringList Ids() const
    {
        std::lock_guard lock(m_lock);
        return m_ids;
    }
    std::vector<TStreamStorage> Messages() const
    {
        std::lock_guard lock(m_lock);
        return m_messages;
    }
    // Waits until that many messages came; false when they did not within the bound.
    bool WaitForCount(qsizetype count) const
    {
        return QTest::qWaitFor([&] { return Ids().size() >= count; }, kWaitMs);
    }

private:
    const qint32 m_id;
    mutable std::mutex m_lock;
    QStringList m_ids;
    std::vector<TStreamStorage> m_messages;
    TIPCServer m_pipe;
};

// A program that registered and then hung.
struct FrozenClient {
    FrozenClient()
        : id(RegisterAt(QStringLiteral("/opt/qn/callpopup")))
        , pipe(hub::ClientPipeName(id))
    {
        EXPECT_NE(id, 0);
        EXPECT_TRUE(pipe.Ready());
    }
    const qint32 id;
    test::TFrozenPipe pipe;
};

struct HubRelay : ::testing::Test {
    test::TempEnv env;
    test::ProgramProcesses programs;

    void StartLinehub(const QStringList& environment = {}) { programs.Start(QStringLiteral("linehub"), {}, environment); }
};

// Twelve answering clients, one frozen and six senders that send three commands each, all at
// once: every sender is answered within its time-out, and every client gets every relay once,
// in one order for all that keeps each sender's order.
TEST_F(HubRelay, SendersAtOncePastAFrozenClientReachEveryClientInOneOrder)
{
    StartLinehub();
    constexpr int kReceivers = 12;
    constexpr int kSenders = 6;
    constexpr int kCommands = 3;
    const qint32 commands[kCommands] = {hub::command::CheckRegistration, hub::command::Reserved20,
                                        hub::command::Reserved21};
    std::vector<std::unique_ptr<FakeClient>> receivers;
    for (int i = 0; i < kReceivers / 2; ++i)
        receivers.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/phonedesk")));
    FrozenClient frozen;
    for (int i = kReceivers / 2; i < kReceivers; ++i)
        receivers.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/linesetup")));
    std::vector<std::unique_ptr<FakeClient>> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/sender")));

    // Sender 0 sends ids 10, 11 and 12, sender 1 20, 21 and 22, ...
    auto idOf = [](int sender, int message) -> QString { return QString::number(sender + 1) + QString::number(message); };
    struct Answer {
        bool valid = false;
        qint32 newNumber = 0; // set when the hub no longer knew the sender
    };
    std::vector<Answer> answers(kSenders * kCommands);
    std::latch start(kSenders);
    std::vector<std::thread> threads;
    for (int s = 0; s < kSenders; ++s) {
        threads.emplace_back([&, s] {
            start.arrive_and_wait();
            for (int m = 0; m < kCommands; ++m) {
                IMessageData request(idOf(s, m));
                request.Data().WriteInteger(value::Client, senders[size_t(s)]->Id());
                request.Data().WriteInteger(value::Command, commands[m]);
                TIPCClient client(hub::kServerPipe);
                const IMessageData reply = client.ExecuteRequest(request, kSenderTimeoutMs);
                answers[size_t(s * kCommands + m)] = {client.AnswerValid(), reply.Data().ReadInteger(value::Client)};
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_TRUE(answers[i].valid) << "command " << i % kCommands << " of sender " << i / kCommands
                                      << " not answered within its time-out";
        EXPECT_EQ(answers[i].newNumber, 0) << "sender " << i / kCommands << " was registered anew";
    }

    ASSERT_TRUE(receivers.front()->WaitForCount(kSenders * kCommands));
    const QStringList order = receivers.front()->Ids();
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), kSenders * kCommands) << order.join(u' ').toStdString();
    for (int s = 0; s < kSenders; ++s) {
        const QStringList own = order.filter(QRegularExpression(QStringLiteral("^%1").arg(s + 1)));
        EXPECT_EQ(own, QStringList({idOf(s, 0), idOf(s, 1), idOf(s, 2)}))
            << "sender " << s << " in " << order.join(u' ').toStdString();
    }
    for (size_t r = 0; r < receivers.size(); ++r) {
        ASSERT_TRUE(receivers[r]->WaitForCount(order.size())) << "receiver " << r;
        EXPECT_EQ(receivers[r]->Ids().join(u' ').toStdString(), order.join(u' ').toStdString()) << "receiver " << r;
    }
    // A sender gets the others' relays, in the same order, never its own.
    for (int s = 0; s < kSenders; ++s) {
        const QStringList others = order.filter(QRegularExpression(QStringLiteral("^[^%1]").arg(s + 1)));
        ASSERT_TRUE(senders[size_t(s)]->WaitForCount(others.size())) << "sender " << s;
        EXPECT_EQ(senders[size_t(s)]->Ids().join(u' ').toStdString(), others.join(u' ').toStdString())
            << "sender " << s;
    }
}

// Calls ring in one after the other while a client is frozen: every other client gets each
// ring's router event before the call's notification, and all of them within the bound.
TEST_F(HubRelay, RouterEventReachesEveryClientBeforeTheNotificationThatFollowsIt)
{
    test::TFakeRouter router;
    ASSERT_TRUE(router.Listen());
    TLocalSetup setup(env.path(QStringLiteral("documents/QN-ClientRoot/default/")));
    setup.UseFritzAsInline = true;
    setup.FritzHost = QStringLiteral("127.0.0.1");
    setup.FritzPort = router.Port();
    ASSERT_TRUE(setup.Save());
    StartLinehub({QStringLiteral("QN_ROUTER_RETRY_MS=20"), QStringLiteral("QN_CALLER_NAME_WAIT_MS=200")});
    std::vector<std::unique_ptr<FakeClient>> clients;
    clients.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/phonedesk")));
    FrozenClient frozen;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/linesetup")));
    ASSERT_TRUE(router.WaitForClient(kWaitMs));

    const QStringList callers = {QStringLiteral("0301111"), QStringLiteral("0302222"), QStringLiteral("0303333")};
    for (const QString& caller : callers)
        ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;" + caller.toLatin1() + ";98765;SIP0;\r\n"));

    auto isNotification = [](const TStreamStorage& data) { return data.ReadInteger(value::Dest) == hub::kDestCallNotification; };
    for (const auto& client : clients) {
        auto notifications = [&] {
            const std::vector<TStreamStorage> messages = client->Messages();
            return std::count_if(messages.begin(), messages.end(), isNotification);
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifications() == callers.size(); }, kWaitMs))
            << "client " << client->Id() << " got " << notifications() << " notifications";
        const std::vector<TStreamStorage> messages = client->Messages();
        for (const QString& caller : callers) {
            const auto event = std::find_if(messages.begin(), messages.end(), [&](const TStreamStorage& data) {
                return data.ReadBoolean(value::FritzData) && data.ReadString(value::FritzRemoteNumber) == caller;
            });
            const auto notification = std::find_if(messages.begin(), messages.end(), [&](const TStreamStorage& data) {
                return isNotification(data) && data.ReadString(value::CallFrom) == caller;
            });
            ASSERT_NE(notification, messages.end()) << caller.toStdString();
            EXPECT_LT(event, notification) << "client " << client->Id() << ", caller " << caller.toStdString();
        }
    }
}

} // namespace
