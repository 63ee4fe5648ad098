/*
 * Drives a real search against a loopback socket. The test waits for the probe, then answers with
 * malformed datagrams and two valid ones from the same sender. It checks the signals and the found
 * list, then checks that Stop silences the probes and a new Start clears the list.
 */
#include "dataclient/discovery/udpaduser.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// A server on 127.0.0.1 that the test answers from by hand.
struct LoopbackServer {
    QUdpSocket socket;
    LoopbackServer() { EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0)); }

    QNetworkDatagram WaitForProbe()
    {
        // Returns an empty datagram after 5 s, so the checks on its data fail instead of hanging.
        if (!QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, 5000))
            return {};
        return socket.receiveDatagram();
    }
};

} // namespace

TEST(UDPAdUser, HostileAnswersAreDroppedAndGoodOnesListed)
{
    LoopbackServer server;
    TUDPAdUser user;
    user.SetPort(server.socket.localPort());
    user.SetInterval(50);
    // Timeout 0 keeps the search alive for the whole test, and the 50 ms interval keeps each wait
    // for a probe short.
    user.SetTimeout(0);
    QSignalSpy added(&user, &TUDPAdUser::newServer);
    QSignalSpy answers(&user, &TUDPAdUser::answerReceived);
    user.Start();

    const QNetworkDatagram probe = server.WaitForProbe();
    ASSERT_EQ(probe.data(), QByteArray("blah"));
    // Answers are sent back to the probe's source port, which is the searcher's bound socket.
    EXPECT_EQ(probe.senderPort(), user.LocalPort());

    const QByteArray hostile[] = {
        QByteArray("\x7C\xBE\x00\x00" "a,2", 7),          // wrong check value
        DiscoveryAnswerDatagram(""),                     // 4 bytes
        "x",
        DiscoveryAnswerDatagram(QByteArray("a,80" + QByteArray(600, '\0'))), // over 512 bytes
        DiscoveryAnswerDatagram("a<b>,80"),              // markup
        DiscoveryAnswerDatagram("a,0"),
        DiscoveryAnswerDatagram("a,70000"),
        DiscoveryAnswerDatagram("a\n,80"),
    };
    for (const QByteArray& datagram : hostile)
        server.socket.writeDatagram(datagram, probe.senderAddress(), probe.senderPort());
    server.socket.writeDatagram(DiscoveryAnswerDatagram("server1,49263"), probe.senderAddress(), probe.senderPort());
    server.socket.writeDatagram(DiscoveryAnswerDatagram("server2,49264"), probe.senderAddress(), probe.senderPort());

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() >= 2; }, 5000));
    // Gives any straggling datagram time to arrive before the count is checked.
    QTest::qWait(50); // nothing else may follow
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0], (QVariantList{u"49263"_qs, u"server1"_qs, u"127.0.0.1"_qs}));
    EXPECT_EQ(answers[1], (QVariantList{u"49264"_qs, u"server2"_qs, u"127.0.0.1"_qs}));
    EXPECT_EQ(added.size(), 1); // the same sender again updates its entry
    ASSERT_EQ(user.Found().Items().size(), 1);
    // The second answer overwrote the name stored for the shared sender.
    EXPECT_EQ(user.Found().Items()[0].name, u"server2");

    // Stop ends the probes; a new start clears the list.
    user.Stop();
    EXPECT_FALSE(user.Active());
    // Probes sent before Stop can still arrive, so they are waited for and drained first.
    QTest::qWait(30);
    while (server.socket.hasPendingDatagrams())
        server.socket.receiveDatagram();
    // Three intervals of 50 ms pass without a probe, showing that the search has stopped.
    QTest::qWait(150);
    EXPECT_FALSE(server.socket.hasPendingDatagrams());
    user.Start();
    EXPECT_TRUE(user.Found().Items().isEmpty());
    EXPECT_EQ(server.WaitForProbe().data(), QByteArray("blah"));
}
