/*
 * Tests TCSVReader against expected rows. readAll walks a reader from First until Eof, collecting
 * each field's bytes and checking that GetField equals the decoding of those bytes. The cases
 * cover quoting, line ends, zero bytes, the delimiter default, reading from a stream, Eof handling
 * and the digit shortcut in GetFieldIntDef.
 */
#include "foundation/text/csvreader.h"
#include "foundation/base/exception.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/win1252.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using qn::TCSVReader;
using Rows = std::vector<std::vector<QByteArray>>;

Rows readAll(const QByteArray& text, char delimiter = ',')
{
    TCSVReader reader(text, delimiter);
    Rows rows;
    reader.First();
    while (!reader.Eof()) {
        std::vector<QByteArray> row;
        for (int i = 0; i < reader.FieldCount(); ++i) {
            row.push_back(reader.GetFieldBytes(i));
            // The text is decoded straight from the row where it can be: the same text.
            EXPECT_EQ(reader.GetField(i), qn::Win1252::decode(row.back())) << row.back().constData();
        }
        rows.push_back(row);
        reader.Next();
    }
    return rows;
}

struct CsvCase {
    const char* name;
    QByteArray text;
    Rows rows;
};

TEST(CSVReader, SplitsRowsAndFields)
{
    // Each case lists the rows readAll should yield. An empty line yields an empty row, but empty
    // input yields no row, because Eof is already set when First returns.
    const CsvCase cases[] = {
        {"plain rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"last row without line end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"single field without line end", "x", {{"x"}}},
        {"quoted field with delimiter and CR LF", "\"a,\r\nb\",c\r\n", {{"a,\r\nb", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\r\n", {{"say \"hi\"", ""}}},
        {"trailing delimiter gives an empty last field", "a,b,\r\n", {{"a", "b", ""}}},
        {"empty line in the middle has no fields", "a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
        {"lone LF is data", "a\nb,c\r\n", {{"a\nb", "c"}}},
        {"lone CR ends the row and keeps the next character", "ab\rcd\r\n", {{"ab"}, {"cd"}}},
        {"unclosed quote keeps its last field", "a,\"bc\r\nd", {{"a", "bc\r\nd"}}},
        {"unclosed quote at row start", "\"x", {{"x"}}},
        {"zero byte ends the data", QByteArray("a,b\r\nc\0d\r\n", 10), {{"a", "b"}, {"c"}}},
        {"empty input", "", {}},
        {"only a line end", "\r\n", {{}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.text), c.rows) << c.name;
}

TEST(CSVReader, DelimiterZeroTakesTheGermanListSeparator)
{
    // Delimiter 0 splits on ';', so the comma stays inside the second field.
    EXPECT_EQ(readAll("a;b,c\r\n", 0), (Rows{{"a", "b,c"}}));
}

TEST(CSVReader, ReadsTheRestOfAStreamAndDecodesAnsi)
{
    QByteArray data("skip\r\n\xE4rger,\xDF\r\n");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Seeking to 6 skips "skip\r\n", so the first row the reader sees is the second line.
    buffer.seek(6);
    TCSVReader reader(buffer);
    reader.First();
    EXPECT_EQ(reader.GetField(0), QStringLiteral("\u00E4rger"));
    EXPECT_EQ(reader.GetField(1), QStringLiteral("\u00DF"));
}

TEST(CSVReader, FieldsBeyondTheRowAreEmptyAndReadingPastEofRaises)
{
    TCSVReader reader(QByteArray("a,b"));
    reader.First();
    EXPECT_EQ(reader.FieldCount(), 2);
    EXPECT_TRUE(reader.GetFieldBytes(2).isEmpty());
    EXPECT_TRUE(reader.GetFieldBytes(-1).isEmpty());
    EXPECT_FALSE(reader.Eof());
    // The input has no line end, so the first Next after the row sets Eof and clears the fields,
    // and the second Next throws.
    reader.Next();
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.FieldCount(), 0);
    EXPECT_THROW(reader.Next(), qn::Exception);

    // First resets the position and the flags, so the same buffer is read again after Eof.
    reader.First(); // Reset starts over
    EXPECT_EQ(reader.GetFieldBytes(1), QByteArray("b"));
}

// A number field reads as StrToIntDef reads its text, whether it takes the short way for plain
// digits or not.
TEST(CSVReader, NumberFieldsReadAsTheirTextWould)
{
    // Ten-digit, signed, spaced and hex fields take the StrToIntDef path. The short path handles
    // only one to nine digits, so its largest value is 999999999.
    const struct {
        const char* field;
        int expected;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"007", 7},
        {"123456789", 123456789},
        {"999999999", 999999999},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"99999999999", -1},
        {"-12", -12},
        {"+12", 12},
        {" 12", 12},
        {"12 ", -1},
        {"$1F", 31},
        {"0x10", 16},
        {"12a", -1},
        {"1.5", -1},
        {"\"42\"", 42},
        {"\"4\"\"2\"", -1},
        {"\"\"", -1},
        {"", -1},
        {"\xb2", -1},
    };
    for (const auto& c : cases) {
        // The field sits between two others, so it is parsed after a delimiter; the quoted cases
        // exercise quote handling in that position.
        TCSVReader reader(QByteArray("x,") + c.field + ",y");
        reader.First();
        ASSERT_EQ(reader.FieldCount(), 3) << c.field;
        EXPECT_EQ(reader.GetFieldIntDef(1, -1), c.expected) << c.field;
        // Comparing with StrToIntDef of the decoded field checks that both paths give the same
        // number.
        EXPECT_EQ(reader.GetFieldIntDef(1, -1), qn::StrToIntDef(reader.GetField(1), -1)) << c.field;
    }
    // Beyond the row's fields: the default.
    TCSVReader reader(QByteArray("1"));
    reader.First();
    // Index 3 is beyond the single field, so the field text is empty and StrToIntDef returns the
    // default.
    EXPECT_EQ(reader.GetFieldIntDef(3, -5), -5);
}

} // namespace
