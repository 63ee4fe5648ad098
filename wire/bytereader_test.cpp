#include "wire/bytereader.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qn;

namespace {

bool Inside(const QByteArray& part, const QByteArray& whole)
{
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
        EXPECT_EQ(reader.since(start), part) << c.name;
        EXPECT_EQ(Inside(part, whole), c.shared) << c.name;
        EXPECT_EQ(part.constData()[part.size()], '\0') << c.name; // still a terminated string
        part[0] = '!'; // a change stays with the part
        EXPECT_EQ(whole.at(c.skip), char('a' + c.skip % 26)) << c.name;
    }
}

TEST(ByteReader, BytesItDoesNotOwnAreCopiedAndCountsAreChecked)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    const QByteArray raw = QByteArray::fromRawData(buffer, sizeof buffer);
    TByteReader reader(raw);
    ASSERT_TRUE(reader.skip(4));
    const QByteArray tail = reader.raw(12);
    std::memset(buffer, 'y', sizeof buffer);
    EXPECT_EQ(tail, QByteArray(12, 'x'));

    EXPECT_FALSE(reader.skip(1));
    EXPECT_FALSE(reader.skip(-1));
    EXPECT_TRUE(reader.raw(1).isEmpty());
    EXPECT_EQ(reader.position(), 16);
}
