/*
 * Checks the strict validity rules against a table and the Windows-1252 text each invalid case
 * falls back to. It also checks counting and truncation by Utf8ToWideBuffer and the mending of
 * UTF-8 pairs that were read as ANSI.
 */
#include "foundation/text/utf8text.h"

#include "tests/support/oraclefixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;
using test::u8;

TEST(Utf8Text, StrictDecodingFallsBackToWindows1252)
{
    // For invalid input the expected text is the bytes read one by one as Windows-1252.
    const struct { QByteArray bytes; bool valid; const char* text; } cases[] = {
        {QByteArray("\xC3\xA4"), true, "ä"},
        {QByteArray("M\xC3\xBCller"), true, "Müller"},
        {QByteArray("\xE2\x82\xAC"), true, "€"},
        {QByteArray("\xF0\x9F\x98\x80"), true, "😀"},
        {QByteArray("\xC3\x41"), false, "ÃA"},                // bad continuation
        {QByteArray("M\xFCller"), false, "Müller"},            // a Latin-1 name stays whole
        {QByteArray("\xC0\xAF"), false, "À¯"},                // overlong
        {QByteArray("\xED\xA0\x80"), false, "í\xC2\xA0€"},     // surrogate
        {QByteArray("ab\xE2\x82"), false, "abâ‚"},            // cut by the end
        {QByteArray(), true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
        EXPECT_EQ(u8(Utf8DecodeText(c.bytes)), c.text) << c.bytes.toHex().constData();
    }
    // The euro sign has a byte in the code page; the second character has none and comes out as
    // "?".
    EXPECT_EQ(u8(Utf8ToAnsiText(QByteArray("\xE2\x82\xAC \xC4\x87"))), "€ ?");
}

TEST(Utf8Text, WideBufferCountsStopsAndRefuses)
{
    // "a", "ä", a surrogate pair and "z" give five units, so with the zero the count is 6.
    const QByteArray bytes("a\xC3\xA4\xF0\x9F\x98\x80z");
    EXPECT_EQ(Utf8ToWideBuffer(nullptr, 0, bytes), 6); // a, ä, pair, z, zero
    char16_t buffer[8];
    EXPECT_EQ(Utf8ToWideBuffer(buffer, 8, bytes), 6);
    EXPECT_EQ(QString::fromUtf16(buffer), QString::fromUtf8(bytes));
    // Full buffer: decoding stops, the last place holds the zero, a pair is never split.
    char16_t small[4] = {1, 1, 1, 1};
    // After "a" and "ä" the pair does not fit in front of the zero, so 2 units plus the zero give
    // 3.
    EXPECT_EQ(Utf8ToWideBuffer(small, 4, bytes), 3);
    EXPECT_EQ(small[2], 0);
    EXPECT_EQ(u8(QString::fromUtf16(small)), "aä");
    EXPECT_EQ(Utf8ToWideBuffer(buffer, 8, QByteArray("\xC3\x41")), -1);
}

TEST(Utf8Text, RepairUtf8Pairs)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"MÃ¼ller", "Müller"},
        {"Ã¤Ã¶Ã¼ÃŸ", "äöüß"},
        {"Ã€", "À"},
        {"Ã", "Ã"},
        {"Ãx", "Ãx"},
        {"plain", "plain"},
        {"Ã\xE2\x80\x8B", "Ã\xE2\x80\x8B"}, // a partner outside the code page stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(u8(RepairUtf8Pairs(QString::fromUtf8(c.in))), c.out) << c.in;
}

} // namespace
