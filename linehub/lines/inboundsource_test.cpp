/*
 * Drives TInboundSource against a fake router over local TCP and a simulated line device. One
 * recording broadcaster serves both the lines and the source. Calls from the line and rings from
 * the router are recorded in separate lists. The tests check which source's calls count as the
 * router connects, drops and is switched off, and that every router event is broadcast.
 */
#include "linehub/lines/inboundsource.h"

#include "linehub/lines/callmonitor.h"
#include "linehub/lines/telephonelines.h"
#include "linehub/testing/fakerouter.h"
#include "linehub/testing/recordingbroadcaster.h"
#include "platform/lines/simulatedlineprovider.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;
using namespace std::chrono_literals;

// Members initialise in declaration order, so provider, clients and monitor exist before lines and
// source take references to them.
struct InboundSource : ::testing::Test {
    test::TFakeRouter router;
    TSimulatedLineProvider provider{{QStringLiteral("TAPI 1")}};
    test::TRecordingBroadcaster clients;
    TTelephoneLines lines{provider, clients, [] { return QStringLiteral("1"); }};
    TCallMonitor monitor;
    TInboundSource source{monitor, lines, clients};
    QStringList lineCalls;
    QStringList routerCalls;

    void SetUp() override
    {
        ASSERT_TRUE(router.Listen());
        monitor.SetRetryDelays({5ms, 20ms, 2000ms});
        lines.SetDeviceName(QStringLiteral("TAPI 1"));
        // The device name must be set before OpenLines, because OpenLine moves each line to the
        // current name; without an open incoming line no ring would reach the handler.
        lines.OpenLines();
        lines.SetInboundHandler(
            [this](const QString&, const QString& caller, const QString&) { lineCalls << caller; });
        source.SetRingHandler(
            [this](const QString& remote, const QString& local) { routerCalls << remote + u'>' + local; });
    }

    // The fake router accepting the client is not enough. The monitor must also report itself
    // active before a ring is sent, or the ring could be lost.
    void UseRouter()
    {
        source.ChooseInboundSource(true, QStringLiteral("127.0.0.1"), router.Port());
        ASSERT_TRUE(router.WaitForClient());
        ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.IsActive(); }, 5000));
    }

    // Waits for one more broadcast because the source posts events, and posting returns before the
    // clients receive them.
    void Ring(const char* remote, const char* local)
    {
        const auto before = clients.messages.size();
        // A call-monitor line with the event type RING, then the remote and the local number.
        ASSERT_TRUE(router.Send(QByteArray("d;RING;1;") + remote + ';' + local + ";SIP0;\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return clients.messages.size() > before; }, 5000));
    }
};

TEST_F(InboundSource, RouterRingsAreCallsForTheOwnNumbersAndAllAreBroadcast)
{
    UseRouter();
    // With no own numbers set, every local number is taken, so "111" becomes a call here.
    Ring("0301", "111");
    source.SetOwnNumbers({QStringLiteral("222"), QStringLiteral("333")});
    // Now "111" is not an own number: the ring is still broadcast but is not a call.
    Ring("0302", "111");
    Ring("0303", "333");
    // The fourth broadcast; its duration field comes out as the Integer 20.
    ASSERT_TRUE(router.Send("d;DISCONNECT;1;20;\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clients.messages.size() == 4; }, 5000));

    EXPECT_EQ(routerCalls, (QStringList{QStringLiteral("0301>111"), QStringLiteral("0303>333")}));
    for (const TEventMessage& message : clients.messages)
        EXPECT_EQ(message.Value(QStringLiteral("Fritz!Box.Data")), QVariant(true));
    EXPECT_EQ(clients.messages[1].Value(QStringLiteral("Fritz!Box.RemoteNumber")), QVariant(QStringLiteral("0302")));
    EXPECT_EQ(clients.messages[3].Value(QStringLiteral("Fritz!Box.Duration")), QVariant(20));
}

// The letters trace the source: A with the router off, B with it on but unreached, C while
// connected and so ignored, D after the drop, E after the reconnect and so ignored, and F with the
// router off.
TEST_F(InboundSource, TheLineSuppliesCallsWheneverTheRouterIsNotConnected)
{
    // Router off: the line's calls count.
    EXPECT_TRUE(source.ChooseInboundSource(false, QStringLiteral("127.0.0.1"), router.Port()));
    provider.RingInbound(QStringLiteral("TAPI 1"), QStringLiteral("A"));

    // Router on but not yet reached: still the line.
    EXPECT_FALSE(source.ChooseInboundSource(true, QStringLiteral("127.0.0.1"), router.Port()));
    provider.RingInbound(QStringLiteral("TAPI 1"), QStringLiteral("B"));

    // Connected: the router alone.
    ASSERT_TRUE(router.WaitForClient());
    ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.IsActive(); }, 5000));
    provider.RingInbound(QStringLiteral("TAPI 1"), QStringLiteral("C"));

    // Router lost: the line again until the router is back.
    router.DropClient();
    // ActiveChanged(false) re-enables the line's inbound calls until the monitor reconnects.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !monitor.IsActive(); }, 5000));
    provider.RingInbound(QStringLiteral("TAPI 1"), QStringLiteral("D"));
    ASSERT_TRUE(router.WaitForClient());
    ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.IsActive(); }, 5000));
    provider.RingInbound(QStringLiteral("TAPI 1"), QStringLiteral("E"));

    // Router switched off again.
    EXPECT_TRUE(source.ChooseInboundSource(false, QString(), 0));
    // Disabled, the monitor can no longer switch the line's calls off through ActiveChanged.
    EXPECT_FALSE(monitor.IsEnabled());
    provider.RingInbound(QStringLiteral("TAPI 1"), QStringLiteral("F"));

    EXPECT_EQ(lineCalls, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"),
                                      QStringLiteral("F")}));
}

} // namespace
