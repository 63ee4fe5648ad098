// The hub of the real linehub with fake clients over the real sockets, one of them frozen: its
// pipe listens but never takes a connection, as a hung program's does.
#include "linehub/calls/localsetup.h"
#include "linehub/testing/fakerouter.h"
#include "tests/support/callnotification.h"
#include "tests/support/heldprocess.h"
#include "tests/support/frozenpipe.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include <signal.h>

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

// A registered program that keeps what the hub sends it, in order. It serves its pipe at once
// or when told to, and its first answer, or every one, may come late.
struct ClientBehaviour {
    bool serveAtOnce = true;
    int firstAnswerDelayMs = 0;
    int everyAnswerDelayMs = 0;
};

class FakeClient {
public:
    explicit FakeClient(const QString& exeName, ClientBehaviour behaviour = {})
        : m_id(RegisterAt(exeName))
    {
        EXPECT_NE(m_id, 0) << exeName.toStdString();
        m_pipe.SetServerName(hub::ClientPipeName(m_id));
        m_pipe.SetOnExecuteRequest([this, behaviour](const IMessageData& in, IMessageData& out) {
            if (m_answers++ == 0)
                QThread::msleep(behaviour.firstAnswerDelayMs);
            QThread::msleep(behaviour.everyAnswerDelayMs);
            std::lock_guard lock(m_lock);
            m_ids.append(in.ID());
            m_messages.push_back(in.Data());
            out.SetID(in.ID());
        });
        if (behaviour.serveAtOnce)
            Serve();
    }
    void Serve() { EXPECT_TRUE(m_pipe.Start()); }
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
    std::atomic<int> m_answers {0};
    mutable std::mutex m_lock;
    QStringList m_ids;
    std::vector<TStreamStorage> m_messages;
    TIPCServer m_pipe;
};

// Sends one command for a registered client as its program does; true when the hub answered
// within the sender's time-out and still knew the client.
bool SendAs(qint32 client, const QString& id, qint32 command = hub::command::Reserved20)
{
    IMessageData request(id);
    request.Data().WriteInteger(value::Client, client);
    request.Data().WriteInteger(value::Command, command);
    TIPCClient sender(hub::kServerPipe);
    const IMessageData reply = sender.ExecuteRequest(request, kSenderTimeoutMs);
    EXPECT_TRUE(sender.AnswerValid()) << "command " << id.toStdString() << " not answered in time";
    EXPECT_EQ(reply.Data().ReadInteger(value::Client), 0) << "client " << client << " was registered anew";
    return sender.AnswerValid() && reply.Data().ReadInteger(value::Client) == 0;
}

// "1", "2", ... up to count, starting at first.
QStringList Numbers(int first, int count)
{
    QStringList numbers;
    for (int i = first; i < first + count; ++i)
        numbers.append(QString::number(i));
    return numbers;
}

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

// A real hub client (qn_testapp client) and the lines it printed.
class AppClient {
public:
    explicit AppClient(test::ProgramProcesses& programs)
        : m_process(programs.Start(QStringLiteral("qn_testapp"), {QStringLiteral("client")}, {},
                                   QProcess::SeparateChannels))
    {
        EXPECT_TRUE(WaitForLine(QStringLiteral("REGISTERED ")));
    }
    // Waits for a line that starts so; false when none came within the bound.
    bool WaitForLine(const QString& start, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor([&] { return !Lines(start).isEmpty(); }, timeoutMs);
    }
    QStringList Lines(const QString& start)
    {
        m_said += QString::fromUtf8(m_process->readAllStandardOutput());
        QStringList lines;
        for (const QString& line : m_said.split(u'\n')) {
            if (line.startsWith(start))
                lines.append(line);
        }
        return lines;
    }
    // The ids of the messages it got, in order.
    QStringList MessageIds()
    {
        QStringList ids;
        for (const QString& line : Lines(QStringLiteral("MSG id=")))
            ids.append(line.section(u' ', 1, 1).section(u'=', 1));
        return ids;
    }
    // Sends a command through the hub; the milliseconds it waited for the hub's answer, or -1.
    qint64 Send(const QString& id, qsizetype length = 0)
    {
        const qsizetype before = Lines(QStringLiteral("SENT ")).size();
        m_process->write(QStringLiteral("send %1 %2 7 %3\n").arg(hub::command::Reserved20).arg(id).arg(length).toUtf8());
        m_process->waitForBytesWritten(kWaitMs);
        if (!QTest::qWaitFor([&] { return Lines(QStringLiteral("SENT ")).size() > before; }, kWaitMs))
            return -1;
        return Lines(QStringLiteral("SENT ")).last().section(u' ', 2, 2).toLongLong();
    }
    qint32 Id() { return Lines(QStringLiteral("REGISTERED ")).value(0).section(u' ', 1, 1).toInt(); }
    pid_t Pid() const { return static_cast<pid_t>(m_process->processId()); }

private:
    QProcess* m_process;
    QString m_said;
};

struct HubRelay : ::testing::Test {
    test::TempEnv env;
    test::ProgramProcesses programs;

    void StartLinehub(const QStringList& environment = {}) { programs.Start(QStringLiteral("linehub"), {}, environment); }
};

// Twelve answering clients, one frozen and six senders that send three commands each, all at
// once: every sender is answered within its time-out and keeps its number, and every client
// gets every relay once, in one order for all that keeps each sender's order. Senders that
// serve no pipe (programs that only send, or whose pipe is down) lose no command.
TEST_F(HubRelay, SendersAtOncePastAFrozenClientReachEveryClientInOneOrder)
{
    constexpr int kReceivers = 12;
    constexpr int kSenders = 6;
    constexpr int kCommands = 3;
    const qint32 commands[kCommands] = {hub::command::CheckRegistration, hub::command::Reserved20,
                                        hub::command::Reserved21};
    // Sender 0 sends ids 10, 11 and 12, sender 1 20, 21 and 22, ...
    auto idOf = [](int sender, int message) -> QString { return QString::number(sender + 1) + QString::number(message); };
    for (const bool sendersServe : {true, false}) {
        SCOPED_TRACE(sendersServe ? "senders serve their pipes" : "senders serve none");
        programs.KillAll();
        StartLinehub();
        std::vector<std::unique_ptr<FakeClient>> receivers;
        for (int i = 0; i < kReceivers / 2; ++i)
            receivers.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/phonedesk")));
        FrozenClient frozen;
        for (int i = kReceivers / 2; i < kReceivers; ++i)
            receivers.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/linesetup")));
        std::vector<std::unique_ptr<FakeClient>> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.push_back(std::make_unique<FakeClient>(QStringLiteral("/opt/qn/sender"), ClientBehaviour {sendersServe}));

        std::latch start(kSenders);
        std::vector<std::thread> threads;
        for (int s = 0; s < kSenders; ++s) {
            threads.emplace_back([&, s] {
                start.arrive_and_wait();
                for (int m = 0; m < kCommands; ++m)
                    SendAs(senders[size_t(s)]->Id(), idOf(s, m), commands[m]);
            });
        }
        for (std::thread& thread : threads)
            thread.join();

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
        if (!sendersServe)
            continue;
        // A sender gets the others' relays, in the same order, never its own.
        for (int s = 0; s < kSenders; ++s) {
            const QStringList others = order.filter(QRegularExpression(QStringLiteral("^[^%1]").arg(s + 1)));
            ASSERT_TRUE(senders[size_t(s)]->WaitForCount(others.size())) << "sender " << s;
            EXPECT_EQ(senders[size_t(s)]->Ids().join(u' ').toStdString(), others.join(u' ').toStdString())
                << "sender " << s;
        }
    }
}

// A client whose first answer comes late (a program busy for a moment, a loaded machine) gets
// every message of a sender, in the order sent: none overtakes the one in its hands.
TEST_F(HubRelay, ClientWhoseFirstAnswerComesLateGetsEveryMessageInOrder)
{
    StartLinehub();
    for (const int delayMs : {1500, 6000}) {
        SCOPED_TRACE(delayMs);
        FakeClient late(QStringLiteral("/opt/qn/phonedesk"), {true, delayMs});
        FakeClient quick(QStringLiteral("/opt/qn/linesetup"));
        const FakeClient sender(QStringLiteral("/opt/qn/sender"));
        const QStringList sent = Numbers(1, 5);
        for (const QString& id : sent)
            SendAs(sender.Id(), id);
        ASSERT_TRUE(late.WaitForCount(sent.size()));
        ASSERT_TRUE(quick.WaitForCount(sent.size()));
        QTest::qWait(500); // nothing more may come
        EXPECT_EQ(late.Ids(), sent);
        EXPECT_EQ(quick.Ids(), sent);
    }
}

// A program stopped for 8 s and resumed, twice, gets what it gets in the order sent; what passed
// the outbox's bound meanwhile is dropped, and each dropped run is logged once.
TEST_F(HubRelay, StoppedClientGetsWhatItGetsInOrderOnceResumed)
{
    QProcess* linehub = programs.Start(QStringLiteral("linehub"), {}, {}, QProcess::SeparateChannels);
    QByteArray log;
    const QObject logReader; // ends the reading with the test, before the program ends
    QObject::connect(linehub, &QProcess::readyReadStandardError, &logReader,
                     [&] { log += linehub->readAllStandardError(); });
    QProcess* stopped = programs.Start(QStringLiteral("qn_testapp"), {QStringLiteral("client")}, {},
                                       QProcess::SeparateChannels);
    QByteArray said;
    auto saysLine = [&](const QByteArray& wanted) {
        return QTest::qWaitFor([&] {
            said += stopped->readAllStandardOutput();
            return said.contains(wanted);
        }, kWaitMs);
    };
    ASSERT_TRUE(saysLine("REGISTERED "));
    const FakeClient sender(QStringLiteral("/opt/qn/sender"));
    FakeClient quick(QStringLiteral("/opt/qn/linesetup"));

    constexpr int kMessages = 600; // past the outbox's bound of 500
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(test::SignalProcess(stopped->processId(), SIGSTOP));
        QElapsedTimer stoppedFor;
        stoppedFor.start();
        const QStringList sent = Numbers(round * 1000 + 1, kMessages);
        for (const QString& id : sent)
            SendAs(sender.Id(), id);
        ASSERT_TRUE(quick.WaitForCount((round + 1) * kMessages));
        QTest::qWait(static_cast<int>(qMax<qint64>(0, 8000 - stoppedFor.elapsed()))); // the rest of its stop
        ASSERT_TRUE(test::SignalProcess(stopped->processId(), SIGCONT));
        ASSERT_TRUE(saysLine("MSG id=" + sent.last().toLatin1() + ' '));
    }
    QTest::qWait(500); // nothing more may come
    said += stopped->readAllStandardOutput();

    QList<int> got;
    QStringList gotText;
    static const QRegularExpression message(QStringLiteral("^MSG id=(\\d+) .*Command=20 "),
                                            QRegularExpression::MultilineOption);
    for (auto match = message.globalMatch(QString::fromUtf8(said)); match.hasNext();) {
        gotText.append(match.next().captured(1));
        got.append(gotText.last().toInt());
    }
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end(), std::greater_equal<int>()) == got.end())
        << "out of order or twice: " << gotText.join(u' ').toStdString();
    EXPECT_LT(got.size(), 2 * kMessages) << "nothing dropped past the bound";
    log += linehub->readAllStandardError();
    EXPECT_EQ(log.count("takes no messages"), 2) << log.toStdString();
}

// A program that registers and serves its pipe only a moment later (after six relays passed)
// is not dropped for it: it gets the next messages.
TEST_F(HubRelay, ClientServingItsPipeLateGetsTheNextMessages)
{
    StartLinehub();
    FakeClient late(QStringLiteral("/opt/qn/callpopup"), {false, 0});
    FakeClient quick(QStringLiteral("/opt/qn/linesetup"));
    const FakeClient sender(QStringLiteral("/opt/qn/sender"));
    for (const QString& id : Numbers(1, 6))
        SendAs(sender.Id(), id);
    ASSERT_TRUE(quick.WaitForCount(6));
    late.Serve();
    const QStringList next = Numbers(7, 5);
    for (const QString& id : next)
        SendAs(sender.Id(), id);
    ASSERT_TRUE(quick.WaitForCount(11));
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.Ids().endsWith(next.last()); }, kWaitMs))
        << late.Ids().join(u' ').toStdString();
    // Those of the six still waiting in its outbox when the pipe came may come before them.
    const QStringList got = late.Ids();
    EXPECT_EQ(got.mid(got.size() - next.size()), next) << got.join(u' ').toStdString();
    auto byNumber = [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); };
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), byNumber) && QSet<QString>(got.begin(), got.end()).size() == got.size())
        << got.join(u' ').toStdString();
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

    const auto isNotification = test::IsCallNotification;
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

// Large messages while one of four clients is stopped: each working client gets every message
// whole and in order, not only the small ones, and so does the stopped one once resumed.
TEST_F(HubRelay, LargeMessagesReachEveryClientPastAStoppedOneWhole)
{
    constexpr qsizetype kLarge = 512 * 1024;
    StartLinehub();
    std::vector<std::unique_ptr<AppClient>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::make_unique<AppClient>(programs));
    AppClient sender(programs);
    AppClient& stopped = *clients.front();
    ASSERT_TRUE(test::SignalProcess(stopped.Pid(), SIGSTOP));
    QElapsedTimer stoppedFor;
    stoppedFor.start();

    const QStringList sent = Numbers(1, 6);
    for (const QString& id : sent)
        EXPECT_GE(sender.Send(id, id.toInt() <= 3 ? kLarge : 0), 0) << "command " << id.toStdString();
    auto expectAllWholeInOrder = [&](AppClient& client, const char* what) {
        ASSERT_TRUE(client.WaitForLine(QStringLiteral("MSG id=6 "))) << what << ": " << client.MessageIds().join(u' ').toStdString();
        EXPECT_EQ(client.MessageIds(), sent) << what;
        const QStringList messages = client.Lines(QStringLiteral("MSG id="));
        for (qsizetype i = 0; i < qMin<qsizetype>(3, messages.size()); ++i)
            EXPECT_TRUE(messages[i].endsWith(QStringLiteral("Number=<%1 characters>").arg(kLarge))) << what << ": " << messages[i].toStdString();
    };
    for (size_t i = 1; i < clients.size(); ++i)
        expectAllWholeInOrder(*clients[i], "working client");
    QTest::qWait(static_cast<int>(qMax<qint64>(0, 3000 - stoppedFor.elapsed()))); // the rest of its stop
    ASSERT_TRUE(test::SignalProcess(stopped.Pid(), SIGCONT));
    expectAllWholeInOrder(stopped, "stopped client");
}

// A client that answers every message just under a second late, beside three others: the
// sender's command is answered at once, and every client gets every message in the one order.
TEST_F(HubRelay, ClientAnsweringLateHoldsUpNeitherTheSenderNorTheOthers)
{
    StartLinehub();
    FakeClient late(QStringLiteral("/opt/qn/phonedesk"), {true, 0, 900});
    std::vector<std::unique_ptr<AppClient>> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(std::make_unique<AppClient>(programs));
    AppClient sender(programs);

    const QStringList sent = Numbers(1, 7);
    std::vector<qint64> waits;
    for (const QString& id : sent)
        waits.push_back(sender.Send(id));
    std::sort(waits.begin(), waits.end());
    EXPECT_GE(waits.front(), 0) << "a command was not answered";
    EXPECT_LT(waits[waits.size() / 2], 100) << "median wait of the sender in ms";

    for (size_t i = 0; i < others.size(); ++i) {
        ASSERT_TRUE(others[i]->WaitForLine(QStringLiteral("MSG id=%1 ").arg(sent.last()))) << "client " << i;
        EXPECT_EQ(others[i]->MessageIds(), sent) << "client " << i;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.Ids().size() >= sent.size(); }, 2 * kWaitMs));
    EXPECT_EQ(late.Ids(), sent);
}

} // namespace
