/*
 * Drives TCallMonitor against a local TFakeRouter with short retry delays, recording each emitted
 * event with its raw line. The tests cover lines split across sends, noisy lines, reconnecting
 * with backoff, switching off, and hosts that are refused without a connection attempt.
 */
#include "linehub/lines/callmonitor.h"

#include "linehub/testing/fakerouter.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;
using namespace std::chrono_literals;

struct CallMonitor : ::testing::Test {
    test::TFakeRouter router;
    TCallMonitor monitor;
    std::vector<std::pair<TCallEventData, QString>> events;

    void SetUp() override
    {
        ASSERT_TRUE(router.Listen());
        // First delay 5 ms, cap 20 ms, connect timeout 2 s, so retries come quickly.
        monitor.SetRetryDelays({5ms, 20ms, 2000ms});
        QObject::connect(&monitor, &TCallMonitor::Event, [this](const TCallEventData& data, const QString& raw) {
            events.emplace_back(data, raw);
        });
        monitor.SetHost(QStringLiteral("127.0.0.1"));
        monitor.SetPort(router.Port());
    }

    // Waits on both sides: the router sees a client and the monitor reports IsActive.
    void Connect()
    {
        monitor.SetActive(true);
        ASSERT_TRUE(router.WaitForClient());
        ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.IsActive(); }, 5000));
    }

    bool WaitForEvents(size_t count)
    {
        return QTest::qWaitFor([&] { return events.size() >= count; }, 5000);
    }

    QStringList RawLines() const
    {
        QStringList lines;
        for (const auto& event : events)
            lines << event.second;
        return lines;
    }
};

TEST_F(CallMonitor, ReadsLinesWholeHoweverTheyArrive)
{
    Connect();
    // The second line is cut mid-word; it must come out whole once the rest arrives.
    ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;0301234;98765;SIP0;\r\n13.12.26 10:00:05;CONN"));
    ASSERT_TRUE(WaitForEvents(1));
    QTest::qWait(20); // the cut line must not be read in halves
    ASSERT_TRUE(router.Send("ECT;0;11;0301234;\r\n13.12.26 10:01:00;DISCONNECT;0;55;\r\n"));
    // Ends with a bare newline and holds bytes above 0x7F, which pass the text check and are
    // decoded as Windows-1252.
    ASSERT_TRUE(router.Send("d;CONNECT;1;B\xfcro \x80;0301;\n"));
    ASSERT_TRUE(WaitForEvents(4));

    EXPECT_EQ(RawLines(), (QStringList{QStringLiteral("13.12.26 10:00:00;RING;0;0301234;98765;SIP0;"),
                                       QStringLiteral("13.12.26 10:00:05;CONNECT;0;11;0301234;"),
                                       QStringLiteral("13.12.26 10:01:00;DISCONNECT;0;55;"),
                                       QStringLiteral("d;CONNECT;1;Büro €;0301;")}));
    EXPECT_EQ(events[0].first.EventType, callevent::kRing);
    EXPECT_EQ(events[0].first.RemoteNumber, QStringLiteral("0301234"));
    EXPECT_EQ(events[1].first.EventType, callevent::kConnect);
    EXPECT_EQ(events[2].first.Duration, 55);
    EXPECT_EQ(events[3].first.Extension, QStringLiteral("Büro €")); // Windows-1252 text
    EXPECT_EQ(monitor.PeerAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(monitor.PeerPort(), router.Port());
}

TEST_F(CallMonitor, BadLinesDoNotCostTheNextGoodOne)
{
    Connect();
    // Gives an event with id 0, since x is not decimal.
    QByteArray noise = "d;RING;x;\n";
    // Sixteen bytes including control bytes, so IsTextLine rejects the whole line.
    noise += QByteArray("\x00\x01\xff\xfe;RING;1;2;3;", 16);
    // Of the five lines sent, only three give events; the test expects the 5000-digit line to give
    // none.
    ASSERT_TRUE(router.Send(noise + "\n" + QByteArray(5000, '7') + "\n" + "d;DISCONNECT;zz;\n"
                            + "d;RING;8;0301234;98765;\n"));
    ASSERT_TRUE(WaitForEvents(3));
    // Waits a little longer so that a late fourth event would be caught.
    QTest::qWait(20);
    ASSERT_EQ(events.size(), 3u) << RawLines().join(u'|').toStdString();
    EXPECT_EQ(events[0].first.EventType, callevent::kRing); // id not a number: 0
    EXPECT_EQ(events[0].first.ConnectionID, 0);
    EXPECT_EQ(events[1].first.EventType, callevent::kDisconnect);
    EXPECT_EQ(events[2].first.ConnectionID, 8);
    EXPECT_EQ(events[2].first.LocalNumber, QStringLiteral("98765"));
}

TEST_F(CallMonitor, ReconnectsWithBackOffAfterALostConnection)
{
    QSignalSpy changes(&monitor, &TCallMonitor::ActiveChanged);
    Connect();
    // The lost connection is retried while the monitor stays enabled.
    router.DropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !monitor.IsActive(); }, 5000));
    EXPECT_TRUE(monitor.IsEnabled());
    ASSERT_TRUE(router.WaitForClient());
    ASSERT_TRUE(QTest::qWaitFor([this] { return monitor.IsActive(); }, 5000));

    // The router goes away for a while: attempts fail and are repeated until it is back.
    QSignalSpy failures(&monitor, &TCallMonitor::AttemptFailed);
    const quint16 port = router.Port();
    // With nothing listening, each attempt fails and the next one follows at most 20 ms later.
    router.Stop();
    ASSERT_TRUE(failures.wait(5000) || failures.count() > 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() >= 3; }, 5000));
    ASSERT_TRUE(router.Listen(port));
    ASSERT_TRUE(router.WaitForClient());
    ASSERT_TRUE(router.Send("d;RING;9;0301234;98765;\n"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(events[0].first.ConnectionID, 9);
    // Three connections: the first, the one after the drop, and the one after the router listens
    // again.
    EXPECT_EQ(router.Connections(), 3);
    EXPECT_GE(changes.count(), 4); // on, off, on, off, on

    // However long the router was away, it is tried again at least every ten seconds: calls
    // after its reboot are not lost to a long wait.
    EXPECT_LE(TCallMonitor::TRetryDelays {}.max, 10s);
}

TEST_F(CallMonitor, SwitchingOffStopsTryingAndChangesDisconnect)
{
    Connect();
    // Any port other than the router's will do; changing it switches the monitor off at once.
    monitor.SetPort(router.Port() == 1 ? 2 : 1);
    EXPECT_FALSE(monitor.IsActive());
    EXPECT_FALSE(monitor.IsEnabled());

    monitor.SetPort(70000); // out of range: ignored
    EXPECT_NE(monitor.Port(), 70000);
    monitor.SetPort(router.Port());
    Connect();
    monitor.SetActive(false);
    QTest::qWait(50);
    // After switching off, no further connection is attempted.
    EXPECT_FALSE(router.HasPendingClient());
    EXPECT_EQ(router.Connections(), 2);
}

TEST_F(CallMonitor, HostsThatWouldReachThisMachineByAccidentAreNotConnected)
{
    // Blank hosts trim to empty and the two any-addresses are refused; each case gives exactly one
    // failure and leaves the monitor off, with no retries.
    for (const char* host : {"", "   ", "0.0.0.0", "::"}) {
        QSignalSpy failures(&monitor, &TCallMonitor::AttemptFailed);
        // After a refusal the monitor is already off, so SetHost does not switch it off again, and
        // SetActive starts a fresh attempt.
        monitor.SetHost(QLatin1String(host));
        monitor.SetActive(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return failures.count() > 0 || monitor.IsActive(); }, 5000)) << host;
        EXPECT_FALSE(monitor.IsActive()) << host;
        EXPECT_FALSE(monitor.IsEnabled()) << host;
        EXPECT_EQ(failures.count(), 1) << host;
    }
    QTest::qWait(50);
    EXPECT_FALSE(router.HasPendingClient());
}

TEST(CallMonitorAddress, DottedAddressHoldsOnlyDigitsAndDots)
{
    // An empty text is dotted because no character breaks the rule; a trailing space does break
    // it.
    const std::pair<const char*, bool> cases[] = {
        {"192.168.178.1", true}, {"", true}, {"fritz.box", false}, {"::1", false}, {"10.0.0.1 ", false},
    };
    for (const auto& [text, dotted] : cases)
        EXPECT_EQ(TCallMonitor::IsDottedAddress(QLatin1String(text)), dotted) << text;
}

} // namespace
