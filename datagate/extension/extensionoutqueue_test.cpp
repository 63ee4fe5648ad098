/*
 * Tests fetching by key and the whole-minute expiry, driving time with a fake clock.
 */
#include "datagate/extension/extensionoutqueue.h"

#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

TEST(ExtensionOutQueue, FetchTakesTheLinesOfOneKeyOldestFirst)
{
    test::TFakeClock clock;
    TExtensionOutQueue queue(clock);
    queue.Post(u"A"_s, u"a1"_s);
    queue.Post(u"B"_s, u"b1"_s);
    queue.Post(u"A"_s, u"a2"_s);
    // Fetching removes the lines, so the second fetch of the same key is empty.
    EXPECT_EQ(queue.Fetch(u"A"_s), (QStringList {u"a1"_s, u"a2"_s}));
    EXPECT_TRUE(queue.Fetch(u"A"_s).isEmpty());
    EXPECT_TRUE(queue.Fetch(u"a"_s).isEmpty());
    EXPECT_EQ(queue.Fetch(u"B"_s), QStringList {u"b1"_s});
}

TEST(ExtensionOutQueue, LinesOlderThanFiveWholeMinutesAreDropped)
{
    test::TFakeClock clock;
    TExtensionOutQueue queue(clock);
    queue.Post(u"A"_s, u"old"_s);
    clock.Advance(60000);
    queue.Post(u"A"_s, u"newer"_s);
    queue.Post(u"B"_s, u"other"_s);
    clock.Advance(5 * 60000 - 1); // the first line is 5:59,999 old
    EXPECT_EQ(queue.Count(), 3);
    // At exactly six minutes the first line goes, while "newer" is only five minutes old and is
    // still returned.
    clock.Advance(1);
    EXPECT_EQ(queue.Fetch(u"A"_s), QStringList {u"newer"_s});
    // One more minute makes "other" six minutes old, so nothing remains.
    clock.Advance(60000);
    EXPECT_EQ(queue.Count(), 0);
}
