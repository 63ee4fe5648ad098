#include "foundation/text/win1252.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(Win1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Win1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Win1252::encode(text), all);
}

TEST(Win1252, MapsTheWindowsTable)
{
    const struct { unsigned char byte; char16_t ch; } cases[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xE4, 0x00E4}, {0xFC, 0x00FC}, {0xDF, 0x00DF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win1252::toUnicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(Win1252::fromUnicode(c.ch), int(c.byte)) << int(c.byte);
    }
}

TEST(Win1252, DecodesEachByteWhereverItStands)
{
    // Texts are scanned for the bytes that differ from Latin-1 several bytes at a time: each
    // such byte (and a few that do not differ) at every place of a text, also in its tail.
    const unsigned char probes[] = {0x00, 0x7F, 0xA0, 0xC0, 0xE4, 0xFF, 0x80, 0x81, 0x8A, 0x9D, 0x9E, 0x9F};
    for (const unsigned char probe : probes) {
        for (int length = 1; length <= 19; ++length) {
            for (int at = 0; at < length; ++at) {
                QByteArray bytes(length, 'a');
                bytes[at] = char(probe);
                QString expected(length, u'a');
                expected[at] = QChar(Win1252::toUnicode(probe));
                ASSERT_EQ(Win1252::decode(bytes), expected) << int(probe) << " at " << at << " of " << length;
            }
        }
    }
}

TEST(Win1252, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    // U+0080 and U+009E have no byte (0x80 and 0x9E hold the euro sign and z caron).
    const QString text = QStringLiteral("Grüße €") + QChar(0x0080) + QChar(0x009E) + QChar(0x4E2D)
                       + QString::fromUcs4(U"\U0001F600") + QStringLiteral("!");
    EXPECT_EQ(Win1252::encode(text), QByteArray("Gr\xFC\xDF" "e \x80???" "?!"));
    EXPECT_FALSE(Win1252::canEncode(text));
    EXPECT_TRUE(Win1252::canEncode(QStringLiteral("Grüße €")));
}

} // namespace
