#include "datagate/engine/adsconnection.h"
#include "tests/support/localservicefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

using Fixture = test::TLocalServiceFixture;

// What a refused statement must leave as it was: the engine's catalog and the schema.
QString EngineState(Fixture& f)
{
    // A separate connection to the inbox folder reads the catalog tables, the schema and the
    // journal mode into one joined text, so any change shows as a different string.
    TAdsConnection connection;
    connection.SetConnectPath(f.InboxFolder());
    connection.Connect();
    QStringList state;
    for (const QString& sql : {u"SELECT tbl, pos, name, type, size FROM qn_fields ORDER BY tbl, pos"_s,
                               u"SELECT * FROM qn_indexes ORDER BY tbl, name"_s, u"SELECT * FROM qn_fts ORDER BY tbl, field"_s,
                               u"SELECT * FROM qn_locks"_s, u"SELECT type, name, sql FROM sqlite_master ORDER BY name"_s}) {
        for (const QVariantList& row : connection.QueryRows(sql)) {
            for (const QVariant& value : row)
                state << value.toString();
        }
    }
    state << connection.QueryValue(u"PRAGMA journal_mode"_s).toString();
    return state.join(u'|');
}

TEST(ClientAuthorizer, RefusesFilesCatalogWritesAndChangingPragmasInGerman)
{
    Fixture f;
    // A row is written first so the table and its full-text tables hold data the refused
    // statements could change.
    ASSERT_EQ(f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__, ANAME) VALUES ('a', 'Meier')"_s).Error, QString());
    QTemporaryDir outside;
    const QString attached = outside.filePath(u"attached.db"_s);
    // Files in a temporary folder outside the inbox; neither may exist afterwards.
    const QString copy = outside.filePath(u"copy.db"_s);
    const QString before = EngineState(f);
    const QString statements[] = {
        u"ATTACH DATABASE '%1' AS fremd"_s.arg(attached),
        u"VACUUM INTO '%1'"_s.arg(copy),
        u"VACUUM"_s,
        u"DETACH DATABASE main"_s,
        u"DELETE FROM qn_fields"_s,
        u"UPDATE qn_fields SET size = 1"_s,
        u"INSERT INTO qn_locks (tbl, rid, owner) VALUES ('msgsys_g001', 1, '1:1')"_s,
        u"CREATE INDEX fremd ON qn_locks(owner)"_s,
        u"ALTER TABLE qn_fts RENAME TO fremd"_s,
        u"DELETE FROM \"msgsys_g001$fts0\""_s,
        u"PRAGMA writable_schema = 1"_s,
        u"PRAGMA journal_mode = DELETE"_s,
        u"PRAGMA wal_checkpoint(TRUNCATE)"_s,
    };
    for (const QString& sql : statements) {
        // Each statement goes through both functions and then through a paged cursor.
        for (const char* function : {"LOADMESSAGE", "DEFAULTSQL"}) {
            SCOPED_TRACE(sql.toStdString() + " / " + function);
            const TServiceCallResult result = f.Sql(QString::fromUtf8(function), sql);
            EXPECT_TRUE(result.Error->contains(u"Anweisung nicht erlaubt"_s)) << result.Error->toStdString();
        }
        // The paged cursors run client statements as well.
        SCOPED_TRACE(sql.toStdString() + " / paged");
        const TServiceCallResult paged =
            f.Sql(u"LOADMESSAGE"_s, sql, {{"PageModeUID", u"k-"_s + QString::number(qHash(sql))}, {"PageNumber", u"1"_s}});
        EXPECT_TRUE(paged.Error->contains(u"Anweisung nicht erlaubt"_s)) << paged.Error->toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(attached));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Catalog, schema and journal mode must be unchanged after all the refusals.
    EXPECT_EQ(EngineState(f), before);
}

TEST(ClientAuthorizer, LetsClientsReadWriteTheirTablesAndKeepsTheFullTextIndex)
{
    Fixture f;
    // The update replaces Meier, so the full-text search finds only the new name; writes report
    // the row count, reads a German count text, and the drop 0.
    const struct {
        const char* function;
        const char* sql;
        const char* status;
    } cases[] = {
        {"DEFAULTSQL", "INSERT INTO msgsys_g001 (__UID__, ANAME) VALUES ('a', 'Meier')", "1"},
        {"DEFAULTSQL", "UPDATE msgsys_g001 SET ANAME = 'Schulze' WHERE __UID__ = 'a'", "1"},
        {"LOADMESSAGE", "SELECT ID FROM msgsys_g001 WHERE CONTAINS(ANAME, 'schulze')", "Ein Datensatz"},
        {"LOADMESSAGE", "SELECT ID FROM msgsys_g001 WHERE CONTAINS(ANAME, 'meier')", "0 Datensätze"},
        {"LOADMESSAGE", "PRAGMA table_info(msgsys_g001)", ""},
        {"DROPTABLE", "DROP TABLE msgsys_g001", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const TServiceCallResult result = f.Sql(QString::fromUtf8(c.function), QString::fromUtf8(c.sql));
        EXPECT_EQ(result.Error, QString()) << result.Error->toStdString();
        if (*c.status) {
            EXPECT_EQ(result.Status, QString::fromUtf8(c.status));
        }
    }
}

} // namespace
