/*
 * Tests the message encoding. It checks the golden bytes of the default message and a round trip
 * of every field and value kind. It checks per-value byte images, the stop at a two-dimensional
 * array and the error messages made from cut or hostile streams. It also checks short arrays, the
 * identity text and the transport header's bytes and check.
 */
#include "wire/internalmessage.h"

#include "foundation/text/econverterror.h"
#include "foundation/base/exception.h"
#include "wire/transportheader.h"
#include "wire/variant2streamconverter.h"

#include <gtest/gtest.h>

using namespace qn;

namespace {

QByteArray Encode(const TInternalMessage& message)
{
    QByteArray bytes;
    WriteInternalMessage(message, bytes);
    return bytes;
}

QByteArray EncodeValue(const TVariant& value)
{
    QByteArray bytes;
    TVariant2StreamConverter(&bytes).WriteVariant(value);
    return bytes;
}

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

std::string Text(const TVariant& value)
{
    return value.ToString().toStdString();
}

} // namespace

TEST(InternalMessage, DefaultMessageGoldenBytes)
{
    // A one-dimensional array with bounds 0 and 27 holds 28 elements: 7 head elements plus 21
    // result texts.
    QByteArray expected = QByteArray::fromHex("0c200000" "01000000" "00000000" "1b000000" // array 0..27
                                              "03000000" "02000000" "2d31" // Code -1
                                              "00010000" "03000000" "3b3b3b" // identity ";;;"
                                              "0001000000000000" "0001000000000000" // function, service
                                              "03000000" "01000000" "30" // Tag 0
                                              "0001000000000000" "0001000000000000"); // Text1, Text2
    for (int i = 0; i < 21; ++i)
        expected += QByteArray::fromHex("0001000000000000"); // empty texts
    const QByteArray bytes = Encode(NewInternalMessage());
    EXPECT_EQ(Hex(bytes), Hex(expected));
    // The default message must survive its own encoding unchanged.
    EXPECT_EQ(ReadInternalMessage(bytes), NewInternalMessage());
}

TEST(InternalMessage, RoundTrip)
{
    TInternalMessage message = NewInternalMessage({ QStringLiteral("pa;ss"), QStringLiteral("user"),
        QStringLiteral("Büro"), QStringLiteral("hidden"), QStringLiteral("d;a") });
    message.Code = 12;
    message.FunctionName = QStringLiteral("LOADMESSAGE");
    message.ServiceName = QStringLiteral("KBMMW_SQLSERVICE");
    message.Tag = -7;
    message.Text1 = QStringLiteral("eins");
    message.Text2 = QStringLiteral("zwei");
    message.Values.resize(25);
    message.Values[0] = TVariant(QStringLiteral("SELECT * FROM msgsys_g001"));
    message.Values[9] = TVariant(QStringLiteral("ALL:Daten\\"));
    // 2^53 + 1 has no exact double, so only an integer path keeps it.
    message.Values[21] = TVariant(qint64(9007199254740993)); // not exact as a double
    message.Values[22] = TVariant::ByteArray(QByteArray("\x00\xFF\x80", 3), 1);
    message.Values[23] = TVariant::Array({ TVariant(true), TVariant::Null(), TVariant() }, -2);
    message.Values[24] = TVariant::WideText(QStringLiteral("Grüße"));

    TInternalMessage expected = message;
    // The reader never sees RessourceName, so the expected message has it empty.
    expected.Identity.RessourceName.clear(); // stays with the caller
    EXPECT_EQ(ReadInternalMessage(Encode(message)), expected);
}

TEST(InternalMessage, ValueEncodings)
{
    struct Case {
        const char* name;
        TVariant value;
        const char* bytes; // hex
        TVariant readBack;
    };
    // Read-backs may differ in kind: a single comes back as a double 0.5, and currency 123456
    // comes back as the double 12.3456.
    const Case cases[] = {
        { "empty text", TVariant(QString()), "0001000000000000", TVariant(QString()) },
        { "double", TVariant(1.5), "05000000" "03000000" "312c35", TVariant(1.5) },
        { "single", TVariant::Single(0.5f), "04000000" "03000000" "302c35", TVariant(0.5) },
        { "currency", TVariant::Currency(123456), "06000000" "07000000" "31322c33343536", TVariant(12.3456) },
        { "date", TVariant::Date(45000.5), "07000000" "13000000" "31352e30332e323032332031323a30303a3030",
            TVariant::Date(45000.5) },
        { "boolean", TVariant(false), "0b000000" "05000000" "46616c7365", TVariant(false) },
        { "byte", TVariant::Integer(varByte, 200), "11000000" "03000000" "323030", TVariant::Integer(varByte, 200) },
        { "ansi text", TVariant(QStringLiteral("€")), "00010000" "01000000" "80", TVariant(QStringLiteral("€")) },
        { "null", TVariant::Null(), "01000000", TVariant::Null() },
        { "byte array", TVariant::ByteArray("ab", 5), "11200000" "01000000" "05000000" "06000000" "6162",
            TVariant::ByteArray("ab", 5) },
    };
    for (const Case& c : cases) {
        const QByteArray bytes = EncodeValue(c.value);
        EXPECT_EQ(Hex(bytes), c.bytes) << c.name;
        EXPECT_EQ(TVariant2StreamConverter(bytes).ReadVariant(), c.readBack) << c.name;
    }
}

TEST(InternalMessage, TwoDimensionalArrayEndsTheWriting)
{
    TInternalMessage message = NewInternalMessage();
    // Two dimensions, which the writer refuses; the array is element 10 of the message (7 + 3).
    message.Values[3] = TVariant::MultiDimensional({ TVariant(1), TVariant(2) }, 2);
    const QByteArray bytes = Encode(message); // no exception
    // Written up to and including the array's type number, then nothing.
    const QByteArray head = Encode(NewInternalMessage()).left(bytes.size() - 4);
    EXPECT_EQ(Hex(bytes.left(head.size())), Hex(head));
    EXPECT_EQ(Hex(bytes.right(4)), "0c200000");
    EXPECT_EQ(ReadInternalMessage(bytes).Code, TInternalMessage::kDecodeErrorCode);

    QByteArray direct;
    try {
        // Called directly, the writer's refusal reaches the caller as an exception with this text.
        TVariant2StreamConverter(&direct).WriteVariant(TVariant::MultiDimensional({}, 2));
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.message().toStdString(), "WriteVariantArray writes arrays of one dimension only.");
    }
}

TEST(InternalMessage, BrokenMessagesBecomeErrorMessages)
{
    const QByteArray good = Encode(NewInternalMessage());
    // Every proper prefix of a good message must fail cleanly: code 5000, 21 values, the status
    // text and a non-empty error.
    for (qsizetype length = 0; length < good.size(); ++length) {
        const TInternalMessage message = ReadInternalMessage(good.left(length));
        EXPECT_EQ(message.Code, 5000) << length;
        ASSERT_EQ(message.Values.size(), 21);
        EXPECT_EQ(Text(message.Values[kResultStatus]), "Fehler(V2S)");
        EXPECT_FALSE(message.Values[kResultError].ToString().isEmpty());
    }

    const QByteArray arrayHead = QByteArray::fromHex("0c20000001000000");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error; // nullptr: any text
    };
    // The stream really holds all 65536 nulls, so the refusal comes from a count limit and not
    // from running out of bytes.
    QByteArray manyNulls = arrayHead + QByteArray::fromHex("00000000ffff0000"); // 65536 values in the array
    for (int i = 0; i < 65536; ++i)
        manyNulls += QByteArray::fromHex("01000000");
    QByteArray deep;
    // 10000 arrays, each of one element that is the next array.
    for (int i = 0; i < 10000; ++i)
        deep += arrayHead + QByteArray::fromHex("0000000000000000");
    // Traces: "negative count" has the bounds 5 and 1. "Huge" cases claim about 2^31 elements or
    // bytes with none present. "Unknown type" uses type number 9.
    const Case cases[] = {
        { "two dimensions", QByteArray::fromHex("0c20000002000000"), "ReadVariantArray only supports one dimension." },
        { "two dimensions of bytes", QByteArray::fromHex("1120000002000000"),
            "ReadVariantByteArray only supports one dimension." },
        { "huge array", arrayHead + QByteArray::fromHex("00000000ffffff7f"), "Stream read error" },
        { "huge byte array", QByteArray::fromHex("1120000001000000" "00000080" "ffffff7f"), "Stream read error" },
        { "negative count", arrayHead + QByteArray::fromHex("0500000001000000"), "Stream read error" },
        { "negative text length", arrayHead + QByteArray::fromHex("0000000000000000" "00010000ffffffff"),
            "Stream read error" },
        { "huge text length", arrayHead + QByteArray::fromHex("0000000000000000" "00010000ffffff7f"),
            "Stream read error" },
        { "deep nesting", deep, nullptr },
        { "more values than allowed", manyNulls, "Variant arrays hold too many values" },
        { "not an array", QByteArray::fromHex("03000000" "01000000" "35"), nullptr },
        { "unknown type", arrayHead + QByteArray::fromHex("0000000000000000" "09000000" "00000000"), nullptr },
        { "not a number", arrayHead + QByteArray::fromHex("0000000000000000" "05000000" "01000000" "78"), nullptr },
    };
    for (const Case& c : cases) {
        const TInternalMessage message = ReadInternalMessage(c.bytes);
        EXPECT_EQ(message.Code, 5000) << c.name;
        if (c.error) {
            // The exact text is checked only where one is given.
            EXPECT_EQ(Text(message.Values[kResultError]), c.error) << c.name;
        }
    }
}

TEST(InternalMessage, ShortArraysKeepWhatWasRead)
{
    // An array of only the seven head elements has no values; one whose Code is not a
    // number keeps the defaults.
    TInternalMessage message = NewInternalMessage();
    // With no values the array has only the seven head elements, and reading gives back the empty
    // list.
    message.Values.clear();
    message.FunctionName = QStringLiteral("STATUSSERVICE");
    EXPECT_EQ(ReadInternalMessage(Encode(message)), message);

    QByteArray bytes;
    // A one-element array whose Code is "x": converting it throws before any field is set, so the
    // defaults stay.
    TVariant2StreamConverter(&bytes).WriteVariant(TVariant::Array({ TVariant(QStringLiteral("x")) }));
    const TInternalMessage broken = ReadInternalMessage(bytes);
    EXPECT_EQ(broken.Code, -1);
    EXPECT_EQ(broken.Values, NewResultArray());
}

TEST(InternalMessage, IdentityText)
{
    const TIdentity identity { QStringLiteral("a;b"), QStringLiteral("u"), QStringLiteral("l"),
        QStringLiteral("r"), QStringLiteral("d") };
    // The ';' in the password becomes a TAB and RessourceName is left out.
    EXPECT_EQ(IdentityToText(identity).toStdString(), "a\tb;u;l;d");
    const TIdentity back = TextToIdentity(QStringLiteral("a\tb;u"));
    // Missing parts come back empty.
    EXPECT_EQ(back, (TIdentity { QStringLiteral("a;b"), QStringLiteral("u"), {}, {}, {} }));
    // A fifth part is ignored.
    EXPECT_EQ(TextToIdentity(QStringLiteral("1;2;3;4;5")).Data.toStdString(), "4");
}

TEST(TransportHeader, GoldenBytesAndCheck)
{
    QByteArray target("old contents");
    // The old contents are replaced: a 24-byte header, then the 2-byte payload. 9000 appears as
    // 0x2328 with its low byte first.
    WriteTransportMessage(-1, 9000, 0, 0, TTransportHeader::kKindRecordStream, target, "xy");
    EXPECT_EQ(Hex(target), "27fe0100" "ffffffff" "28230000" "00000000" "00000000" "02000000" "7879");

    TTransportHeader header;
    ASSERT_TRUE(ReadTransportHeader(target, header));
    EXPECT_EQ(header, FillTransportHeader(-1, 9000, 0, 0, 2));
    // 23 bytes are one short of a header.
    EXPECT_FALSE(ReadTransportHeader(target.left(23), header));
    // A changed signature fails the check.
    header.Signature = 130598;
    EXPECT_FALSE(IsTransportHeader(header));

    WriteTransportMessage(-1, 9000, 0, 0, TTransportHeader::kKindNothing, target, {});
    // The old 26 bytes give way to the bare 24-byte header.
    EXPECT_EQ(target.size(), 24);
}
