#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <QVector>

#include <vector>

namespace qn {

class TAdsStatement;

// The rows of a query result as packed bytes: one buffer holds every value, a row is made
// into variants only when it is asked for. A large result so costs about its own bytes
// instead of a variant per value and a list per row.
class TAdsRowStore {
public:
    void Clear();
    // Appends the statement's current row.
    void Append(const TAdsStatement& statement);
    int Count() const { return int(m_starts.size()); }
    int ColumnCount() const { return m_columns; }
    QVector<QVariant> Row(int row) const;
    QVariant Value(int row, int column) const;
    // The kind of the first value of the column that is not null; unknown when all are null.
    QMetaType FirstKind(int column) const;

private:
    QVariant Decode(const char*& at) const;

    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
    std::vector<QMetaType> m_firstKinds;
    int m_columns = -1;
};

} // namespace qn
