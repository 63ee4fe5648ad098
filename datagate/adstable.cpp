/*
 * Presents one SQLite table as a dataset whose rows are kept in view order by their row ids.
 * Opening reads the field definitions from the catalog, prepares one statement that reads a row by
 * rowid, and fills m_rowIds with the filtered, index-ordered row ids. Each later row access maps a
 * position to a row id through that vector. Setting the index, the filter or the filter switch
 * rereads an active table, and a refresh keeps the current row by its row id. Inserts, edits and
 * deletes write by rowid and keep m_rowIds in step, while record locks go through the connection
 * under the stored table name.
 */
#include "datagate/adstable.h"

#include "datagate/adsconnection.h"
#include "datagate/adsdatabaseerror.h"
#include "datagate/sqltranslator.h"

#include <QSet>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Error code carried by every refusal because another user holds a record lock.
constexpr int kRecordLocked = 5035;

// Up to this many full-text matches the view's rows are looked up from the matches and
// sorted; beyond it walking the view's index and testing each row is cheaper.
constexpr qint64 kFewMatches = 50000;

// Sums the rows each full-text condition of a filter matches, one COUNT(*) query per FTS table;
// two conditions matching 30 and 70 rows give 100, even when they hit the same rows.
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
    // EXPLAIN QUERY PLAN returns one row per plan step, and column 3 holds the step's text, such
    // as "SCAN t" or "SEARCH t USING INTEGER PRIMARY KEY".
    TAdsStatement plan(db, u"EXPLAIN QUERY PLAN "_s + sql);
    const QString scan = u"SCAN "_s + table;
    while (plan.Step()) {
        const QString detail = plan.Column(3).toString();
        // Matches the bare "SCAN name" and forms with more text after a blank, while a longer
        // table name that merely begins with name does not count as a scan.
        if (detail == scan || detail.startsWith(scan + u' '))
            return false;
    }
    return true;
}

} // namespace

TAdsTable::TAdsTable(TAdsConnection* connection) : TAdsDataSet(connection) {}

TAdsTable::~TAdsTable()
{
    Close();
}

void TAdsTable::SetTableName(const QString& name)
{
    // Renaming an open table closes it, so it must be opened again to read the new table.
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
    // Creates the table under m_tableName from the field definitions held in m_fieldDefs.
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
    // Uses the name the catalog stores the table under, which DoOpen sets, so Quoted is only
    // meaningful after opening.
    return QuoteIdentifier(m_storedName);
}

QVector<TAdsFieldDef> TAdsTable::DoOpen()
{
    TAdsConnection& connection = *Connection();
    // Connect comes first because the catalog lookups below run on this connection.
    connection.Connect();
    const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(connection, m_tableName);
    // An empty field list is taken as a missing table and fails with SQLITE_ERROR.
    if (fields.isEmpty())
        throw EADSDatabaseError(u"Tabelle nicht gefunden: "_s + m_tableName, SQLITE_ERROR);
    m_storedName = TAdsCatalog::StoredName(connection, m_tableName);
    QStringList columns;
    for (const TAdsFieldDef& field : fields)
        columns << QuoteIdentifier(field.name);
    // Prepared once per open and rebound for each row by DoLoadRow; columns come in
    // field-definition order, so result column i is field i.
    m_readRow = std::make_unique<TAdsStatement>(
        connection.Handle(), u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + Quoted() + u" WHERE rowid = ?"_s);
    // Row ids are read only after m_storedName is set, since the query uses Quoted().
    ReadRowIds();
    return fields;
}

void TAdsTable::DoClose()
{
    // Drops the prepared row statement and the position-to-rowid map; DoOpen rebuilds both.
    m_readRow.reset();
    m_rowIds.clear();
}

// Builds the ORDER BY list for the current index: plain rowid without an index name, otherwise
// each index field quoted, with COLLATE NOCASE for text fields of a case-insensitive index and
// DESC on every term of a descending one. An index on Name, City with ixDescending gives "Name"
// DESC, "City" DESC, rowid.
QString TAdsTable::OrderBy()
{
    if (m_indexName.isEmpty())
        return u"rowid"_s;
    const std::optional<TAdsIndexDef> index = TAdsCatalog::FindIndex(*Connection(), m_tableName, m_indexName);
    if (!index)
        throw EADSDatabaseError(u"Index nicht gefunden: "_s + m_indexName);
    const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(*Connection(), m_tableName);
    QStringList terms;
    for (const QString& name : index->fields) {
        QString term = QuoteIdentifier(name);
        for (const TAdsFieldDef& field : fields) {
            // The catalog field is found case-insensitively so that its storage type decides
            // whether NOCASE applies.
            if (field.name.compare(name, Qt::CaseInsensitive) == 0 && (index->options & ixCaseInsensitive)
                && StorageOf(field.type) == TAdsStorage::Text)
                term += u" COLLATE NOCASE"_s;
        }
        if (index->options & ixDescending)
            term += u" DESC"_s;
        terms << term;
    }
    // rowid breaks ties, so rows with equal keys keep a fixed order between reads.
    terms << u"rowid"_s;
    return terms.join(u", "_s);
}

// Replaces m_rowIds with the row ids of the view: all rows, or only those meeting the translated
// filter when filtering is on and the filter is not blank, in the order OrderBy gives.
void TAdsTable::ReadRowIds()
{
    TAdsConnection& connection = *Connection();
    QString where;
    TTranslatedSql condition;
    if (m_filtered && !m_filter.trimmed().isEmpty()) {
        condition = TSqlTranslator(connection).TranslateFilter(m_tableName, m_filter);
        where = u" WHERE ("_s + condition.sql + u')';
    }
    const QString order = u" ORDER BY "_s + OrderBy();
    QString sql = u"SELECT rowid FROM "_s + Quoted() + where + order;
    // SQLite may walk an index in view order and run the full-text test on every row even
    // when the search matches a handful; counting the matches first tells the cheaper way.
    if (!condition.fullText.isEmpty() && CountMatches(connection.Handle(), condition.fullText) <= kFewMatches) {
        // NOT INDEXED keeps SQLite from walking an ordering index, leaving the plan free to start
        // from the full-text matches and sort them. It is taken only when the plan then reaches
        // the table's rows by row id and never scans it; otherwise the plain query stays.
        const QString byMatches = u"SELECT rowid FROM "_s + Quoted() + u" NOT INDEXED"_s + where + order;
        if (ReachesRowsById(connection.Handle(), byMatches, m_storedName))
            sql = byMatches;
    }
    TAdsStatement statement(connection.Handle(), sql);
    statement.BindAll(condition.values);
    std::vector<qint64> rowIds;
    while (statement.Step())
        rowIds.push_back(statement.ColumnInt64(0));
    statement.Reset();
    // The swap installs the new list only after the whole read succeeded, so an error while
    // stepping leaves the old row ids in place.
    m_rowIds.swap(rowIds);
}

void TAdsTable::Reorder()
{
    // An inactive table only stores the new setting; the next open reads its rows with it.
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
    // Changing the filter text while filtering is off needs no reread.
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

// Remembers the row id at position row, or -1 as a marker when row is out of range, rereads the
// row ids and returns that row id's new position. If it is gone, the old position clamped to at
// least 0 is returned; row 7 whose row was deleted gives 7 again, even when fewer rows remain.
int TAdsTable::DoRefresh(int row)
{
    const qint64 current = row >= 0 && row < int(m_rowIds.size()) ? m_rowIds.at(size_t(row)) : -1;
    ReadRowIds();
    for (size_t i = 0; i < m_rowIds.size(); ++i) {
        if (m_rowIds.at(i) == current)
            return int(i);
    }
    return qMax(row, 0);
}

QVector<QVariant> TAdsTable::DoLoadRow(int row)
{
    // Values start as invalid QVariants, so a row deleted since its id was read comes back with
    // every field empty instead of failing.
    QVector<QVariant> values(FieldDefsOfRows().size());
    m_readRow->Bind(1, m_rowIds.at(size_t(row)));
    if (m_readRow->Step()) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = m_readRow->Column(i);
    }
    // Reset readies the shared statement for the next Bind.
    m_readRow->Reset();
    return values;
}

// Returns the first position in view order whose row holds value in field, or -1. A null value is
// refused at once, as "= NULL" never matches in SQL.
int TAdsTable::DoLocate(int field, const QVariant& value)
{
    if (value.isNull())
        return -1;
    TAdsStatement statement(Connection()->Handle(), u"SELECT rowid FROM "_s + Quoted() + u" WHERE "_s
                                                         + QuoteIdentifier(FieldDefsOfRows().at(field).name)
                                                         + u" = ?"_s);
    statement.Bind(1, value);
    QSet<qint64> matches;
    while (statement.Step())
        matches.insert(statement.Column(0).toLongLong());
    statement.Reset();
    if (matches.isEmpty())
        return -1;
    for (size_t i = 0; i < m_rowIds.size(); ++i) {
        if (matches.contains(m_rowIds.at(i)))
            return int(i);
    }
    // Rows another connection added since the row ids were taken are found after reading
    // them again (the position of the current row is lost then).
    ReadRowIds();
    for (size_t i = 0; i < m_rowIds.size(); ++i) {
        if (matches.contains(m_rowIds.at(i)))
            return int(i);
    }
    return -1;
}

// 0 stands for no current row; LockRecord and UnlockRecord test for it.
qint64 TAdsTable::RowId() const
{
    const int row = CurrentRow();
    return row >= 0 && row < int(m_rowIds.size()) ? m_rowIds.at(size_t(row)) : 0;
}

void TAdsTable::DoEdit(int row)
{
    // Only a row with a position is checked against locks held by other users; a negative row
    // passes.
    if (row >= 0 && Connection()->LockedByOther(m_storedName, m_rowIds.at(size_t(row))))
        throw EADSDatabaseError(u"Datensatz ist von einem anderen Benutzer gesperrt"_s, kRecordLocked);
}

// Inserts only the changed, non-AutoInc fields and leaves the rest to the table's defaults; with
// no such field the row is inserted with DEFAULT VALUES. The new row id is appended, so the row
// shows last in the view until the next refresh, whatever the order or filter.
int TAdsTable::DoPostInsert(const QVector<QVariant>& values, const QVector<bool>& changed)
{
    const QVector<TAdsFieldDef>& defs = FieldDefsOfRows();
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    for (int i = 0; i < defs.size(); ++i) {
        if (defs.at(i).type == TAdsFieldType::AutoInc || !changed.at(i))
            continue;
        columns << QuoteIdentifier(defs.at(i).name);
        marks << u"?"_s;
        bound << values.at(i);
    }
    QString sql = u"INSERT INTO "_s + Quoted();
    if (columns.isEmpty())
        sql += u" DEFAULT VALUES"_s;
    else
        sql += u" ("_s + columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
    Connection()->Execute(sql, bound);
    // sqlite3_last_insert_rowid gives the rowid of the INSERT just run on this connection handle.
    m_rowIds.push_back(sqlite3_last_insert_rowid(Connection()->Handle()));
    return int(m_rowIds.size()) - 1;
}

// Updates only the changed, non-AutoInc fields of the row at position row; with none changed
// nothing is written.
void TAdsTable::DoPostEdit(int row, const QVector<QVariant>& values, const QVector<bool>& changed)
{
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
    // The row id goes last so that it fills the WHERE placeholder after the SET values.
    bound << m_rowIds.at(size_t(row));
    const int changedRows = Connection()->Execute(
        u"UPDATE "_s + Quoted() + u" SET "_s + assignments.join(u", "_s) + u" WHERE rowid = ?"_s, bound);
    // No updated row means the row was deleted since its id was read.
    if (changedRows == 0)
        throw EADSDatabaseError(u"Datensatz nicht gefunden"_s);
}

// Deletes the row only when no other user locks it, then releases this connection's lock on it and
// removes the position, so later positions shift down by one.
void TAdsTable::DoDelete(int row)
{
    const qint64 rowId = m_rowIds.at(size_t(row));
    if (Connection()->LockedByOther(m_storedName, rowId))
        throw EADSDatabaseError(u"Datensatz ist von einem anderen Benutzer gesperrt"_s, kRecordLocked);
    Connection()->Execute(u"DELETE FROM "_s + Quoted() + u" WHERE rowid = ?"_s, {rowId});
    Connection()->UnlockRecord(m_storedName, rowId);
    m_rowIds.erase(m_rowIds.begin() + row);
}

void TAdsTable::FlushFileBuffers()
{
    CheckActive();
    Connection()->FlushFileBuffers();
}

void TAdsTable::LockRecord()
{
    CheckActive();
    // Locking needs a current row.
    if (RowId() == 0)
        throw EADSDatabaseError(u"Kein Datensatz zum Sperren"_s);
    // LockRecord returns false when another user already holds the lock.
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
