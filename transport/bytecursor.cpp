/*
 * Reads from a byte view by moving a position forward. Each read asserts that enough bytes remain,
 * so callers check Remaining() before reading.
 */
#include "transport/bytecursor.h"

#include "transport/littleendian.h"

namespace qn {

qint32 TByteCursor::ReadInt32()
{
    Q_ASSERT(Remaining() >= 4);
    const qint32 value = Int32LE(m_bytes.data() + m_position);
    m_position += 4;
    return value;
}

QByteArrayView TByteCursor::Take(qsizetype count)
{
    Q_ASSERT(count >= 0 && count <= Remaining());
    const QByteArrayView part = m_bytes.sliced(m_position, count);
    m_position += count;
    return part;
}

} // namespace qn
