#include "datagate/engine/adsrowstore.h"

#include "datagate/engine/adsstatement.h"

#include <cstring>

namespace qn {
namespace {

// One byte of kind before each value; numbers follow in 8 bytes, text (UTF-8) and blobs
// as a 4-byte length and their bytes.
using TKind = TAdsStoredValue::TKind;

template <typename T> void AppendRaw(std::vector<char>& bytes, T value)
{
    const auto* raw = reinterpret_cast<const char*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(value));
}

template <typename T> T TakeRaw(const char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(value));
    at += sizeof(value);
    return value;
}

} // namespace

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

QVector<QVariant> TAdsStoredRow::Values(int count)
{
    QVector<QVariant> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(Next().ToVariant());
    return values;
}

void TAdsRowStore::Clear()
{
    m_bytes = {};
    m_starts = {};
    m_firstKinds.clear();
    m_columns = -1;
}

void TAdsRowStore::BeginRow(int columns)
{
    if (m_columns < 0) {
        m_columns = columns;
        m_firstKinds.assign(size_t(m_columns), QMetaType());
    }
    m_starts.push_back(m_bytes.size());
}

void TAdsRowStore::Append(const TAdsStatement& statement, int firstColumn)
{
    BeginRow(statement.ColumnCount() - firstColumn);
    for (int i = 0; i < m_columns; ++i) {
        const int column = firstColumn + i;
        QMetaType kind;
        switch (statement.ColumnKind(column)) {
        case TAdsStatement::TColumnKind::Integer:
            m_bytes.push_back(char(TKind::Integer));
            AppendRaw(m_bytes, statement.ColumnInt64(column));
            kind = QMetaType::fromType<qint64>();
            break;
        case TAdsStatement::TColumnKind::Float:
            m_bytes.push_back(char(TKind::Float));
            AppendRaw(m_bytes, statement.ColumnDouble(column));
            kind = QMetaType::fromType<double>();
            break;
        case TAdsStatement::TColumnKind::Text:
        case TAdsStatement::TColumnKind::Blob: {
            const bool text = statement.ColumnKind(column) == TAdsStatement::TColumnKind::Text;
            const QByteArrayView bytes = statement.ColumnBytes(column);
            m_bytes.push_back(char(text ? TKind::Text : TKind::Blob));
            AppendRaw(m_bytes, quint32(bytes.size()));
            m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
            // An empty blob reads as a null byte array, which names no kind.
            if (text || !bytes.isEmpty())
                kind = text ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
            break;
        }
        case TAdsStatement::TColumnKind::Null:
            m_bytes.push_back(char(TKind::Null));
            break;
        }
        if (kind.isValid() && !m_firstKinds[size_t(i)].isValid())
            m_firstKinds[size_t(i)] = kind;
    }
}

void TAdsRowStore::AppendNulls(int count)
{
    BeginRow(count);
    m_bytes.insert(m_bytes.end(), size_t(m_columns), char(TKind::Null));
}

QVariant TAdsRowStore::Value(int row, int column) const
{
    TAdsStoredRow values = Row(row);
    for (int i = 0; i < column; ++i)
        values.Next();
    return values.Next().ToVariant();
}

QMetaType TAdsRowStore::FirstKind(int column) const
{
    return column >= 0 && size_t(column) < m_firstKinds.size() ? m_firstKinds[size_t(column)] : QMetaType();
}

} // namespace qn
