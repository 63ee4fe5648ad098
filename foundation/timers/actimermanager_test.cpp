/*
 * Tests for the interval timers, cron jobs and TacTimerManager. Most tests drive the manager on a
 * fake clock by calling RunPass through Fixture::Step, without starting its thread. They then call
 * processEvents so that the posted alerts reach the test thread. The last test runs the real
 * thread on the system clock and checks on which thread alerts arrive and how quickly Stop
 * returns.
 */
#include "foundation/timers/actimermanager.h"

#include "foundation/timers/acaccuratetimer.h"
#include "foundation/timers/accronjob.h"
#include "tests/support/fakeclock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using qn::test::TFakeClock;

struct Fixture {
    TFakeClock clock;
    // The manager holds a reference to the clock, so the clock member must be declared first. That
    // order builds the clock before the manager and destroys it after the manager.
    qn::TacTimerManager manager {clock};

    // Moves the clock by the given step and runs one pass of the manager.
    void Step(qint64 ms)
    {
        clock.Advance(ms);
        manager.RunPass();
    }
};

TEST(TacAccurateTimer, KeepsItsPeriodOverManyUnevenTicks)
{
    Fixture f;
    qn::TacAccurateTimer timer(&f.manager);
    timer.SetInterval(1000);
    std::vector<qint64> firedAt;
    QObject::connect(&timer, &qn::TacAccurateTimer::OnTimer, [&] { firedAt.push_back(f.clock.TickCount()); });

    // The manager's steps are late or early by a few ms; the remainder carries over.
    const qint64 start = f.clock.TickCount();
    // The seven steps add up to 70 ms, an average of 10 ms per pass.
    const qint64 steps[] = {7, 13, 10, 11, 9, 12, 8};
    // The loop covers 200,000 ms of ticks, so a 1000 ms interval should fire 200 times.
    for (int i = 0; f.clock.TickCount() - start < 200000; ++i) {
        f.Step(steps[i % 7]);
        QCoreApplication::processEvents();
    }

    ASSERT_EQ(firedAt.size(), 200u);
    for (size_t k = 0; k < firedAt.size(); ++k) {
        const qint64 due = start + qint64(k + 1) * 1000;
        EXPECT_GE(firedAt[k], due) << k;
        // Each alert arrives on the first pass at or after its due time, and the largest step is
        // 13 ms. So an alert can be at most 12 ms late, and any lateness must not build up over
        // time.
        EXPECT_LT(firedAt[k], due + 13) << "drift at alert " << k;
    }
    EXPECT_EQ(timer.AlertCount(), 200);
}

TEST(TacAccurateTimer, AlertsQueueWhileOwnerIsBusy)
{
    Fixture f;
    qn::TacAccurateTimer timer(&f.manager);
    timer.SetInterval(1000);
    // 300 steps of 10 ms make 3000 ms, which queues three alerts. The count only rises when
    // DoAlert runs on delivery.
    for (int i = 0; i < 300; ++i)
        f.Step(10);
    EXPECT_EQ(timer.AlertCount(), 0); // nothing runs before the owner's thread is free
    QCoreApplication::processEvents();
    EXPECT_EQ(timer.AlertCount(), 3);
}

TEST(TacAccurateTimer, IntervalIsAtLeastOneMillisecond)
{
    struct {
        int set;
        int kept;
        int alertsIn10Steps;
    } const cases[] = {{0, 1, 10}, {-5, 1, 10}, {1, 1, 10}, {25, 25, 4}};
    for (const auto& c : cases) {
        Fixture f;
        qn::TacAccurateTimer timer(&f.manager);
        timer.SetInterval(c.set);
        EXPECT_EQ(timer.Interval(), c.kept);
        for (int i = 0; i < 10; ++i) {
            f.Step(10);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(timer.AlertCount(), c.alertsIn10Steps) << c.set;
    }
}

TEST(TacAccurateTimer, InactiveTimerIsSkippedButPostedAlertsArrive)
{
    Fixture f;
    qn::TacAccurateTimer timer(&f.manager);
    timer.SetInterval(10);
    f.Step(10); // posted, not yet delivered
    timer.SetActive(false);
    f.Step(10);
    f.Step(10);
    QCoreApplication::processEvents();
    // The alert posted before SetActive(false) is still delivered, while the two later passes skip
    // the timer, so the count is 1.
    EXPECT_EQ(timer.AlertCount(), 1);
}

TEST(TacAccurateTimer, DestroyedTimerDropsItsQueuedAlerts)
{
    Fixture f;
    int fired = 0;
    {
        qn::TacAccurateTimer timer(&f.manager);
        QObject::connect(&timer, &qn::TacAccurateTimer::OnTimer, [&] { ++fired; });
        timer.SetInterval(10);
        f.Step(10);
    }
    f.Step(10); // the manager no longer knows the timer
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
}

TEST(TacCronJob, FiresOncePerMatchingSecond)
{
    struct {
        const char* mask;
        int alerts;
        const char* last;
    } const cases[] = {
        {"30 * * * * *", 2, "12:01:30"},
        {"* * * * * *", 125, "12:02:05"},
        {"0 1", 1, "12:01:00"},
        {"", 0, ""},
        {"nonsense", 0, ""},
    };
    for (const auto& c : cases) {
        // Within 125 s, "30 * * * * *" matches at 12:00:30 and 12:01:30, giving 2 alerts. "0 1"
        // matches only at 12:01:00.
        Fixture f; // starts at 12:00:00.000
        qn::TacCronJob job(&f.manager);
        int alerts = 0;
        QObject::connect(&job, &qn::TacCronJob::OnAlert, [&] { ++alerts; });
        job.SetCronMask(QString::fromLatin1(c.mask));
        for (int i = 0; i < 12500; ++i) // 125 s in 10 ms steps
            f.Step(10);
        QCoreApplication::processEvents();
        EXPECT_EQ(alerts, c.alerts) << c.mask;
        // An invalid last match yields an invalid time, which formats as an empty string. That is
        // what the empty expected value stands for.
        EXPECT_EQ(job.LastMatch().time().toString(QStringLiteral("hh:mm:ss")), QString::fromLatin1(c.last))
            << c.mask;
    }
}

TEST(TacCronJob, NewMaskResetsTheJob)
{
    Fixture f;
    qn::TacCronJob job(&f.manager);
    job.SetCronMask(QStringLiteral("* * * * * *"));
    // A single 1000 ms step crosses into 12:00:01, which produces exactly one alert.
    f.Step(1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(job.AlertCount(), 1);
    job.SetCronMask(QStringLiteral("* * * * * *"));
    EXPECT_EQ(job.AlertCount(), 1); // same text: kept
    job.SetCronMask(QStringLiteral("0"));
    // A mask with different text calls Reset, which sets the alert count back to zero.
    EXPECT_EQ(job.AlertCount(), 0);
    EXPECT_FALSE(job.LastMatch().isValid());
}

TEST(TacTimerManager, RealThreadFiresOnOwnersThreadAndStopsPromptly)
{
    qn::TacTimerManager manager;
    // The timer is held through a unique_ptr so it can be destroyed while the manager thread is
    // still running.
    auto timer = std::make_unique<qn::TacAccurateTimer>(&manager);
    timer->SetInterval(20);
    std::vector<QThread*> threads;
    QObject::connect(timer.get(), &qn::TacAccurateTimer::OnTimer,
                     [&] { threads.push_back(QThread::currentThread()); });
    manager.Start();

    QDeadlineTimer deadline(5000);
    while (threads.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_GE(threads.size(), 3u);
    for (QThread* t : threads)
        EXPECT_EQ(t, QThread::currentThread());

    timer.reset(); // while the manager still runs
    QDeadlineTimer stopBound(1000);
    // Stop must return within a second. The manager thread checks the stop flag at least once
    // every 10 ms step.
    manager.Stop();
    EXPECT_FALSE(stopBound.hasExpired());
}

} // namespace
