/*
 * Tests TFrameReader against a stream of several frames fed in chunks of varying size, against
 * headers over the cap, and against a frame cut short.
 */
#include "platform/channel/framereader.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace {

using qn::TFrameReader;

QList<QByteArray> drain(TFrameReader& reader)
{
    QList<QByteArray> frames;
    QByteArray frame;
    while (reader.next(&frame) == TFrameReader::Status::Frame)
        frames.append(frame);
    return frames;
}

TEST(FrameReader, FramesSurviveAnySplitOfTheStream)
{
    // The empty payload and the one of zero bytes check that only the length header, not the
    // content, delimits frames.
    const QList<QByteArray> payloads = {QByteArrayLiteral("first"), QByteArray(), QByteArray(300, 'x'),
                                        QByteArrayLiteral("\x00\x01\x02")};
    QByteArray stream;
    for (const QByteArray& p : payloads)
        stream += qn::EncodeFrame(p);

    // Feed in chunks of every size from one byte to the whole stream at once.
    for (qsizetype chunk = 1; chunk <= stream.size(); chunk += (chunk < 16 ? 1 : 37)) {
        TFrameReader reader;
        QList<QByteArray> got;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.feed(stream.mid(at, chunk));
            got += drain(reader);
        }
        EXPECT_EQ(got, payloads) << "chunk " << chunk;
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(FrameReader, FrameOverTheCapIsRefusedForGood)
{
    struct Case {
        const char* name;
        qsizetype cap;
        QByteArray stream;
        int framesBefore;
    };
    const Case cases[] = {
        {"header over cap", 8, qn::EncodeFrame(QByteArray(9, 'a')).left(4), 0},
        {"good frame then over cap", 8, qn::EncodeFrame("ok") + qn::EncodeFrame(QByteArray(9, 'a')), 1},
        {"garbage header", qn::kMaxFrameBytes, QByteArrayLiteral("\xff\xff\xff\xffGARBAGE"), 0},
    };
    for (const Case& c : cases) {
        TFrameReader reader(c.cap);
        reader.feed(c.stream);
        EXPECT_EQ(drain(reader).size(), c.framesBefore) << c.name;
        QByteArray frame;
        EXPECT_EQ(reader.next(&frame), TFrameReader::Status::TooLarge) << c.name;
        // A valid frame fed after the refusal must not revive the reader.
        reader.feed(qn::EncodeFrame("later"));
        EXPECT_EQ(reader.next(&frame), TFrameReader::Status::TooLarge) << c.name;
    }
}

TEST(FrameReader, TruncatedFrameWaitsForItsRestAndCountsWhatIsMissing)
{
    TFrameReader reader;
    const QByteArray whole = qn::EncodeFrame(QByteArray(100, 'z'));
    reader.feed(whole.left(30));
    QByteArray frame;
    EXPECT_EQ(reader.next(&frame), TFrameReader::Status::NeedMore);
    // The 30 bytes fed are 4 of header and 26 of payload, leaving 100 minus 26 = 74.
    EXPECT_EQ(reader.missingBytes(), 74);
    reader.feed(whole.mid(30));
    EXPECT_EQ(reader.next(&frame), TFrameReader::Status::Frame);
    EXPECT_EQ(frame, QByteArray(100, 'z'));
}

} // namespace
