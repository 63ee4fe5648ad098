/*
 * Tests both paths of DropTextForNumberField. Plain text must lose every CR and LF, and a drop
 * without text must give an empty result. A journal drag record must win over the text, and the
 * text must come back when the record name is wrong, the list is empty or the stream cannot be
 * read.
 */
#include "phonedesk/journal/cliprecords.h"
#include "phonedesk/droptext.h"
#include "uikit/dragimage/dragrecord.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qn;

TEST(DropText, RemovesEveryLineBreakOfTheDroppedText)
{
    const struct {
        QString dropped;
        QString field;
    } cases[] = {
        {u"Müller\r\n030 123"_qs, u"Müller030 123"_qs},
        {u"Müller\n030 123\n"_qs, u"Müller030 123"_qs},
        {u"a\rb\n\nc"_qs, u"abc"_qs},
        {u"0171 234"_qs, u"0171 234"_qs},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setText(c.dropped);
        EXPECT_EQ(DropTextForNumberField(data), c.field) << c.dropped.toStdString();
    }
    // A drop with neither text nor a drag record gives an empty field.
    QMimeData empty;
    EXPECT_TRUE(DropTextForNumberField(empty).isEmpty());
}

TEST(DropText, ADraggedJournalRecordGivesNameAndNumber)
{
    // Two records, the first with CR LF inside; only the first record may reach the field.
    const QByteArray records = WriteClipRecords({{u"030 123"_qs, u"Müller\r\nGmbH"_qs}, {u"040"_qs, u"Zweiter"_qs}});
    const struct {
        const char* what;
        QString recordName;
        QByteArray stream;
        QString field;
    } cases[] = {
        {"the first record, line breaks as blanks", QString::fromLatin1(kMessageDataName), records,
         u"Müller GmbH 030 123"_qs},
        {"a lone LF as well", QString::fromLatin1(kMessageDataName), WriteClipRecords({{u"1"_qs, u"a\nb"_qs}}),
         u"a b 1"_qs},
        {"another record name: the text", u"TOther"_qs, records, u"030 123"_qs},
        {"no records: the text", QString::fromLatin1(kMessageDataName), WriteClipRecords({}), u"030 123"_qs},
        {"not a record stream: the text", QString::fromLatin1(kMessageDataName), "kaputt", u"030 123"_qs},
    };
    for (const auto& c : cases) {
        QMimeData data;
        // Each case also carries text ending in CR LF, so a fallback shows up as "030 123".
        data.setText(u"030 123\r\n"_qs);
        // Storing the record succeeds even for the broken "kaputt" stream; only the decoding in
        // DropTextForNumberField rejects it.
        ASSERT_TRUE(SetDragRecord(data, c.recordName, c.stream));
        EXPECT_EQ(DropTextForNumberField(data), c.field) << c.what;
    }
}

} // namespace
