#include "datagate/engine/adstable.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsstatementcache.h"
#include "datagate/engine/sqltranslator.h"

#include <QSet>

#include <utility>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

constexpr int kRecordLocked = 5035;

// Up to this many full-text matches the view's rows are looked up from the matches and
// sorted; beyond it walking the view's index and testing each row is cheaper.
constexpr qint64 kFewMatches = 50000;

qint64 CountMatches(sqlite3* db, const QVector<TFullTextMatch>& matches)
{
    qint64 total = 0;
    for (const TFullTextMatch& match : matches) {
        const QString fts = QuoteIdentifier(match.ftsTable);
        TAdsStatement count(db, u"SELECT COUNT(*) FROM "_s + fts + u" WHERE "_s + fts + u" MATCH ?"_s);
        count.Bind(1, match.expression);
        count.Step();
        total += count.ColumnInt64(0);
    }
    return total;
}

// True when the plan of sql reaches the table's rows by row id only, never by a scan.
bool ReachesRowsById(sqlite3* db, const QString& sql, const QString& table)
{
    TAdsStatement plan(db, u"EXPLAIN QUERY PLAN "_s + sql);
    const QString scan = u"SCAN "_s + table;
    while (plan.Step()) {
        const QString detail = plan.Column(3).toString();
        if (detail == scan || detail.startsWith(scan + u' '))
            return false;
    }
    return true;
}

// Per field, whether an index made with ixCaseInsensitive leads with it (such an index keeps
// text fields under COLLATE NOCASE).
QVector<bool> CaseBlindIndexed(const QVector<TAdsFieldDef>& fields, const QVector<TAdsIndexDef>& indexes)
{
    QVector<bool> indexed(fields.size(), false);
    for (const TAdsIndexDef& index : indexes) {
        if (!(index.options & ixCaseInsensitive) || index.fields.isEmpty())
            continue;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(index.fields.first(), Qt::CaseInsensitive) == 0
                && StorageOf(fields.at(i).type) == TAdsStorage::Text)
                indexed[i] = true;
        }
    }
    return indexed;
}

} // namespace

TAdsTable::TAdsTable(TAdsConnection* connection) : TAdsDataSet(connection) {}

TAdsTable::~TAdsTable()
{
    Close();
}

void TAdsTable::SetTableName(const QString& name)
{
    if (name == m_tableName)
        return;
    Close();
    m_tableName = name;
}

bool TAdsTable::Exists() const
{
    if (!Connection())
        throw EADSDatabaseError(u"Keine Verbindung zugewiesen"_s);
    return TAdsCatalog::TableExists(*Connection(), m_tableName);
}

void TAdsTable::CreateTable()
{
    if (!Connection())
        throw EADSDatabaseError(u"Keine Verbindung zugewiesen"_s);
    TAdsCatalog::CreateTable(*Connection(), m_tableName, m_fieldDefs);
}

void TAdsTable::AddIndex(const QString& name, const QString& fields, int options)
{
    TAdsCatalog::AddIndex(*Connection(), m_tableName, name, fields, options);
}

void TAdsTable::CreateFTSIndex(const QString& field, const TFtsRules& rules)
{
    TAdsCatalog::CreateFtsIndex(*Connection(), m_tableName, field, rules);
}

QString TAdsTable::Quoted() const
{
    return QuoteIdentifier(m_storedName);
}

QVector<TAdsFieldDef> TAdsTable::DoOpen()
{
    TAdsConnection& connection = *Connection();
    connection.Connect();
    const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(connection, m_tableName);
    if (fields.isEmpty())
        throw EADSDatabaseError(u"Tabelle nicht gefunden: "_s + m_tableName, SQLITE_ERROR);
    m_storedName = TAdsCatalog::StoredName(connection, m_tableName);
    QStringList columns;
    for (const TAdsFieldDef& field : fields)
        columns << QuoteIdentifier(field.name);
    m_readRowSql = u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + Quoted() + u" WHERE rowid = ?"_s;
    m_columns = columns;
    m_caseBlindIndexed = CaseBlindIndexed(fields, TAdsCatalog::Indexes(connection, m_tableName));
    m_autoIncField = -1;
    for (int i = 0; i < fields.size() && m_autoIncField < 0; ++i) {
        if (fields.at(i).type == TAdsFieldType::AutoInc)
            m_autoIncField = i;
    }
    // Every field first, so that a table its statements do not fit fails to open; they stay
    // prepared with the connection for the reads and the next view of the table.
    const QVector<int> fieldReads = std::exchange(m_fieldReads, {});
    MakeReadAheadSql();
    {
        TKeptStatement readRow(connection.Statements(), m_readRowSql);
        TKeptStatement readAhead(connection.Statements(), m_readAheadSql);
    }
    m_fieldReads = fieldReads;
    MakeReadAheadSql();
    ReadRowIds();
    return fields;
}

void TAdsTable::DoClose()
{
    ForgetReadAhead();
    m_columns.clear();
    m_caseBlindIndexed.clear();
    m_autoIncField = -1;
    m_insertSql.clear();
    m_insertFields.clear();
    m_rows.Clear();
}

QVector<TAdsOrderTerm> TAdsTable::OrderTerms()
{
    QVector<TAdsOrderTerm> terms;
    if (!m_indexName.isEmpty()) {
        const std::optional<TAdsIndexDef> index = TAdsCatalog::FindIndex(*Connection(), m_tableName, m_indexName);
        if (!index)
            throw EADSDatabaseError(u"Index nicht gefunden: "_s + m_indexName);
        const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(*Connection(), m_tableName);
        for (const QString& name : index->fields) {
            QString expression = QuoteIdentifier(name);
            for (const TAdsFieldDef& field : fields) {
                if (field.name.compare(name, Qt::CaseInsensitive) == 0 && (index->options & ixCaseInsensitive)
                    && StorageOf(field.type) == TAdsStorage::Text)
                    expression += u" COLLATE NOCASE"_s;
            }
            terms.push_back({expression, (index->options & ixDescending) != 0});
        }
    }
    // Rows of equal key follow the index's direction as well: in a descending index the row
    // filed last comes first among its equals, as it does by the key.
    const bool descending = !terms.isEmpty() && terms.last().descending;
    terms.push_back({u"rowid"_s, descending});
    return terms;
}

void TAdsTable::ReadRowIds()
{
    TAdsConnection& connection = *Connection();
    // Taken first: a change while the ids are read makes the next check read them again.
    m_rowsVersion = connection.DataVersion();
    QString where;
    TTranslatedSql condition;
    if (m_filtered && !m_filter.trimmed().isEmpty()) {
        condition = TSqlTranslator(connection).TranslateFilter(m_tableName, m_filter);
        where = u" WHERE ("_s + condition.sql + u')';
    }
    const QVector<TAdsOrderTerm> order = OrderTerms();
    QString from = Quoted();
    // SQLite may walk an index in view order and run the full-text test on every row even
    // when the search matches a handful; counting the matches first tells the cheaper way.
    if (!condition.fullText.isEmpty() && CountMatches(connection.Handle(), condition.fullText) <= kFewMatches) {
        const QString byMatches = Quoted() + u" NOT INDEXED"_s;
        const QString sql = u"SELECT rowid FROM "_s + byMatches + where;
        TAdsCatalogCache& cache = connection.CatalogCache();
        std::optional<bool> byId = cache.PlanFact(connection.Handle(), sql);
        if (!byId) {
            byId = ReachesRowsById(connection.Handle(), sql, m_storedName);
            cache.SetPlanFact(sql, *byId);
        }
        if (*byId)
            from = byMatches;
    }
    std::function<std::optional<qint64>()> keptCount;
    if (condition.fullText.isEmpty()) {
        if (const std::optional<TAdsFieldDef> field = CountedField()) {
            keptCount = [&connection, this, field = *field, &condition] {
                return connection.KeptCounts().Count(connection, m_storedName, field, condition.sql, condition.values);
            };
        }
    }
    m_rows.Read(connection, from, where, condition.values, order, m_blockRows, keptCount);
}

std::optional<TAdsFieldDef> TAdsTable::CountedField()
{
    if (!m_filtered)
        return std::nullopt;
    const std::optional<QString> name = TSqlTranslator::EqualityField(m_filter);
    if (!name)
        return std::nullopt;
    return TAdsKeptCounts::CountableField(*Connection(), TAdsCatalog::StoredName(*Connection(), m_tableName), *name);
}

void TAdsTable::PrepareRowCount()
{
    if (!Connection())
        return;
    TAdsConnection& connection = *Connection();
    connection.Connect();
    if (connection.InTransaction())
        return;
    std::optional<TAdsFieldDef> field;
    QString stored;
    qint64 rows = 0;
    {
        // The checks share one read; the counts are made after it.
        const TAdsReadScope read(connection);
        field = CountedField();
        if (!field)
            return;
        stored = TAdsCatalog::StoredName(connection, m_tableName);
        if (connection.KeptCounts().Ready(connection, stored, field->name))
            return;
        const TTranslatedSql condition = TSqlTranslator(connection).TranslateFilter(m_tableName, m_filter);
        rows = connection
                   .QueryValue(u"SELECT COUNT(*) FROM (SELECT 1 FROM "_s + QuoteIdentifier(stored) + u" WHERE ("_s
                                   + condition.sql + u") LIMIT ?)"_s,
                               condition.values + QVariantList{m_blockRows + 1})
                   .toLongLong();
    }
    if (rows > m_blockRows)
        connection.KeptCounts().Make(connection, stored, *field);
}

bool TAdsTable::FollowChanges()
{
    CheckActive();
    if (Connection()->DataVersion() == m_rowsVersion)
        return false;
    Refresh();
    return true;
}

void TAdsTable::Reorder()
{
    if (Active())
        Refresh();
}

void TAdsTable::SetIndexName(const QString& name)
{
    if (name == m_indexName)
        return;
    m_indexName = name;
    Reorder();
}

void TAdsTable::SetFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (m_filtered)
        Reorder();
}

void TAdsTable::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    Reorder();
}

int TAdsTable::DoRefresh(int row)
{
    ForgetReadAhead();
    const qint64 current = m_rows.At(row);
    ReadRowIds();
    const int position = current != 0 ? m_rows.PositionOf(current) : -1;
    return position >= 0 ? position : qMax(row, 0);
}

// Fields not read are selected as NULL: a row keeps its layout, and SQLite neither decodes
// nor copies their values.
void TAdsTable::MakeReadAheadSql()
{
    QStringList columns = m_columns;
    if (!m_fieldReads.isEmpty()) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (!m_fieldReads.contains(int(i)))
                columns[i] = u"NULL"_s;
        }
    }
    m_readAheadSql = u"SELECT rowid, "_s + columns.join(u", "_s) + u" FROM "_s + Quoted() + u" WHERE rowid IN ("_s
        + QStringList(kReadAheadRows, u"?"_s).join(u", "_s) + u')';
}

void TAdsTable::DoLimitFieldReads(const QVector<int>& fields)
{
    ForgetReadAhead();
    m_fieldReads = fields;
    if (!m_columns.isEmpty())
        MakeReadAheadSql();
}

void TAdsTable::ForgetReadAhead()
{
    m_readAheadIndex.clear();
    m_readAheadRows.Clear();
    m_lastLoadedRow = -2;
}

void TAdsTable::ReadAhead(int row)
{
    m_readAheadIndex.clear();
    m_readAheadRows.Restart();
    TKeptStatement readAhead(Connection()->Statements(), m_readAheadSql);
    for (int i = 0; i < kReadAheadRows; ++i) {
        const qint64 rowId = m_rows.At(row + i);
        readAhead->Bind(i + 1, rowId != 0 ? QVariant(rowId) : QVariant());
    }
    while (readAhead->Step()) {
        m_readAheadIndex.insert(readAhead->ColumnInt64(0), m_readAheadRows.Count());
        m_readAheadRows.Append(*readAhead, 1);
    }
}

TAdsStoredRow TAdsTable::DoStoredRow(int row)
{
    // Walking forward row by row reads the next rows in one go; each is used once, so a
    // row reached again, or by a jump, is read afresh.
    const qint64 rowId = m_rows.At(row);
    if (row == m_lastLoadedRow + 1 && !m_readAheadIndex.contains(rowId))
        ReadAhead(row);
    m_lastLoadedRow = row;
    if (const auto found = m_readAheadIndex.find(rowId); found != m_readAheadIndex.end()) {
        const int stored = found.value();
        m_readAheadIndex.erase(found);
        return m_readAheadRows.Row(stored);
    }
    m_jumpRow.Restart();
    TKeptStatement readRow(Connection()->Statements(), m_readRowSql);
    readRow->Bind(1, rowId);
    if (readRow->Step())
        m_jumpRow.Append(*readRow);
    else
        m_jumpRow.AppendNulls(int(FieldDefsOfRows().size()));
    return m_jumpRow.Row(0);
}

int TAdsTable::DoLocate(int field, const QVariant& value)
{
    ForgetReadAhead();
    if (value.isNull())
        return -1;
    const QString column = QuoteIdentifier(FieldDefsOfRows().at(field).name);
    // A case-blind index can only serve a case-blind comparison: it narrows the search to the
    // rows that differ at most in case, the plain comparison keeps it exact.
    const qint64 rowId = m_caseBlindIndexed.value(field)
        ? m_rows.FirstWhere(column + u" COLLATE NOCASE = ? AND "_s + column + u" = ?"_s, {value, value})
        : m_rows.FirstWhere(column + u" = ?"_s, {value});
    if (rowId == 0)
        return -1;
    int position = m_rows.PositionOf(rowId);
    // A row another connection added since the view was read is found after reading it
    // again (the position of the current row is lost then).
    if (position < 0 || position >= m_rows.Count()) {
        ReadRowIds();
        position = m_rows.PositionOf(rowId);
    }
    return position;
}

qint64 TAdsTable::RowId() const
{
    return m_rows.At(CurrentRow());
}

void TAdsTable::DoEdit(int row)
{
    ForgetReadAhead();
    if (row >= 0 && Connection()->LockedByOther(m_storedName, m_rows.At(row)))
        throw EADSDatabaseError(u"Datensatz ist von einem anderen Benutzer gesperrt"_s, kRecordLocked);
}

int TAdsTable::DoPostInsert(const QVector<QVariant>& values, const QVector<bool>& changed)
{
    ForgetReadAhead();
    const QVector<TAdsFieldDef>& defs = FieldDefsOfRows();
    QVector<bool> stored(defs.size(), false);
    QVariantList bound;
    bound.reserve(defs.size());
    for (int i = 0; i < defs.size(); ++i) {
        if (defs.at(i).type == TAdsFieldType::AutoInc || !changed.at(i))
            continue;
        stored[i] = true;
        bound << values.at(i);
    }
    // Rows of one writer set the same fields: their statement text is made once.
    if (stored != m_insertFields || m_insertSql.isEmpty()) {
        QStringList columns;
        for (int i = 0; i < defs.size(); ++i) {
            if (stored.at(i))
                columns << QuoteIdentifier(defs.at(i).name);
        }
        m_insertSql = u"INSERT INTO "_s + Quoted();
        if (columns.isEmpty())
            m_insertSql += u" DEFAULT VALUES"_s;
        else
            m_insertSql += u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
                + QStringList(columns.size(), u"?"_s).join(u", "_s) + u')';
        m_insertFields = stored;
    }
    // Posted rows join the view's rows as they were read, at the end.
    std::vector<qint64>& rowIds = m_rows.Snapshot();
    Connection()->Execute(m_insertSql, bound);
    const qint64 rowId = sqlite3_last_insert_rowid(Connection()->Handle());
    rowIds.push_back(rowId);
    const int row = int(rowIds.size()) - 1;
    // The new row's id is its row id: the answer to whoever asks for it next (as a rule the
    // writer, for its client) needs no read of the row. No trigger may change it: clients
    // create none, and the engine's own only write the full-text and count tables.
    if (m_autoIncField >= 0)
        KnowStoredValue(row, m_autoIncField, QVariant(rowId));
    return row;
}

void TAdsTable::DoPostEdit(int row, const QVector<QVariant>& values, const QVector<bool>& changed)
{
    ForgetReadAhead();
    const QVector<TAdsFieldDef>& defs = FieldDefsOfRows();
    QStringList assignments;
    QVariantList bound;
    for (int i = 0; i < defs.size(); ++i) {
        if (defs.at(i).type == TAdsFieldType::AutoInc || !changed.at(i))
            continue;
        assignments << QuoteIdentifier(defs.at(i).name) + u" = ?"_s;
        bound << values.at(i);
    }
    if (assignments.isEmpty())
        return;
    bound << m_rows.At(row);
    const int changedRows = Connection()->Execute(
        u"UPDATE "_s + Quoted() + u" SET "_s + assignments.join(u", "_s) + u" WHERE rowid = ?"_s, bound);
    if (changedRows == 0)
        throw EADSDatabaseError(u"Datensatz nicht gefunden"_s);
}

void TAdsTable::DoDelete(int row)
{
    ForgetReadAhead();
    std::vector<qint64>& rowIds = m_rows.Snapshot();
    const qint64 rowId = rowIds.at(size_t(row));
    if (Connection()->LockedByOther(m_storedName, rowId))
        throw EADSDatabaseError(u"Datensatz ist von einem anderen Benutzer gesperrt"_s, kRecordLocked);
    Connection()->Execute(u"DELETE FROM "_s + Quoted() + u" WHERE rowid = ?"_s, {rowId});
    Connection()->UnlockRecord(m_storedName, rowId);
    rowIds.erase(rowIds.begin() + row);
}

void TAdsTable::FlushFileBuffers()
{
    CheckActive();
    Connection()->FlushFileBuffers();
}

void TAdsTable::LockRecord()
{
    CheckActive();
    if (RowId() == 0)
        throw EADSDatabaseError(u"Kein Datensatz zum Sperren"_s);
    if (!Connection()->LockRecord(m_storedName, RowId()))
        throw EADSDatabaseError(u"Datensatz ist von einem anderen Benutzer gesperrt"_s, kRecordLocked);
}

void TAdsTable::UnlockRecord()
{
    CheckActive();
    if (RowId() != 0)
        Connection()->UnlockRecord(m_storedName, RowId());
}

} // namespace qn
