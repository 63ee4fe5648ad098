/*
 * Encodes frames as a 4-byte little-endian length plus payload, and cuts a received byte stream
 * back into such frames. Bytes arrive either through feed(), which copies them, or through
 * prepare()/commit(), which lets the caller read straight into the buffer's tail. next() then
 * takes complete frames off at m_offset. Consumed bytes stay in front of m_offset until compact()
 * drops them before the buffer grows again. A header that announces more than the cap puts the
 * reader into a failed state that discards everything and lasts.
 */
#include "platform/channel/framereader.h"

#include <QtEndian>

#include <cstring>

namespace qn {

QByteArray EncodeFrame(const QByteArray& payload)
{
    QByteArray frame(kFrameHeaderBytes + payload.size(), Qt::Uninitialized);
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), frame.data());
    std::memcpy(frame.data() + kFrameHeaderBytes, payload.constData(), payload.size());
    return frame;
}

namespace {
constexpr qsizetype kHeaderRead = 4096;
constexpr qsizetype kMaxRead = 1024 * 1024;
} // namespace

void TFrameReader::compact()
{
    // Drop consumed bytes before growing, so a long stream of small frames stays small.
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}

void TFrameReader::feed(const char* data, qsizetype size)
{
    if (m_failed || size <= 0)
        return;
    compact();
    m_buffer.append(data, size);
}

char* TFrameReader::prepare(qsizetype size)
{
    compact();
    // prepare and commit must pair: commit resizes relative to the size recorded here, so a short
    // or negative received count drops the unused room.
    m_committed = m_buffer.size();
    m_buffer.resize(m_committed + size);
    return m_buffer.data() + m_committed;
}

void TFrameReader::commit(qsizetype received)
{
    m_buffer.resize(m_committed + qMax<qsizetype>(0, received));
}

qsizetype TFrameReader::wanted() const
{
    const qsizetype missing = missingBytes();
    // Example: with 1,500,000 bytes missing the ask is 1 MiB; with the header incomplete it is a
    // 4096-byte read.
    return missing > 0 ? qMin(missing, kMaxRead) : kHeaderRead;
}

qsizetype TFrameReader::announcedBytes() const
{
    if (pendingBytes() < kFrameHeaderBytes)
        return -1;
    return static_cast<qsizetype>(qFromLittleEndian<quint32>(m_buffer.constData() + m_offset));
}

bool TFrameReader::ready() const
{
    const qsizetype announced = announcedBytes();
    // A frame over the cap counts as ready, so next() can report TooLarge without waiting for
    // bytes that would never be kept.
    return m_failed || (announced >= 0 && (announced > m_cap || pendingBytes() - kFrameHeaderBytes >= announced));
}

void TFrameReader::reserveFrame()
{
    const qsizetype announced = announcedBytes();
    if (!m_failed && announced >= 0 && announced <= m_cap)
        m_buffer.reserve(m_offset + kFrameHeaderBytes + announced);
}

qsizetype TFrameReader::missingBytes() const
{
    if (m_failed || pendingBytes() < kFrameHeaderBytes)
        return 0;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_offset);
    const qsizetype have = pendingBytes() - kFrameHeaderBytes;
    return qMax<qsizetype>(0, static_cast<qsizetype>(length) - have);
}

TFrameReader::Status TFrameReader::next(QByteArray* frame)
{
    if (m_failed)
        return Status::TooLarge;
    if (pendingBytes() < kFrameHeaderBytes)
        return Status::NeedMore;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_offset);
    if (static_cast<quint64>(length) > static_cast<quint64>(m_cap)) {
        m_failed = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::TooLarge;
    }
    if (pendingBytes() - kFrameHeaderBytes < static_cast<qsizetype>(length))
        return Status::NeedMore;
    if (m_offset == 0 && m_buffer.size() == kFrameHeaderBytes + static_cast<qsizetype>(length)) {
        // The buffer is this one frame: hand it over instead of copying it.
        *frame = std::move(m_buffer);
        frame->remove(0, kFrameHeaderBytes);
        m_buffer = QByteArray();
        return Status::Frame;
    }
    *frame = m_buffer.mid(m_offset + kFrameHeaderBytes, length);
    m_offset += kFrameHeaderBytes + length;
    // Resetting on an exact end keeps the next frame at offset 0, where next() can hand the buffer
    // over without copying.
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Status::Frame;
}

} // namespace qn
