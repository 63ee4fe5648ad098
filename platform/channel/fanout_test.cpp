#include "platform/channel/fanout.h"

#include "tests/support/tempenv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using qn::EChannelError;
using qn::TExchangeOutcome;
using qn::TLocalConnection;
using qn::TLocalServer;
using EStage = TExchangeOutcome::EStage;

constexpr int kWaitMs = 5000;

// Servers that end an exchange in each way a peer can.
std::vector<std::unique_ptr<TLocalServer>> startPeers()
{
    const std::pair<const char*, TLocalServer::Handler> peers[] = {
        {"echo", [](TLocalConnection& c) { c.writeFrame("echo:" + c.readFrame(kWaitMs).value_or("?"), kWaitMs); }},
        {"closes", [](TLocalConnection& c) { c.readFrame(kWaitMs); }},
        {"half-reply", [](TLocalConnection& c) {
             c.readFrame(kWaitMs);
             c.writeRaw(qn::EncodeFrame(QByteArray(100, 'h')).left(30), kWaitMs);
         }},
        {"silent", [](TLocalConnection& c) {
             c.readFrame(kWaitMs);
             c.readFrame(kWaitMs); // until the exchange gives up and closes
         }},
    };
    std::vector<std::unique_ptr<TLocalServer>> servers;
    for (const auto& [name, handler] : peers) {
        servers.push_back(std::make_unique<TLocalServer>(QString::fromLatin1(name), handler, 2));
        EXPECT_TRUE(servers.back()->listen());
    }
    return servers;
}

TEST(FanOut, EachPipeGetsTheFrameAndItsOutcomeTellsWhereItEnded)
{
    qn::test::TempEnv env;
    const auto peers = startPeers();
    const QStringList names {QStringLiteral("silent"), QStringLiteral("echo"), QStringLiteral("missing"),
                             QStringLiteral("closes"), QStringLiteral("bad/name"), QStringLiteral("half-reply"),
                             QStringLiteral("echo")};
    struct Expected {
        EStage stage;
        EChannelError error;
    };
    const Expected expected[] = {
        {EStage::Reply, EChannelError::TimedOut},  {EStage::Done, EChannelError::None},
        {EStage::Connect, EChannelError::NotFound}, {EStage::Reply, EChannelError::BrokenPipe},
        {EStage::Connect, EChannelError::NotFound}, {EStage::Reply, EChannelError::BadFrame},
        {EStage::Done, EChannelError::None},
    };
    QElapsedTimer timer;
    timer.start();
    const std::vector<TExchangeOutcome> outcomes = qn::ExchangeWithEach(names, "ring", 1000);
    // The silent pipe holds up the others by the time-out once, not per pipe.
    EXPECT_LT(timer.elapsed(), 2500);
    ASSERT_EQ(outcomes.size(), std::size(expected));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const std::string name = names[qsizetype(i)].toStdString() + " #" + std::to_string(i);
        EXPECT_EQ(outcomes[i].stage, expected[i].stage) << name;
        EXPECT_EQ(outcomes[i].error, expected[i].error) << name << ": " << outcomes[i].errorText.toStdString();
        EXPECT_EQ(outcomes[i].reply.value_or("<none>"), expected[i].stage == EStage::Done ? "echo:ring" : "<none>")
            << name;
    }

    const auto overCap = qn::ExchangeWithEach({QStringLiteral("echo")}, QByteArray(qn::kMaxFrameBytes + 1, 'x'), 1000);
    EXPECT_EQ(overCap.front().stage, EStage::Send);
    EXPECT_EQ(overCap.front().error, EChannelError::BadFrame);
    EXPECT_TRUE(qn::ExchangeWithEach({}, "nobody", 1000).empty());
}

// An exchange run by a server's handler ends when that server stops.
TEST(FanOut, StopOfTheServingServerEndsTheWaitForReplies)
{
    qn::test::TempEnv env;
    const auto peers = startPeers();
    std::atomic<int> started {0};
    std::atomic<int> cut {0};
    TLocalServer relaying(QStringLiteral("relaying"), [&](TLocalConnection& connection) {
        connection.readFrame(kWaitMs);
        ++started;
        const auto outcomes = qn::ExchangeWithEach({QStringLiteral("silent"), QStringLiteral("silent")}, "?", 20000);
        if (outcomes[0].error == EChannelError::TimedOut && outcomes[1].error == EChannelError::TimedOut)
            ++cut;
    }, 2);
    TLocalServer::TLimits limits = relaying.limits();
    limits.stopMs = 3000;
    relaying.setLimits(limits);
    ASSERT_TRUE(relaying.listen());
    auto caller = TLocalConnection::connectTo(QStringLiteral("relaying"), kWaitMs);
    ASSERT_TRUE(caller->writeFrame("go", kWaitMs));
    for (QDeadlineTimer deadline(kWaitMs); started == 0 && !deadline.hasExpired();)
        QThread::msleep(5);
    EXPECT_TRUE(relaying.close()); // within the stop time, not after the exchange's 20 s
    EXPECT_EQ(cut, 1);
}

} // namespace
