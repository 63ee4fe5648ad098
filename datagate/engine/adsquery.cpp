#include "datagate/engine/adsquery.h"

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/clientstatement.h"
#include "datagate/engine/sqltranslator.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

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

} // namespace

TAdsQuery::TAdsQuery(TAdsConnection* connection) : TAdsDataSet(connection) {}

TAdsQuery::~TAdsQuery()
{
    Close();
}

void TAdsQuery::SetSQL(const QString& sql)
{
    if (sql == m_sql)
        return;
    Close();
    m_sql = sql;
}

QVector<TAdsFieldDef> TAdsQuery::DoOpen()
{
    TAdsConnection& connection = *Connection();
    connection.Connect();
    const TTranslatedSql translated = TSqlTranslator(connection).TranslateStatement(m_sql);
    if (!translated.dropTable.isEmpty())
        throw EADSDatabaseError(u"Die Anweisung liefert keine Datensätze"_s);
    TClientStatement client(connection, translated.sql, translated.values);
    TAdsStatement& statement = client.Statement();
    TAdsRowStore rows;
    const int columns = statement.ColumnCount();
    while (client.Step())
        rows.Append(statement);
    ForgetCatalogUnlessQuery(connection, statement);
    // Fields that come straight from a table keep its catalog type and size.
    QHash<QString, QVector<TAdsFieldDef>> tables;
    QVector<TAdsFieldDef> defs;
    for (int i = 0; i < columns; ++i) {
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
        if (!known && rows.FirstKind(i).isValid())
            def.type = TypeOfValue(rows.FirstKind(i));
        defs << def;
    }
    statement.Reset();
    m_rows = std::move(rows);
    return defs;
}

void TAdsQuery::DoClose()
{
    m_rows.Clear();
}

int TAdsQuery::DoLocate(int field, const QVariant& value)
{
    for (int row = 0; row < m_rows.Count(); ++row) {
        if (TAdsField::SameValue(m_rows.Value(row, field), value))
            return row;
    }
    return -1;
}

int TAdsQuery::DoRefresh(int row)
{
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
        TAdsCatalog::DropTable(connection, translated.dropTable);
        m_rowsAffected = 0;
        return m_rowsAffected;
    }
    TClientStatement client(connection, translated.sql, translated.values);
    const int changed = client.Exec();
    TAdsStatement& statement = client.Statement();
    ForgetCatalogUnlessQuery(connection, statement);
    m_rowsAffected = statement.ReadOnly() ? 0 : changed;
    return m_rowsAffected;
}

} // namespace qn
