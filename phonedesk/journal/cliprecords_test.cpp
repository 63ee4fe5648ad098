/*
 * Round-trips two records through WriteClipRecords, a zero-padded drag record and ReadClipRecords.
 * It checks that the padding is ignored, that a 300-character number comes back cut to 255, and
 * that a foreign or truncated stream yields none.
 */
#include "phonedesk/journal/cliprecords.h"

#include "uikit/dragimage/dragrecord.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(ClipRecords, RoundTripThroughTheZeroPaddedDragRecord)
{
    const QList<TClipRecord> records = {{u"+49 30 1"_qs, u"Müller & Söhne"_qs}, {QString(300, u'9'), u""_qs}};
    const std::optional<QByteArray> block = WriteDragRecord(QString::fromLatin1(kMessageDataName), WriteClipRecords(records));
    ASSERT_TRUE(block);
    const std::optional<TDragRecord> read = ReadDragRecord(*block);
    ASSERT_TRUE(read);
    const std::optional<QList<TClipRecord>> back = ReadClipRecords(read->stream);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ(back->at(0), records[0]);
    EXPECT_EQ(back->at(1).msgFrom, QString(255, u'9')) << "a string field holds 255 characters";

    EXPECT_FALSE(ReadClipRecords("TPF1\x01\x00"));
    // Dropping the last 3 bytes of a valid stream must fail outright, not return fewer records.
    EXPECT_FALSE(ReadClipRecords(WriteClipRecords(records).chopped(3)));
}

} // namespace
