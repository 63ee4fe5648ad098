#include "uikit/app/waitcursors.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

// Each wait cursor turns: its frames differ from one another and from the other cursors',
// and each frame draws something round the hot spot.
TEST(WaitCursors, FourTurningCursorsOfTheirOwn)
{
    const TWaitCursors cursors;
    QList<QImage> firstFrames;
    for (int id = kWaitCursorFirstId; id <= kWaitCursorLastId; ++id) {
        SCOPED_TRACE(id);
        const TAnimatedCursor* cursor = cursors.Cursor(id);
        ASSERT_NE(cursor, nullptr);
        ASSERT_GE(cursor->frames.size(), 8);
        EXPECT_EQ(cursor->frames[0].hotSpot(), QPoint(16, 16));
        const QImage first = DrawWaitCursorFrame(id, 0);
        EXPECT_NE(first, DrawWaitCursorFrame(id, 1));
        EXPECT_EQ(first, DrawWaitCursorFrame(id, WaitCursorFrameCount(id)));
        EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(first.pixel(16, 16)), 0);
        int drawn = 0;
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x)
                drawn += qAlpha(first.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(drawn, 60);
        EXPECT_FALSE(firstFrames.contains(first));
        firstFrames.append(first);
    }
    EXPECT_EQ(cursors.Cursor(0), nullptr);
    EXPECT_TRUE(DrawWaitCursorFrame(-4998, 0).isNull());
}

} // namespace
