#pragma once

#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qn {

class TAdsConnection;

// One term of a view's order: a column expression (with its collation) and its direction.
struct TAdsOrderTerm {
    QString expression;
    bool descending = false;
};

// The row ids of a table view by position. A view of up to one block of rows is read whole
// when it opens, as a snapshot. A larger one counts its rows (or takes their count from counts
// kept for its filter) and reads blocks of row ids only when a position in them is reached,
// and finds a row's position by counting the rows ordered before it, so that opening a view
// or going to a row deep in it costs about what one page does; a block nearer the end is read
// from the end. Writing through the view makes it a snapshot first.
class TAdsViewRows {
public:
    static constexpr int kBlockRows = 1024;

    // from: the quoted table (with any plan hint); where: "" or " WHERE (...)"; order: the
    // view's order, its last term the row id; keptCount: where a large view's row count can
    // be had without counting its rows (none: they are counted).
    void Read(TAdsConnection& connection, const QString& from, const QString& where, const QVariantList& values,
              const QVector<TAdsOrderTerm>& order, int blockRows = kBlockRows,
              const std::function<std::optional<qint64>()>& keptCount = {});
    void Clear();

    int Count() const;
    bool IsSnapshot() const { return m_snapshot; }
    // The row id at a position; 0 when the row has gone since the view was read.
    qint64 At(int position);
    // Position of a row of the view, or -1 when the view does not hold it.
    int PositionOf(qint64 rowId);
    // The first row of the view that meets condition (its marks bound to values), in view
    // order; 0 when none.
    qint64 FirstWhere(const QString& condition, const QVariantList& values);

    // All row ids in order, read whole first when the view held blocks.
    std::vector<qint64>& Snapshot();

private:
    QString Where(const QString& condition) const; // the view's condition and this one
    // Row ids in view order (or the given one); extra binds the condition's and the tail's
    // marks in turn.
    std::vector<qint64> ReadIds(const QString& condition, const QString& tail, const QVariantList& extra,
                                const QVector<TAdsOrderTerm>& order = {});
    std::vector<qint64> ReadBlock(int block);
    // The order key of a row of the view; false when the view does not hold it.
    bool RowKey(qint64 rowId, QVariantList& key);
    // Appends up to limit - ids.size() row ids ordered next after (or before, backwards,
    // nearest first) a row; false when the view no longer holds that row.
    bool ReadBeside(qint64 rowId, bool backwards, int limit, std::vector<qint64>& ids);
    void ReadBesideKey(const QVariantList& key, bool backwards, int limit, std::vector<qint64>& ids);

    TAdsConnection* m_connection = nullptr; // its statements are kept prepared there
    QString m_from;
    QString m_where;
    QVariantList m_values;
    QVector<TAdsOrderTerm> m_order;
    int m_blockRows = kBlockRows;
    int m_count = 0;
    bool m_snapshot = true;
    std::vector<qint64> m_all;
    std::unordered_map<int, std::vector<qint64>> m_blocks;
};

} // namespace qn
