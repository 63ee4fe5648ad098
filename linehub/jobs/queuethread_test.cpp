/*
 * Exercises the job queue: TQueueThread runs jobs on a worker thread, and each finished job's
 * result comes back to its owner as a posted kJobFinished message. Owner rebuilds a job from each
 * such message with ReadQueuedResult and notes the thread that delivered it, while FnJob runs a
 * test-supplied function and counts its own destruction in a shared atomic. Each test enqueues
 * jobs, waits with WaitForQueueEmpty and only then calls QCoreApplication::processEvents, because
 * posted results reach the owner only when this thread's event loop runs. The last tests cover the
 * stored values of TQueuedExJob and TQueuedJob and the process-wide queue functions.
 */
#include "linehub/jobs/queuethread.h"

#include "linehub/jobs/queuedexjob.h"
#include "platform/system/postedmessage.h"
#include "tests/support/gate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

namespace {

using qn::TQueuedExJob;

// The owner's window: collects the finished jobs it is sent.
class Owner : public QObject {
public:
    // Filled in arrival order; an entry is null when a posted block cannot be read back as a job,
    // so indexes still follow the order of the messages.
    std::vector<std::unique_ptr<TQueuedExJob>> results;
    // Parallel to results: the thread each message was delivered on, which the first test expects
    // to be the test thread.
    std::vector<QThread*> threads;

    bool event(QEvent* e) override
    {
        // Any other event goes to QObject so the object keeps its normal handling.
        if (!qn::IsPostedMessage(e, qn::msg::kJobFinished))
            return QObject::event(e);
        // The job stored here is rebuilt from the message's data and is not the job that ran,
        // which is why the failing-job test counts all four FnJobs as freed while two results are
        // still held.
        results.push_back(qn::ReadQueuedResult(*static_cast<qn::TPostedMessage*>(e)));
        threads.push_back(QThread::currentThread());
        return true;
    }
};

// A job whose work is a function; counts how many were freed.
class FnJob final : public TQueuedExJob {
public:
    // The owner may be null, as for the fourth job of the failing-job test, which then yields no
    // result; freed is optional and not owned by the job.
    FnJob(QObject* owner, std::function<void(FnJob&)> work, std::atomic<int>* freed = nullptr)
        : TQueuedExJob(owner)
        , m_work(std::move(work))
        , m_freed(freed)
    {
    }
    // Counts every destruction, whichever thread frees the job, so tests can check that dropped,
    // failed and finished jobs are all released.
    ~FnJob() override
    {
        if (m_freed)
            ++*m_freed;
    }
    void Execute() override
    {
        // The work runs before the base Execute; an exception thrown by the work leaves this
        // method before the base call is reached.
        m_work(*this);
        TQueuedExJob::Execute();
    }

private:
    std::function<void(FnJob&)> m_work;
    std::atomic<int>* m_freed;
};

using qn::test::TGate;

// Twenty jobs through one queue: each records its number and thread, and a concurrency counter
// shows whether two ever ran at once.
TEST(TQueueThread, JobsRunInOrderOnOneThreadAndResultsArriveInOrder)
{
    Owner owner;
    std::mutex mutex;
    std::vector<int> ran;
    std::set<QThread*> workerThreads;
    // Raised on entry to the work and lowered on exit; a value above 1 on entry means another job
    // was still running.
    std::atomic<int> concurrent {0};
    bool overlapped = false;
    {
        qn::TQueueThread queue(1);
        for (int i = 0; i < 20; ++i) {
            auto job = std::make_unique<FnJob>(&owner, [&](FnJob& self) {
                overlapped |= ++concurrent > 1;
                const int n = self.GetParamInt(QStringLiteral("N"), -1);
                {
                    std::lock_guard lock(mutex);
                    ran.push_back(n);
                    workerThreads.insert(QThread::currentThread());
                }
                // Copies N into the result so the owner can read it back next to Square.
                self.CopyParamsToResult();
                self.SetResult(QStringLiteral("Square"), n * n);
                --concurrent;
            });
            job->SetParam(QStringLiteral("N"), i);
            // 1000 + i gives each result a distinct sender, so the checks below can match every
            // result to its job.
            job->SetSender(1000 + i);
            queue.Enqueue(std::move(job));
        }
        ASSERT_TRUE(queue.WaitForQueueEmpty(10000));
    }
    // Delivers the twenty posted results; before this call owner.results is still empty.
    QCoreApplication::processEvents();

    EXPECT_FALSE(overlapped);
    ASSERT_EQ(workerThreads.size(), 1u);
    EXPECT_NE(*workerThreads.begin(), QThread::currentThread());
    ASSERT_EQ(ran.size(), 20u);
    ASSERT_EQ(owner.results.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ran[i], i);
        ASSERT_TRUE(owner.results[i]);
        EXPECT_EQ(owner.results[i]->Sender(), 1000 + i);
        EXPECT_EQ(owner.results[i]->GetResultInt(QStringLiteral("N"), -1), i);
        EXPECT_EQ(owner.results[i]->GetResultInt(QStringLiteral("Square"), -1), i * i);
        // Results are delivered on the thread that runs the event loop, not on the worker.
        EXPECT_EQ(owner.threads[i], QThread::currentThread());
    }
}

// Job 2 throws and job 4 has no owner: only jobs 1 and 3 reach the owner, in order, and the job
// after the failure still runs.
TEST(TQueueThread, FailingJobPostsNothingAndTheQueueGoesOn)
{
    Owner owner;
    std::atomic<int> freed {0};
    qn::TQueueThread queue(1);
    for (int i = 1; i <= 3; ++i) {
        auto job = std::make_unique<FnJob>(&owner, [i](FnJob& self) {
            if (i == 2)
                throw std::runtime_error("lookup failed");
            self.SetResult(QStringLiteral("N"), i);
        }, &freed);
        queue.Enqueue(std::move(job));
    }
    queue.Enqueue(std::make_unique<FnJob>(nullptr, [](FnJob& self) { self.SetResult(QStringLiteral("N"), 4); }, &freed));
    ASSERT_TRUE(queue.WaitForQueueEmpty(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.results.size(), 2u); // job 2 raised, job 4 has no owner
    EXPECT_EQ(owner.results[0]->GetResultInt(QStringLiteral("N"), 0), 1);
    EXPECT_EQ(owner.results[1]->GetResultInt(QStringLiteral("N"), 0), 3);
    // All four jobs are freed, including the one that threw and the two whose results were posted,
    // since owner.results holds jobs rebuilt from the messages.
    EXPECT_EQ(freed, 4);
}

// The first job blocks in the gate so the queue holds five waiting jobs; enqueueing with the
// second argument true drops those five before adding the last one.
TEST(TQueueThread, CountsWaitingJobsAndClearFirstDropsThem)
{
    Owner owner;
    std::atomic<int> freed {0};
    TGate gate;
    qn::TQueueThread queue(1);
    queue.Enqueue(std::make_unique<FnJob>(&owner, [&](FnJob&) { gate.Pass(); }, &freed));
    // Ensures the first job is already running, so it is not among the waiting jobs when the five
    // are added.
    ASSERT_TRUE(gate.WaitForWaiting(1));
    for (int i = 0; i < 5; ++i)
        queue.Enqueue(std::make_unique<FnJob>(&owner, [](FnJob&) {}, &freed));
    EXPECT_EQ(queue.QueueCount(), 5); // the running job is not counted
    // This job gets no freed counter, so freed counts only the five dropped jobs.
    queue.Enqueue(std::make_unique<FnJob>(&owner, [](FnJob& self) { self.SetResult(QStringLiteral("Last"), 1); }),
                  true);
    EXPECT_EQ(queue.QueueCount(), 1);
    EXPECT_EQ(freed, 5);

    // Waiting covers the running job too: its result must not outlive the wait.
    EXPECT_FALSE(queue.WaitForQueueEmpty(30));
    // Releases the blocked job; it and the last job then finish, giving two results.
    gate.Open();
    ASSERT_TRUE(queue.WaitForQueueEmpty(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.results.size(), 2u);
    EXPECT_EQ(owner.results[1]->GetResultInt(QStringLiteral("Last"), 0), 1);
}

// Destroying a queue stops its jobs: a cooperative job returns once Stopping() is true, waiting
// jobs are freed, and nothing is posted to the owner.
TEST(TQueueThread, FreeingWithJobsWaitingAndRunningEndsCleanlyAndPostsNothing)
{
    std::atomic<int> freed {0};
    // Shared with the job's function, so the gate outlives this scope while the stubborn job is
    // still blocked in it.
    auto stubborn = std::make_shared<TGate>();
    // Both queue destructions together must end within three seconds; this is checked after the
    // owner is gone.
    QDeadlineTimer bound(3000);
    {
        Owner owner;
        {
            TGate cooperative;
            qn::TQueueThread queue(1);
            // The job waits in the gate with a condition that reads Stopping(), so destroying the
            // queue can release it.
            queue.Enqueue(std::make_unique<FnJob>(&owner, [&](FnJob& self) { cooperative.Pass([&self] { return self.Stopping(); }); }, &freed));
            ASSERT_TRUE(cooperative.WaitForWaiting(1));
            for (int i = 0; i < 50; ++i)
                queue.Enqueue(std::make_unique<FnJob>(&owner, [](FnJob&) {}, &freed));
        } // the running job sees Stopping() and returns; its result is not posted
        // 51 is the running job plus the 50 waiting ones, all freed by the time the destructor has
        // returned.
        EXPECT_EQ(freed, 51);
        {
            // A job that ignores Stopping() is left to finish after the bound.
            qn::TQueueThread queue(1, 50);
            // The second constructor argument sets the bound; this job waits in a gate that only
            // Open releases, so it outlasts the bound.
            queue.Enqueue(std::make_unique<FnJob>(&owner, [stubborn](FnJob&) { stubborn->Pass(); }, &freed));
            ASSERT_TRUE(stubborn->WaitForWaiting(1));
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(owner.results.empty());
    } // the owner is gone before the stubborn job ends
    // The destructor did not wait for the stubborn job: the whole block ended within the
    // three-second bound.
    EXPECT_FALSE(bound.hasExpired());
    stubborn->Open();
    QDeadlineTimer done(5000);
    // The stubborn job is freed only after it returns, so freed reaches 52 some time after Open;
    // the loop polls for up to five seconds.
    while (freed < 52 && !done.hasExpired())
        QThread::msleep(1);
    EXPECT_EQ(freed, 52);
}

// A job without an owner stores typed params, reads them back as text or as typed values, and
// round-trips through a posted storage message.
TEST(TQueuedExJob, StoresTypedValuesAndHandsThemOver)
{
    TQueuedExJob job;
    const QDateTime when(QDate(2026, 3, 1), QTime(18, 30, 15));
    job.SetParam(QStringLiteral("Count"), 42);
    job.SetParam(QStringLiteral("Rate"), 1.25);
    job.SetParam(QStringLiteral("When"), when);
    job.SetParam(QStringLiteral("Name"), QStringLiteral("Müller"));
    EXPECT_EQ(job.GetParamInt(QStringLiteral("Count"), -1), 42);
    EXPECT_EQ(job.GetParamInt(QStringLiteral("Missing"), -1), -1);
    // A double reads back as text with a comma as the decimal separator.
    EXPECT_EQ(job.GetParam(QStringLiteral("Rate")), QStringLiteral("1,25"));
    EXPECT_EQ(job.GetParamDate(QStringLiteral("When")), when);
    EXPECT_EQ(job.GetParam(QStringLiteral("Name")), QStringLiteral("Müller"));
    EXPECT_EQ(job.Params().ReadStream(QStringLiteral("When")).size(), 8);

    job.CopyParamsToResult();
    // After CopyParamsToResult the result store serializes to the same bytes as the params.
    EXPECT_EQ(job.Result().SaveToBytes(), job.Params().SaveToBytes());

    Owner owner;
    job.SetSender(7);
    ASSERT_TRUE(qn::PostStorageMessage(&owner, job.Result(), job.Sender()));
    qn::PostMessageTo(&owner, qn::msg::kJobFinished, {}, 0, 8);                       // empty block
    qn::PostMessageTo(&owner, qn::msg::kJobFinished, QByteArray("\xff\x01garbage"), 0, 9); // not a store
    QCoreApplication::processEvents();
    // Three messages arrive in the order posted: the valid one, then the two unreadable ones, each
    // giving a null entry.
    ASSERT_EQ(owner.results.size(), 3u);
    ASSERT_TRUE(owner.results[0]);
    EXPECT_EQ(owner.results[0]->Sender(), 7);
    // A job read back from a message has no owner.
    EXPECT_EQ(owner.results[0]->Owner(), nullptr);
    EXPECT_EQ(owner.results[0]->GetResultDate(QStringLiteral("When")), when);
    EXPECT_EQ(owner.results[0]->GetResult(QStringLiteral("Name")), QStringLiteral("Müller"));
    EXPECT_FALSE(owner.results[1]);
    EXPECT_FALSE(owner.results[2]);
}

// TQueuedJob keeps its values as text: numbers and dates are formatted when set, and the result
// reaches the owner as one text block with a line per value.
TEST(TQueuedJob, KeepsEscapedTextListsAndPostsTheResultsAsText)
{
    // The owner of text results: what arrives, as the receiver reads it.
    struct TextOwner : QObject {
        std::vector<std::unique_ptr<qn::TQueuedJob>> results;
        // Each raw posted block, kept beside the job that ReadQueuedTextResult rebuilds from it.
        QList<QByteArray> blocks;
        bool event(QEvent* e) override
        {
            if (!qn::IsPostedMessage(e, qn::msg::kJobFinished))
                return QObject::event(e);
            const auto* posted = static_cast<qn::TPostedMessage*>(e);
            blocks.append(posted->block());
            results.push_back(qn::ReadQueuedTextResult(*posted));
            return true;
        }
    } owner;

    auto job = std::make_unique<qn::TQueuedJob>(&owner);
    const QDateTime when(QDate(2026, 3, 1), QTime(18, 30, 15));
    const QString text = QStringLiteral("Müller\r\nZeile 2=100%");
    job->SetParam(QStringLiteral("Count"), 42);
    job->SetParam(QStringLiteral("Rate"), 1.25);
    job->SetParam(QStringLiteral("When"), when);
    job->SetParam(QStringLiteral("Name"), text);
    EXPECT_EQ(job->GetParamInt(QStringLiteral("Count"), -1), 42);
    // A text value that is not a number gives the default.
    EXPECT_EQ(job->GetParamInt(QStringLiteral("Name"), -1), -1);
    EXPECT_EQ(job->GetParamInt(QStringLiteral("Missing"), -1), -1);
    EXPECT_EQ(job->GetParam(QStringLiteral("Rate")), QStringLiteral("1,25"));
    EXPECT_EQ(job->GetParam(QStringLiteral("When")), QStringLiteral("01.03.2026 18:30:15"));
    EXPECT_EQ(job->GetParam(QStringLiteral("Name")), text);
    job->CopyParamsToResult();
    // Set after the copy, so the result holds 43 while the param keeps 42.
    job->SetResult(QStringLiteral("Count"), 43);
    job->SetSender(5);

    qn::TQueueThread queue(1);
    queue.Enqueue(std::move(job));
    ASSERT_TRUE(queue.WaitForQueueEmpty(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.blocks.size(), 1);
    // One line per value, each value on its line; Windows-1252 text.
    EXPECT_EQ(owner.blocks[0], QByteArray("Count=43\r\nRate=1,25\r\nWhen=01.03.2026 18:30:15\r\n"
                                          "Name=M\xfcller%c%nZeile 2=100%%\r\n"));
    ASSERT_TRUE(owner.results[0]);
    EXPECT_EQ(owner.results[0]->Sender(), 0); // text results carry no sender
    EXPECT_EQ(owner.results[0]->GetResult(QStringLiteral("Name")), text);
    EXPECT_EQ(owner.results[0]->GetResultInt(QStringLiteral("Count"), -1), 43);

    // An empty block reads back as a null job, as it does for storage messages.
    qn::PostMessageTo(&owner, qn::msg::kJobFinished, {}, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.results.size(), 2u);
    EXPECT_FALSE(owner.results[1]);
}

// The process-wide queue: before any Enqueue, waiting returns at once and the count is 0; the
// first Enqueue creates the queue and FreeJobQueue releases it.
TEST(JobQueue, ProcessQueueIsMadeByTheFirstEnqueue)
{
    QDeadlineTimer atOnce(1000);
    EXPECT_TRUE(qn::WaitForQueueEmpty());
    EXPECT_EQ(qn::QueueCount(), 0);
    // Waiting on a queue that does not exist yet returned well within a second.
    EXPECT_FALSE(atOnce.hasExpired());

    Owner owner;
    qn::Enqueue(std::make_unique<FnJob>(&owner, [](FnJob& self) { self.SetResult(QStringLiteral("Done"), 1); }));
    ASSERT_TRUE(qn::WaitForQueueEmpty(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.results.size(), 1u);
    qn::FreeJobQueue();
    // After FreeJobQueue, waiting again succeeds with nothing queued.
    EXPECT_TRUE(qn::WaitForQueueEmpty());
}

} // namespace
