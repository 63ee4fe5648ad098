/*
 * Keeps per-value row counts of one column in a companion table that triggers on the source table
 * update. Count asks Ready, which compares the count table and trigger SQL stored in
 * sqlite_master, character for character, with the text Schema builds now. When they differ, Make
 * drops every piece, refills the table in one GROUP BY pass and recreates the triggers inside a
 * transaction. SeeSchema forgets what Ready has accepted whenever the schema version moves.
 * DropAll finds the pieces by name prefix.
 */
#include "datagate/engine/adskeptcounts.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsstatement.h"

#include <QStringList>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// CountableField refuses a field of this same name, so it cannot clash with the count column.
const QString kRowsColumn = u"qn_rows"_s;
const QString kPrefix = u"qn_rows$"_s;

// The statements that make the counts, exactly as SQLite keeps them in its schema, so that
// the schema tells whether they stand as made.
struct TKeptSchema {
    QString table;
    QString tableSql;
    QStringList triggers;
    QStringList triggerSql;
    QString fill;
};

// The SQL text must match what SQLite stores byte for byte, since Ready compares plain strings.
TKeptSchema Schema(const QString& storedTable, const QString& field, const QString& columnType)
{
    TKeptSchema schema;
    schema.table = TAdsKeptCounts::CountTableName(storedTable, field);
    const QString table = QuoteIdentifier(schema.table);
    const QString source = QuoteIdentifier(storedTable);
    const QString f = QuoteIdentifier(field);
    const QString n = QuoteIdentifier(kRowsColumn);
    // One row per distinct value, keyed by the value; NULL values are never counted.
    schema.tableSql = u"CREATE TABLE "_s + table + u'(' + f + u' ' + columnType + u" NOT NULL PRIMARY KEY, "_s + n
        + u" INTEGER NOT NULL) WITHOUT ROWID"_s;
    // The first row with a value inserts a count of 1, and later rows add 1 through the upsert.
    const QString addNew = u"INSERT INTO "_s + table + u'(' + f + u", "_s + n + u") SELECT new."_s + f
        + u", 1 WHERE new."_s + f + u" IS NOT NULL ON CONFLICT("_s + f + u") DO UPDATE SET "_s + n + u" = "_s + n
        + u" + 1;"_s;
    // A NULL old value matches no row, so nothing is taken. A count that reaches zero keeps its
    // row, and SUM adds nothing for it.
    const QString takeOld = u"UPDATE "_s + table + u" SET "_s + n + u" = "_s + n + u" - 1 WHERE "_s + f + u" = old."_s
        + f + u';';
    for (const QString& suffix : {u"$i"_s, u"$d"_s, u"$u"_s})
        schema.triggers << schema.table + suffix;
    const auto trigger = [&](int i, const QString& event) -> QString {
        return u"CREATE TRIGGER "_s + QuoteIdentifier(schema.triggers.at(i)) + u' ' + event + u" ON "_s + source;
    };
    // The update trigger fires only when the value really changes (IS NOT also covers NULL), and
    // it takes from the old value before adding to the new one.
    schema.triggerSql << trigger(0, u"AFTER INSERT"_s) + u" BEGIN "_s + addNew + u" END"_s
                      << trigger(1, u"AFTER DELETE"_s) + u" BEGIN "_s + takeOld + u" END"_s
                      << trigger(2, u"AFTER UPDATE OF "_s + f) + u" WHEN old."_s + f + u" IS NOT new."_s + f
            + u" BEGIN "_s + takeOld + u' ' + addNew + u" END"_s;
    // Its result is compared with kMaxValues in Make.
    schema.fill = u"INSERT INTO "_s + table + u'(' + f + u", "_s + n + u") SELECT "_s + f + u", COUNT(*) FROM "_s
        + source + u" WHERE "_s + f + u" IS NOT NULL GROUP BY "_s + f;
    return schema;
}

// The column's declared type when the counts can follow it: a plain number or text column
// comparing as stored (so that a column declared alike in the count table compares the same).
std::optional<QString> PlainColumnType(TAdsConnection& connection, const QString& storedTable, const QString& field)
{
    const char* declared = nullptr;
    const char* collation = nullptr;
    int notNull = 0;
    int primaryKey = 0;
    int autoIncrement = 0;
    // Refused when the lookup fails, the column has no declared type, it is in the primary key, or
    // its collation is not BINARY (compared case-insensitively).
    if (sqlite3_table_column_metadata(connection.Handle(), "main", storedTable.toUtf8().constData(),
                                      field.toUtf8().constData(), &declared, &collation, &notNull, &primaryKey,
                                      &autoIncrement)
            != SQLITE_OK
        || declared == nullptr || primaryKey != 0 || qstricmp(collation, "BINARY") != 0)
        return std::nullopt;
    const QString type = QString::fromUtf8(declared);
    // The type is compared case-sensitively, so "integer" or any other declared type is refused.
    if (type != u"INTEGER"_s && type != u"REAL"_s && type != u"TEXT"_s)
        return std::nullopt;
    return type;
}

} // namespace

// Example: table "a$b" with field "c" gives "qn_rows$3$a$b$c", but table "a" with field "b$c"
// gives "qn_rows$1$a$b$c".
QString TAdsKeptCounts::CountTableName(const QString& storedTable, const QString& field)
{
    // The table name's length keeps names apart whatever "$" the two names hold.
    return kPrefix + QString::number(storedTable.size()) + u'$' + storedTable + u'$' + field;
}

std::optional<TAdsFieldDef> TAdsKeptCounts::CountableField(TAdsConnection& connection, const QString& storedTable,
                                                           const QString& fieldName)
{
    // Names match case-insensitively. The first matching field decides, and no match gives none.
    for (const TAdsFieldDef& field : TAdsCatalog::Fields(connection, storedTable)) {
        if (field.name.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (field.type == TAdsFieldType::AutoInc || field.name.compare(kRowsColumn, Qt::CaseInsensitive) == 0
            || !PlainColumnType(connection, storedTable, field.name))
            return std::nullopt;
        return field;
    }
    return std::nullopt;
}

void TAdsKeptCounts::SeeSchema(TAdsConnection& connection)
{
    // The version changes with every schema change, so accepted tables are checked again. The
    // declined and damaged sets survive this.
    const qint64 version = connection.QueryValue(u"PRAGMA schema_version"_s).toLongLong();
    if (version != m_schemaVersion) {
        m_ready.clear();
        m_schemaVersion = version;
    }
}

bool TAdsKeptCounts::Ready(TAdsConnection& connection, const QString& storedTable, const QString& field)
{
    SeeSchema(connection);
    const std::optional<QString> type = PlainColumnType(connection, storedTable, field);
    if (!type)
        return false;
    const TKeptSchema schema = Schema(storedTable, field, *type);
    // This is checked before the cache, so a table with a negative count is never reported ready
    // and Count goes on to Make.
    if (m_damaged.contains(schema.table))
        return false;
    if (m_ready.contains(schema.table))
        return true;
    // All four pieces must be present with their exact SQL. Any text that differs, or fewer than
    // four rows, means not ready.
    const QVector<QVariantList> rows = connection.QueryRows(
        u"SELECT name, sql FROM sqlite_master WHERE name IN (?, ?, ?, ?)"_s,
        {schema.table, schema.triggers.at(0), schema.triggers.at(1), schema.triggers.at(2)});
    const QStringList names = QStringList{schema.table} + schema.triggers;
    const QStringList texts = QStringList{schema.tableSql} + schema.triggerSql;
    int found = 0;
    for (const QVariantList& row : rows) {
        const qsizetype i = names.indexOf(row.at(0).toString());
        if (i < 0 || row.at(1).toString() != texts.at(i))
            return false;
        ++found;
    }
    if (found != names.size())
        return false;
    m_ready.insert(schema.table);
    return true;
}

bool TAdsKeptCounts::Make(TAdsConnection& connection, const QString& storedTable, const TAdsFieldDef& field)
{
    // Make needs a write transaction of its own, so inside one Count gives none.
    if (connection.InTransaction())
        return false;
    const std::optional<QString> type = PlainColumnType(connection, storedTable, field.name);
    if (!type)
        return false;
    const TKeptSchema schema = Schema(storedTable, field.name, *type);
    // A field with too many values is not tried again. The set is emptied at 512 entries, which
    // keeps it bounded.
    if (m_declined.contains(schema.table))
        return false;
    // Counts that cannot be made now (the file busy past the time-out, read-only, full) leave
    // the view to count its rows.
    try {
        TAdsTransaction transaction(connection);
        // Every piece is dropped first, so a partial or altered set is replaced as a whole.
        for (const QString& trigger : schema.triggers)
            connection.Execute(u"DROP TRIGGER IF EXISTS "_s + QuoteIdentifier(trigger));
        connection.Execute(u"DROP TABLE IF EXISTS "_s + QuoteIdentifier(schema.table));
        connection.Execute(schema.tableSql);
        // This returns before Commit is reached.
        if (connection.Execute(schema.fill) > kMaxValues) {
            if (m_declined.size() >= 512)
                m_declined.clear();
            m_declined.insert(schema.table);
            return false;
        }
        for (const QString& sql : schema.triggerSql)
            connection.Execute(sql);
        transaction.Commit();
    } catch (const EADSDatabaseError&) {
        return false;
    }
    // After a successful remake, Ready may accept the table again.
    m_damaged.remove(schema.table);
    return true;
}

std::optional<qint64> TAdsKeptCounts::Count(TAdsConnection& connection, const QString& storedTable,
                                            const TAdsFieldDef& field, const QString& condition,
                                            const QVariantList& values)
{
    // The second pass exists for damage: the first pass marks the table damaged, Ready then fails,
    // and Make rebuilds it. If Make fails, the result is none.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Ready(connection, storedTable, field.name)
            && !(Make(connection, storedTable, field) && Ready(connection, storedTable, field.name)))
            return std::nullopt;
        const QString table = QuoteIdentifier(CountTableName(storedTable, field.name));
        const QString n = QuoteIdentifier(kRowsColumn);
        // COALESCE gives 0 when no value matches; MIN is then NULL, which is accepted. MIN finds
        // negative counts among the matched rows only.
        const QVariantList counts = connection.QueryRows(u"SELECT COALESCE(SUM("_s + n + u"), 0), MIN("_s + n
                                                             + u") FROM "_s + table + u" WHERE ("_s + condition + u')',
                                                         values)
                                        .value(0);
        if (counts.size() == 2 && (counts.at(1).isNull() || counts.at(1).toLongLong() >= 0))
            return counts.at(0).toLongLong();
        // A count below zero was not kept by the triggers: the counts are made afresh (at once
        // when no transaction is open, else before the next use outside one).
        m_ready.remove(CountTableName(storedTable, field.name));
        // This outlives schema changes, so the table stays refused until Make succeeds.
        m_damaged.insert(CountTableName(storedTable, field.name));
    }
    return std::nullopt;
}

void TAdsKeptCounts::DropAll(TAdsConnection& connection, const QString& storedTable)
{
    // The length and the trailing "$" keep table "Calls" ("qn_rows$5$Calls$") away from "Calls2"
    // ("qn_rows$6$Calls2$").
    const QString prefix = kPrefix + QString::number(storedTable.size()) + u'$' + storedTable + u'$';
    for (const QVariantList& row : connection.QueryRows(
             u"SELECT name, type FROM sqlite_master WHERE name LIKE 'qn\\_rows$%' ESCAPE '\\'"_s)) {
        const QString name = row.at(0).toString();
        if (!name.startsWith(prefix))
            continue;
        const bool table = row.at(1).toString() == u"table"_s;
        connection.Execute((table ? u"DROP TABLE IF EXISTS "_s : u"DROP TRIGGER IF EXISTS "_s) + QuoteIdentifier(name));
    }
}

} // namespace qn
