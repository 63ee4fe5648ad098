#include "datagate/engine/adsrowstore.h"

#include "datagate/engine/adsstatement.h"

#include <cstring>

namespace qn {
namespace {

// One byte of kind before each value; numbers follow in 8 bytes, text (UTF-8) and blobs
// as a 4-byte length and their bytes.
enum TStoredKind : char { skNull, skInteger, skFloat, skText, skBlob };

template <typename T> void AppendRaw(QByteArray& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

template <typename T> T TakeRaw(const char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(value));
    at += sizeof(value);
    return value;
}

} // namespace

void TAdsRowStore::Clear()
{
    m_bytes = QByteArray();
    m_starts = {};
    m_firstKinds.clear();
    m_columns = -1;
}

void TAdsRowStore::Append(const TAdsStatement& statement)
{
    if (m_columns < 0) {
        m_columns = statement.ColumnCount();
        m_firstKinds.assign(size_t(m_columns), QMetaType());
    }
    m_starts.push_back(m_bytes.size());
    for (int i = 0; i < m_columns; ++i) {
        QMetaType kind;
        switch (statement.ColumnKind(i)) {
        case TAdsStatement::TColumnKind::Integer:
            m_bytes.append(skInteger);
            AppendRaw(m_bytes, statement.ColumnInt64(i));
            kind = QMetaType::fromType<qint64>();
            break;
        case TAdsStatement::TColumnKind::Float:
            m_bytes.append(skFloat);
            AppendRaw(m_bytes, statement.ColumnDouble(i));
            kind = QMetaType::fromType<double>();
            break;
        case TAdsStatement::TColumnKind::Text:
        case TAdsStatement::TColumnKind::Blob: {
            const bool text = statement.ColumnKind(i) == TAdsStatement::TColumnKind::Text;
            const QByteArrayView bytes = statement.ColumnBytes(i);
            m_bytes.append(text ? skText : skBlob);
            AppendRaw(m_bytes, quint32(bytes.size()));
            m_bytes.append(bytes);
            // An empty blob reads as a null byte array, which names no kind.
            if (text || !bytes.isEmpty())
                kind = text ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
            break;
        }
        case TAdsStatement::TColumnKind::Null:
            m_bytes.append(skNull);
            break;
        }
        if (kind.isValid() && !m_firstKinds[size_t(i)].isValid())
            m_firstKinds[size_t(i)] = kind;
    }
}

QVariant TAdsRowStore::Decode(const char*& at) const
{
    switch (*at++) {
    case skInteger:
        return QVariant(TakeRaw<qint64>(at));
    case skFloat:
        return QVariant(TakeRaw<double>(at));
    case skText:
    case skBlob: {
        const bool text = at[-1] == skText;
        const auto size = qsizetype(TakeRaw<quint32>(at));
        const char* bytes = at;
        at += size;
        if (text)
            return QVariant(QString::fromUtf8(bytes, size));
        return QVariant(size == 0 ? QByteArray() : QByteArray(bytes, size)); // as SQLite gives an empty blob
    }
    default:
        return QVariant();
    }
}

QVector<QVariant> TAdsRowStore::Row(int row) const
{
    QVector<QVariant> values;
    values.reserve(m_columns);
    const char* at = m_bytes.constData() + m_starts.at(size_t(row));
    for (int i = 0; i < m_columns; ++i)
        values.append(Decode(at));
    return values;
}

QVariant TAdsRowStore::Value(int row, int column) const
{
    const char* at = m_bytes.constData() + m_starts.at(size_t(row));
    for (int i = 0; i < column; ++i) {
        switch (*at++) {
        case skInteger:
        case skFloat:
            at += 8;
            break;
        case skText:
        case skBlob: {
            const auto size = TakeRaw<quint32>(at);
            at += size;
            break;
        }
        default:
            break;
        }
    }
    return Decode(at);
}

QMetaType TAdsRowStore::FirstKind(int column) const
{
    return column >= 0 && size_t(column) < m_firstKinds.size() ? m_firstKinds[size_t(column)] : QMetaType();
}

} // namespace qn
