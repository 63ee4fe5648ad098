/*
 * Tests that row counts of filtered views over the Calls table come from kept per-value count
 * tables and stay equal to a plain COUNT(*) after every kind of write. The fixture makes the table
 * with 40 rows on one connection. A second connection to the same directory acts as another writer
 * and gives the true counts. Helpers open a prepared view in small blocks so that it counts as
 * large, check whether a field's count table exists, and capture the statements SQLite traced so a
 * test can see how a count was got. The tests cover writes, damaged count tables and triggers,
 * when counts are made, which filters qualify, and dropping the table.
 */
#include "datagate/engine/adskeptcounts.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adstable.h"
#include "datagate/engine/sqltranslator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Filters a view may be counted by, and whether their counts are kept.
const QStringList kFilters{u"KIND=0"_s,      u"KIND = 1"_s,      u"(KIND==2)"_s,      u"kind='2'"_s,
                           u"NAME='Anna'"_s, u"NAME = 'anna'"_s, u"RATE=0.5"_s,       u"KIND=-1"_s};
// The three fields the filters above name; each of them should have a count table once the first
// views were counted.
const QStringList kKeptFields{u"KIND"_s, u"NAME"_s, u"RATE"_s};

class KeptCountsTest : public ::testing::Test {
protected:
    // Both connections open the same temporary directory, so the other connection reads and writes
    // the very file the tested connection keeps counts for.
    void SetUp() override
    {
        for (TAdsConnection* c : {&connection, &other}) {
            c->SetConnectPath(dir.path());
            c->Connect();
        }
        TAdsCatalog::CreateTable(connection, u"Calls"_s,
                                 {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                                  {u"KIND"_s, TAdsFieldType::Integer, 0},
                                  {u"NAME"_s, TAdsFieldType::String, 20},
                                  {u"RATE"_s, TAdsFieldType::Float, 0},
                                  {u"BODY"_s, TAdsFieldType::Blob, 1}});
        TAdsCatalog::AddIndex(connection, u"Calls"_s, u"KIND"_s, u"KIND"_s, 0);
        // 40 rows, some with no kind; as a file made before counts were kept.
        TAdsTransaction transaction(connection);
        // Row i gets no kind when i % 7 == 0 (i = 0, 7, ..., 35: six rows), else kind i % 3; names
        // cycle Anna, Bert, anna; the rate alternates 0 and 0.5. Example: i = 8 gives KIND 2, NAME
        // anna, RATE 0.
        for (int i = 0; i < 40; ++i) {
            connection.Execute(u"INSERT INTO Calls(KIND, NAME, RATE) VALUES(?, ?, ?)"_s,
                               {i % 7 == 0 ? QVariant() : QVariant(i % 3), QStringList{u"Anna"_s, u"Bert"_s, u"anna"_s}.at(i % 3),
                                (i % 2) * 0.5});
        }
        // All 40 inserts are committed before any view is prepared, so no count exists yet when
        // the tests start.
        transaction.Commit();
    }

    // The view's row count as a table opens it, in blocks of 4 rows so that the views here
    // are large; prepared first as the page cursor does.
    int ViewCount(const QString& filter)
    {
        TAdsTable table(&connection);
        PrepareView(table, filter, 4);
        table.Open();
        return table.RecordCount();
    }

    // PrepareRowCount is where a kept count table is made, as the later test asserting Kept right
    // after PrepareView shows; filter and block size must be set before it.
    static void PrepareView(TAdsTable& table, const QString& filter, int blockRows)
    {
        table.SetTableName(u"Calls"_s);
        table.SetBlockRows(blockRows);
        table.SetFilter(filter);
        table.SetFiltered(true);
        table.PrepareRowCount();
    }

    int Truth(const QString& filter)
    {
        // The raw filter goes straight to SQLite on the other connection, bypassing the table's
        // counting path, so every filter tested must also be a valid SQLite expression.
        return other.QueryValue(u"SELECT COUNT(*) FROM Calls WHERE "_s + filter).toInt();
    }

    bool Kept(const QString& field)
    {
        // sqlite_master holds one row per schema object, so exactly one row with the count table's
        // name means that table exists.
        return connection
                   .QueryValue(u"SELECT COUNT(*) FROM sqlite_master WHERE name = ?"_s,
                               {TAdsKeptCounts::CountTableName(u"Calls"_s, field)})
                   .toInt()
            == 1;
    }

    // The statements SQLite ran on the connection meanwhile.
    QStringList Statements(const std::function<void()>& work)
    {
        QStringList texts;
        // With SQLITE_TRACE_STMT the last callback argument is the SQL text of each statement as
        // it starts; the context pointer is the texts list, and the callback must return 0.
        sqlite3_trace_v2(
            connection.Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* list, void*, void* sql) {
                *static_cast<QStringList*>(list) << QString::fromUtf8(static_cast<const char*>(sql));
                return 0;
            },
            &texts);
        work();
        // Tracing is switched off before texts goes out of scope, so the callback never writes to
        // a list that is gone.
        sqlite3_trace_v2(connection.Handle(), 0, nullptr, nullptr);
        return texts;
    }

    // Each filter's view count is compared with the truth; when names the step in any failure
    // message.
    void ExpectAllExact(const std::string& when)
    {
        for (const QString& filter : kFilters)
            EXPECT_EQ(ViewCount(filter), Truth(filter)) << when << ": " << filter.toStdString();
    }

    // Declared first, so the temporary directory is destroyed after both connections that use it.
    QTemporaryDir dir;
    TAdsConnection connection;
    TAdsConnection other; // another writer of the file
};

TEST_F(KeptCountsTest, CountsStayExactThroughEveryKindOfWrite)
{
    // Counting the first views is what makes the count tables, which the loop below then checks
    // for each field.
    ExpectAllExact("first views");
    for (const QString& field : kKeptFields)
        EXPECT_TRUE(Kept(field)) << field.toStdString();

    // Each step runs its statements on one connection; then every filter is checked. The steps by
    // other check that counts follow writes made outside the connection that made the counts.
    const struct {
        const char* name;
        bool byOther;
        QStringList sql;
    } steps[] = {
        {"insert", false, {u"INSERT INTO Calls(KIND, NAME, RATE) VALUES(2, 'Anna', 0.5)"_s}},
        {"insert several, one empty", false,
         {u"INSERT INTO Calls(KIND, NAME, RATE) VALUES(1, 'Bert', 0), (NULL, NULL, NULL), (2, 'Anna', 0.5)"_s}},
        {"the same value written otherwise", false, {u"INSERT INTO Calls(KIND, NAME, RATE) VALUES('2', 'Anna', 1)"_s}},
        {"delete", false, {u"DELETE FROM Calls WHERE ID IN (2, 3, 5)"_s}},
        {"update moves rows to another value", false, {u"UPDATE Calls SET KIND = 2 WHERE KIND = 1 AND ID % 2 = 0"_s}},
        {"update to and from no value", false,
         {u"UPDATE Calls SET KIND = CASE WHEN KIND IS NULL THEN 0 ELSE NULL END WHERE ID BETWEEN 10 AND 15"_s}},
        {"update of other fields only", false, {u"UPDATE Calls SET BODY = x'01' WHERE KIND = 0"_s}},
        {"insert or replace of an existing row", false,
         {u"INSERT OR REPLACE INTO Calls(ID, KIND, NAME, RATE) VALUES(7, 1, 'Bert', 2.5)"_s}},
        {"update or replace onto another row id", false, {u"UPDATE OR REPLACE Calls SET ID = 8 WHERE ID = 9"_s}},
        {"writes of another connection", true,
         {u"INSERT INTO Calls(KIND, NAME, RATE) VALUES(0, 'Anna', 0.5)"_s, u"DELETE FROM Calls WHERE ID = 4"_s,
          u"UPDATE Calls SET NAME = 'anna' WHERE ID = 6"_s}},
        {"a rolled back transaction", false,
         {u"BEGIN IMMEDIATE"_s, u"INSERT INTO Calls(KIND, NAME, RATE) VALUES(2, 'Anna', 0.5)"_s,
          u"UPDATE Calls SET KIND = 0, NAME = 'Anna', RATE = 0.5"_s, u"ROLLBACK"_s}},
        {"another connection's rolled back transaction", true,
         {u"BEGIN IMMEDIATE"_s, u"DELETE FROM Calls WHERE KIND = 2"_s, u"ROLLBACK"_s}},
        {"delete every row", false, {u"DELETE FROM Calls"_s}},
        {"insert after the table was emptied", true, {u"INSERT INTO Calls(KIND, NAME, RATE) VALUES(1, 'Anna', 0.5)"_s}},
    };
    // The statements of a rolled back step run one by one, so after its ROLLBACK the counts must
    // equal those from before BEGIN.
    for (const auto& step : steps) {
        for (const QString& sql : step.sql)
            (step.byOther ? other : connection).Execute(sql);
        ExpectAllExact(step.name);
    }
    // After every step Ready still holds for each field: none of these writes left the counts
    // unusable.
    for (const QString& field : kKeptFields)
        EXPECT_TRUE(connection.KeptCounts().Ready(connection, u"Calls"_s, field)) << field.toStdString();
}

// The kept counts stand in for walking the view only while they stand as made: whatever
// damaged them has them made afresh before they are used.
TEST_F(KeptCountsTest, ViewsCountFromKeptCountsAndRemakeDamagedOnes)
{
    const QString filter = u"KIND=2"_s;
    ASSERT_EQ(ViewCount(filter), Truth(filter));
    // A second view of the same filter is traced: it must not count Calls itself, and it must read
    // the KIND count table.
    const QStringList uses = Statements([&] { ViewCount(filter); });
    EXPECT_FALSE(uses.join(u'\n').contains(u"COUNT(*) FROM \"Calls\""_s)) << uses.join(u'\n').toStdString();
    EXPECT_TRUE(uses.join(u'\n').contains(TAdsKeptCounts::CountTableName(u"Calls"_s, u"KIND"_s)));

    // The count table's name quoted as an identifier, for the damaging statements below.
    const QString counts = u'"' + TAdsKeptCounts::CountTableName(u"Calls"_s, u"KIND"_s) + u'"';
    const struct {
        const char* name;
        QStringList damage; // run by the engine itself, which nothing stops
    } cases[] = {
        {"a trigger missing", {u"DROP TRIGGER \"qn_rows$5$Calls$KIND$i\""_s}},
        {"a trigger changed",
         {u"DROP TRIGGER \"qn_rows$5$Calls$KIND$d\""_s,
          u"CREATE TRIGGER \"qn_rows$5$Calls$KIND$d\" AFTER DELETE ON \"Calls\" BEGIN SELECT 1; END"_s}},
        {"the count table missing", {u"DROP TABLE "_s + counts}},
        {"a count below zero", {u"UPDATE "_s + counts + u" SET qn_rows = -3 WHERE KIND = 2"_s}},
        {"the count table made otherwise",
         {u"DROP TABLE "_s + counts, u"CREATE TABLE "_s + counts + u"(KIND TEXT PRIMARY KEY, qn_rows INTEGER)"_s}},
    };
    // Each case damages the counts, lets the other connection write, then expects the view to be
    // exact and the counts ready again, which means ViewCount remade them.
    for (const auto& c : cases) {
        for (const QString& sql : c.damage)
            connection.Execute(sql);
        // Writes while damaged that counts kept so far would miss (a missing count table
        // makes the triggers refuse writes until the counts are made again).
        try {
            // Adds two rows of kind 2 and one of kind 1, then deletes one row of kind 2: a net
            // change of one for KIND=2 that damaged triggers would miss.
            other.Execute(u"INSERT INTO Calls(KIND) VALUES(2), (2), (1)"_s);
            other.Execute(u"DELETE FROM Calls WHERE ID = (SELECT MIN(ID) FROM Calls WHERE KIND = 2)"_s);
        } catch (const EADSDatabaseError&) {
        }
        EXPECT_EQ(ViewCount(filter), Truth(filter)) << c.name;
        EXPECT_TRUE(connection.KeptCounts().Ready(connection, u"Calls"_s, u"KIND"_s)) << c.name;
        // A write after remaking checks that the remade triggers keep counting.
        other.Execute(u"INSERT INTO Calls(KIND) VALUES(2)"_s);
        EXPECT_EQ(ViewCount(filter), Truth(filter)) << c.name << ", written after";
    }
}

TEST_F(KeptCountsTest, MadeOutsideTheReadOfAPageOnlyAndNotForViewsOfManyValuesOrFewRows)
{
    // Inside a read transaction nothing is written: the view counts its rows.
    {
        // The view is prepared and opened inside the read scope, so no count table may be made;
        // the count must still be exact.
        TAdsReadScope read(connection);
        TAdsTable table(&connection);
        PrepareView(table, u"KIND=1"_s, 4);
        table.Open();
        EXPECT_EQ(table.RecordCount(), Truth(u"KIND=1"_s));
    }
    EXPECT_FALSE(Kept(u"KIND"_s));
    // A view of one block or less reads its rows whole and needs no count.
    {
        TAdsTable table(&connection);
        PrepareView(table, u"KIND=1"_s, TAdsViewRows::kBlockRows);
        table.Open();
        EXPECT_EQ(table.RecordCount(), Truth(u"KIND=1"_s));
    }
    EXPECT_FALSE(Kept(u"KIND"_s));
    // Made before the read, used in it.
    {
        TAdsTable table(&connection);
        PrepareView(table, u"KIND=1"_s, 4);
        // The count table is made by PrepareView, before the read scope opens.
        ASSERT_TRUE(Kept(u"KIND"_s));
        // This row is written after the counts were made and before the read, so the kept count
        // must include it.
        other.Execute(u"INSERT INTO Calls(KIND) VALUES(1)"_s);
        TAdsReadScope read(connection);
        // Opening inside the read must use the kept count and not count Calls itself.
        const QStringList uses = Statements([&] { table.Open(); });
        EXPECT_EQ(table.RecordCount(), Truth(u"KIND=1"_s));
        EXPECT_FALSE(uses.join(u'\n').contains(u"COUNT(*) FROM \"Calls\""_s));
    }

    // A field of more values than are kept counts as before.
    {
        // kMaxValues + 1 rows, each with its own name, give NAME more distinct values than are
        // kept; all have kind 3, adding only one value to KIND.
        TAdsTransaction transaction(connection);
        for (int i = 0; i <= TAdsKeptCounts::kMaxValues; ++i)
            connection.Execute(u"INSERT INTO Calls(KIND, NAME) VALUES(3, ?)"_s, {QString(u"Name "_s + QString::number(i))});
        transaction.Commit();
    }
    // Counted by walking the view: each of the added names occurs once.
    EXPECT_EQ(ViewCount(u"NAME='Name 7'"_s), 1);
    EXPECT_EQ(ViewCount(u"NAME='Anna'"_s), Truth(u"NAME='Anna'"_s));
    // NAME had no view counted before in this test, so a missing count table shows none is made
    // for a field with too many values.
    EXPECT_FALSE(Kept(u"NAME"_s));
    // KIND stays countable; its new value 3 counts kMaxValues + 1 rows.
    EXPECT_EQ(ViewCount(u"KIND=3"_s), TAdsKeptCounts::kMaxValues + 1);
}

TEST_F(KeptCountsTest, OnlyFiltersOfOneFieldEqualToAConstantAreCountedSo)
{
    const struct {
        QString filter;
        QString field; // empty: none
    } cases[] = {
        {u"KIND=2"_s, u"KIND"_s},
        {u" ( (KIND == -2) ) "_s, u"KIND"_s},
        {u"[NAME] = 'O''Brien'"_s, u"NAME"_s},
        {u"\"RATE\"=0.5"_s, u"RATE"_s},
        {u"KIND=2 AND NAME='Anna'"_s, {}},
        {u"(KIND=2) OR (KIND=1)"_s, {}},
        {u"KIND>2"_s, {}},
        {u"KIND=NAME"_s, {}},
        {u"2=KIND"_s, {}},
        {u"Calls.KIND=2"_s, {}},
        {u"KIND=2; DROP TABLE Calls"_s, {}},
        {u"contains(*, 'x')"_s, {}},
        {u"KIND='open"_s, {}},
    };
    // Accepted: one field, optionally bracketed, quoted or parenthesised, compared with = or == to
    // a constant on the right. Anything else yields no field, which value_or turns into the empty
    // string.
    for (const auto& c : cases)
        EXPECT_EQ(TSqlTranslator::EqualityField(c.filter).value_or(QString()), c.field) << c.filter.toStdString();

    // The row id and blobs are not counted, nor fields the table does not have.
    for (const QString& field : {u"ID"_s, u"BODY"_s, u"NOFIELD"_s, u"rowid"_s})
        EXPECT_FALSE(TAdsKeptCounts::CountableField(connection, u"Calls"_s, field)) << field.toStdString();
    // The field is found case-insensitively and returned as the catalog spells it.
    EXPECT_EQ(TAdsKeptCounts::CountableField(connection, u"Calls"_s, u"kind"_s)->name, u"KIND"_s);
}

TEST_F(KeptCountsTest, DroppingTheTableDropsItsCounts)
{
    ASSERT_EQ(ViewCount(u"KIND=1"_s), Truth(u"KIND=1"_s));
    ASSERT_TRUE(Kept(u"KIND"_s));
    // Dropping by a lower-case name still removes the count tables of Calls.
    ASSERT_TRUE(TAdsCatalog::DropTable(connection, u"calls"_s));
    EXPECT_FALSE(Kept(u"KIND"_s));
    // The new table has only KIND, and its nine rows come from the other connection: the count
    // must start fresh and not reuse the old table's counts.
    TAdsCatalog::CreateTable(connection, u"Calls"_s, {{u"KIND"_s, TAdsFieldType::Integer, 0}});
    for (int i = 0; i < 9; ++i)
        other.Execute(u"INSERT INTO Calls(KIND) VALUES(1)"_s);
    EXPECT_EQ(ViewCount(u"KIND=1"_s), 9);
}

} // namespace
} // namespace qn
