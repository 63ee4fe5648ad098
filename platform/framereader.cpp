/*
 * Frames carry the payload length as a little-endian 32-bit value in the header, followed by the
 * payload; EncodeFrame builds one. TFrameReader collects fed bytes, tells how many payload bytes
 * the current frame still lacks, and splits off complete frames. A length above the cap fails the
 * reader for good.
 */
#include "platform/framereader.h"

#include <QtEndian>

namespace qn {

QByteArray EncodeFrame(const QByteArray& payload)
{
    QByteArray frame(kFrameHeaderBytes, Qt::Uninitialized);
    // A 3-byte payload gives a header starting with 03 00 00 00.
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

void TFrameReader::feed(const char* data, qsizetype size)
{
    if (m_failed || size <= 0)
        return;
    // Drop consumed bytes before growing, so a long stream of small frames stays small.
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(data, size);
}

qsizetype TFrameReader::missingBytes() const
{
    if (m_failed || pendingBytes() < kFrameHeaderBytes)
        return 0;
    // The header is only read here, not consumed. For a length of 10 with 6 payload bytes
    // buffered, 4 are missing.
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
    // Compared as 64-bit values on both sides, so neither value is narrowed to the other's type.
    if (static_cast<quint64>(length) > static_cast<quint64>(m_cap)) {
        // From here on, feed ignores input and next keeps returning TooLarge.
        m_failed = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::TooLarge;
    }
    if (pendingBytes() - kFrameHeaderBytes < static_cast<qsizetype>(length))
        return Status::NeedMore;
    *frame = m_buffer.mid(m_offset + kFrameHeaderBytes, length);
    // Consumed bytes stay in the buffer until feed compacts it or the buffer empties below.
    m_offset += kFrameHeaderBytes + length;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Status::Frame;
}

} // namespace qn
