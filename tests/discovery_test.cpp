// Server discovery against the stand-in responder on 127.0.0.1, with real sockets and timers.
#include "dataclient/discovery/udpaduser.h"

#include "tests/support/programprocesses.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// Polls in 100 ms steps until a whole line is buffered or 10 s have passed, then returns the line
// without its line end; on timeout it returns whatever partial or empty text is there, so the
// caller's assertion fails instead of hanging.
QByteArray ReadLine(QProcess* process)
{
    QElapsedTimer waited;
    waited.start();
    while (!process->canReadLine() && waited.elapsed() < 10000)
        process->waitForReadyRead(100);
    return process->readLine().trimmed();
}

// Gives the responder 50 ms to flush, then drains its buffered output and counts "PROBE"; because
// readAll consumes the output, a later call counts only probes printed since the previous one.
int CountProbes(QProcess* process)
{
    process->waitForReadyRead(50);
    return int(process->readAll().count("PROBE"));
}

} // namespace

TEST(Discovery, FindsTheResponderAndEndsByItsTimers)
{
    test::ProgramProcesses programs;
    QProcess* responder = programs.Start(u"qn_discoveryresponder"_qs, {u"server1,49263"_qs});
    const QByteArray portLine = ReadLine(responder);
    ASSERT_TRUE(portLine.startsWith("PORT ")) << portLine.constData();

    TUDPAdUser user; // the target stays loopback
    // The port line reads like "PORT 51234", so mid(5) leaves "51234"; this is the responder's
    // socket port, not the 49263 carried in its payload.
    user.SetPort(quint16(portLine.mid(5).toUInt()));
    user.SetInterval(100);
    user.SetTimeout(350);
    QSignalSpy added(&user, &TUDPAdUser::newServer);
    QSignalSpy answers(&user, &TUDPAdUser::answerReceived);
    QSignalSpy finished(&user, &TUDPAdUser::finished);
    QElapsedTimer clock;
    clock.start();
    user.Start();

    ASSERT_TRUE(finished.wait(5000));
    // Ending only by the 350 ms timeout, and not by the first answer, means finished cannot arrive
    // earlier than that.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_FALSE(user.Active());
    EXPECT_EQ(added.size(), 1);
    // Probes at 0, 100, 200 and 300 ms; a slow machine may fire late and fit fewer in.
    const int probes = CountProbes(responder);
    EXPECT_GE(probes, 2);
    EXPECT_LE(probes, 4);
    EXPECT_GE(answers.size(), 1);
    // The responder answers each probe once, so there can be no more answers than probes.
    EXPECT_LE(answers.size(), probes);
    ASSERT_FALSE(answers.isEmpty());
    EXPECT_EQ(answers[0], (QVariantList{u"49263"_qs, u"server1"_qs, u"127.0.0.1"_qs}));
    ASSERT_EQ(user.Found().Items().size(), 1);
    EXPECT_EQ(user.Found().Items()[0].address, u"127.0.0.1");
    EXPECT_EQ(user.Found().Items()[0].name, u"server1");
    EXPECT_EQ(user.Found().Items()[0].port, u"49263");

    // Ended means silent: no probe follows.
    QTest::qWait(300);
    // 300 ms covers three probe intervals, so a stopped interval timer shows as zero new probes.
    EXPECT_EQ(CountProbes(responder), 0);
}
