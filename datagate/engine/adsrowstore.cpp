/*
 * Packs the rows of a query result into one growing byte buffer and turns them back into variants
 * only when they are read. Append takes each column of the statement's current row through
 * ColumnValue, writes a kind byte and its payload at the end of the buffer through Grow, and
 * BeginRow records where the row starts in m_starts. TAdsStoredRow later walks those bytes in the
 * same order through Next. While some column still lacks a kind, each appended value goes to
 * NoteFirstKind, which keeps the first value that is not null for each column. Restart keeps the
 * buffer's memory for the next result, while Clear frees it.
 */
#include "datagate/engine/adsrowstore.h"

#include "datagate/engine/adsstatement.h"

#include <cstring>

namespace qn {
namespace {

// One byte of kind before each value; numbers follow in 8 bytes, text (UTF-8) and blobs
// as a 4-byte length and their bytes.
using TKind = TAdsStoredValue::TKind;

// Copies with memcpy instead of casting the pointer, because packed values sit at any byte offset
// and are not aligned for T; the cursor then moves past the value.
template <typename T> T TakeRaw(const char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(value));
    at += sizeof(value);
    return value;
}

} // namespace

// Text is decoded into a new QString and blob bytes are copied, so the variant stays valid after
// the store changes.
QVariant TAdsStoredValue::ToVariant() const
{
    switch (kind) {
    case TKind::Integer:
        return QVariant(integer);
    case TKind::Float:
        return QVariant(real);
    case TKind::Text:
        return QVariant(QString::fromUtf8(bytes));
    case TKind::Blob:
        return QVariant(bytes.isEmpty() ? QByteArray() : bytes.toByteArray()); // as SQLite gives an empty blob
    default:
        return QVariant();
    }
}

// Moves m_at by exactly what Append wrote for this kind: 8 bytes for a number, a 4-byte length
// plus that many bytes for text or a blob, and nothing for a null. For example, the text "Roth"
// takes 1 + 4 + 4 = 9 bytes. The returned bytes point into the store and are not copied.
TAdsStoredValue TAdsStoredRow::Next()
{
    TAdsStoredValue value;
    value.kind = static_cast<TKind>(*m_at++);
    switch (value.kind) {
    case TKind::Integer:
        value.integer = TakeRaw<qint64>(m_at);
        break;
    case TKind::Float:
        value.real = TakeRaw<double>(m_at);
        break;
    case TKind::Text:
    case TKind::Blob: {
        const auto size = qsizetype(TakeRaw<quint32>(m_at));
        value.bytes = QByteArrayView(m_at, size);
        m_at += size;
        break;
    }
    default:
        break;
    }
    return value;
}

// count must not be more than the row holds, since Next does no bounds check.
QVector<QVariant> TAdsStoredRow::Values(int count)
{
    QVector<QVariant> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(Next().ToVariant());
    return values;
}

// Unlike Restart, this also frees the buffer and the capacity of m_starts. m_columns = -1 lets the
// next row set a new column count.
void TAdsRowStore::Clear()
{
    m_bytes = QByteArray();
    m_used = 0;
    m_starts = {};
    m_firstKinds.clear();
    m_kindsMissing = 0;
    m_columns = -1;
}

void TAdsRowStore::Restart()
{
    m_used = 0;
    m_starts.clear();
    m_firstKinds.clear();
    m_kindsMissing = 0;
    m_columns = -1;
}

// Only ever grows the buffer. m_used is left alone, so nothing counts as written yet.
void TAdsRowStore::Reserve(qsizetype bytes, int rows)
{
    if (bytes > m_bytes.size())
        m_bytes.resize(bytes);
    m_starts.reserve(size_t(rows));
}

// The first row after Clear or Restart sets the column count. Later calls ignore columns, and both
// Append and AppendNulls then write m_columns values.
void TAdsRowStore::BeginRow(int columns)
{
    if (m_columns < 0) {
        m_columns = columns;
        m_firstKinds.assign(size_t(m_columns), QMetaType());
        m_kindsMissing = m_columns;
    }
    m_starts.push_back(size_t(m_used));
}

// Doubling keeps the copying over many appends linear. When doubling is not enough, for example an
// empty buffer (0 × 2 = 0) that needs 9 bytes, the size becomes m_used + count. A resize may move
// the bytes, so any TAdsStoredRow taken earlier must not be used after it.
void TAdsRowStore::Enlarge(qsizetype count)
{
    m_bytes.resize(qMax(2 * m_bytes.size(), m_used + count));
}

// The first value that names a kind wins and later values of the column are ignored.
// m_kindsMissing counts down so that Append can stop calling this once every column has a kind.
void TAdsRowStore::NoteFirstKind(int column, TKind kind, bool empty)
{
    QMetaType& first = m_firstKinds[size_t(column)];
    if (first.isValid())
        return;
    switch (kind) {
    case TKind::Integer:
        first = QMetaType::fromType<qint64>();
        break;
    case TKind::Float:
        first = QMetaType::fromType<double>();
        break;
    case TKind::Text:
        first = QMetaType::fromType<QString>();
        break;
    case TKind::Blob: // an empty blob reads as a null byte array, which names no kind
        if (!empty)
            first = QMetaType::fromType<QByteArray>();
        break;
    case TKind::Null:
        break;
    }
    if (first.isValid())
        --m_kindsMissing;
}

void TAdsRowStore::Append(const TAdsStatement& statement, int firstColumn)
{
    using TColumnKind = TAdsStatement::TColumnKind;
    BeginRow(statement.ColumnCount() - firstColumn);
    for (int i = 0; i < m_columns; ++i) {
        const TAdsStatement::TColumnValue value = statement.ColumnValue(firstColumn + i);
        TKind kind = TKind::Null;
        switch (value.kind) {
        case TColumnKind::Integer: {
            kind = TKind::Integer;
            char* at = Grow(1 + 8);
            *at = char(kind);
            std::memcpy(at + 1, &value.integer, 8);
            break;
        }
        case TColumnKind::Float: {
            kind = TKind::Float;
            char* at = Grow(1 + 8);
            *at = char(kind);
            std::memcpy(at + 1, &value.real, 8);
            break;
        }
        case TColumnKind::Text:
        case TColumnKind::Blob: {
            kind = value.kind == TColumnKind::Text ? TKind::Text : TKind::Blob;
            const auto size = quint32(value.bytes.size());
            char* at = Grow(1 + 4 + value.bytes.size());
            *at = char(kind);
            std::memcpy(at + 1, &size, 4);
            // Empty text or an empty blob writes only its zero length, and memcpy is not called
            // with a source pointer that may be null.
            if (size > 0)
                std::memcpy(at + 5, value.bytes.data(), size);
            break;
        }
        case TColumnKind::Null:
            *Grow(1) = char(kind);
            break;
        }
        // Once every column has a kind, this check skips NoteFirstKind for the rest of the result.
        if (m_kindsMissing > 0)
            NoteFirstKind(i, kind, value.bytes.isEmpty());
    }
}

void TAdsRowStore::AppendNulls(int count)
{
    BeginRow(count);
    // A null takes one byte, so a row of nulls is m_columns bytes of the Null kind, and Next reads
    // each one back as a null.
    std::memset(Grow(m_columns), char(TKind::Null), size_t(m_columns));
}

// Walks the row from its start, so reading column n first skips n values.
QVariant TAdsRowStore::Value(int row, int column) const
{
    TAdsStoredRow values = Row(row);
    for (int i = 0; i < column; ++i)
        values.Next();
    return values.Next().ToVariant();
}

// A column out of range gives an unknown QMetaType; before the first row, that is every column.
QMetaType TAdsRowStore::FirstKind(int column) const
{
    return column >= 0 && size_t(column) < m_firstKinds.size() ? m_firstKinds[size_t(column)] : QMetaType();
}

} // namespace qn
