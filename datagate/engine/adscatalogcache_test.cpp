/*
 * Runs the catalog on two connections to one folder and checks that neither keeps an answer made
 * untrue by the other's commit, by a rollback, or across a read transaction.
 */
#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Two connections on one folder, as two datagates have: each keeps the catalog's answers.
class AdsCatalogCacheTest : public ::testing::Test {
protected:
    // Both connections open the same database file in the temporary folder; the first to connect
    // creates it.
    void SetUp() override
    {
        for (TAdsConnection* connection : {&first, &second}) {
            connection->SetConnectPath(dir.path());
            connection->Connect();
        }
    }

    static void CreateCalls(TAdsConnection& connection)
    {
        TAdsCatalog::CreateTable(connection, u"Calls"_s,
                                 {{u"ID"_s, TAdsFieldType::AutoInc, 0}, {u"NUMBER"_s, TAdsFieldType::String, 30}});
    }

    static QStringList IndexNames(TAdsConnection& connection)
    {
        QStringList names;
        for (const TAdsIndexDef& index : TAdsCatalog::Indexes(connection, u"calls"_s))
            names << index.name;
        return names;
    }

    QTemporaryDir dir;
    TAdsConnection first;
    TAdsConnection second;
};

TEST_F(AdsCatalogCacheTest, ChangesByAnotherConnectionAreSeenAtOnce)
{
    EXPECT_FALSE(TAdsCatalog::TableExists(first, u"calls"_s));
    CreateCalls(second);
    // The table was created through second, yet first sees it at once: second's commit changes the
    // data version first reads, and first drops what it kept.
    EXPECT_TRUE(TAdsCatalog::TableExists(first, u"calls"_s));
    EXPECT_EQ(TAdsCatalog::StoredName(first, u"CALLS"_s), u"Calls"_s);
    EXPECT_TRUE(IndexNames(first).isEmpty());

    // An index on the auto-increment field changes only the catalog, not SQLite's schema.
    TAdsCatalog::AddIndex(second, u"Calls"_s, u"BYID"_s, u"ID"_s, 0);
    EXPECT_EQ(IndexNames(first), QStringList{u"BYID"_s});
    TAdsCatalog::CreateFtsIndex(second, u"Calls"_s, u"NUMBER"_s, TFtsRules::TableDefaults());
    ASSERT_EQ(TAdsCatalog::FtsColumns(first, u"calls"_s).size(), 1);

    EXPECT_TRUE(TAdsCatalog::DropTable(second, u"Calls"_s));
    EXPECT_FALSE(TAdsCatalog::TableExists(first, u"calls"_s));
    EXPECT_TRUE(TAdsCatalog::Fields(first, u"calls"_s).isEmpty());
}

TEST_F(AdsCatalogCacheTest, NothingOfARolledBackChangeIsKept)
{
    CreateCalls(first);
    EXPECT_TRUE(IndexNames(first).isEmpty());
    first.BeginTransaction();
    TAdsCatalog::AddIndex(first, u"Calls"_s, u"NUMBER"_s, u"NUMBER"_s, 0);
    // The table exists already, so CreateTable throws inside the open transaction; that
    // transaction stays open and the index just added is still seen.
    EXPECT_THROW(CreateCalls(first), EADSDatabaseError); // the transaction goes on
    EXPECT_EQ(IndexNames(first), QStringList{u"NUMBER"_s});
    TAdsCatalog::CreateTable(first, u"Notes"_s, {{u"TEXT"_s, TAdsFieldType::Memo, 1}});
    EXPECT_TRUE(TAdsCatalog::TableExists(first, u"Notes"_s));
    // The rollback undoes the index and the table Notes, and neither may be answered from what was
    // kept.
    first.Rollback();

    EXPECT_TRUE(IndexNames(first).isEmpty());
    EXPECT_FALSE(TAdsCatalog::TableExists(first, u"Notes"_s));
}

TEST_F(AdsCatalogCacheTest, AClientRollbackOfACatalogChangeIsSeen)
{
    CreateCalls(first);
    ASSERT_EQ(TAdsCatalog::Fields(first, u"calls"_s).at(1).size, 30);
    TAdsQuery query(&first);
    const auto run = [&](const QString& sql) {
        query.SetSQL(sql);
        query.ExecSQL();
    };
    // A client may not write the catalog itself; the kept answers stay as they are.
    EXPECT_THROW(run(u"UPDATE qn_fields SET size = 40 WHERE tbl = 'Calls' AND name = 'NUMBER'"_s), EADSDatabaseError);
    EXPECT_EQ(TAdsCatalog::Fields(first, u"calls"_s).at(1).size, 30);
    run(u"SAVEPOINT widen"_s);
    // The engine's own Execute may write the catalog; the widened size is seen once the cache is
    // cleared, and rolling back to the savepoint must bring 30 back.
    first.Execute(u"UPDATE qn_fields SET size = 50 WHERE tbl = 'Calls' AND name = 'NUMBER'"_s);
    first.CatalogCache().Clear(); // as the engine's own changes do
    EXPECT_EQ(TAdsCatalog::Fields(first, u"calls"_s).at(1).size, 50);
    run(u"ROLLBACK TO widen"_s);
    run(u"RELEASE widen"_s);
    EXPECT_EQ(TAdsCatalog::Fields(first, u"calls"_s).at(1).size, 30);
}

TEST_F(AdsCatalogCacheTest, AReadScopeSeesOneStateAndEndsItsTransaction)
{
    CreateCalls(first);
    const QString count = u"SELECT COUNT(*) FROM Calls"_s;
    {
        // The scope opens a transaction, so first keeps reading one state: second's insert does
        // not show until the scope ends.
        TAdsReadScope scope(first);
        EXPECT_EQ(first.QueryValue(count).toInt(), 0);
        second.Execute(u"INSERT INTO Calls(NUMBER) VALUES('0301234')"_s);
        EXPECT_EQ(first.QueryValue(count).toInt(), 0);
        EXPECT_TRUE(TAdsCatalog::TableExists(first, u"calls"_s));
    }
    // The scope's end commits the transaction it began, so first sees the new row and can write
    // again.
    EXPECT_FALSE(first.InTransaction());
    EXPECT_EQ(first.QueryValue(count).toInt(), 1);
    first.Execute(u"INSERT INTO Calls(NUMBER) VALUES('0307654')"_s);
    EXPECT_EQ(second.QueryValue(count).toInt(), 2);
}

} // namespace
} // namespace qn
