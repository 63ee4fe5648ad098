#pragma once

#include <QByteArrayView>

namespace qn {

// A read position in bytes that never moves past their end. Reads beyond it are the
// caller's to refuse: check Remaining() first.
class TByteCursor {
public:
    explicit TByteCursor(QByteArrayView bytes) : m_bytes(bytes) { }

    qsizetype Position() const { return m_position; }
    qsizetype Remaining() const { return m_bytes.size() - m_position; }
    // Little-endian 32-bit integer; needs Remaining() >= 4.
    qint32 ReadInt32();
    // The next count bytes; needs 0 <= count <= Remaining().
    QByteArrayView Take(qsizetype count);
    QByteArrayView Bytes() const { return m_bytes; }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

} // namespace qn
