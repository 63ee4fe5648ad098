#include "platform/processes/terminationsignal.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace qn;

TEST(TerminationSignal, TheRequestToEndArrivesAsASignalOnTheOwnThread)
{
    TTerminationSignal termination;
    ASSERT_TRUE(termination.IsInstalled());
    // One at a time: a second object cannot take the handlers.
    EXPECT_FALSE(TTerminationSignal().IsInstalled());

    QSignalSpy received(&termination, &TTerminationSignal::Received);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(received.wait(5000));
    ::raise(SIGINT);
    EXPECT_TRUE(received.wait(5000));
    EXPECT_EQ(received.count(), 2);
}

} // namespace
