/*
 * Maps positions in a filtered, ordered view of a table to row ids, reading only what is asked
 * for. Read runs the query with a limit one past a block. A view that fits is kept whole as a
 * snapshot; otherwise only the first block is kept, and the total comes from the caller's kept
 * count or a COUNT(*). At loads further blocks on demand through ReadBlock, which seeks by key
 * from a neighbouring block when it can and otherwise falls back to OFFSET. PositionOf counts the
 * rows ordered before a row and preloads that row's block, and Snapshot reads every id at once.
 */
#include "datagate/engine/adsviewrows.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsstatementcache.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Ascending terms carry no keyword and rely on the SQL default.
QString OrderText(const QVector<TAdsOrderTerm>& order)
{
    QStringList terms;
    for (const TAdsOrderTerm& term : order)
        terms << (term.descending ? term.expression + u" DESC"_s : term.expression);
    return u" ORDER BY "_s + terms.join(u", "_s);
}

// The view's order turned round: every term flips, NULLs included, as the row id makes the
// order total.
QVector<TAdsOrderTerm> Reversed(QVector<TAdsOrderTerm> order)
{
    for (TAdsOrderTerm& term : order)
        term.descending = !term.descending;
    return order;
}

// One piece of a key condition: SQL text with ? placeholders, and the values for them in the same
// order.
struct TCondition {
    QString sql;
    QVariantList values;
};

// The rows ordered after a row with the given key (or before it, when backwards), as
// disjoint conditions, each an equality prefix and one range so that each can seek in an
// index, listed from the nearest rows to the farthest; each is walked
// in the view's order (reversed when backwards). NULL sorts first.
QVector<TCondition> OrderedBeside(const QVector<TAdsOrderTerm>& order, const QVariantList& key, bool backwards)
{
    QVector<TCondition> parts;
    // Example: order (a, b) ascending, key (1, 2), forwards: i = 1 gives "a IS ? AND b > ?" with
    // (1, 2), then i = 0 gives "a > ?" with (1), so the nearer rows come first. IS rather than =
    // lets a NULL key value match a NULL column.
    for (int i = int(order.size()) - 1; i >= 0; --i) {
        QStringList equal;
        QVariantList equalValues;
        for (int j = 0; j < i; ++j) {
            equal << order.at(j).expression + u" IS ?"_s;
            equalValues << key.at(j);
        }
        const auto add = [&](const QString& range, const QVariantList& rangeValues) {
            parts.push_back({QStringList(equal + QStringList{range}).join(u" AND "_s), equalValues + rangeValues});
        };
        const QString& expression = order.at(i).expression;
        const QVariant& value = key.at(i);
        const bool null = !value.isValid() || value.isNull();
        // Walking towards larger values (ascending forwards or descending backwards) the
        // non-NULL values come after a NULL; walking towards smaller ones NULLs come last.
        if (order.at(i).descending == backwards) {
            // Forwards on an ascending term, every non-NULL value follows a NULL key, while a
            // non-NULL key is followed only by larger values.
            if (null)
                add(expression + u" IS NOT NULL"_s, {});
            else
                add(expression + u" > ?"_s, {value});
        } else if (!null) {
            // Walking towards smaller values, a NULL key adds no part because nothing comes after
            // it. A non-NULL key gets the smaller values and then the NULLs, in the order of the
            // walk.
            add(expression + u" < ?"_s, {value});
            add(expression + u" IS NULL"_s, {});
        }
    }
    return parts;
}

} // namespace

void TAdsViewRows::Read(TAdsConnection& connection, const QString& from, const QString& where, const QVariantList& values,
                        const QVector<TAdsOrderTerm>& order, int blockRows,
                        const std::function<std::optional<qint64>()>& keptCount)
{
    Clear();
    m_connection = &connection;
    m_from = from;
    m_where = where;
    m_values = values;
    m_order = order;
    m_blockRows = qMax(1, blockRows);
    // Asking for one row past a block tells whether the whole view fits in one block, without
    // counting it.
    std::vector<qint64> first = ReadIds(QString(), u" LIMIT ?"_s, {m_blockRows + 1});
    if (int(first.size()) <= m_blockRows) {
        // The view fits, so no count is needed: Count uses the vector size.
        m_all.swap(first);
        m_snapshot = true;
        return;
    }
    // Dropping the probe row leaves block 0 with exactly m_blockRows ids.
    first.pop_back();
    m_blocks.emplace(0, std::move(first));
    m_snapshot = false;
    // A count kept by the caller saves the COUNT(*) query; it is used as given and narrowed to
    // int.
    if (const std::optional<qint64> kept = keptCount ? keptCount() : std::nullopt) {
        m_count = int(*kept);
        return;
    }
    TKeptStatement count(m_connection->Statements(), u"SELECT COUNT(*) FROM "_s + m_from + m_where);
    count->BindAll(m_values);
    count->Step();
    m_count = int(count->ColumnInt64(0));
}

void TAdsViewRows::Clear()
{
    m_all.clear();
    m_blocks.clear();
    m_count = 0;
    m_snapshot = true;
}

int TAdsViewRows::Count() const
{
    return m_snapshot ? int(m_all.size()) : m_count;
}

QString TAdsViewRows::Where(const QString& condition) const
{
    if (condition.isEmpty())
        return m_where;
    // An extra condition is joined with AND, e.g. " WHERE k = ?" and "rowid = ?" give " WHERE k =
    // ? AND rowid = ?".
    return (m_where.isEmpty() ? u" WHERE "_s : m_where + u" AND "_s) + condition;
}

std::vector<qint64> TAdsViewRows::ReadIds(const QString& condition, const QString& tail, const QVariantList& extra,
                                          const QVector<TAdsOrderTerm>& order)
{
    TKeptStatement statement(m_connection->Statements(), u"SELECT rowid FROM "_s + m_from + Where(condition)
                                                             + OrderText(order.isEmpty() ? m_order : order) + tail);
    // The view's values come first because its WHERE comes before the added condition and the tail
    // in the SQL text.
    statement->BindAll(m_values + extra);
    std::vector<qint64> ids;
    while (statement->Step())
        ids.push_back(statement->ColumnInt64(0));
    return ids;
}

qint64 TAdsViewRows::At(int position)
{
    // 0 stands for no row: this covers a position out of range and an index past the end of a
    // short block.
    if (position < 0 || position >= Count())
        return 0;
    if (m_snapshot)
        return m_all.at(size_t(position));
    // E.g. with 100-row blocks, position 250 is index 50 of block 2.
    const int block = position / m_blockRows;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end())
        found = m_blocks.emplace(block, ReadBlock(block)).first;
    const size_t index = size_t(position % m_blockRows);
    return index < found->second.size() ? found->second.at(index) : 0;
}

std::vector<qint64> TAdsViewRows::ReadBlock(int block)
{
    // Next to a block already read, the block is read by key from its edge row: reading by
    // OFFSET would step over every row before it.
    const auto before = m_blocks.find(block - 1);
    // Only a full preceding block ends right before this one, so its last id is the edge row to
    // seek forwards from.
    if (before != m_blocks.end() && int(before->second.size()) == m_blockRows && before->second.back() != 0) {
        std::vector<qint64> ids;
        if (ReadBeside(before->second.back(), false, m_blockRows, ids))
            return ids;
    }
    const auto after = m_blocks.find(block + 1);
    if (after != m_blocks.end() && !after->second.empty() && after->second.front() != 0) {
        std::vector<qint64> ids;
        if (ReadBeside(after->second.front(), true, m_blockRows, ids)) {
            // A backwards read returns the nearest rows first, so reversing restores the view
            // order.
            std::reverse(ids.begin(), ids.end());
            return ids;
        }
    }
    // Otherwise OFFSET steps over every row before the block: from the nearer end of the view.
    const qint64 first = qint64(block) * m_blockRows;
    // Example: 1000 rows, 100 per block, block 8 gives first 800, rows 100, behind 100. The
    // reversed order then skips 100 rows instead of 800, and the result is reversed back.
    const qint64 rows = qMin<qint64>(m_blockRows, m_count - first);
    const qint64 behind = m_count - first - rows;
    // A block past the end, or one nearer the start, is read forwards with a plain OFFSET.
    if (rows <= 0 || behind >= first)
        return ReadIds(QString(), u" LIMIT ? OFFSET ?"_s, {m_blockRows, first});
    std::vector<qint64> ids = ReadIds(QString(), u" LIMIT ? OFFSET ?"_s, {rows, behind}, Reversed(m_order));
    std::reverse(ids.begin(), ids.end());
    return ids;
}

bool TAdsViewRows::RowKey(qint64 rowId, QVariantList& key)
{
    QStringList expressions;
    for (const TAdsOrderTerm& term : m_order)
        expressions << term.expression;
    TKeptStatement row(m_connection->Statements(),
                       u"SELECT "_s + expressions.join(u", "_s) + u" FROM "_s + m_from + Where(u"rowid = ?"_s));
    row->BindAll(m_values + QVariantList{rowId});
    // False when the row is not in the view, since the view's WHERE is part of the query.
    if (!row->Step())
        return false;
    key.clear();
    for (int i = 0; i < m_order.size(); ++i)
        key << row->Column(i);
    return true;
}

bool TAdsViewRows::ReadBeside(qint64 rowId, bool backwards, int limit, std::vector<qint64>& ids)
{
    QVariantList key;
    if (!RowKey(rowId, key))
        return false;
    ReadBesideKey(key, backwards, limit, ids);
    return true;
}

void TAdsViewRows::ReadBesideKey(const QVariantList& key, bool backwards, int limit, std::vector<qint64>& ids)
{
    const QVector<TAdsOrderTerm> order = backwards ? Reversed(m_order) : m_order;
    // The parts run from nearest to farthest, so appending their results in turn keeps the walk
    // order. Each query asks only for the rows still wanted, and ids already present count against
    // the limit.
    for (const TCondition& part : OrderedBeside(m_order, key, backwards)) {
        const int wanted = limit - int(ids.size());
        if (wanted <= 0)
            break;
        TKeptStatement statement(m_connection->Statements(),
                                 u"SELECT rowid FROM "_s + m_from + Where(part.sql) + OrderText(order) + u" LIMIT ?"_s);
        statement->BindAll(m_values + part.values + QVariantList{wanted});
        while (statement->Step())
            ids.push_back(statement->ColumnInt64(0));
    }
}

int TAdsViewRows::PositionOf(qint64 rowId)
{
    // A snapshot is searched linearly; -1 means the row is not in the view.
    if (m_snapshot) {
        const auto found = std::find(m_all.cbegin(), m_all.cend(), rowId);
        return found == m_all.cend() ? -1 : int(found - m_all.cbegin());
    }
    QVariantList key;
    if (!RowKey(rowId, key))
        return -1;
    int position = 0;
    // The backwards parts describe exactly the rows before the key, so their counts sum to the
    // row's zero-based position.
    for (const TCondition& before : OrderedBeside(m_order, key, true)) {
        TKeptStatement count(m_connection->Statements(), u"SELECT COUNT(*) FROM "_s + m_from + Where(before.sql));
        count->BindAll(m_values + before.values);
        count->Step();
        position += int(count->ColumnInt64(0));
    }
    // The row's block is read by key around the row, as a goto reads its page next.
    const int block = position / m_blockRows;
    if (position < m_count && m_blocks.find(block) == m_blocks.end()) {
        const int index = position % m_blockRows;
        std::vector<qint64> ids;
        // Reads the index rows just before the row: position 250 with 100-row blocks needs 50 rows
        // back to the block's start.
        ReadBesideKey(key, true, index, ids);
        // Any other count means the rows read do not match the counted position, so nothing is
        // cached.
        if (int(ids.size()) == index) {
            std::reverse(ids.begin(), ids.end());
            ids.push_back(rowId);
            // ids already holds index + 1 rows, so this limit fills the block up to m_blockRows.
            ReadBesideKey(key, false, m_blockRows, ids);
            m_blocks.emplace(block, std::move(ids));
        }
    }
    return position;
}

qint64 TAdsViewRows::FirstWhere(const QString& condition, const QVariantList& values)
{
    // The extra values follow the view's values, matching the order of the placeholders.
    const std::vector<qint64> ids = ReadIds(condition, u" LIMIT 1"_s, values);
    return ids.empty() ? 0 : ids.front();
}

std::vector<qint64>& TAdsViewRows::Snapshot()
{
    if (!m_snapshot) {
        // Every id is read in view order and the blocks are dropped; from here on, Count is the
        // size of this vector.
        m_all = ReadIds(QString(), QString(), {});
        m_blocks.clear();
        m_snapshot = true;
    }
    return m_all;
}

} // namespace qn
