#pragma once

#include "foundation/base/exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qn {

// Raised when a stream cannot grow or a file cannot be written.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A growable block of bytes with a size, a read/write position and a capacity, as the class
// library's memory stream. Writing past the end grows it (a gap is zero-filled); the
// capacity is rounded up to the granularity except when a request equals the current size;
// capacity 0 frees the block. Sizes above 2 GiB - 1 (the library's limit) or a failed
// allocation raise EStreamError. Positions never go below 0.
class TMemoryStream {
public:
    TMemoryStream() = default;
    virtual ~TMemoryStream() = default;

    qint64 Read(void* buffer, qint64 count);
    QByteArray Read(qint64 count);
    qint64 Write(const void* buffer, qint64 count);
    qint64 Write(QByteArrayView bytes) { return Write(bytes.data(), bytes.size()); }
    qint64 Seek(qint64 offset, TSeekOrigin origin);

    qint64 Position() const { return m_position; }
    void SetPosition(qint64 position) { Seek(position, TSeekOrigin::soBeginning); }
    qint64 Size() const { return m_size; }
    // A position beyond the new size moves to the end.
    void SetSize(qint64 size);
    qint64 Capacity() const { return m_block.size(); }
    void Clear();

    const char* Memory() const { return m_block.constData(); }
    QByteArray Bytes() const { return m_block.left(m_size); }

    // Writes the whole content into a new file (replaced atomically).
    void SaveToFile(const QString& fileName) const;
    // Writes the whole content into the target at its position.
    void SaveToStream(TMemoryStream& target) const;
    // The whole source from its start; the size becomes the source's size.
    void LoadFromStream(const TMemoryStream& source);

protected:
    // The capacity to allocate for a request; subclasses set the growth rule.
    virtual qint64 Realloc(qint64 requested) const;
    qint64 RoundedCapacity(qint64 requested, qint64 granularity) const;

private:
    void SetCapacity(qint64 requested);

    QByteArray m_block;
    qint64 m_size = 0;
    qint64 m_position = 0;
};

} // namespace qn
