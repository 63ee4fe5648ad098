/*
 * Maps positions of a SQL view to row ids without always reading them all. Read fetches one block
 * plus one row; when that is everything, the ids are kept whole as a snapshot, otherwise the first
 * block is cached, the rows are counted, and At reads further blocks with LIMIT and OFFSET as
 * positions ask for them. PositionOf finds a row's position by counting the rows ordered before
 * its key, and Snapshot turns block mode into a full list on demand. Every query reuses the
 * source, condition, values and order given to Read.
 */
#include "datagate/adsviewrows.h"

#include "datagate/adsstatement.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Each term's expression is used as written, with DESC appended for a descending one.
QString OrderText(const QVector<TAdsOrderTerm>& order)
{
    QStringList terms;
    for (const TAdsOrderTerm& term : order)
        terms << (term.descending ? term.expression + u" DESC"_s : term.expression);
    return u" ORDER BY "_s + terms.join(u", "_s);
}

struct TCondition {
    QString sql;
    QVariantList values;
};

// The rows ordered before a row with the given key (one value per order term), as disjoint
// conditions, each an equality prefix and one range, so that each can seek in an index.
// NULL sorts first, so it comes last in a descending term.
QVector<TCondition> OrderedBefore(const QVector<TAdsOrderTerm>& order, const QVariantList& key)
{
    QVector<TCondition> parts;
    QStringList equalSoFar;
    QVariantList equalValues;
    const auto add = [&](const QString& range, const QVariantList& rangeValues) {
        parts.push_back({QStringList(equalSoFar + QStringList{range}).join(u" AND "_s), equalValues + rangeValues});
    };
    // For a ascending, b descending and key (1, 2) the parts are a < 1, a IS NULL, and a IS 1 AND
    // b > 2; a null ascending value adds no range, since nothing sorts before NULL.
    for (int i = 0; i < order.size(); ++i) {
        const QString& expression = order.at(i).expression;
        const QVariant& value = key.at(i);
        const bool null = !value.isValid() || value.isNull();
        if (order.at(i).descending) {
            if (null)
                add(expression + u" IS NOT NULL"_s, {});
            else
                add(expression + u" > ?"_s, {value});
        } else if (!null) {
            add(expression + u" < ?"_s, {value});
            add(expression + u" IS NULL"_s, {});
        }
        // IS rather than = so that a null key value equals a null column value in later prefixes.
        equalSoFar << expression + u" IS ?"_s;
        equalValues << value;
    }
    return parts;
}

} // namespace

void TAdsViewRows::Read(sqlite3* db, const QString& from, const QString& where, const QVariantList& values,
                        const QVector<TAdsOrderTerm>& order, int blockRows)
{
    Clear();
    m_db = db;
    m_from = from;
    m_where = where;
    m_values = values;
    m_order = order;
    m_blockRows = qMax(1, blockRows);
    // Asking for one row more than a block tells whether the view fits in one block without
    // counting it.
    std::vector<qint64> first = ReadIds(QString(), u" LIMIT ?"_s, {m_blockRows + 1});
    if (int(first.size()) <= m_blockRows) {
        m_all.swap(first);
        m_snapshot = true;
        return;
    }
    first.pop_back();
    m_blocks.emplace(0, std::move(first));
    TAdsStatement count(m_db, u"SELECT COUNT(*) FROM "_s + m_from + m_where);
    count.BindAll(m_values);
    count.Step();
    m_count = int(count.ColumnInt64(0));
    m_snapshot = false;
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
    return (m_where.isEmpty() ? u" WHERE "_s : m_where + u" AND "_s) + condition;
}

std::vector<qint64> TAdsViewRows::ReadIds(const QString& condition, const QString& tail, const QVariantList& extra)
{
    TAdsStatement statement(m_db, u"SELECT rowid FROM "_s + m_from + Where(condition) + OrderText(m_order) + tail);
    statement.BindAll(m_values + extra);
    std::vector<qint64> ids;
    while (statement.Step())
        ids.push_back(statement.ColumnInt64(0));
    return ids;
}

qint64 TAdsViewRows::At(int position)
{
    if (position < 0 || position >= Count())
        return 0;
    if (m_snapshot)
        return m_all.at(size_t(position));
    // With 100-row blocks, position 250 is entry 50 of block 2, read with LIMIT 100 OFFSET 200
    // when not yet cached.
    const int block = position / m_blockRows;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end())
        found = m_blocks.emplace(block, ReadIds(QString(), u" LIMIT ? OFFSET ?"_s, {m_blockRows, qint64(block) * m_blockRows})).first;
    const size_t index = size_t(position % m_blockRows);
    // A block can be shorter than m_blockRows when rows went away since the count, so a missing
    // entry yields 0.
    return index < found->second.size() ? found->second.at(index) : 0;
}

int TAdsViewRows::PositionOf(qint64 rowId)
{
    if (m_snapshot) {
        const auto found = std::find(m_all.cbegin(), m_all.cend(), rowId);
        return found == m_all.cend() ? -1 : int(found - m_all.cbegin());
    }
    QStringList expressions;
    for (const TAdsOrderTerm& term : m_order)
        expressions << term.expression;
    TAdsStatement row(m_db, u"SELECT "_s + expressions.join(u", "_s) + u" FROM "_s + m_from + Where(u"rowid = ?"_s));
    row.BindAll(m_values + QVariantList{rowId});
    if (!row.Step())
        return -1;
    QVariantList key;
    for (int i = 0; i < m_order.size(); ++i)
        key << row.Column(i);
    row.Reset();
    // The parts are disjoint, so their counts add up to the number of rows ahead of this one,
    // which is its zero-based position.
    int position = 0;
    for (const TCondition& before : OrderedBefore(m_order, key)) {
        TAdsStatement count(m_db, u"SELECT COUNT(*) FROM "_s + m_from + Where(before.sql));
        count.BindAll(m_values + before.values);
        count.Step();
        position += int(count.ColumnInt64(0));
    }
    return position;
}

qint64 TAdsViewRows::FirstWhere(const QString& column, const QVariant& value)
{
    // Returns the first row id in view order whose column equals value, or 0 when there is none.
    const std::vector<qint64> ids = ReadIds(column + u" = ?"_s, u" LIMIT 1"_s, {value});
    return ids.empty() ? 0 : ids.front();
}

std::vector<qint64>& TAdsViewRows::Snapshot()
{
    // Reads every id once and drops the cached blocks, after which Count and At use the full list.
    if (!m_snapshot) {
        m_all = ReadIds(QString(), QString(), {});
        m_blocks.clear();
        m_snapshot = true;
    }
    return m_all;
}

} // namespace qn
