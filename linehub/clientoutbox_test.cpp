#include "linehub/clientoutbox.h"

#include "ipc/hubprotocol.h"
#include "ipc/ipcserver.h"
#include "tests/support/frozenpipe.h"
#include "tests/support/gate.h"
#include "tests/support/loglines.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

namespace {

using qn::IMessageData;
using qn::TClientOutbox;
using qn::TOutboxLimits;
using qn::test::WaitUntil;

constexpr qint32 kClient = 4711;
constexpr int kWaitMs = 10000; // bound of every wait for what must happen
constexpr int kQuietMs = 300;  // how long we watch for what must not happen

QByteArray delivery(const QString& id)
{
    return IMessageData(id).ToBytes();
}

// The outbox's log lines, with its debug lines (one per send that did not go through).
class OutboxLog : public qn::test::TLogLines {
public:
    OutboxLog() : TLogLines(QStringLiteral("qn.linehub.hub.outbox")) {}
};

// The client's pipe: records the ids it takes; the first message may be held at a gate.
class TakingClient {
public:
    explicit TakingClient(bool holdFirst = false)
    {
        m_pipe.SetServerName(qn::hub::ClientPipeName(kClient));
        m_pipe.SetOnExecuteRequest([this, holdFirst](const IMessageData& in, IMessageData& out) {
            if (holdFirst && m_arrived++ == 0)
                gate.Pass();
            std::lock_guard lock(m_lock);
            m_taken.append(in.ID());
            out.SetID(in.ID());
        });
        EXPECT_TRUE(m_pipe.Start());
    }
    QStringList Taken() const
    {
        std::lock_guard lock(m_lock);
        return m_taken;
    }
    qn::test::TGate gate;

private:
    std::atomic<int> m_arrived {0};
    mutable std::mutex m_lock;
    QStringList m_taken;
    qn::TIPCServer m_pipe;
};

// A client that does not take its messages keeps only the newest within the bounds; the oldest
// go, said once in the log.
TEST(ClientOutbox, BoundKeepsTheNewestAndSaysOnceThatTheOldestGo)
{
    const qsizetype messageBytes = IMessageData(QStringLiteral("01")).ToBytes().size();
    struct Case {
        const char* what;
        int maxMessages;
        qsizetype maxBytes;
        QStringList taken; // after the one held while the rest came
    };
    const Case cases[] = {
        {"message bound", 3, 1 << 20, {u"01"_qs, u"08"_qs, u"09"_qs, u"10"_qs}},
        {"byte bound", 100, 2 * messageBytes, {u"01"_qs, u"09"_qs, u"10"_qs}},
        {"newest stays, however large", 100, 1, {u"01"_qs, u"10"_qs}},
    };
    for (const Case& c : cases) {
        qn::test::TempEnv env;
        OutboxLog log;
        TakingClient client(true);
        TOutboxLimits limits;
        limits.maxMessages = c.maxMessages;
        limits.maxBytes = c.maxBytes;
        TClientOutbox outbox(kClient, limits);
        outbox.Add(delivery(QStringLiteral("01")));
        ASSERT_TRUE(client.gate.WaitForWaiting(1)) << c.what;
        for (int i = 2; i <= 10; ++i)
            outbox.Add(delivery(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))));
        client.gate.Open();
        EXPECT_TRUE(WaitUntil([&] { return client.Taken().size() >= c.taken.size(); }, kWaitMs)) << c.what;
        WaitUntil([] { return false; }, kQuietMs);
        EXPECT_EQ(client.Taken(), c.taken) << c.what;
        const QStringList said = log.With(QStringLiteral("oldest"));
        ASSERT_EQ(said.size(), 1) << c.what;
        EXPECT_TRUE(said.front().contains(QString::number(kClient))) << said.front().toStdString();
    }
}

// A client counts as gone once its pipe was missing (no socket, or refused) for the bound of
// sends in a row and for the bound of time; one that is there but does not answer never does.
TEST(ClientOutbox, MissingPipeForTheBoundsIsGone)
{
    enum class Pipe { None, Refused, Frozen };
    struct Case {
        const char* what;
        Pipe pipe;
        int goneAfterMs;
        bool gone;
    };
    const Case cases[] = {
        {"no socket", Pipe::None, 0, true},
        {"socket refuses", Pipe::Refused, 0, true},
        {"frozen program", Pipe::Frozen, 0, false},
        {"no socket, not yet for long", Pipe::None, 60000, false},
    };
    for (const Case& c : cases) {
        qn::test::TempEnv env;
        OutboxLog log;
        using EState = qn::test::TFrozenPipe::EState;
        std::unique_ptr<qn::test::TFrozenPipe> pipe;
        if (c.pipe != Pipe::None) {
            pipe = std::make_unique<qn::test::TFrozenPipe>(qn::hub::ClientPipeName(kClient),
                                                          c.pipe == Pipe::Frozen ? EState::Frozen : EState::Crashed);
            ASSERT_TRUE(pipe->Ready()) << c.what;
        }
        TOutboxLimits limits;
        limits.goneAfter = 3;
        limits.goneAfterMs = c.goneAfterMs;
        limits.sendTimeoutMs = 20;
        TClientOutbox outbox(kClient, limits);
        auto failed = [&] { return log.With(QStringLiteral("not reached")).size(); };
        if (c.pipe == Pipe::Frozen) {
            // Its first message stays in its hands: nothing more is tried.
            outbox.Add(delivery(QStringLiteral("1")));
            WaitUntil([] { return false; }, kQuietMs);
            EXPECT_FALSE(outbox.Gone()) << c.what;
            EXPECT_EQ(failed(), 0) << c.what;
            continue;
        }
        for (int i = 1; i < limits.goneAfter; ++i)
            outbox.Add(delivery(QString::number(i)));
        ASSERT_TRUE(WaitUntil([&] { return failed() == limits.goneAfter - 1; }, kWaitMs)) << c.what;
        EXPECT_FALSE(outbox.Gone()) << c.what;
        outbox.Add(delivery(QStringLiteral("last")));
        ASSERT_TRUE(WaitUntil([&] { return failed() == limits.goneAfter; }, kWaitMs)) << c.what;
        EXPECT_EQ(outbox.Gone(), c.gone) << c.what;
        EXPECT_EQ(log.With(QStringLiteral("set aside")).size(), c.gone ? 1 : 0) << c.what;

        // Gone, it takes nothing more.
        outbox.Add(delivery(QStringLiteral("more")));
        if (c.gone) {
            EXPECT_TRUE(outbox.WaitDrained(QDeadlineTimer(0))) << c.what;
        }
    }
}

// A message in the client's hands is never overtaken: its answer is awaited past the send
// time-out for as long as the connection stays open.
TEST(ClientOutbox, LateAnswerIsAwaitedBeforeTheNextMessageGoes)
{
    qn::test::TempEnv env;
    TakingClient client(true);
    TOutboxLimits limits;
    limits.sendTimeoutMs = 100;
    TClientOutbox outbox(kClient, limits);
    outbox.Add(delivery(QStringLiteral("1")));
    ASSERT_TRUE(client.gate.WaitForWaiting(1));
    outbox.Add(delivery(QStringLiteral("2")));
    outbox.Add(delivery(QStringLiteral("3")));
    WaitUntil([] { return false; }, 3 * limits.sendTimeoutMs);
    client.gate.Open();
    EXPECT_TRUE(WaitUntil([&] { return client.Taken().size() >= 3; }, kWaitMs));
    WaitUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(client.Taken(), QStringList({u"1"_qs, u"2"_qs, u"3"_qs}));
}

// Only sends that find no pipe one after the other count: one that goes through starts anew.
TEST(ClientOutbox, ASendThatGoesThroughStartsTheCountAnew)
{
    qn::test::TempEnv env;
    OutboxLog log;
    TOutboxLimits limits;
    limits.goneAfter = 3;
    limits.goneAfterMs = 0;
    TClientOutbox outbox(kClient, limits);
    auto failed = [&] { return log.With(QStringLiteral("not reached")).size(); };
    outbox.Add(delivery(QStringLiteral("1")));
    outbox.Add(delivery(QStringLiteral("2")));
    ASSERT_TRUE(WaitUntil([&] { return failed() == 2; }, kWaitMs));
    {
        TakingClient client;
        outbox.Add(delivery(QStringLiteral("3")));
        ASSERT_TRUE(WaitUntil([&] { return client.Taken() == QStringList {QStringLiteral("3")}; }, kWaitMs));
    }
    outbox.Add(delivery(QStringLiteral("4")));
    outbox.Add(delivery(QStringLiteral("5")));
    ASSERT_TRUE(WaitUntil([&] { return failed() == 4; }, kWaitMs));
    EXPECT_FALSE(outbox.Gone());
    outbox.Add(delivery(QStringLiteral("6")));
    ASSERT_TRUE(WaitUntil([&] { return failed() == 5; }, kWaitMs));
    EXPECT_TRUE(outbox.Gone());
}

// Ending the outbox cuts the send to a frozen program at once instead of waiting out its time,
// also while the message is still being handed over.
TEST(ClientOutbox, EndingCutsTheSendUnderWay)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"awaiting the answer", delivery(QStringLiteral("1"))},
        {"handing the message over", QByteArray(4 * 1024 * 1024, 'x')},
    };
    for (const auto& [what, message] : cases) {
        qn::test::TempEnv env;
        qn::test::TFrozenPipe frozen(qn::hub::ClientPipeName(kClient));
        ASSERT_TRUE(frozen.Ready()) << what;
        TOutboxLimits limits;
        limits.sendTimeoutMs = 10 * 60 * 1000;
        auto outbox = std::make_unique<TClientOutbox>(kClient, limits);
        outbox->Add(message);
        outbox->Add(delivery(QStringLiteral("2")));
        EXPECT_FALSE(outbox->WaitDrained(QDeadlineTimer(kQuietMs))) << what;
        std::future<void> ended = std::async(std::launch::async, [&outbox] { outbox.reset(); });
        ASSERT_EQ(ended.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready) << what;
    }
}

} // namespace
