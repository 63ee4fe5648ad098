/*
 * Reads tagged values from a QIODevice through a fixed buffer. Take hands out pointers into the
 * buffer and refills it from the stream when too few bytes remain; m_position marks what was
 * consumed and m_count what was filled. The typed readers take a tag byte and its payload, and
 * NextValue peeks by reading a tag and stepping back, which works because the tag is still in the
 * buffer. Lengths are compared with Remaining before anything is allocated, texts longer than the
 * buffer go through m_longText, and SkipValue walks any value without decoding it.
 */
#include "wire/xreader.h"

#include "foundation/text/win1252.h"
#include "wire/extended80.h"
#include "wire/filererror.h"
#include "wire/littleendian.h"
#include "wire/utf8form.h"

#include <QIODevice>

#include <cstring>
#include <limits>
#include <utility>

namespace qn {


// A requested size below 16 is raised to 16, so even a tiny buffer holds a tag plus an 8-byte
// payload.
TXReader::TXReader(QIODevice* stream, qsizetype bufferSize)
    : m_stream(stream)
    , m_capacity(qMax<qsizetype>(bufferSize, 16))
    , m_buffer(new unsigned char[static_cast<size_t>(m_capacity)])
{
}

TXReader::~TXReader()
{
    // Bytes read ahead into the buffer but not consumed are given back by seeking; a sequential
    // stream cannot seek, so its read-ahead stays consumed.
    const qsizetype unread = m_count - m_position;
    if (unread > 0 && !m_stream->isSequential())
        m_stream->seek(m_stream->pos() - unread);
}

void TXReader::RaiseReadError() const
{
    throw EReadError(QStringLiteral("SReadError"));
}

void TXReader::RaiseInvalidValue() const
{
    throw EReadError(QStringLiteral("TXReader.EReadError: SInvalidPropertyValue"));
}

void TXReader::RejectTag()
{
    --m_position; // the tag byte is still in the buffer: it was just taken from it
    // Skipping the whole value first leaves the stream positioned after it when the error is
    // raised.
    SkipValue();
    RaiseInvalidValue();
}

qint64 TXReader::Remaining() const
{
    const qint64 buffered = m_count - m_position;
    // -1 tells callers that the stream cannot report its size, and they then skip the length
    // check.
    if (m_stream->isSequential())
        return -1;
    return buffered + qMax<qint64>(0, m_stream->size() - m_stream->pos());
}

bool TXReader::Refill(qsizetype wanted)
{
    // Keep the unread rest at the front and fill up behind it.
    const qsizetype rest = m_count - m_position;
    // memmove, because the unread rest and the front of the buffer may overlap.
    if (rest > 0 && m_position > 0)
        std::memmove(m_buffer.get(), m_buffer.get() + m_position, static_cast<size_t>(rest));
    m_position = 0;
    m_count = rest;
    // Each read asks for all the room left, so one call may fill well beyond wanted; a wanted
    // above m_capacity ends in a zero-size read and returns false.
    while (m_count < wanted) {
        const qint64 got = m_stream->read(reinterpret_cast<char*>(m_buffer.get()) + m_count,
            static_cast<qint64>(m_capacity) - m_count);
        if (got <= 0)
            return false;
        m_count += got;
    }
    return true;
}

const unsigned char* TXReader::Take(qsizetype count)
{
    // Refill runs only when the buffer lacks count bytes; a false result, meaning the stream ended
    // first, becomes SReadError.
    if (m_count - m_position < count && !Refill(count))
        RaiseReadError();
    // The pointer is into m_buffer and holds only until the next Take, whose refill may move or
    // overwrite those bytes.
    const unsigned char* at = m_buffer.get() + m_position;
    m_position += count;
    return at;
}

qint32 TXReader::TakeInt32()
{
    return Int32LE(Take(4));
}

qsizetype TXReader::TakeLength()
{
    const qint32 length = TakeInt32();
    if (length < 0)
        RaiseInvalidValue();
    // A length of 1000 with 600 bytes left on a seekable stream raises SReadError before any
    // allocation; on a sequential stream the check is skipped and ReadBlock limits what is
    // allocated.
    const qint64 remaining = Remaining();
    if (remaining >= 0 && length > remaining)
        RaiseReadError();
    return length;
}

QByteArray TXReader::ReadBlock(qsizetype count)
{
    // Lengths were checked against what the stream holds; a stream that cannot tell its
    // size is read in steps, so that a false length allocates no more than arrives.
    constexpr qsizetype kStep = 1 << 20;
    QByteArray block;
    // The full count is reserved only when it was checked against the stream; otherwise at most
    // kStep, and the block grows as chunks arrive.
    block.reserve(Remaining() >= 0 ? count : qMin(count, kStep));
    // Bytes already in the buffer are used first, and the rest is read from the stream directly,
    // bypassing the buffer.
    const qsizetype buffered = qMin(count, m_count - m_position);
    block.append(reinterpret_cast<const char*>(m_buffer.get() + m_position), buffered);
    m_position += buffered;
    while (block.size() < count) {
        const QByteArray chunk = m_stream->read(qMin(count - block.size(), kStep));
        if (chunk.isEmpty())
            RaiseReadError();
        block.append(chunk);
    }
    return block;
}

void TXReader::ReadSignature()
{
    const unsigned char* p = Take(4);
    if (std::memcmp(p, "TPF0", 4) != 0)
        throw EReadError(QStringLiteral("TXReader.EReadError: SInvalidImage"));
}

void TXReader::ReadListBegin()
{
    if (ReadValue() != TValueTag::List)
        RejectTag();
}

void TXReader::ReadListEnd()
{
    if (ReadValue() != TValueTag::Null)
        RejectTag();
}

qint32 TXReader::ReadInteger()
{
    switch (ReadValue()) {
    case TValueTag::Int8:
        // Int8 is sign-extended, so the byte 0xFF reads as -1.
        return static_cast<qint8>(TakeByte());
    case TValueTag::Int16: {
        const unsigned char* p = Take(2);
        // Little-endian: bytes 0x34, 0x12 give 0x1234; the cast to qint16 makes values from 0x8000
        // up negative.
        return static_cast<qint16>(p[0] | (p[1] << 8));
    }
    case TValueTag::Int32:
        return TakeInt32();
    default:
        RejectTag();
    }
}

qint64 TXReader::ReadInt64()
{
    // Peeks so that a non-Int64 tag stays unread for ReadInteger, which takes the smaller integer
    // forms or rejects the tag.
    if (NextValue() != TValueTag::Int64)
        return ReadInteger();
    // Steps over the tag that NextValue left in the buffer.
    ++m_position;
    const unsigned char* p = Take(8);
    quint64 bits = 0;
    // Assembled from the last byte down, so the first byte in the stream ends up least
    // significant.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    return static_cast<qint64>(bits);
}

long double TXReader::ReadFloat()
{
    // Any tag other than Extended falls through to ReadInt64, so integer values are accepted as
    // floats.
    if (NextValue() == TValueTag::Extended) {
        ++m_position;
        return DecodeExtended(Take(kExtendedSize));
    }
    return static_cast<long double>(ReadInt64());
}

TValueTag TXReader::ReadAnyTextBytes(QByteArrayView& bytes)
{
    const TValueTag tag = ReadValue();
    qsizetype length = 0;
    switch (tag) {
    case TValueTag::String:
        // A one-byte length limits this form to 255 bytes.
        length = TakeByte();
        break;
    case TValueTag::LString:
    case TValueTag::Utf8String:
        length = TakeLength();
        break;
    case TValueTag::WString: {
        const qint32 units = TakeInt32();
        // Counts above half the qint32 maximum are refused, so the doubled byte count still fits
        // 32 bits.
        if (units < 0 || units > std::numeric_limits<qint32>::max() / 2)
            RaiseInvalidValue();
        length = 2 * static_cast<qsizetype>(units);
        const qint64 remaining = Remaining();
        if (remaining >= 0 && length > remaining)
            RaiseReadError();
        break;
    }
    default:
        RejectTag();
    }
    // A payload that fits the buffer is handed out as a view into it. A longer one is read whole
    // into m_longText, which the next long text replaces, so either view lasts only until the next
    // read.
    if (length <= m_capacity) {
        bytes = QByteArrayView(reinterpret_cast<const char*>(Take(length)), length);
    } else {
        m_longText = ReadBlock(length);
        bytes = m_longText;
    }
    return tag;
}

QString TXReader::DecodeText(TValueTag tag, QByteArrayView bytes)
{
    switch (tag) {
    case TValueTag::WString: {
        const qsizetype units = bytes.size() / 2;
        QString text(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < units; ++i) {
            // Each unit is little-endian: bytes 0x41, 0x00 give 'A'.
            out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
        return text;
    }
    case TValueTag::Utf8String: {
        QString text;
        if (!DecodeUtf8Form(bytes.data(), bytes.size(), text))
            return {}; // a malformed text reads as empty; the values after it still count
        return text;
    }
    default:
        // String and LString payloads are Windows-1252 bytes.
        return Win1252::decode(bytes);
    }
}

QByteArray TXReader::AnsiBytes(TValueTag tag, QByteArrayView bytes)
{
    // Non-ANSI forms are decoded and then re-encoded, so characters outside Windows-1252 become
    // whatever Win1252::encode makes of them.
    if (tag != TValueTag::String && tag != TValueTag::LString)
        return Win1252::encode(DecodeText(tag, bytes));
    // The pointer comparison tells whether the view is m_longText itself; if so, the buffer is
    // moved out and m_longText is left empty.
    if (!m_longText.isEmpty() && bytes.data() == m_longText.constData())
        return std::exchange(m_longText, QByteArray()); // read for this value alone: no copy
    return bytes.toByteArray();
}

QString TXReader::ReadString()
{
    QByteArrayView bytes;
    const TValueTag tag = ReadTextBytes(bytes);
    return DecodeText(tag, bytes);
}

QByteArray TXReader::ReadAnsiString()
{
    QByteArrayView bytes;
    const TValueTag tag = ReadTextBytes(bytes);
    return AnsiBytes(tag, bytes);
}

QByteArray TXReader::ReadShortString()
{
    // No tag is read: the length byte is taken straight from the current position.
    const qsizetype length = TakeByte();
    return QByteArray(reinterpret_cast<const char*>(Take(length)), length);
}

void TXReader::SkipBytes(qsizetype count)
{
    if (count < 0)
        RaiseInvalidValue();
    while (count > 0) {
        // Chunks are capped at the buffer size because Take delivers at most that much per call;
        // skipped bytes are still read from the stream.
        const qsizetype chunk = qMin(count, m_capacity);
        Take(chunk);
        count -= chunk;
    }
}

void TXReader::SkipValue()
{
    SkipValue(0);
}

void TXReader::SkipValue(int depth)
{
    // depth counts the lists and collections entered; past kMaxNesting the value is refused
    // instead of recursing further.
    if (depth > kMaxNesting)
        RaiseInvalidValue();
    // The top bit of the tag byte is masked off before dispatch.
    const auto tag = static_cast<TValueTag>(TakeByte() & 0x7F);
    switch (tag) {
    case TValueTag::List:
        while (!EndOfList())
            SkipValue(depth + 1);
        // Steps over the Null tag that EndOfList peeked at.
        ++m_position;
        break;
    case TValueTag::Int8:
        SkipBytes(1);
        break;
    case TValueTag::Int16:
        SkipBytes(2);
        break;
    case TValueTag::Int32:
    case TValueTag::Single:
        SkipBytes(4);
        break;
    case TValueTag::Extended:
        SkipBytes(kExtendedSize);
        break;
    case TValueTag::String:
    case TValueTag::Ident:
        SkipBytes(TakeByte());
        break;
    case TValueTag::Binary:
    case TValueTag::LString:
    case TValueTag::Utf8String:
        SkipBytes(TakeLength());
        break;
    case TValueTag::Set:
        // A set is a run of length-prefixed entries ended by a zero length byte.
        for (qsizetype length = TakeByte(); length != 0; length = TakeByte())
            SkipBytes(length);
        break;
    case TValueTag::Collection:
        SkipCollection(depth + 1);
        break;
    case TValueTag::Currency:
    case TValueTag::Date:
    case TValueTag::Int64:
        SkipBytes(8);
        break;
    case TValueTag::WString: {
        const qint32 units = TakeInt32();
        if (units < 0)
            RaiseInvalidValue();
        SkipBytes(2 * static_cast<qsizetype>(units));
        break;
    }
    default:
        // Unknown tags also consume only their tag byte.
        break; // no payload
    }
}

void TXReader::SkipCollection(int depth)
{
    if (depth > kMaxNesting)
        RaiseInvalidValue();
    // Each item is an optional integer, a List tag, name and value pairs up to a Null, and that
    // Null; a final Null closes the collection.
    while (!EndOfList()) {
        const TValueTag next = NextValue();
        if (next == TValueTag::Int8 || next == TValueTag::Int16 || next == TValueTag::Int32)
            ReadInteger();
        SkipBytes(1); // the item's list tag
        while (!EndOfList()) {
            // Property names carry a one-byte length and no tag.
            SkipBytes(TakeByte()); // property name
            SkipValue(depth + 1);
        }
        ReadListEnd();
    }
    ReadListEnd();
}

} // namespace qn
