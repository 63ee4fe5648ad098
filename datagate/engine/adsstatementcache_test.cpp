#include "datagate/engine/adsstatementcache.h"

#include "datagate/engine/adsconnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct StatementCacheTest : ::testing::Test {
    StatementCacheTest()
    {
        connection.SetConnectPath(folder.path());
        connection.Connect();
        connection.Execute(u"CREATE TABLE Calls(ID INTEGER PRIMARY KEY, NAME TEXT)"_s);
        connection.Execute(u"INSERT INTO Calls(NAME) VALUES('Anna'), ('Bert')"_s);
    }
    QTemporaryDir folder;
    TAdsConnection connection;
};

// A kept statement comes back as if new: no row of an unfinished read, no value bound by
// the one before, and a text used twice at once gets two statements.
TEST_F(StatementCacheTest, KeptStatementsComeBackFresh)
{
    const QString byName = u"SELECT COUNT(*) FROM Calls WHERE NAME = ?"_s;
    {
        TKeptStatement first(connection.Statements(), byName);
        first->Bind(1, u"Anna"_s);
        ASSERT_TRUE(first->Step());
        TKeptStatement second(connection.Statements(), byName);
        second->Bind(1, u"Bert"_s);
        ASSERT_TRUE(second->Step());
        EXPECT_EQ(first->ColumnInt64(0), 1);
        EXPECT_EQ(second->ColumnInt64(0), 1);
    }
    TKeptStatement again(connection.Statements(), byName);
    ASSERT_TRUE(again->Step());
    EXPECT_EQ(again->ColumnInt64(0), 0) << "a value bound before must not stay bound";
}

// A statement left in the middle of its rows must not keep its read open: another connection
// could never empty the log into the database file then.
TEST_F(StatementCacheTest, AStatementLeftMidReadHoldsNoReadOpen)
{
    {
        TKeptStatement rows(connection.Statements(), u"SELECT NAME FROM Calls ORDER BY ID"_s);
        ASSERT_TRUE(rows->Step());
    }
    TAdsConnection other;
    other.SetConnectPath(folder.path());
    other.Connect();
    other.Execute(u"INSERT INTO Calls(NAME) VALUES('Carl')"_s);
    const QVariantList checkpoint = other.QueryRows(u"PRAGMA wal_checkpoint(TRUNCATE)"_s).value(0);
    ASSERT_EQ(checkpoint.size(), 3);
    EXPECT_EQ(checkpoint.at(0).toInt(), 0) << "the checkpoint was blocked by a reader";
}

// Kept statements follow the schema and never outlive their connection: after a change of
// the table they see its new columns, and one lent out while the connection closed is not
// kept for the next connection.
TEST_F(StatementCacheTest, KeptStatementsFollowSchemaAndConnection)
{
    const QString all = u"SELECT * FROM Calls"_s;
    {
        TKeptStatement rows(connection.Statements(), all);
        ASSERT_TRUE(rows->Step());
        EXPECT_EQ(rows->ColumnCount(), 2);
    }
    connection.Execute(u"ALTER TABLE Calls ADD COLUMN DATE REAL"_s);
    {
        TKeptStatement rows(connection.Statements(), all);
        ASSERT_TRUE(rows->Step());
        EXPECT_EQ(rows->ColumnCount(), 3);
    }
    {
        TKeptStatement lent(connection.Statements(), all);
        connection.Disconnect();
        EXPECT_THROW(TKeptStatement(connection.Statements(), all), std::exception);
        connection.Connect();
    }
    TKeptStatement rows(connection.Statements(), all);
    ASSERT_TRUE(rows->Step());
    EXPECT_EQ(rows->ColumnCount(), 3);
}

} // namespace
} // namespace qn
