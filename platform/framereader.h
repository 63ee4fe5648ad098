#pragma once

#include <QByteArray>

namespace qn {

// Frames on a local channel: a 32-bit little-endian payload length, then the payload.
// A frame longer than the cap is refused; the cap holds the largest service container
// (5242880 bytes) with room for the message around it.
constexpr qsizetype kMaxFrameBytes = 16 * 1024 * 1024;
constexpr qsizetype kFrameHeaderBytes = 4;

QByteArray EncodeFrame(const QByteArray& payload);

// Collects bytes as they arrive and cuts them into frames. One read may hold part of a
// frame or several frames; nothing here assumes one read is one message. Memory grows only
// with the bytes actually received, never with a length claimed in a header.
class TFrameReader {
public:
    enum class Status { NeedMore, Frame, TooLarge };

    explicit TFrameReader(qsizetype cap = kMaxFrameBytes) : m_cap(cap) {}

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }

    // Takes the next complete frame. TooLarge is final: the stream cannot be resynchronised.
    Status next(QByteArray* frame);

    qsizetype cap() const { return m_cap; }
    // Bytes received but not yet returned as a frame.
    qsizetype pendingBytes() const { return m_buffer.size() - m_offset; }
    // Payload bytes still missing for the frame being read; 0 when no header is complete.
    qsizetype missingBytes() const;

private:
    qsizetype m_cap;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_failed = false;
};

} // namespace qn
