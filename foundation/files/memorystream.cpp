/*
 * Keeps the bytes in one QByteArray whose size is the capacity, with the logical size and the
 * position held apart. Writes and SetSize grow through SetCapacity, which asks the virtual Realloc
 * for the rounded capacity, so subclasses change only the growth rule; a capacity of 0 frees the
 * block. Passing the size limit or a failed allocation ends in EStreamError.
 */
#include "foundation/files/memorystream.h"

#include <QSaveFile>

#include <cstring>
#include <new>

namespace qn {

namespace {

constexpr qint64 kMaxSize = 0x7FFFFFFF;
constexpr qint64 kMemoryDelta = 8192;

[[noreturn]] void outOfMemory()
{
    throw EStreamError(QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich"));
}

} // namespace

qint64 TMemoryStream::Read(void* buffer, qint64 count)
{
    // A position past the end, left by a seek, reads nothing rather than a negative count.
    const qint64 available = std::max<qint64>(0, m_size - m_position);
    const qint64 n = std::clamp<qint64>(count, 0, available);
    if (n > 0) {
        std::memcpy(buffer, m_block.constData() + m_position, size_t(n));
        m_position += n;
    }
    return n;
}

QByteArray TMemoryStream::Read(qint64 count)
{
    const qint64 available = std::max<qint64>(0, m_size - m_position);
    QByteArray bytes(qsizetype(std::clamp<qint64>(count, 0, available)), Qt::Uninitialized);
    Read(bytes.data(), bytes.size());
    return bytes;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = m_position + count;
    // Checked before any change, so a refused write leaves size, position and bytes as they were.
    if (end > kMaxSize)
        outOfMemory();
    if (end > m_size) {
        if (end > Capacity())
            SetCapacity(end);
        // Example: size 5, seek to 8, write 1 byte: bytes 5 to 7 are zeroed before the copy.
        if (m_position > m_size) // the gap left by a seek beyond the end
            std::memset(m_block.data() + m_size, 0, size_t(m_position - m_size));
        m_size = end;
    }
    std::memcpy(m_block.data() + m_position, buffer, size_t(count));
    m_position = end;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? m_position : m_size;
    // The sum is clamped to 0 and kMaxSize, so a seek never fails; a write from there can still
    // raise.
    m_position = std::clamp<qint64>(base + offset, 0, kMaxSize);
    return m_position;
}

void TMemoryStream::SetSize(qint64 size)
{
    if (size < 0 || size > kMaxSize)
        outOfMemory();
    const qint64 oldSize = m_size;
    // SetCapacity runs while m_size still holds the old size, so asking for exactly the old size
    // gives an unrounded capacity.
    SetCapacity(size);
    if (size > oldSize)
        std::memset(m_block.data() + oldSize, 0, size_t(size - oldSize));
    m_size = size;
    if (m_position > size)
        m_position = size;
}

void TMemoryStream::Clear()
{
    m_block = QByteArray();
    m_size = 0;
    m_position = 0;
}

void TMemoryStream::SaveToFile(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_block.constData(), m_size) != m_size || !file.commit())
        throw EStreamError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(fileName));
}

void TMemoryStream::SaveToStream(TMemoryStream& target) const
{
    target.Write(m_block.constData(), m_size);
}

void TMemoryStream::LoadFromStream(const TMemoryStream& source)
{
    const QByteArray bytes = source.Bytes(); // also right when source is this stream
    SetSize(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(m_block.data(), bytes.constData(), size_t(bytes.size()));
}

qint64 TMemoryStream::Realloc(qint64 requested) const
{
    return RoundedCapacity(requested, kMemoryDelta);
}

qint64 TMemoryStream::RoundedCapacity(qint64 requested, qint64 granularity) const
{
    // With granularity 8192, 1 becomes 8192 and 8193 becomes 16384; 0 and a request equal to the
    // size stay as they are.
    if (requested > 0 && requested != m_size)
        return (requested + granularity - 1) / granularity * granularity;
    return requested;
}

void TMemoryStream::SetCapacity(qint64 requested)
{
    const qint64 capacity = Realloc(requested);
    if (capacity == Capacity())
        return;
    // Zero drops the block instead of keeping an empty allocation.
    if (capacity == 0) {
        m_block = QByteArray();
        return;
    }
    try {
        m_block.resize(qsizetype(capacity));
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

} // namespace qn
