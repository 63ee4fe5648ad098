#pragma once

#include "wire/valuetag.h"

#include <QByteArrayView>
#include <QStringView>

#include <vector>

class QIODevice;

namespace qn {

// Buffer size of both sides of a record stream.
constexpr qsizetype kFilerBufferSize = 16384;

// Writes "TPF0" tagged values into a stream through a buffer; the stream sees whole buffers
// and, on FlushBuffer, the rest. Call FlushBuffer before looking at the stream: the
// destructor flushes too, but cannot report a failed write. A failed write raises
// EWriteError.
class TXWriter {
public:
    explicit TXWriter(QIODevice* stream, qsizetype bufferSize = kFilerBufferSize);
    ~TXWriter();
    TXWriter(const TXWriter&) = delete;
    TXWriter& operator=(const TXWriter&) = delete;

    void WriteSignature();
    void WriteListBegin();
    void WriteListEnd();
    // Smallest of the 1-, 2- and 4-byte forms; values beyond 32 bits take the 8-byte form.
    void WriteInteger(qint64 value);
    void WriteBoolean(bool value);
    void WriteFloat(long double value);
    // Plain ASCII as a short (up to 255 bytes) or long text, anything else as UTF-8.
    void WriteString(QStringView text);
    // ANSI bytes (Windows-1252), such as blob contents: as is when plain ASCII, else as the
    // UTF-8 of their characters.
    void WriteAnsiString(QByteArrayView bytes);
    // Standard UTF-8 bytes, written as WriteString writes the text they decode to; bytes that
    // are plain ASCII or already in the stream's UTF-8 form go out as they are.
    void WriteUtf8(QByteArrayView bytes);
    void WriteBuffer(const void* data, qsizetype count);
    void FlushBuffer();

private:
    void WriteTag(TValueTag tag) { WriteByte(static_cast<unsigned char>(tag)); }
    void WriteByte(unsigned char byte)
    {
        if (m_position == static_cast<qsizetype>(m_buffer.size()))
            FlushBuffer();
        m_buffer[m_position++] = static_cast<char>(byte);
    }
    void WriteLength(qsizetype length);
    // The tag and length of a plain ASCII text, then its bytes.
    void WriteAscii(QByteArrayView bytes);
    // Room for count more bytes in the buffer, or nullptr when they do not fit at all.
    char* Reserve(qsizetype count);

    QIODevice* m_stream;
    std::vector<char> m_buffer;
    qsizetype m_position = 0;
};

} // namespace qn
