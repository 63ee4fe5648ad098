/*
 * Reads little-endian integers, length-prefixed byte blocks and UTF-16LE texts from a byte array
 * at a moving position, and writes the same encodings so that the reader takes them back. Each
 * read checks remaining() before it touches a byte. The prefixed reads (bytes, text) reset the
 * position when the prefix can be read but the body does not fit. raw and since both go through
 * part, which either copies the bytes or shares the buffer's storage.
 */
#include "wire/bytereader.h"

#include <QtEndian>

namespace qn {

bool TByteReader::u8(quint8* value)
{
    if (remaining() < 1)
        return false;
    *value = static_cast<quint8>(m_bytes.at(m_pos++));
    return true;
}

bool TByteReader::u32(quint32* value)
{
    if (remaining() < 4)
        return false;
    *value = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
    m_pos += 4;
    return true;
}

QByteArray TByteReader::part(qsizetype from, qsizetype n) const
{
    // Example with a 100-byte buffer: from 40 with n 60 gives 40 + 60 == 100 and 120 >= 100, so
    // the part is shared; from 51 with n 49 ends at the buffer's end, but 98 < 100, so it is
    // copied.
    const bool tail = from + n == m_bytes.size() && 2 * n >= m_bytes.size();
    // A second reference to the same storage whose data pointer and size can be moved without
    // touching m_bytes.
    QByteArray shared = m_bytes;
    QByteArray::DataPointer& data = shared.data_ptr();
    if (n == 0)
        return m_bytes.mid(from, 0);
    if (!tail || data.d == nullptr) // a deep copy: raw data given to the reader may go away
        return QByteArray(m_bytes.constData() + from, n);
    // Still ended by the buffer's own terminating zero; a change to it detaches as usual.
    data.ptr += from;
    data.size = n;
    return shared;
}

QByteArray TByteReader::raw(qsizetype n)
{
    if (n < 0 || remaining() < n)
        return {};
    QByteArray bytes = part(m_pos, n);
    m_pos += n;
    return bytes;
}

bool TByteReader::skip(qsizetype n)
{
    if (n < 0 || remaining() < n)
        return false;
    m_pos += n;
    return true;
}

bool TByteReader::expect(QByteArrayView expected)
{
    if (remaining() < expected.size() || QByteArrayView(m_bytes).sliced(m_pos, expected.size()) != expected)
        return false;
    m_pos += expected.size();
    return true;
}

bool TByteReader::bytes(QByteArray* value)
{
    const qsizetype start = m_pos;
    quint32 length = 0;
    // The length is compared in 64 bits so that a prefix near 2^32 is not cut down. On refusal the
    // four prefix bytes are given back too.
    if (!u32(&length) || length > static_cast<quint64>(remaining())) {
        m_pos = start;
        return false;
    }
    *value = raw(length);
    return true;
}

bool TByteReader::text(QString* value)
{
    const qsizetype start = m_pos;
    quint32 units = 0;
    // The doubling is done in 64 bits: a prefix of 0x80000000 units gives 2^32 bytes, which is
    // more than remains, instead of wrapping to 0.
    if (!u32(&units) || static_cast<quint64>(units) * 2 > static_cast<quint64>(remaining())) {
        m_pos = start;
        return false;
    }
    // Left uninitialized because the conversion below fills every unit.
    QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
    if (units > 0) // writing into the shared empty text would allocate
        qFromLittleEndian<quint16>(m_bytes.constData() + m_pos, units, text.data());
    m_pos += 2 * static_cast<qsizetype>(units);
    *value = std::move(text);
    return true;
}

// Grows the output by n bytes and gives where they go.
char* TByteWriter::extend(qsizetype n)
{
    const qsizetype at = m_out.size();
    m_out.resize(at + n);
    return m_out.data() + at;
}

void TByteWriter::u32(quint32 value)
{
    qToLittleEndian<quint32>(value, extend(4));
}

void TByteWriter::bytes(const QByteArray& value)
{
    // The prefix is the size cut to 32 bits, which reader.bytes reads back.
    u32(static_cast<quint32>(value.size()));
    m_out.append(value);
}

void TByteWriter::text(const QString& value)
{
    // One resize for the prefix and all units, filled in place afterwards.
    char* out = extend(4 + 2 * value.size());
    qToLittleEndian<quint32>(static_cast<quint32>(value.size()), out);
    qToLittleEndian<quint16>(value.utf16(), value.size(), out + 4);
}

} // namespace qn
