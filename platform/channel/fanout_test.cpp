#include "platform/channel/fanout.h"

#include "platform/system/systemfolders.h"
#include "tests/support/tempenv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using qn::EChannelError;
using qn::TExchangeOutcome;
using qn::TLocalConnection;
using qn::TLocalServer;
using EStage = TExchangeOutcome::EStage;
using TLimits = TLocalServer::TLimits;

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

struct Expected {
    const char* pipe;
    EStage stage;
    EChannelError error;
    QByteArray reply; // when Done
};

// Exchanges "ring" with each pipe, which silent pipes hold up by the time-out once, not per pipe.
void expectOutcomes(const std::vector<Expected>& expected)
{
    QStringList names;
    for (const Expected& e : expected)
        names.append(QString::fromLatin1(e.pipe));
    QElapsedTimer timer;
    timer.start();
    const std::vector<TExchangeOutcome> outcomes = qn::ExchangeWithEach(names, "ring", 1000);
    EXPECT_LT(timer.elapsed(), 2500);
    ASSERT_EQ(outcomes.size(), expected.size());
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const std::string name = std::string(expected[i].pipe) + " #" + std::to_string(i);
        EXPECT_EQ(outcomes[i].stage, expected[i].stage) << name;
        EXPECT_EQ(outcomes[i].error, expected[i].error) << name << ": " << outcomes[i].errorText.toStdString();
        EXPECT_EQ(outcomes[i].reply.value_or("<none>"), expected[i].stage == EStage::Done ? expected[i].reply : "<none>")
            << name;
    }
}

TEST(FanOut, EachPipeGetsTheFrameAndItsOutcomeTellsWhereItEnded)
{
    qn::test::TempEnv env;
    const auto peers = startPeers();
    expectOutcomes({
        {"silent", EStage::Reply, EChannelError::TimedOut, {}},
        {"echo", EStage::Done, EChannelError::None, "echo:ring"},
        {"missing", EStage::Connect, EChannelError::NotFound, {}},
        {"closes", EStage::Reply, EChannelError::BrokenPipe, {}},
        {"bad/name", EStage::Connect, EChannelError::NotFound, {}},
        {"half-reply", EStage::Reply, EChannelError::BadFrame, {}},
        {"echo", EStage::Done, EChannelError::None, "echo:ring"},
    });

    const auto overCap = qn::ExchangeWithEach({QStringLiteral("echo")}, QByteArray(qn::kMaxFrameBytes + 1, 'x'), 1000);
    EXPECT_EQ(overCap.front().stage, EStage::Send);
    EXPECT_EQ(overCap.front().error, EChannelError::BadFrame);
    EXPECT_TRUE(qn::ExchangeWithEach({}, "nobody", 1000).empty());
}

// Runs the exchange in a handler of a server and stops that server while the exchange waits:
// the stop comes within the stop time, and each pipe's outcome is a time-out at that stage.
void expectStopEndsExchange(const QStringList& names, const QByteArray& payload, EStage stage)
{
    std::atomic<int> started {0};
    std::atomic<int> cut {0};
    TLocalServer relaying(QStringLiteral("relaying"), [&](TLocalConnection& connection) {
        connection.readFrame(kWaitMs);
        ++started;
        const auto outcomes = qn::ExchangeWithEach(names, payload, 20000);
        cut += std::all_of(outcomes.begin(), outcomes.end(), [stage](const TExchangeOutcome& outcome) {
            return outcome.stage == stage && outcome.error == EChannelError::TimedOut;
        });
    }, 2);
    TLimits limits = relaying.limits();
    limits.stopMs = 3000;
    relaying.setLimits(limits);
    ASSERT_TRUE(relaying.listen());
    auto caller = TLocalConnection::connectTo(QStringLiteral("relaying"), kWaitMs);
    ASSERT_TRUE(caller->writeFrame("go", kWaitMs));
    for (QDeadlineTimer deadline(kWaitMs); started == 0 && !deadline.hasExpired();)
        QThread::msleep(5);
    QThread::msleep(100); // the exchange is under way
    EXPECT_TRUE(relaying.close()); // within the stop time, not after the exchange's 20 s
    EXPECT_EQ(cut, 1);
}

// An exchange run by a server's handler ends when that server stops.
TEST(FanOut, StopOfTheServingServerEndsTheWaitForReplies)
{
    qn::test::TempEnv env;
    const auto peers = startPeers();
    expectStopEndsExchange({QStringLiteral("silent"), QStringLiteral("silent")}, "?", EStage::Reply);
}

// More pipes than one thread opens: the groups are opened side by side, and still each
// pipe gets the frame and each outcome belongs to its own pipe, wherever it stands.
TEST(FanOut, PipesOpenedSideBySideEachKeepTheirOwnOutcome)
{
    qn::test::TempEnv env;
    const auto peers = startPeers();
    std::vector<std::unique_ptr<TLocalServer>> named;
    for (const char* name : {"echo-a", "echo-b", "echo-c", "echo-d", "echo-e"}) {
        const QByteArray own(name);
        named.push_back(std::make_unique<TLocalServer>(QString::fromLatin1(name), [own](TLocalConnection& c) {
            c.writeFrame(own + ':' + c.readFrame(kWaitMs).value_or("?"), kWaitMs);
        }, 2));
        ASSERT_TRUE(named.back()->listen());
    }
    const Expected silent {"silent", EStage::Reply, EChannelError::TimedOut, {}};
    const Expected missing {"missing", EStage::Connect, EChannelError::NotFound, {}};
    auto echo = [](const char* pipe) { return Expected {pipe, EStage::Done, EChannelError::None, pipe + QByteArray(":ring")}; };
    expectOutcomes({
        echo("echo-a"), missing, echo("echo-b"), silent,
        echo("echo-c"), {"closes", EStage::Reply, EChannelError::BrokenPipe, {}}, echo("echo-d"), echo("echo-a"),
        silent, echo("echo-e"), missing, {"half-reply", EStage::Reply, EChannelError::BadFrame, {}},
        echo("echo-b"), silent,
    });
}

// A pipe whose server never takes its connections: a large frame fills the socket and the send
// waits. On whichever thread a send waits, the stop of the server that runs the exchange ends it.
TEST(FanOut, StopOfTheServingServerEndsSendsOnEveryThread)
{
    qn::test::TempEnv env;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(qn::SystemFolders::runtimePath(QStringLiteral("stuck")));
    ASSERT_LT(path.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int stuck = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stuck, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(stuck, 64), 0);

    expectStopEndsExchange(QStringList(10, QStringLiteral("stuck")), QByteArray(4 * 1024 * 1024, 'x'), EStage::Send);
    ::close(stuck);
}

} // namespace
