#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/clientstatement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// A table the catalog does not know (its columns are typed by their values) with rows over
// many batches; LATE holds a value only in row 2000.
constexpr int kRows = 3000;

void FillCalls(TAdsConnection& connection, int rows, int firstId = 1)
{
    TAdsStatement(connection.Handle(),
                  u"CREATE TABLE IF NOT EXISTS calls (ID INTEGER PRIMARY KEY, NAME TEXT, LATE)"_s).Exec();
    TAdsStatement insert(connection.Handle(),
                         u"INSERT INTO calls WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                         " SELECT i, 'Anrufer ' || i, CASE WHEN i = 2000 THEN 7 END FROM n"_s);
    insert.BindAll({firstId, firstId + rows - 1});
    insert.Exec();
}

class AdsQueryRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (TAdsConnection* connection : {&reader, &other}) {
            connection->SetConnectPath(dir.path());
            connection->Connect();
        }
        FillCalls(other, kRows);
    }

    // Every value of every row, walked from the last row to the first.
    static QList<QVariantList> Rows(TAdsQuery& query)
    {
        QList<QVariantList> rows;
        for (query.Last(); !query.Bof(); query.Prior()) {
            QVariantList row;
            for (int i = 0; i < query.FieldCount(); ++i)
                row << query.Fields(i).Value();
            rows.prepend(row);
        }
        return rows;
    }

    QTemporaryDir dir;
    TAdsConnection reader; // the background query's own
    TAdsConnection other;
};

TEST_F(AdsQueryRowsTest, RowsReadInBackgroundAreTheRowsReadAtOnce)
{
    const char* statements[] = {
        "SELECT * FROM calls",
        "SELECT * FROM calls ORDER BY NAME DESC",
        "SELECT ID, LATE FROM calls WHERE ID > 1990 LIMIT 700 OFFSET 3",
        "SELECT * FROM calls WHERE ID < 0",
        "SELECT NAME, ID + 0.5 AS HALF FROM calls -- Ende",
        "WITH late AS (SELECT * FROM calls WHERE LATE IS NOT NULL) SELECT NAME, LATE FROM late",
        "SELECT ID FROM calls WHERE ID = 2999 UNION ALL SELECT ID FROM calls WHERE ID < 300",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        TAdsQuery background(&reader);
        background.SetReadInBackground(true);
        background.SetSQL(QString::fromUtf8(sql));
        background.Open();
        TAdsQuery atOnce(&other);
        atOnce.SetSQL(QString::fromUtf8(sql));
        atOnce.Open();
        ASSERT_EQ(background.RecordCount(), atOnce.RecordCount());
        ASSERT_EQ(background.FieldCount(), atOnce.FieldCount());
        // Types come from the first value that is not null, however late it is read.
        for (int i = 0; i < atOnce.FieldCount(); ++i)
            EXPECT_EQ(background.Fields(i).DataType(), atOnce.Fields(i).DataType()) << i;
        EXPECT_EQ(Rows(background), Rows(atOnce));
    }
}

// The rows are counted and read in one read of the database, while another connection
// writes; the read ends once the rows are in, without another call: a checkpoint that waits
// for every reader goes through.
TEST_F(AdsQueryRowsTest, CountAndRowsShareOneReadThatEndsWhenTheRowsAreIn)
{
    FillCalls(other, 20000, kRows + 1);
    std::atomic<int> written = 0;
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        TAdsConnection connection;
        connection.SetConnectPath(dir.path());
        connection.Connect();
        for (int id = kRows + 20001; writing; ++id) {
            connection.Execute(u"INSERT INTO calls (ID, NAME) VALUES (?, 'neu')"_s, {id});
            ++written;
        }
    });
    while (written < 10)
        std::this_thread::yield();
    TAdsQuery query(&reader);
    query.SetReadInBackground(true);
    query.SetSQL(u"SELECT ID, NAME FROM calls ORDER BY ID DESC"_s);
    // Ids are given without gaps: the newest row counted is the first one read.
    for (int round = 0; round < 5; ++round) {
        query.Open();
        EXPECT_EQ(query.Fields(0).AsInteger(), query.RecordCount());
        query.Close();
    }
    query.Open();
    writing = false;
    writer.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QVariantList checkpoint; // busy, pages in the log, pages moved
    while ((checkpoint = other.QueryRows(u"PRAGMA wal_checkpoint(TRUNCATE)"_s).value(0)).value(0).toInt() != 0
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(checkpoint.size(), 3);
    EXPECT_EQ(checkpoint.at(0).toInt(), 0) << "a read still held";

    int rows = query.RecordCount();
    EXPECT_LE(rows, kRows + 20000 + written);
    for (query.First(); !query.Eof(); query.Next())
        EXPECT_EQ(query.Fields(0).AsInteger(), rows--);
    EXPECT_EQ(rows, 0);
    query.Refresh();
    EXPECT_EQ(query.RecordCount(), kRows + 20000 + written);
}

TEST_F(AdsQueryRowsTest, FunctionsThatChangeFromOneReadToTheNextAreNamed)
{
    TAdsStatement(other.Handle(), u"CREATE VIEW lucky AS SELECT ID, random() AS R FROM calls"_s).Exec();
    const struct {
        const char* sql;
        bool changing;
    } cases[] = {
        {"SELECT upper(NAME), abs(ID), length(NAME) FROM calls WHERE NAME LIKE 'A%'", false},
        {"SELECT ID FROM calls WHERE random() % 2 = 0", true},
        {"SELECT randomblob(4) FROM calls", true},
        {"SELECT ID FROM calls WHERE datetime('now') > '2000'", true},
        {"SELECT CURRENT_TIMESTAMP FROM calls", true},
        {"SELECT changes(), total_changes(), last_insert_rowid()", true},
        {"SELECT ID FROM lucky", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TClientStatement statement(reader, QString::fromUtf8(c.sql), {});
        EXPECT_EQ(reader.ClientAuthorizer().UsesChangingFunction(), c.changing);
    }
}

// A row the statement fails on raises its error where it is asked for; the rows before it
// are there.
TEST_F(AdsQueryRowsTest, AnErrorWhileReadingRaisesForTheRowsNotRead)
{
    const QString sql =
        u"SELECT ID, abs(CASE WHEN ID = 1000 THEN -9223372036854775807 - 1 ELSE 0 END) AS X FROM calls"_s;
    QString atOnceError;
    try {
        TAdsQuery atOnce(&other);
        atOnce.SetSQL(sql);
        atOnce.Open();
    } catch (const EADSDatabaseError& error) {
        atOnceError = QString::fromUtf8(error.what());
    }
    ASSERT_FALSE(atOnceError.isEmpty());

    TAdsQuery query(&reader);
    query.SetReadInBackground(true);
    query.SetSQL(sql);
    query.Open();
    EXPECT_EQ(query.RecordCount(), kRows);
    query.MoveBy(998);
    EXPECT_EQ(query.Fields(0).AsInteger(), 999);
    query.Next();
    try {
        query.Fields(0).AsInteger();
        ADD_FAILURE() << "row 1000 read";
    } catch (const EADSDatabaseError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), atOnceError);
    }
    // The read has ended: the connection serves the next statement.
    query.Close();
    EXPECT_FALSE(reader.InTransaction());
    EXPECT_EQ(reader.Execute(u"DELETE FROM calls WHERE ID = 1000"_s), 1);
}

TEST_F(AdsQueryRowsTest, ClosingOrEndingWhileReadingStopsTheRead)
{
    FillCalls(other, 50000, kRows + 1);
    for (int round = 0; round < 3; ++round) {
        auto query = std::make_unique<TAdsQuery>(&reader);
        query->SetReadInBackground(true);
        query->SetSQL(u"SELECT * FROM calls ORDER BY ID DESC"_s);
        query->Open();
        EXPECT_EQ(query->Fields(0).AsInteger(), kRows + 50000);
        if (round == 0)
            query->Close();
        else if (round == 1)
            query->SetSQL(u"SELECT 1"_s);
        query.reset();
        EXPECT_FALSE(reader.InTransaction());
        EXPECT_EQ(reader.Execute(u"UPDATE calls SET LATE = ? WHERE ID = 1"_s, {round}), 1);
    }
}

} // namespace
} // namespace qn
