/*
 * Runs clients' SQL, after translation by TSqlTranslator, either as a result to read (DoOpen) or
 * as a statement without rows (ExecSQL). DoOpen reads every row at once. When background reading
 * is on and no transaction is open, OpenCounted first counts the rows, then hands the statement
 * and its read scope to TAdsQueryRows to read on a thread of their own. Columns traced to a table
 * column take its catalog type and size. Other columns take the kind of their first non-null
 * value. Statements that may have changed the catalog clear the connection's catalog cache.
 */
#include "datagate/engine/adsquery.h"

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/clientstatement.h"
#include "datagate/engine/sqltranslator.h"

#include <QHash>

#include <limits>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// A type not listed here, a QString among them, becomes String.
TAdsFieldType TypeOfValue(QMetaType kind)
{
    switch (kind.id()) {
    case QMetaType::LongLong:
        return TAdsFieldType::Largeint;
    case QMetaType::Double:
        return TAdsFieldType::Float;
    case QMetaType::QByteArray:
        return TAdsFieldType::Blob;
    default:
        return TAdsFieldType::String;
    }
}

// A client's statement may have changed the catalog's own tables, or rolled back to a
// savepoint before such a change (which no rollback hook reports): only a query that
// returns rows leaves the kept catalog answers alone.
void ForgetCatalogUnlessQuery(TAdsConnection& connection, const TAdsStatement& statement)
{
    if (!statement.ReadOnly() || statement.ColumnCount() == 0)
        connection.CatalogCache().Clear();
}

// Fields that come straight from a table keep its catalog type and size; untyped gets the
// others, which take the kind of their first value.
QVector<TAdsFieldDef> CatalogFieldDefs(TAdsConnection& connection, const TAdsStatement& statement, QVector<int>& untyped)
{
    // Catalog fields per lower-cased table name, fetched once per table however many columns come
    // from it.
    QHash<QString, QVector<TAdsFieldDef>> tables;
    QVector<TAdsFieldDef> defs;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        TAdsFieldDef def{statement.ColumnName(i), TAdsFieldType::String, 0};
        const QString table = statement.ColumnOriginTable(i);
        const QString origin = statement.ColumnOriginName(i);
        bool known = false;
        if (!table.isEmpty()) {
            if (!tables.contains(table.toLower()))
                tables.insert(table.toLower(), TAdsCatalog::Fields(connection, table));
            for (const TAdsFieldDef& field : tables.value(table.toLower())) {
                if (field.name.compare(origin, Qt::CaseInsensitive) == 0) {
                    def.type = field.type;
                    def.size = field.size;
                    known = true;
                }
            }
        }
        // Columns made by expressions, or whose origin has no matching catalog field, are typed
        // from their values.
        if (!known)
            untyped << i;
        defs << def;
    }
    return defs;
}

void TypeFromValues(QVector<TAdsFieldDef>& defs, const QVector<int>& untyped, TAdsQueryRows& rows)
{
    // FirstKind may wait for the reading thread; an invalid kind (every value null) leaves the
    // column as String.
    for (const int column : untyped) {
        const QMetaType kind = rows.FirstKind(column);
        if (kind.isValid())
            defs[column].type = TypeOfValue(kind);
    }
}

} // namespace

TAdsQuery::TAdsQuery(TAdsConnection* connection) : TAdsDataSet(connection) {}

TAdsQuery::~TAdsQuery()
{
    Close();
}

void TAdsQuery::SetSQL(const QString& sql)
{
    // The same SQL keeps an open dataset open; new SQL closes it first, so rows of the old
    // statement never stay.
    if (sql == m_sql)
        return;
    Close();
    m_sql = sql;
}

QVector<TAdsFieldDef> TAdsQuery::DoOpen()
{
    TAdsConnection& connection = *Connection();
    // A reading still going on (before a refresh) ends before the connection is used again.
    if (m_rows)
        m_rows->Finish();
    connection.Connect();
    const TTranslatedSql translated = TSqlTranslator(connection).TranslateStatement(m_sql);
    // A statement translated into a table drop yields no rows, so Open refuses it; ExecSQL handles
    // such drops through the catalog.
    if (!translated.dropTable.isEmpty())
        throw EADSDatabaseError(u"Die Anweisung liefert keine Datensätze"_s);
    // Counting is tried only outside a transaction; inside one, or when OpenCounted gives nothing,
    // the rows are read at once below.
    if (m_readInBackground && !connection.InTransaction()) {
        if (std::optional<QVector<TAdsFieldDef>> defs = OpenCounted(translated))
            return *std::move(defs);
    }
    TClientStatement client(connection, translated.sql, translated.values);
    TAdsStatement& statement = client.Statement();
    auto rows = std::make_unique<TAdsQueryRows>();
    // Errors of the statement raise here, before any field is defined.
    rows->ReadAll(client);
    ForgetCatalogUnlessQuery(connection, statement);
    QVector<int> untyped;
    QVector<TAdsFieldDef> defs = CatalogFieldDefs(connection, statement, untyped);
    TypeFromValues(defs, untyped, *rows);
    // The statement is reset once read; the rows stay in the row store.
    statement.Reset();
    m_rows = std::move(rows);
    return defs;
}

std::optional<QVector<TAdsFieldDef>> TAdsQuery::OpenCounted(const TTranslatedSql& translated)
{
    TAdsConnection& connection = *Connection();
    // The count and the rows come from one read of the database.
    auto snapshot = std::make_unique<TAdsReadScope>(connection);
    int count = 0;
    try {
        // On a line of its own, so that a comment at the end of the statement ends there.
        TClientStatement counter(connection, u"SELECT COUNT(*) FROM (\n"_s + translated.sql + u"\n)"_s,
                                 translated.values);
        // A statement using changing functions, or a count that gives no row, falls back to
        // reading at once.
        if (connection.ClientAuthorizer().UsesChangingFunction() || !counter.Step())
            return std::nullopt;
        const qint64 counted = counter.Statement().ColumnInt64(0);
        // The count must fit in an int, since rows are numbered by int.
        if (counted < 0 || counted > std::numeric_limits<int>::max())
            return std::nullopt;
        count = int(counted);
    } catch (const EADSDatabaseError&) {
        return std::nullopt; // read at once, which gives the statement's own error
    }
    auto select = std::make_unique<TClientStatement>(connection, translated.sql, translated.values);
    TAdsStatement& statement = select->Statement();
    // A statement that writes or returns no columns is not read in the background; returning here
    // drops select and snapshot, and DoOpen runs the statement normally.
    if (!statement.ReadOnly() || statement.ColumnCount() == 0)
        return std::nullopt;
    QVector<int> untyped;
    QVector<TAdsFieldDef> defs = CatalogFieldDefs(connection, statement, untyped);
    auto rows = std::make_unique<TAdsQueryRows>();
    // From here the thread owns the statement and the read scope; the connection must not be used
    // until reading ends.
    rows->StartReading(std::move(select), std::move(snapshot), count);
    // May wait until each untyped column's first non-null value is stored, or until reading ends.
    TypeFromValues(defs, untyped, *rows);
    m_rows = std::move(rows);
    return defs;
}

void TAdsQuery::DoClose()
{
    m_rows.reset();
}

int TAdsQuery::DoLocate(int field, const QVariant& value)
{
    // A linear scan through Value, which may wait for rows still being read; the first match wins,
    // and -1 means none.
    for (int row = 0; row < m_rows->Count(); ++row) {
        if (TAdsField::SameValue(m_rows->Value(row, field), value))
            return row;
    }
    return -1;
}

int TAdsQuery::DoRefresh(int row)
{
    // Refresh runs the statement again (DoOpen first finishes any background read) and returns the
    // given row unchanged.
    const QVector<TAdsFieldDef> defs = DoOpen();
    Q_UNUSED(defs);
    return row;
}

int TAdsQuery::ExecSQL()
{
    Close();
    if (!Connection())
        throw EADSDatabaseError(u"Keine Verbindung zugewiesen"_s);
    TAdsConnection& connection = *Connection();
    connection.Connect();
    const TTranslatedSql translated = TSqlTranslator(connection).TranslateStatement(m_sql);
    if (!translated.dropTable.isEmpty()) {
        // The drop goes through the catalog, which also removes the table's kept counts; a drop
        // reports no rows affected.
        TAdsCatalog::DropTable(connection, translated.dropTable);
        m_rowsAffected = 0;
        return m_rowsAffected;
    }
    TClientStatement client(connection, translated.sql, translated.values);
    const int changed = client.Exec();
    TAdsStatement& statement = client.Statement();
    ForgetCatalogUnlessQuery(connection, statement);
    // A read-only statement reports no rows affected, whatever Exec returned.
    m_rowsAffected = statement.ReadOnly() ? 0 : changed;
    return m_rowsAffected;
}

} // namespace qn
