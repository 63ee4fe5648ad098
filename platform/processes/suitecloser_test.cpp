#include "platform/processes/suitecloser.h"

#include "platform/processes/suitemarker.h"
#include "tests/support/tempenv.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// The markers here stand for other programs: the closer takes pid 1 for its own.
TSuiteCloserOptions Fast()
{
    TSuiteCloserOptions options;
    options.intervalMs = 10;
    options.limitMs = 400;
    options.requestTimeoutMs = 1000;
    options.ownPid = 1;
    return options;
}

TEST(SuiteCloser, ClosesEveryMarkedProgramAndNoOther)
{
    test::TempEnv env;
    TProgramMarker first(SuiteMarkerWindowClass());
    TProgramMarker second(SuiteMarkerWindowClass());
    TProgramMarker notifier(QStringLiteral("TQNNotifier"));
    QSignalSpy firstClosed(&first, &TProgramMarker::closeRequested);
    QSignalSpy secondClosed(&second, &TProgramMarker::closeRequested);
    QSignalSpy notifierClosed(&notifier, &TProgramMarker::closeRequested);
    for (TProgramMarker* marker : {&first, &second, &notifier}) {
        ASSERT_TRUE(marker->publish());
        QObject::connect(marker, &TProgramMarker::closeRequested, marker, &TProgramMarker::withdraw);
    }

    TSuiteCloser closer(Fast());
    closer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.Running(); }, 5000));
    // A program still ending when the loop looks again is asked once more.
    QTest::qWait(50);
    EXPECT_GE(firstClosed.size(), 1);
    EXPECT_GE(secondClosed.size(), 1);
    EXPECT_EQ(notifierClosed.size(), 0);
}

TEST(SuiteCloser, GivesUpOnAProgramThatStaysAfterTheLimit)
{
    test::TempEnv env;
    TProgramMarker stubborn(SuiteMarkerWindowClass());
    ASSERT_TRUE(stubborn.publish());
    QSignalSpy asked(&stubborn, &TProgramMarker::closeRequested);

    TSuiteCloser closer(Fast());
    closer.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.Running(); }, 5000));
    EXPECT_GT(asked.size(), 1); // asked again and again until the limit
}

} // namespace
