/*
 * Keeps each table's meaning (field types and sizes, named indexes, full-text columns) in the qn_
 * catalog tables beside the SQLite tables they describe. Reads go through TableInfo, which answers
 * from the connection's catalog cache and runs ReadTableInfo only on a miss. Every change runs
 * inside InWriteTransaction, which joins a transaction already open or opens and commits its own,
 * and clears the cache around the work. Full-text indexes put all fields with equal rules into one
 * contentless fts5 table per group, and triggers on the source table keep that table current.
 */
#include "datagate/engine/adscatalog.h"

#include "datagate/engine/adscatalogcache.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adskeptcounts.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/ftstokenizer.h"

#include <QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Drops the connection's kept catalog answers as a change begins and again as it ends (or
// fails), so that nothing read in between outlives the change.
class TCatalogChange {
public:
    // Holds a reference to the cache owned by the connection, so this object must not outlive the
    // connection.
    explicit TCatalogChange(TAdsConnection& connection) : m_cache(connection.CatalogCache()) { m_cache.Clear(); }
    ~TCatalogChange() { m_cache.Clear(); }
    TCatalogChange(const TCatalogChange&) = delete;
    TCatalogChange& operator=(const TCatalogChange&) = delete;

private:
    TAdsCatalogCache& m_cache;
};

void InWriteTransaction(TAdsConnection& connection, const std::function<void()>& work)
{
    // Declared before the transaction so that it is destroyed after it: the cache is cleared once
    // more after the commit or rollback, not before it.
    const TCatalogChange change(connection);
    // Inside a transaction the caller opened, the work joins it; a throw leaves that transaction
    // open and its outcome to the caller.
    if (connection.InTransaction()) {
        work();
        return;
    }
    // If work throws, Commit is never reached and the transaction's destructor rolls back.
    TAdsTransaction transaction(connection);
    work();
    transaction.Commit();
}

// Reads one table's entry with three queries; the WHERE clauses match any spelling of the name
// because every tbl column compares as NOCASE.
TAdsTableInfo ReadTableInfo(TAdsConnection& connection, const QString& table)
{
    TAdsTableInfo info;
    const QVector<QVariantList> fields =
        connection.QueryRows(u"SELECT tbl, name, type, size FROM qn_fields WHERE tbl = ? ORDER BY pos"_s, {table});
    // No field rows means no table: an entry with exists false and nothing else is returned, and
    // the cache keeps that answer too.
    if (fields.isEmpty())
        return info;
    info.exists = true;
    // tbl holds the name as it was given to CreateTable, so asking for "calls" yields the stored
    // "Calls".
    info.storedName = fields.first().at(0).toString();
    for (const QVariantList& row : fields)
        info.fields.push_back({row.at(1).toString(), static_cast<TAdsFieldType>(row.at(2).toInt()), row.at(3).toInt()});
    for (const QVariantList& row : connection.QueryRows(
             u"SELECT name, fields, options FROM qn_indexes WHERE tbl = ? ORDER BY rowid"_s, {table}))
        info.indexes.push_back({row.at(0).toString(), row.at(1).toString().split(u';', Qt::SkipEmptyParts), row.at(2).toInt()});
    // Ordered by group and column so that each group's fields come in the column order of its
    // full-text table.
    for (const QVariantList& row : connection.QueryRows(
             u"SELECT field, grp, col, rules FROM qn_fts WHERE tbl = ? ORDER BY grp, col"_s, {table}))
        info.ftsColumns.push_back({row.at(0).toString(), row.at(1).toInt(), row.at(2).toInt(),
                                   TFtsRules::Deserialize(row.at(3).toString())});
    return info;
}

// The loader runs only when the cache has no entry for this name; Handle throws when the
// connection is closed.
TAdsTableInfo TableInfo(TAdsConnection& connection, const QString& table)
{
    return connection.CatalogCache().Table(connection.Handle(), table,
                                           [&] { return ReadTableInfo(connection, table); });
}

QString ColumnType(TAdsFieldType type)
{
    // The auto-increment field becomes SQLite's INTEGER PRIMARY KEY, the alias of the rowid, which
    // is why AddIndex makes no SQLite index on it.
    if (type == TAdsFieldType::AutoInc)
        return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    switch (StorageOf(type)) {
    case TAdsStorage::Integer:
        return u"INTEGER"_s;
    case TAdsStorage::Real:
        return u"REAL"_s;
    case TAdsStorage::Blob:
        return u"BLOB"_s;
    case TAdsStorage::Text:
        break;
    }
    return u"TEXT"_s;
}

// Returns the first field whose name equals the given one regardless of case, with the spelling
// kept in the catalog.
std::optional<TAdsFieldDef> FindField(const QVector<TAdsFieldDef>& fields, const QString& name)
{
    for (const TAdsFieldDef& field : fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return std::nullopt;
}

QVector<TAdsFieldDef> ExistingFields(TAdsConnection& connection, const QString& table)
{
    const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(connection, table);
    // CreateTable refuses a table without fields, so an empty list here means the table is absent.
    if (fields.isEmpty())
        throw EADSDatabaseError(u"Tabelle nicht gefunden: "_s + table);
    return fields;
}

// Removes a group's three triggers and then its table; IF EXISTS lets a group that was never built
// be dropped too.
void DropFtsGroup(TAdsConnection& connection, const QString& table, int group)
{
    const QString fts = TAdsCatalog::FtsTableName(table, group);
    for (const QString& suffix : {u"$i"_s, u"$d"_s, u"$u"_s})
        connection.Execute(u"DROP TRIGGER IF EXISTS "_s + QuoteIdentifier(fts + suffix));
    connection.Execute(u"DROP TABLE IF EXISTS "_s + QuoteIdentifier(fts));
}

// (Re)builds one group's full-text table with its triggers and fills it from the table.
void BuildFtsGroup(TAdsConnection& connection, const QString& table, int group,
                   const QStringList& fields, const TFtsRules& rules)
{
    // The full-text table's column list cannot grow, so a group gaining a field is dropped and
    // made anew.
    DropFtsGroup(connection, table, group);
    const QString fts = TAdsCatalog::FtsTableName(table, group);
    const QString quotedFts = QuoteIdentifier(fts);
    const QString quotedTable = QuoteIdentifier(table);
    QStringList columns;
    QStringList newValues;
    QStringList oldValues;
    QStringList sourceValues;
    // Column ci of the full-text table holds fields[i]; this is the col number kept in qn_fts.
    for (int i = 0; i < fields.size(); ++i) {
        columns << u"c"_s + QString::number(i);
        newValues << u"new."_s + QuoteIdentifier(fields.at(i));
        oldValues << u"old."_s + QuoteIdentifier(fields.at(i));
        sourceValues << QuoteIdentifier(fields.at(i));
    }
    const QString columnList = columns.join(u", "_s);
    // content='' keeps only the index and no copy of the text, and detail='column' records in
    // which column a token occurs but not where; the tokenizer receives the group's serialized
    // rules as its argument.
    connection.Execute(u"CREATE VIRTUAL TABLE "_s + quotedFts + u" USING fts5("_s + columnList
                       + u", content='', detail='column', tokenize='"_s
                       + QString::fromLatin1(TFtsTokenizer::kName) + u' ' + rules.Serialize() + u"')"_s);
    const QString insertNew = u"INSERT INTO "_s + quotedFts + u"(rowid, "_s + columnList
        + u") VALUES (new.rowid, "_s + newValues.join(u", "_s) + u");"_s;
    // A contentless table cannot look up what it indexed, so a delete re-sends the old values with
    // the 'delete' command and the index drops exactly the tokens they gave.
    const QString deleteOld = u"INSERT INTO "_s + quotedFts + u'(' + quotedFts + u", rowid, "_s
        + columnList + u") VALUES ('delete', old.rowid, "_s + oldValues.join(u", "_s) + u");"_s;
    connection.Execute(u"CREATE TRIGGER "_s + QuoteIdentifier(fts + u"$i"_s) + u" AFTER INSERT ON "_s
                       + quotedTable + u" BEGIN "_s + insertNew + u" END"_s);
    connection.Execute(u"CREATE TRIGGER "_s + QuoteIdentifier(fts + u"$d"_s) + u" AFTER DELETE ON "_s
                       + quotedTable + u" BEGIN "_s + deleteOld + u" END"_s);
    // Fires only when an indexed field changes, removing the old tokens before adding the new
    // ones.
    connection.Execute(u"CREATE TRIGGER "_s + QuoteIdentifier(fts + u"$u"_s) + u" AFTER UPDATE OF "_s
                       + sourceValues.join(u", "_s) + u" ON "_s + quotedTable + u" BEGIN "_s + deleteOld
                       + u' ' + insertNew + u" END"_s);
    // Indexes the rows already in the table under their rowids, which the triggers then keep in
    // step.
    connection.Execute(u"INSERT INTO "_s + quotedFts + u"(rowid, "_s + columnList + u") SELECT rowid, "_s
                       + sourceValues.join(u", "_s) + u" FROM "_s + quotedTable);
}

} // namespace

// Creates the four catalog tables unless present, so it may run on every writable open. Their tbl
// and name columns compare without case, and the primary keys allow one field per position, one
// index per name and one full-text entry per field of a table.
void TAdsCatalog::EnsureSchema(TAdsConnection& connection)
{
    const TCatalogChange change(connection);
    connection.Execute(u"CREATE TABLE IF NOT EXISTS qn_fields(tbl TEXT NOT NULL COLLATE NOCASE, "
                       "pos INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
                       "size INTEGER NOT NULL, PRIMARY KEY(tbl, pos))"_s);
    connection.Execute(u"CREATE TABLE IF NOT EXISTS qn_indexes(tbl TEXT NOT NULL COLLATE NOCASE, "
                       "name TEXT NOT NULL COLLATE NOCASE, fields TEXT NOT NULL, "
                       "options INTEGER NOT NULL, PRIMARY KEY(tbl, name))"_s);
    connection.Execute(u"CREATE TABLE IF NOT EXISTS qn_fts(tbl TEXT NOT NULL COLLATE NOCASE, "
                       "field TEXT NOT NULL COLLATE NOCASE, grp INTEGER NOT NULL, col INTEGER NOT NULL, "
                       "rules TEXT NOT NULL, PRIMARY KEY(tbl, field))"_s);
    connection.Execute(u"CREATE TABLE IF NOT EXISTS qn_locks(tbl TEXT NOT NULL COLLATE NOCASE, "
                       "rid INTEGER NOT NULL, owner TEXT NOT NULL, PRIMARY KEY(tbl, rid))"_s);
}

bool TAdsCatalog::TableExists(TAdsConnection& connection, const QString& table)
{
    return TableInfo(connection, table).exists;
}

QString TAdsCatalog::StoredName(TAdsConnection& connection, const QString& table)
{
    const TAdsTableInfo info = TableInfo(connection, table);
    return info.exists ? info.storedName : table;
}

QVector<TAdsFieldDef> TAdsCatalog::Fields(TAdsConnection& connection, const QString& table)
{
    return TableInfo(connection, table).fields;
}

void TAdsCatalog::CreateTable(TAdsConnection& connection, const QString& table,
                              const QVector<TAdsFieldDef>& fields)
{
    // Every check that needs no database runs before the transaction begins.
    if (table.trimmed().isEmpty() || fields.isEmpty())
        throw EADSDatabaseError(u"Tabelle ohne Namen oder Felder"_s);
    QStringList columns;
    QStringList seen;
    int autoIncCount = 0;
    for (const TAdsFieldDef& field : fields) {
        // Names clash regardless of case: ID and id in one table are refused.
        if (field.name.trimmed().isEmpty() || seen.contains(field.name, Qt::CaseInsensitive))
            throw EADSDatabaseError(u"Ungültiger oder doppelter Feldname: "_s + field.name);
        seen << field.name;
        // The counter rises only on auto-increment fields, so the second one throws.
        if (field.type == TAdsFieldType::AutoInc && ++autoIncCount > 1)
            throw EADSDatabaseError(u"Nur ein Autoinc-Feld je Tabelle: "_s + field.name);
        columns << QuoteIdentifier(field.name) + u' ' + ColumnType(field.type);
    }
    InWriteTransaction(connection, [&] {
        // Checked inside the transaction, against the state the CREATE will change.
        if (TableExists(connection, table))
            throw EADSDatabaseError(u"Tabelle existiert bereits: "_s + table);
        connection.Execute(u"CREATE TABLE "_s + QuoteIdentifier(table) + u" ("_s + columns.join(u", "_s)
                           + u')');
        // pos is the place in the given list, and ReadTableInfo orders by it, so Fields returns
        // the fields in this order.
        for (int i = 0; i < fields.size(); ++i) {
            connection.Execute(u"INSERT INTO qn_fields(tbl, pos, name, type, size) VALUES(?, ?, ?, ?, ?)"_s,
                               {table, i, fields.at(i).name, int(fields.at(i).type), fields.at(i).size});
        }
    });
}

bool TAdsCatalog::DropTable(TAdsConnection& connection, const QString& table)
{
    bool existed = false;
    InWriteTransaction(connection, [&] {
        existed = TableExists(connection, table);
        if (!existed)
            return;
        // SQLite's objects carry the stored spelling; the catalog rows deleted below match any
        // spelling through NOCASE.
        const QString stored = StoredName(connection, table);
        QList<int> groups;
        // Several columns share a group, so each group is collected and dropped once.
        for (const TAdsFtsColumn& column : FtsColumns(connection, stored)) {
            if (!groups.contains(column.group))
                groups << column.group;
        }
        for (int group : groups)
            DropFtsGroup(connection, stored, group);
        connection.Execute(u"DROP TABLE IF EXISTS "_s + QuoteIdentifier(stored));
        TAdsKeptCounts::DropAll(connection, stored);
        for (const QString& catalog : {u"qn_fields"_s, u"qn_indexes"_s, u"qn_fts"_s, u"qn_locks"_s})
            connection.Execute(u"DELETE FROM "_s + catalog + u" WHERE tbl = ?"_s, {table});
    });
    return existed;
}

void TAdsCatalog::AddIndex(TAdsConnection& connection, const QString& table, const QString& name,
                           const QString& fields, int options)
{
    // Built once for all calls; either ';' or '+' separates fields, so "NAME+CITY" and "NAME;CITY"
    // name the same two fields.
    static const QRegularExpression separators(u"[;+]"_s);
    InWriteTransaction(connection, [&] {
        const QVector<TAdsFieldDef> tableFields = ExistingFields(connection, table);
        const QString stored = StoredName(connection, table);
        // The cache was cleared as the change began, so this reads the catalog as it now stands.
        if (name.trimmed().isEmpty() || FindIndex(connection, table, name))
            throw EADSDatabaseError(u"Ungültiger oder doppelter Indexname: "_s + name);
        QStringList names;
        QStringList columns;
        bool onRowId = true;
        // Empty parts are skipped and each part is trimmed, so "NAME ; ;CITY" names two fields.
        for (const QString& part : fields.split(separators, Qt::SkipEmptyParts)) {
            const std::optional<TAdsFieldDef> field = FindField(tableFields, part.trimmed());
            if (!field)
                throw EADSDatabaseError(u"Indexfeld nicht gefunden: "_s + part.trimmed());
            names << field->name;
            // Stays true only when every listed field is the auto-increment one.
            onRowId = onRowId && field->type == TAdsFieldType::AutoInc;
            QString column = QuoteIdentifier(field->name);
            // Case folding applies to text columns only; with ixCaseInsensitive and ixDescending a
            // text field NAME becomes "NAME" COLLATE NOCASE DESC.
            if ((options & ixCaseInsensitive) && StorageOf(field->type) == TAdsStorage::Text)
                column += u" COLLATE NOCASE"_s;
            if (options & ixDescending)
                column += u" DESC"_s;
            columns << column;
        }
        // A field list of separators alone, such as ";+", leaves no fields.
        if (names.isEmpty())
            throw EADSDatabaseError(u"Index ohne Felder: "_s + name);
        // The auto-increment field is the row id itself: it needs no index of its own.
        if (!onRowId) {
            // The SQLite index is named stored$name, after the table's stored spelling.
            connection.Execute(u"CREATE "_s + ((options & ixUnique) ? u"UNIQUE "_s : QString())
                               + u"INDEX "_s + QuoteIdentifier(stored + u'$' + name) + u" ON "_s
                               + QuoteIdentifier(stored) + u" ("_s + columns.join(u", "_s) + u')');
        }
        // The catalog row is written even when no SQLite index was made, so Indexes still lists
        // it; field names go in with their catalog spelling.
        connection.Execute(u"INSERT INTO qn_indexes(tbl, name, fields, options) VALUES(?, ?, ?, ?)"_s,
                           {stored, name, names.join(u';'), options});
    });
}

std::optional<TAdsIndexDef> TAdsCatalog::FindIndex(TAdsConnection& connection, const QString& table,
                                                   const QString& name)
{
    // Returns the first index whose name matches regardless of case.
    for (const TAdsIndexDef& index : Indexes(connection, table)) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    return std::nullopt;
}

QVector<TAdsIndexDef> TAdsCatalog::Indexes(TAdsConnection& connection, const QString& table)
{
    return TableInfo(connection, table).indexes;
}

void TAdsCatalog::CreateFtsIndex(TAdsConnection& connection, const QString& table,
                                 const QString& field, const TFtsRules& rules)
{
    InWriteTransaction(connection, [&] {
        const std::optional<TAdsFieldDef> def = FindField(ExistingFields(connection, table), field);
        if (!def)
            throw EADSDatabaseError(u"Volltextfeld nicht gefunden: "_s + field);
        const QString stored = StoredName(connection, table);
        const QVector<TAdsFtsColumn> existing = FtsColumns(connection, stored);
        int group = -1;
        int nextGroup = 0;
        QStringList groupFields;
        // Existing columns come ordered by group and column. The new field joins the first group
        // whose rules equal its own, collecting that group's fields in column order; the group
        // test keeps later groups with equal rules out. A field that already has a full-text index
        // throws.
        for (const TAdsFtsColumn& column : existing) {
            if (column.field.compare(def->name, Qt::CaseInsensitive) == 0)
                throw EADSDatabaseError(u"Volltextindex existiert bereits: "_s + field);
            nextGroup = qMax(nextGroup, column.group + 1);
            if (column.rules == rules && (group < 0 || group == column.group)) {
                group = column.group;
                groupFields << column.field;
            }
        }
        // No group has equal rules, so a new one follows the highest. Example: A in group 0 with
        // rules R1 and B in group 1 with R2; a field C with R2 joins group 1 as column 1, a field
        // D with R3 opens group 2 as column 0.
        if (group < 0)
            group = nextGroup;
        groupFields << def->name;
        // The new field takes the last column of its group, under its catalog spelling.
        connection.Execute(u"INSERT INTO qn_fts(tbl, field, grp, col, rules) VALUES(?, ?, ?, ?, ?)"_s,
                           {stored, def->name, group, int(groupFields.size() - 1), rules.Serialize()});
        // Rebuilds the whole group: its table and triggers are dropped and every row is indexed
        // again.
        BuildFtsGroup(connection, stored, group, groupFields, rules);
    });
}

QVector<TAdsFtsColumn> TAdsCatalog::FtsColumns(TAdsConnection& connection, const QString& table)
{
    return TableInfo(connection, table).ftsColumns;
}

QString TAdsCatalog::FtsTableName(const QString& table, int group)
{
    // "Calls" and group 0 give "Calls$fts0"; its triggers add $i, $d and $u to that.
    return table + u"$fts"_s + QString::number(group);
}

} // namespace qn
