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
// with the bytes actually received, never with a length claimed in a header, unless the
// owner has budgeted that length and asks for it (reserveFrame).
class TFrameReader {
public:
    enum class Status { NeedMore, Frame, TooLarge };

    explicit TFrameReader(qsizetype cap = kMaxFrameBytes) : m_cap(cap) {}

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    // Receiving straight into the buffer: room for up to size more bytes, of which commit()
    // keeps the ones actually received.
    char* prepare(qsizetype size);
    void commit(qsizetype received);
    // How much the next receive should ask for: the rest of the current frame (in slices),
    // or a small read while its header is incomplete.
    qsizetype wanted() const;

    // Takes the next complete frame. TooLarge is final: the stream cannot be resynchronised.
    Status next(QByteArray* frame);

    qsizetype cap() const { return m_cap; }
    // Bytes received but not yet returned as a frame.
    qsizetype pendingBytes() const { return m_buffer.size() - m_offset; }
    // Payload bytes still missing for the frame being read; 0 when no header is complete.
    qsizetype missingBytes() const;
    // Payload length announced by the frame being read; -1 while its header is incomplete.
    qsizetype announcedBytes() const;
    // A whole frame (or a refusal) is ready for next().
    bool ready() const;
    // Sizes the buffer for the whole frame being read at once, so it never grows in steps.
    void reserveFrame();

private:
    void compact();

    qsizetype m_cap;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    qsizetype m_committed = 0; // buffer size before prepare()
    bool m_failed = false;
};

} // namespace qn
