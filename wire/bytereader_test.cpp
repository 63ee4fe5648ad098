/*
 * Tests the byte reader and writer. They check which raw parts share the source buffer and which
 * are copied, and that bytes the reader does not own are copied. They also check the exact image
 * of each written field and that a refused field leaves both the position and the output variables
 * untouched.
 */
#include "wire/bytereader.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qn;

namespace {

bool Inside(const QByteArray& part, const QByteArray& whole)
{
    // True when the part's data lies inside whole's storage, which means it was shared rather than
    // copied.
    return part.constData() >= whole.constData() && part.constData() < whole.constData() + whole.size();
}

} // namespace

TEST(ByteReader, LargeTailsShareTheBufferEverythingElseIsCopied)
{
    QByteArray whole(100, 'a');
    for (int i = 0; i < whole.size(); ++i)
        whole[i] = char('a' + i % 26);
    struct Case {
        const char* name;
        qsizetype skip;
        qsizetype take;
        bool shared;
    };
    // Against the 100-byte buffer: 50 + 50 reaches the end with 2 * 50 >= 100, so it is shared; 51
    // + 49 reaches the end but 98 < 100; 10 + 80 stops short of the end, so it is copied.
    const Case cases[] = {
        {"the last 60 bytes", 40, 60, true},
        {"the whole buffer", 0, 100, true},
        {"the last half", 50, 50, true},
        {"a tail under half", 51, 49, false},
        {"a part in the middle", 10, 80, false},
    };
    for (const Case& c : cases) {
        TByteReader reader(whole);
        ASSERT_TRUE(reader.skip(c.skip)) << c.name;
        const qsizetype start = reader.position();
        QByteArray part = reader.raw(c.take);
        EXPECT_EQ(part, whole.mid(c.skip, c.take)) << c.name;
        // since goes through the same sharing rule as raw, so it must give the same bytes.
        EXPECT_EQ(reader.since(start), part) << c.name;
        EXPECT_EQ(Inside(part, whole), c.shared) << c.name;
        // A shared part ends where the buffer ends, so the buffer's own terminator follows it; a
        // copied part has its own.
        EXPECT_EQ(part.constData()[part.size()], '\0') << c.name; // still a terminated string
        // Writing into a shared part must detach it, which the next check proves by reading the
        // source byte.
        part[0] = '!'; // a change stays with the part
        EXPECT_EQ(whole.at(c.skip), char('a' + c.skip % 26)) << c.name;
    }
}

TEST(ByteReader, BytesItDoesNotOwnAreCopiedAndCountsAreChecked)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Storage that is not owned: raw must copy it, since the buffer is overwritten below while the
    // part is still in use.
    const QByteArray raw = QByteArray::fromRawData(buffer, sizeof buffer);
    TByteReader reader(raw);
    ASSERT_TRUE(reader.skip(4));
    const QByteArray tail = reader.raw(12);
    std::memset(buffer, 'y', sizeof buffer);
    EXPECT_EQ(tail, QByteArray(12, 'x'));

    // All 16 bytes are taken. Each of these is refused, a negative count included, and none of
    // them moves the position.
    EXPECT_FALSE(reader.skip(1));
    EXPECT_FALSE(reader.skip(-1));
    EXPECT_TRUE(reader.raw(1).isEmpty());
    EXPECT_EQ(reader.position(), 16);
}

// The image of each field, byte for byte, and the reader's way back to the value.
TEST(ByteWriter, FieldsAreLittleEndianAndTheReaderTakesThemBack)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray image;
    };
    // 300 units give the prefix 0x12C, written little-endian; each unit 0x20AC is written low byte
    // first.
    const QString longText = QString(300, QChar(0x20ac)); // a length over one byte
    QByteArray longImage = QByteArray::fromHex("2c010000");
    for (int i = 0; i < 300; ++i)
        longImage += QByteArray::fromHex("ac20");
    const Case cases[] = {
        {"empty text", QString(), QByteArray::fromHex("00000000")},
        {"ASCII", QStringLiteral("Ab"), QByteArray::fromHex("02000000" "4100" "6200")},
        {"Latin-1 and beyond", QString::fromUtf8("\xc3\xa4\xe2\x82\xac"), QByteArray::fromHex("02000000" "e400" "ac20")},
        {"a surrogate pair counts two units", QString::fromUtf8("\xf0\x9d\x84\x9e"),
         QByteArray::fromHex("02000000" "34d8" "1edd")},
        {"long text", longText, longImage},
    };
    for (const Case& c : cases) {
        TByteWriter writer;
        writer.u8(0x7f);
        writer.text(c.text);
        writer.u32(0x01020304);
        writer.bytes(QByteArray("xyz"));
        // Fields in the written order: the tag byte, the text image, the number with its low byte
        // first, then "xyz" behind a length of 3.
        const QByteArray expected = QByteArray::fromHex("7f") + c.image + QByteArray::fromHex("04030201" "03000000") + "xyz";
        EXPECT_EQ(writer.result().toHex(), expected.toHex()) << c.name;

        TByteReader reader(writer.result());
        quint8 tag = 0;
        QString text;
        quint32 number = 0;
        QByteArray bytes;
        // Reading in the written order must use up every byte written.
        ASSERT_TRUE(reader.u8(&tag) && reader.text(&text) && reader.u32(&number) && reader.bytes(&bytes)) << c.name;
        EXPECT_EQ(tag, 0x7f) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(number, 0x01020304u) << c.name;
        EXPECT_EQ(bytes, "xyz") << c.name;
        EXPECT_EQ(reader.remaining(), 0) << c.name;
    }
}

// A field is taken whole, or refused with nothing taken: a length beyond the end, bytes that
// are not the expected ones.
TEST(ByteReader, AFieldIsTakenWholeOrNotAtAll)
{
    enum class ERead { Text, Block, Magic };
    struct Case {
        const char* name;
        ERead read;
        QByteArray image;
        qsizetype takenBytes; // 0: refused
    };
    // Traces: "one unit short" has 2 bytes left for a text that needs 4. "Top bit set" asks for 2
    // * 0x80000000 bytes. "Whole text" takes the 4-byte prefix plus 2 bytes, leaving the last
    // byte. "Length cut off" has too few bytes for the prefix itself.
    const Case cases[] = {
        {"text one unit short", ERead::Text, QByteArray::fromHex("02000000" "4100"), 0},
        {"text with an odd byte left", ERead::Text, QByteArray::fromHex("02000000" "410042"), 0},
        {"text length with its top bit set", ERead::Text, QByteArray::fromHex("00000080" "4100"), 0},
        {"whole text", ERead::Text, QByteArray::fromHex("01000000" "4100" "ff"), 6},
        {"block one byte short", ERead::Block, QByteArray::fromHex("03000000" "7878"), 0},
        {"block length cut off", ERead::Block, QByteArray::fromHex("0200"), 0},
        {"magic and more", ERead::Magic, "QNSS\x01", 4},
        {"exactly the magic", ERead::Magic, "QNSS", 4},
        {"magic with one byte differing", ERead::Magic, "QNSs\x01", 0},
        {"too few bytes for the magic", ERead::Magic, "QNS", 0},
        {"nothing for the magic", ERead::Magic, QByteArray(), 0},
    };
    for (const Case& c : cases) {
        TByteReader reader(c.image);
        QString text = QStringLiteral("kept");
        QByteArray bytes = "kept";
        bool taken = false;
        switch (c.read) {
        case ERead::Text: taken = reader.text(&text); break;
        case ERead::Block: taken = reader.bytes(&bytes); break;
        case ERead::Magic: taken = reader.expect("QNSS"); break;
        }
        EXPECT_EQ(taken, c.takenBytes > 0) << c.name;
        // A refused read leaves the position at 0, so the prefix bytes are not taken either.
        EXPECT_EQ(reader.position(), c.takenBytes) << c.name;
        if (!taken) {
            // On refusal the target variables keep what they held.
            EXPECT_EQ(text, QStringLiteral("kept")) << c.name;
            EXPECT_EQ(bytes, "kept") << c.name;
        }
    }
}
