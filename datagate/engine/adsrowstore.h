#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QVariant>
#include <QVector>

#include <vector>

namespace qn {

class TAdsStatement;

// One value of a stored row, read in place: its kind, then its number or its bytes (text in
// UTF-8). The bytes stay valid while the store holds the row.
struct TAdsStoredValue {
    enum class TKind : char { Null, Integer, Float, Text, Blob };
    TKind kind = TKind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;

    // The value as the statement's Column gives it.
    QVariant ToVariant() const;
};

// The packed values of one row, read one after the other. Empty when there is no row.
class TAdsStoredRow {
public:
    TAdsStoredRow() = default;
    explicit TAdsStoredRow(const char* at) : m_at(at) {}
    bool IsEmpty() const { return m_at == nullptr; }
    // The next value of the row; reading past its last value is the caller's fault.
    TAdsStoredValue Next();
    // The first count values as variants (the rest of the row left unread).
    QVector<QVariant> Values(int count);

private:
    const char* m_at = nullptr;
};

// The rows of a query result as packed bytes: one buffer holds every value, a row is made
// into variants only when it is asked for. A large result so costs about its own bytes
// instead of a variant per value and a list per row.
class TAdsRowStore {
public:
    void Clear();
    // Empties the store but keeps its buffers for the rows that follow.
    void Restart();
    // Appends the statement's current row from the given column on.
    void Append(const TAdsStatement& statement, int firstColumn = 0);
    // Appends a row of nulls (one per column of the rows before, or of count).
    void AppendNulls(int count);
    // Room for rows of about these many bytes.
    void Reserve(qsizetype bytes, int rows);
    int Count() const { return int(m_starts.size()); }
    qsizetype ByteCount() const { return m_used; }
    int ColumnCount() const { return m_columns; }
    // Valid until the next append or clear.
    TAdsStoredRow Row(int row) const { return TAdsStoredRow(m_bytes.constData() + m_starts.at(size_t(row))); }
    QVariant Value(int row, int column) const;
    // The kind of the first value of the column that is not null; unknown when all are null.
    QMetaType FirstKind(int column) const;

private:
    void BeginRow(int columns);
    // Room for count more bytes at the end.
    char* Grow(qsizetype count)
    {
        if (m_used + count > m_bytes.size())
            Enlarge(count);
        m_used += count;
        return m_bytes.data() + m_used - count;
    }
    void Enlarge(qsizetype count);
    void NoteFirstKind(int column, TAdsStoredValue::TKind kind, bool empty);

    QByteArray m_bytes; // its first m_used bytes hold the rows
    qsizetype m_used = 0;
    std::vector<size_t> m_starts;
    std::vector<QMetaType> m_firstKinds;
    int m_kindsMissing = 0; // columns without a first kind
    int m_columns = -1;
};

} // namespace qn
