#pragma once

#include "wire/xwriter.h"
#include "wire/valuetag.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace qn {

// Reads "TPF0" tagged values from a stream through a buffer. Every length taken from the
// stream is checked against what the stream still holds before anything is allocated, and
// nested lists are skipped only down to kMaxNesting levels. Errors raise EReadError:
// "SReadError" when the stream ends early, "TXReader.EReadError: SInvalidPropertyValue" for
// an unexpected tag or a negative length, "TXReader.EReadError: SInvalidImage" for a wrong
// signature. A malformed UTF-8 text reads as an empty text. Destroying the reader moves the stream back to just
// after the last value read.
class TXReader {
public:
    static constexpr int kMaxNesting = 32;

    explicit TXReader(QIODevice* stream, qsizetype bufferSize = kFilerBufferSize);
    ~TXReader();
    TXReader(const TXReader&) = delete;
    TXReader& operator=(const TXReader&) = delete;

    void ReadSignature();
    TValueTag ReadValue() { return static_cast<TValueTag>(TakeByte()); }
    TValueTag NextValue()
    {
        const TValueTag tag = ReadValue();
        --m_position;
        return tag;
    }
    bool EndOfList() { return NextValue() == TValueTag::Null; }
    void ReadListBegin();
    void ReadListEnd();
    qint32 ReadInteger(); // tags 2, 3, 4
    qint64 ReadInt64(); // also tag 19
    long double ReadFloat(); // tag 5 or any integer tag
    // Never fails: any tag but 9 is false; only the tag is consumed.
    bool ReadBoolean() { return ReadValue() == TValueTag::True; }
    // Any text form (6, 12 ANSI; 18 UTF-16; 20 UTF-8) as text.
    QString ReadString();
    // Any text form as ANSI (Windows-1252) bytes; ANSI forms come back byte for byte.
    QByteArray ReadAnsiString();
    // A text value undecoded: returns its tag and points bytes at its payload (UTF-16LE for
    // tag 18), valid until the next read. Other tags are refused as ReadString refuses them.
    TValueTag ReadTextBytes(QByteArrayView& bytes)
    {
        // A short ANSI text whole in the buffer, the common case, read here.
        const qsizetype buffered = m_count - m_position;
        if (buffered >= 2 && m_buffer[m_position] == static_cast<unsigned char>(TValueTag::String)) {
            const qsizetype length = m_buffer[m_position + 1];
            if (buffered - 2 >= length) {
                bytes = QByteArrayView(reinterpret_cast<const char*>(m_buffer.get() + m_position + 2), length);
                m_position += 2 + length;
                return TValueTag::String;
            }
        }
        return ReadAnyTextBytes(bytes);
    }
    // The text or ANSI bytes of a payload from ReadTextBytes; malformed UTF-8 gives empty.
    static QString DecodeText(TValueTag tag, QByteArrayView bytes);
    QByteArray AnsiBytes(TValueTag tag, QByteArrayView bytes);
    QByteArray ReadShortString(); // 1-byte length and bytes, no tag
    void SkipValue();
    void SkipBytes(qsizetype count);

    // Bytes still to read, counting the buffer; -1 when the stream cannot tell.
    qint64 Remaining() const;

private:
    TValueTag ReadAnyTextBytes(QByteArrayView& bytes);
    [[noreturn]] void RaiseReadError() const;
    [[noreturn]] void RaiseInvalidValue() const;
    // Steps back onto the tag just read, skips its value and raises SInvalidPropertyValue.
    [[noreturn]] void RejectTag();
    // Makes count bytes (at most the buffer size) available in the buffer and consumes them.
    const unsigned char* Take(qsizetype count);
    unsigned char TakeByte() { return m_position < m_count ? m_buffer[m_position++] : *Take(1); }
    qint32 TakeInt32();
    qsizetype TakeLength(); // 4-byte length, refused when negative or beyond the stream
    QByteArray ReadBlock(qsizetype count);
    void SkipValue(int depth);
    void SkipCollection(int depth);
    bool Refill(qsizetype wanted);

    QIODevice* m_stream;
    qsizetype m_capacity;
    std::unique_ptr<unsigned char[]> m_buffer; // not cleared: only bytes read into it are used
    QByteArray m_longText; // a text payload longer than the buffer, until the next read
    qsizetype m_position = 0;
    qsizetype m_count = 0;
};

} // namespace qn
