/*
 * Checks three things: results posted from workers reach the handler only when the creator's
 * thread processes events, they arrive on that thread, and destroying the pool waits for a task
 * still running.
 */
#include "ipc/taskpool.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(TaskPool, ResultsArriveOnTheCreatorsThreadAndFinalisingWaits)
{
    std::vector<std::pair<QString, QString>> results;
    std::vector<QThread*> handlerThreads;
    // Atomic because workers increment it; results and handlerThreads are touched only by the
    // handler on this thread.
    std::atomic<int> finished {0};
    {
        qn::TTaskPool pool(3, [&](const QString& name, const qn::IValueList& result) {
            results.emplace_back(name, result.Text(QStringLiteral("Answer")));
            handlerThreads.push_back(QThread::currentThread());
        });
        for (int i = 0; i < 5; ++i) {
            auto task = pool.AcquireTask(
                [&finished](qn::ITask& task) {
                    EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
                    qn::IValueList result;
                    result.SetText(QStringLiteral("Answer"), task.Values().Text(QStringLiteral("Question")) + u'!');
                    // PostResult only queues the handler, so it succeeds while the pool exists.
                    EXPECT_TRUE(task.PostResult(result));
                    QThread::msleep(10);
                    ++finished;
                },
                QStringLiteral("AsyncTask"));
            task->Values().SetText(QStringLiteral("Question"), QString::number(i));
            task->Run();
        }
        ASSERT_TRUE(pool.WaitForAll(5000));
        // Results are queued events; nothing reaches results until processEvents runs them here.
        QCoreApplication::processEvents();
        EXPECT_EQ(results.size(), 5u);

        // A task still running when the pool is finalised is waited for.
        auto slow = pool.AcquireTask([&finished](qn::ITask&) {
            QThread::msleep(50);
            ++finished;
        }, QStringLiteral("Slow"));
        // Slow posts nothing; leaving the block destroys the pool, whose destructor must wait for
        // it so that finished reaches 6.
        slow->Run();
    }
    EXPECT_EQ(finished, 6);
    // Workers finish in any order, so results are sorted before each i is matched with "i!".
    std::sort(results.begin(), results.end());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(results[i], std::make_pair(QStringLiteral("AsyncTask"), QString(QString::number(i) + u'!')));
    for (QThread* t : handlerThreads)
        EXPECT_EQ(t, QThread::currentThread());
}

} // namespace
