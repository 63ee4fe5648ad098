/*
 * Writes tagged values into a QIODevice through a byte vector. Each writer appends to m_buffer at
 * m_position, and FlushBuffer hands the filled part to the stream and starts over. A value is a
 * tag byte and a little-endian payload: integers take the smallest form that holds them, and texts
 * choose between the short, long and UTF-8 forms by their content. Reserve lets text encoders
 * write straight into the buffer when the text fits, with a temporary copy otherwise.
 */
#include "wire/xwriter.h"

#include "foundation/text/win1252.h"
#include "wire/extended80.h"
#include "wire/filererror.h"
#include "wire/utf8form.h"

#include <QIODevice>

#include <cstring>
#include <limits>

namespace qn {

namespace {
// The largest byte count that a short string's one-byte length can hold.
constexpr qsizetype kShortStringMax = 255;
} // namespace

TXWriter::TXWriter(QIODevice* stream, qsizetype bufferSize)
    : m_stream(stream)
    , m_buffer(static_cast<size_t>(qMax<qsizetype>(bufferSize, 16)))
{
}

TXWriter::~TXWriter()
{
    try {
        FlushBuffer();
    } catch (const EWriteError&) {
        // Callers that care flush themselves and see the error there.
    }
}

void TXWriter::FlushBuffer()
{
    if (m_position == 0)
        return;
    const qsizetype count = m_position;
    // The position is reset before writing, so a failed write drops the buffered bytes instead of
    // sending them again on the next flush or in the destructor.
    m_position = 0;
    if (m_stream->write(m_buffer.data(), count) != count)
        throw EWriteError(QStringLiteral("SWriteError"));
}

char* TXWriter::Reserve(qsizetype count)
{
    // Counts larger than the whole buffer cannot be reserved; callers then fall back to a separate
    // copy passed to WriteBuffer.
    if (count > static_cast<qsizetype>(m_buffer.size()))
        return nullptr;
    // Flushing first keeps the reserved run contiguous; the pointer holds only until the next
    // write or flush.
    if (m_position + count > static_cast<qsizetype>(m_buffer.size()))
        FlushBuffer();
    char* at = m_buffer.data() + m_position;
    m_position += count;
    return at;
}

void TXWriter::WriteBuffer(const void* data, qsizetype count)
{
    const char* from = static_cast<const char*>(data);
    // Copies chunks of whatever room is left, flushing whenever the buffer is full, so data of any
    // size passes through the fixed buffer.
    while (count > 0) {
        if (m_position == static_cast<qsizetype>(m_buffer.size()))
            FlushBuffer();
        const qsizetype chunk = qMin(count, static_cast<qsizetype>(m_buffer.size()) - m_position);
        std::memcpy(m_buffer.data() + m_position, from, static_cast<size_t>(chunk));
        m_position += chunk;
        from += chunk;
        count -= chunk;
    }
}

void TXWriter::WriteSignature()
{
    WriteBuffer("TPF0", 4);
}

void TXWriter::WriteListBegin()
{
    WriteTag(TValueTag::List);
}

void TXWriter::WriteListEnd()
{
    WriteTag(TValueTag::Null);
}

void TXWriter::WriteInteger(qint64 value)
{
    unsigned char bytes[9];
    int size = 0;
    // For example, 200 is beyond the Int8 range, so it takes the Int16 form: the tag, then bytes
    // 0xC8, 0x00.
    if (value >= -128 && value <= 127) {
        bytes[0] = static_cast<unsigned char>(TValueTag::Int8);
        size = 1;
    } else if (value >= -32768 && value <= 32767) {
        bytes[0] = static_cast<unsigned char>(TValueTag::Int16);
        size = 2;
    } else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        bytes[0] = static_cast<unsigned char>(TValueTag::Int32);
        size = 4;
    } else {
        bytes[0] = static_cast<unsigned char>(TValueTag::Int64);
        size = 8;
    }
    // Takes the low bytes of the two's-complement pattern in little-endian order: -2 in the Int8
    // form is the single byte 0xFE, which ReadInteger sign-extends back to -2.
    const auto bits = static_cast<quint64>(value);
    for (int i = 0; i < size; ++i)
        bytes[1 + i] = static_cast<unsigned char>(bits >> (8 * i));
    WriteBuffer(bytes, 1 + size);
}

void TXWriter::WriteBoolean(bool value)
{
    WriteTag(value ? TValueTag::True : TValueTag::False);
}

void TXWriter::WriteFloat(long double value)
{
    unsigned char bytes[1 + kExtendedSize];
    bytes[0] = static_cast<unsigned char>(TValueTag::Extended);
    EncodeExtended(value, bytes + 1);
    WriteBuffer(bytes, sizeof bytes);
}

void TXWriter::WriteLength(qsizetype length)
{
    // Lengths are stored in 32 bits, so anything longer raises EWriteError instead of writing a
    // wrapped length.
    if (length > std::numeric_limits<qint32>::max())
        throw EWriteError(QStringLiteral("SWriteError"));
    const auto bits = static_cast<quint32>(length);
    const unsigned char bytes[4] = { static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24) };
    WriteBuffer(bytes, 4);
}

void TXWriter::WriteString(QStringView text)
{
    const qsizetype utf8Length = Utf8FormLength(text);
    if (utf8Length == text.size()) { // plain ASCII: the bytes are the same in ANSI and UTF-8
        // For example, 255 ASCII characters fit the short form with length byte 255, while 256
        // take LString with a 4-byte length.
        if (utf8Length <= kShortStringMax) {
            WriteTag(TValueTag::String);
            WriteByte(static_cast<unsigned char>(utf8Length));
        } else {
            WriteTag(TValueTag::LString);
            WriteLength(utf8Length);
        }
        if (char* at = Reserve(utf8Length)) {
            // Every unit is below 0x80 here, so its low byte is the character itself.
            for (const QChar ch : text)
                *at++ = static_cast<char>(ch.unicode());
        } else {
            // Texts too long for the buffer are converted whole and streamed through WriteBuffer.
            const QByteArray latin = text.toLatin1();
            WriteBuffer(latin.constData(), latin.size());
        }
        return;
    }
    WriteTag(TValueTag::Utf8String);
    WriteLength(utf8Length);
    if (char* at = Reserve(utf8Length)) {
        // Reserve gave exactly utf8Length bytes, the length Utf8FormLength computed for this text.
        EncodeUtf8Form(text, at);
    } else {
        QByteArray encoded(utf8Length, Qt::Uninitialized);
        EncodeUtf8Form(text, encoded.data());
        WriteBuffer(encoded.constData(), encoded.size());
    }
}

void TXWriter::WriteAnsiString(QByteArrayView bytes)
{
    // ASCII bytes mean the same in Windows-1252 and UTF-8, so they are written unchanged; any
    // other byte sends the text through decoding and WriteString's UTF-8 form.
    if (!IsAscii(bytes)) {
        WriteString(Win1252::decode(bytes));
        return;
    }
    WriteAscii(bytes);
}

void TXWriter::WriteAscii(QByteArrayView bytes)
{
    if (bytes.size() <= kShortStringMax) {
        WriteTag(TValueTag::String);
        WriteByte(static_cast<unsigned char>(bytes.size()));
    } else {
        WriteTag(TValueTag::LString);
        WriteLength(bytes.size());
    }
    WriteBuffer(bytes.data(), bytes.size());
}

void TXWriter::WriteUtf8(QByteArrayView bytes)
{
    // Takes one of three routes: ASCII as ANSI text, bytes already in the stream's UTF-8 form
    // copied unchanged, and anything else decoded and rewritten, so the output matches what
    // WriteString writes for the same text.
    if (IsAscii(bytes)) {
        WriteAscii(bytes);
    } else if (IsUtf8Form(bytes)) {
        WriteTag(TValueTag::Utf8String);
        WriteLength(bytes.size());
        WriteBuffer(bytes.data(), bytes.size());
    } else {
        WriteString(QString::fromUtf8(bytes));
    }
}

} // namespace qn
