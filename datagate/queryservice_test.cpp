/*
 * Tests the SQL service through a local service fixture. Each test first fills the inbox table
 * msgsys_g001 with statements sent through f.Sql. It then checks the status, the error and the
 * answer values of further calls, and at the end counts rows over a separate connection. All cases
 * of a test run in order against the same table, so each case sees the rows that earlier cases
 * left.
 */
#include "datagate/adstable.h"
#include "tests/support/localservicefixture.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

using Fixture = test::TLocalServiceFixture;

// Counts over its own connection to the inbox folder, not through the service, so the result does
// not depend on the code under test. The default condition 1=1 counts every row.
int RowCount(Fixture& f, const QString& where = u"1=1"_s)
{
    TAdsConnection connection;
    connection.SetConnectPath(f.InboxFolder());
    connection.Connect();
    return connection.QueryValue(u"SELECT COUNT(*) FROM msgsys_g001 WHERE "_s + where).toInt();
}

TEST(QueryService, DeleteMessageAnswersPerIdAndCountsInGerman)
{
    Fixture f;
    // Five rows, each insert reporting status 1; the cases below expect their ID values to be 1 to
    // 5 in insert order.
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__, MSGTYPE) VALUES ('u%1', 2)"_s.arg(i)).Status, u"1");
    // Another user holds row 3.
    TAdsConnection other;
    other.SetConnectPath(f.InboxFolder());
    // The lock is taken on a second connection and lasts as long as this table object, so the
    // service's delete of row 3 meets a record held by another user.
    TAdsTable locked(&other);
    locked.SetTableName(u"msgsys_g001"_s);
    locked.Open();
    ASSERT_TRUE(locked.Locate(u"ID"_s, 3));
    locked.LockRecord();

    // Cases run in order on the same rows. "4,9" deletes 4 and gets no entry for 9, which has no
    // row. The empty list deletes nothing. "1,2" deletes both. "3,5" is refused for 3 and deletes
    // 5.
    const struct {
        const char* name;
        const char* ids;
        const char* answer;
        const char* status;
        const char* error;
    } cases[] = {
        {"one found of two", "4,9", "4=1", "1 Datensatz gelöscht", ""},
        {"empty list", "", "", "0 Datensätze gelöscht", ""},
        {"two", "1,2", "1=1,2=1", "2 Datensätze gelöscht", ""},
        {"locked row refused, the other deleted", "3,5", "3=0,5=1", "1 Datensatz gelöscht",
         "1* Löschen verweigert [msgsys_g001]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStream answer;
        const TServiceCallResult result =
            f.Sql(u"DELETEMESSAGE"_s, u"msgsys_g001"_s, {{"DeleteAutoIncList", QString::fromUtf8(c.ids)}}, &answer);
        // The answer's DeleteAutoIncList replaces the requested ids with id=1 for a deleted row
        // and id=0 for a refused one.
        EXPECT_EQ(answer.Values().Values(u"DeleteAutoIncList"_s), QString::fromUtf8(c.answer));
        // Status counts only the rows deleted, in singular or plural form; a refusal goes into
        // Error, with its count and the table name.
        EXPECT_EQ(result.Status, QString::fromUtf8(c.status));
        EXPECT_EQ(result.Error, QString::fromUtf8(c.error));
    }
    // Rows 4, 1, 2 and 5 are gone; row 3 stays because of the lock.
    EXPECT_EQ(RowCount(f), 1);
    EXPECT_EQ(RowCount(f, u"ID = 3"_s), 1);
}

TEST(QueryService, FailedStatementsAnswerTheirContextAndAnEmptyItem)
{
    Fixture f;
    // The one row that every refused statement below must leave in place.
    f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__) VALUES ('a')"_s);
    const struct {
        const char* name;
        const char* function;
        const char* sql;
        const char* folder;
        const char* error; // element 20 starts with it
        const char* header; // the value lines as the item holds them afterwards
    } cases[] = {
        {"stacked statement", "DEFAULTSQL", "DELETE FROM msgsys_g001;\r\nDROP TABLE msgsys_g001", "ALL:\\email\\inbox\\",
         "DEFAULTSQL[Error: ", "Marke=x DeleteAutoIncList=x OR 1=1 "},
        {"unknown table", "DEFAULTSQL", "UPDATE nosuchtable SET A = 1", "ALL:\\email\\inbox\\", "DEFAULTSQL[Error: ",
         "Marke=x DeleteAutoIncList=x OR 1=1 "},
        {"id that is no number", "DELETEMESSAGE", "msgsys_g001", "ALL:\\email\\inbox\\", "DELETEMESSAGE[Error: ",
         "Marke=x "}, // the answer list (empty) replaces the ids
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, QString::fromUtf8(c.function), QString::fromUtf8(c.sql),
                                                QString::fromUtf8(c.folder),
                                                {{"Marke", u"x"_s}, {"DeleteAutoIncList", u"x OR 1=1"_s}});
        TServiceStream answer;
        const TServiceCallResult result = f.Call(item, &answer);
        // Error starts with the function name and ends with the statement, its CR LF turned into
        // spaces, and then the header; the middle is not compared.
        EXPECT_TRUE(result.Error->startsWith(QString::fromUtf8(c.error))) << result.Error->toStdString();
        EXPECT_TRUE(result.Error->endsWith(u"] [SQL:"_s + QString::fromUtf8(c.sql).replace(u"\r\n"_s, u" "_s)
                                           + u"] [Header:"_s + QString::fromUtf8(c.header) + u']'))
            << result.Error->toStdString();
        // A failed call sets no status and answers an empty item: no values, no structure and no
        // data, although the request carried two values.
        EXPECT_EQ(result.Status, QString());
        EXPECT_EQ(answer.Values().Count(), 0);
        EXPECT_TRUE(answer.Structure().isEmpty());
        EXPECT_TRUE(answer.GetPart(TServiceStream::DataPart).isEmpty());
    }
    // Still one row, so neither the stacked DELETE nor the UPDATE of the unknown table ran.
    EXPECT_EQ(RowCount(f), 1); // nothing of the refused statements ran
}

TEST(QueryService, StatementsCountRowsAndUnknownFunctionsChangeNothing)
{
    Fixture f;
    const struct {
        const char* function;
        const char* sql;
        const char* status;
    } cases[] = {
        {"DEFAULTSQL", "INSERT INTO msgsys_g001 (__UID__, MSGFROM) VALUES ('a', '030 1234')", "1"},
        {"DEFAULTSQL", "INSERT INTO msgsys_g001 (__UID__, MSGFROM) VALUES ('b', 'x''; DROP TABLE msgsys_g001; --')", "1"},
        {"DEFAULTSQL", "UPDATE msgsys_g001 SET MSGTYPE = 2", "2"},
        {"NOSUCHFUNCTION", "DELETE FROM msgsys_g001", ""},
        {"defaultsql", "DELETE FROM msgsys_g001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TServiceStream answer;
        const TServiceCallResult result =
            f.Sql(QString::fromUtf8(c.function), QString::fromUtf8(c.sql), {{"Bleibt", u"1"_s}}, &answer);
        EXPECT_EQ(result.Status, QString::fromUtf8(c.status));
        EXPECT_EQ(result.Error, QString());
        // A request value comes back unchanged in the answer, whether the function ran or not.
        EXPECT_EQ(answer.Values().Values(u"Bleibt"_s), u"1");
    }
    // Both inserted rows got MSGTYPE 2 from the UPDATE, which shows that the two DELETE cases
    // removed nothing.
    EXPECT_EQ(RowCount(f, u"MSGTYPE = 2"_s), 2);
    EXPECT_EQ(RowCount(f, u"MSGFROM = 'x''; DROP TABLE msgsys_g001; --'"_s), 1);

    // DROPTABLE gives no error, and the catalog check over a fresh connection confirms the table
    // is gone.
    EXPECT_EQ(f.Sql(u"DROPTABLE"_s, u"DROP TABLE msgsys_g001"_s).Error, QString());
    TAdsConnection connection;
    connection.SetConnectPath(f.InboxFolder());
    connection.Connect();
    EXPECT_FALSE(TAdsCatalog::TableExists(connection, u"msgsys_g001"_s));
}

} // namespace
