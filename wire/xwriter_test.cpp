#include "wire/xwriter.h"

#include "wire/utf8form.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qn;

namespace {

template <typename Write> QByteArray Written(Write write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TXWriter writer(&buffer);
        write(writer);
        writer.FlushBuffer();
    }
    return buffer.data();
}

// UTF-8 bytes go out exactly as the text they decode to, whether they pass as they are (ASCII,
// the stream's own form) or are decoded first (malformed bytes, characters beyond U+FFFF, a
// byte order mark).
TEST(XWriterUtf8, WritesWhatTheDecodedTextWrites)
{
    const QByteArray umlauts = QByteArray("M\xC3\xBCller \xE2\x82\xAC ").repeated(3000); // over the buffer
    struct Case {
        const char* name;
        QByteArray bytes;
        bool asIs;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "Anruf von 0301234", true},
        {"ascii 255", QByteArray(255, 'a'), true},
        {"ascii 256", QByteArray(256, 'a'), true},
        {"ascii over the buffer", QByteArray(40000, 'x'), true},
        {"umlauts", "Gr\xC3\xBC\xC3\x9F" "e", true},
        {"euro and U+FFFF", "\xE2\x82\xAC\xEF\xBF\xBF", true},
        {"umlauts over the buffer", umlauts, true},
        {"emoji", "Hallo \xF0\x9F\x98\x80", false},
        {"byte order mark", "\xEF\xBB\xBFText", false},
        {"lone continuation", "a\x80z", false},
        {"truncated", "Gr\xC3", false},
        {"overlong two", "\xC0\x80", false},
        {"overlong three", "\xE0\x80\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond unicode", "\xF5\x80\x80\x80", false},
        {"windows-1252", "M\xFCller", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = Written([&](TXWriter& w) { w.WriteString(QString::fromUtf8(c.bytes)); });
        EXPECT_EQ(Written([&](TXWriter& w) { w.WriteUtf8(c.bytes); }), expected);
        EXPECT_EQ(IsUtf8Form(c.bytes), c.asIs);
    }
}

} // namespace
