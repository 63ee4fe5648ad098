#include "platform/system/messagepump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(MessagePump, DispatchesForTheWholeTimeAndStopsAtOnceOnQuit)
{
    int dispatched = 0;
    QTimer::singleShot(10, [&dispatched] { ++dispatched; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(qn::PumpMessagesFor(60));
    EXPECT_GE(timer.elapsed(), 55);
    EXPECT_EQ(dispatched, 1);

    // A quit seen while pumping ends the wait early and is handed on, not swallowed.
    QTimer::singleShot(10, [] { QCoreApplication::exit(7); });
    timer.restart();
    EXPECT_TRUE(qn::PumpMessagesFor(5000));
    EXPECT_LT(timer.elapsed(), 2000);
    QTimer::singleShot(1000, [] { QCoreApplication::exit(-100); }); // bound if the re-post were lost
    EXPECT_EQ(QCoreApplication::exec(), 7);
}

} // namespace
