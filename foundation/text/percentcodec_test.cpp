/*
 * Tests the %-codec table, round trips of all 256 byte values in both forms, the text form against
 * the byte form, the keeping of invalid escapes, and CSV quoting, whole and appended.
 */
#include "foundation/text/percentcodec.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

TEST(PercentCodec, EncodesTheTableAndRoundTripsEveryByte)
{
    // The explicit length 10 keeps the embedded zero byte, where a plain char* would end the
    // array.
    EXPECT_EQ(EncodePercentEscapes(QByteArray("a\0b\rc\nd%e\"", 10)), QByteArray("a%0b%cc%nd%%e\""));
    EXPECT_EQ(EncodePercentEscapesQ(QByteArray("x\"y")), QByteArray("x%|y"));
    const QByteArray plain("nothing to escape");
    EXPECT_EQ(EncodePercentEscapes(plain), plain);

    const QByteArray bytes = allBytes();
    const QByteArray encoded = EncodePercentEscapes(bytes);
    // After encoding, no zero, CR or LF byte may remain, so the text stays on one line.
    EXPECT_FALSE(encoded.contains('\0') || encoded.contains('\r') || encoded.contains('\n'));
    EXPECT_EQ(DecodePercentEscapes(encoded), bytes);
    const QByteArray encodedQ = EncodePercentEscapesQ(bytes);
    // The quote form must also leave no double quote behind.
    EXPECT_FALSE(encodedQ.contains('"'));
    EXPECT_EQ(DecodePercentEscapesQ(encodedQ), bytes);
}

TEST(PercentCodec, TextFormMatchesTheByteForm)
{
    // QChar(0x100) lies outside the byte range and must pass through unchanged.
    const QString text = QStringLiteral("Zeile 1\r\nZeile \u00E4 %\u20AC\"") + QChar(0) + QChar(0x100);
    EXPECT_EQ(EncodePercentEscapesQ(text), QStringLiteral("Zeile 1%c%nZeile \u00E4 %%\u20AC%|%0") + QChar(0x100));
    EXPECT_EQ(DecodePercentEscapesQ(EncodePercentEscapesQ(text)), text);
    EXPECT_EQ(DecodePercentEscapes(EncodePercentEscapes(text)), text);
}

TEST(PercentCodec, InvalidEscapesKeepTheirText)
{
    const struct {
        QByteArray in;
        QByteArray plain;
        QByteArray quoteForm;
    } cases[] = {
        {"50%x", "50%x", "50%x"},
        {"%|", "%|", "\""},
        {"end%", "end%", "end%"},
        {"%%%", "%%", "%%"},
        {"%\xFF", "%\xFF", "%\xFF"},
        {"%C%N", "%C%N", "%C%N"},
    };
    // Each case decodes in both forms. Only the quote form turns "%|" into a quote. Unknown
    // letters, upper-case C and N, a trailing "%" and byte 0xFF stay as written, and "%%%" gives
    // "%%".
    for (const auto& c : cases) {
        EXPECT_EQ(DecodePercentEscapes(c.in), c.plain) << c.in.toHex().constData();
        EXPECT_EQ(DecodePercentEscapesQ(c.in), c.quoteForm) << c.in.toHex().constData();
    }
}

TEST(PercentCodec, QuotesCsvFields)
{
    EXPECT_EQ(QuoteCsvField(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(QuoteCsvField(QByteArray()), QByteArray("\"\""));
    EXPECT_EQ(QuoteCsvFieldIf(QStringLiteral("a\"b"), 0), QStringLiteral("a\"b"));
    EXPECT_EQ(QuoteCsvFieldIf(QByteArray("x"), '"'), QByteArray("\"x\""));

    // Appended, the quoted field follows what is there.
    const struct {
        const char* field;
        const char* quoted;
    } cases[] = {
        {"", "\"\""}, {"a\"b", "\"a\"\"b\""}, {"\"\"", "\"\"\"\"\"\""}, {"x,y", "\"x,y\""}, {"\"start", "\"\"\"start\""},
    };
    // Appending after existing text shows that earlier bytes stay untouched. QuoteCsvField must
    // give the same quoted text.
    for (const auto& c : cases) {
        QByteArray text("kept,");
        AppendQuotedCsvField(text, c.field);
        EXPECT_EQ(text, QByteArray("kept,") + c.quoted) << c.field;
        EXPECT_EQ(QuoteCsvField(QByteArray(c.field)), QByteArray(c.quoted)) << c.field;
    }
    const struct {
        qint64 number;
        const char* quoted;
    } numbers[] = {{0, "\"0\""}, {-7, "\"-7\""}, {65535, "\"65535\""}, {-9223372036854775807LL - 1, "\"-9223372036854775808\""}};
    // The qint64 minimum is the longest number text the digit buffer must hold.
    for (const auto& n : numbers) {
        QByteArray text("kept,");
        AppendQuotedCsvNumber(text, n.number);
        EXPECT_EQ(text, QByteArray("kept,") + n.quoted) << n.number;
    }
}

} // namespace
