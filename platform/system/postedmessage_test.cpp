/*
 * Checks that messages posted from another thread arrive on the receiver's thread in posting order
 * with their block and parameter, and that out-of-range numbers and a null receiver are refused.
 */
#include "platform/system/postedmessage.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class Receiver : public QObject {
public:
    struct Seen {
        int message;
        QByteArray block;
        qint64 lParam;
        QThread* thread;
    };
    std::vector<Seen> seen;

    bool event(QEvent* e) override
    {
        // Every type from QEvent::User up is taken as a TPostedMessage; these tests post no other
        // user events.
        if (e->type() >= QEvent::User) {
            auto* m = static_cast<qn::TPostedMessage*>(e);
            seen.push_back({m->message(), m->block(), m->lParam(), QThread::currentThread()});
            return true;
        }
        return QObject::event(e);
    }
};

TEST(PostedMessage, ArrivesOnReceiverThreadInOrderWithItsBlock)
{
    Receiver receiver;
    QThread* poster = QThread::create([&receiver] {
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(qn::PostMessageTo(&receiver, qn::msg::kJobFinished, QByteArray::number(i), 0, i));
    });
    poster->start();
    // The poster is joined before processEvents, so all 50 events are queued when the loop
    // dispatches them.
    poster->wait();
    delete poster;
    QCoreApplication::processEvents();

    ASSERT_EQ(receiver.seen.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(receiver.seen[i].message, 6024);
        EXPECT_EQ(receiver.seen[i].block, QByteArray::number(i));
        EXPECT_EQ(receiver.seen[i].lParam, i);
        // The receiver lives on the test thread, so delivery must happen there even though another
        // thread posted.
        EXPECT_EQ(receiver.seen[i].thread, QThread::currentThread());
    }
}

TEST(PostedMessage, RefusesNullReceiverAndNumbersEventsCannotCarry)
{
    Receiver receiver;
    EXPECT_FALSE(qn::PostMessageTo(nullptr, qn::msg::kHubMessage));
    EXPECT_FALSE(qn::PostMessageTo(&receiver, 12));
    EXPECT_FALSE(qn::PostMessageTo(&receiver, 70000));
    EXPECT_TRUE(qn::PostMessageTo(&receiver, qn::msg::kTimerFired));
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.seen.size(), 1u);
    EXPECT_EQ(receiver.seen[0].message, 14933);
}

} // namespace
