/*
 * Tests TSeekMWQuery against a fake SQL service reached through TFakeConnection, which records
 * each call's function, SQL, mandant, table and structure. The Fixture gives the service three
 * caller rows with Name, an autoincrement ID and the UID field. It gives the query the same
 * fields, mandant ALL:Daten and table anrufer. The tests cover the select-list rewrite, statements
 * sent as written, each kind of failed reply, the rollback of damaged rows, asynchronous sends,
 * copied definitions, the once-only table check and the filter.
 */
#include "dataclient/seekmwquery.h"

#include "tests/support/fakesqlservice.h"
#include "ipc/threadstrings.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

QList<TFieldDef> callerFields()
{
    // The service's fields match the query's fields in the Fixture, so the replies load into them.
    return {{QStringLiteral("Name"), ftString, 40}, {QStringLiteral("ID"), ftAutoInc, 0}, {QStringLiteral("__UID__"), ftString, 38}};
}

struct Fixture {
    Fixture() : connection(callerFields())
    {
        for (const char* name : {"Müller", "Meier", "Schulze"})
            connection.service.AddRow({QString::fromUtf8(name), QVariant(), QString(u"u-" + QString::fromUtf8(name))});
        query.AddField(QStringLiteral("Name"), ftString, 0, 40);
        query.AddField(QStringLiteral("ID"), ftAutoInc, 0, 0);
        query.AddField(QStringLiteral("__UID__"), ftString, 0, 38);
        // Given without a trailing backslash; MandantPath turns it into "ALL:Daten\\", which is
        // what the recorded calls show.
        query.SetMandant(QStringLiteral("ALL:Daten"));
        query.SetTableName(QStringLiteral("anrufer"));
    }
    TFakeConnection connection;
    // Declared after connection, so connection.io exists when the query is built.
    TSeekMWQuery query {&connection.io};
};

// A query whose table the create-table service checks as it opens.
void defineCheckedTable(TSeekMWQuery& query, const QString& table)
{
    // Index kinds 5 and 2 and the options reappear in the check the service records. The empty
    // table and mandant leave those to SetQueryInfo.
    query.SetDefinitions({{QStringLiteral("Name"), ftString, 40, 5}, {QStringLiteral("ID"), ftAutoInc, 0, 2}},
                         QStringLiteral("AdsIndexPageSize=512"), {}, {});
    // Registers the three rights, which then become the text of the check's function name.
    query.SetQueryInfo(QStringLiteral("ALL:Daten\\"), table, QStringLiteral("AdsIndexPageSize=512"),
                       CANCREATE | CANUPDATE | CANRESTRUCT);
}

// The table checks the service has answered.
QList<TFakeSqlService::TCall> tableChecks(const TFakeConnection& connection)
{
    QList<TFakeSqlService::TCall> found;
    for (const auto& call : connection.service.Calls()) {
        // A table check is recognised by the rights text that CheckStructure sends as its function
        // name.
        if (call.function == u"CANCREATE,CANUPDATE,CANRESTRUCT")
            found.append(call);
    }
    return found;
}

} // namespace

TEST(SeekMWQuery, ExecuteFillsTheDataSetWithKeyAndUidAddedToTheSelectList)
{
    Fixture f;
    ASSERT_TRUE(f.connection.started);
    // The quoted literal holds spaces and words, and the select-list rewrite must leave it
    // untouched.
    f.query.SetSQL(QStringLiteral("SELECT Name FROM anrufer WHERE Name<>'Müller und Söhne'"));
    f.query.Open();
    int afterLoad = 0;
    // Set after Open, so only the load done by Execute is counted.
    f.query.OnAfterLoad = [&](TDataSet&) { ++afterLoad; };
    f.query.Execute();

    EXPECT_EQ(f.query.LastError(), QString());
    // ID and UID were inserted after Name, the first item that names a field.
    EXPECT_EQ(f.query.TestSQL(), u"SELECT Name,ID,__UID__ FROM anrufer WHERE Name<>'Müller und Söhne'");
    const auto calls = f.connection.service.Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].function, u"LOADMESSAGE");
    EXPECT_EQ(calls[0].sql, f.query.TestSQL());
    EXPECT_EQ(calls[0].mandant, u"ALL:Daten\\");
    EXPECT_EQ(calls[0].table, u"anrufer");
    ASSERT_EQ(calls[0].structure.size(), 3); // the full field list goes with every row request
    EXPECT_EQ(calls[0].structure[2].Name, u"__UID__");

    // The row count after the load is the dataset's count.
    EXPECT_EQ(f.query.LastRowCount(), 3);
    EXPECT_EQ(afterLoad, 1);
    f.query.First();
    EXPECT_EQ(f.query.FieldByName(QStringLiteral("Name")).AsString(), u"Müller");
    EXPECT_EQ(f.query.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_EQ(f.query.FieldByName(QStringLiteral("__UID__")).AsString(), u"u-Müller");
    // The fields are read-only.
    f.query.Edit();
    // Edit succeeds, but writing to a read-only field throws.
    EXPECT_THROW(f.query.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x")), EDatabaseError);
    f.query.Cancel();

    // Rows of a second run are appended.
    f.query.Execute();
    // A second Execute appends rather than replaces: 3 + 3.
    EXPECT_EQ(f.query.RecordCount(), 6);
}

TEST(SeekMWQuery, StatementsWithoutRowsAreSentAsWritten)
{
    Fixture f;
    f.query.Open();
    // Lower-case "update" still selects DEFAULTSQL, and the text goes unchanged.
    f.query.SetSQL(QStringLiteral("update anrufer set Name='X' where Name='Meier'"));
    f.query.Execute();
    // "SELECT *" names no field, so nothing is inserted, but the structure still lists all three
    // fields.
    f.query.SetSQL(QStringLiteral("SELECT * FROM anrufer"));
    f.query.Execute();
    const auto calls = f.connection.service.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].function, u"DEFAULTSQL");
    EXPECT_EQ(calls[0].sql, u"update anrufer set Name='X' where Name='Meier'");
    EXPECT_EQ(calls[1].function, u"LOADMESSAGE");
    EXPECT_EQ(calls[1].sql, u"SELECT * FROM anrufer");
    EXPECT_EQ(calls[1].structure.size(), 3);
    EXPECT_EQ(f.query.LastError(), QString());
}

TEST(SeekMWQuery, FailedRepliesAreErrorsNotAnswers)
{
    const struct {
        const char* name;
        TFakeSqlService::EReply reply;
        const char* error; // start of the error text
    } cases[] = {
        {"no answer", TFakeSqlService::EReply::Silent, "Keine Antwort vom Datenserver"},
        {"answer without item", TFakeSqlService::EReply::NoItem, "Antwort des Datenservers ohne Eintrag"},
        {"service error", TFakeSqlService::EReply::ServiceError, "LOADMESSAGE[Error: kaputt]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.query.SetSQL(QStringLiteral("SELECT Name FROM anrufer"));
        f.query.Open();
        f.connection.service.Reply = c.reply;
        // The error log is a single shared instance, so each case clears it before it starts.
        TLastError::Instance().Clear();
        // A short time-out keeps the silent case quick.
        f.query.ExecuteSQL(500);
        EXPECT_TRUE(f.query.LastError().startsWith(QLatin1String(c.error))) << f.query.LastError().toStdString();
        // Every failure puts the same text into Info().Error, keeps the row count at -1 and loads
        // no rows.
        EXPECT_EQ(f.query.Info().Error, f.query.LastError());
        EXPECT_EQ(f.query.LastRowCount(), -1);
        EXPECT_EQ(f.query.RecordCount(), 0);
        // Each failure is logged once, with the function, mandant and table at the start of the
        // line.
        ASSERT_EQ(TLastError::Instance().Count(), 1);
        EXPECT_TRUE(TLastError::Instance().Lines()[0].startsWith(u"function TSeekMWQuery.ExecuteSQL [ALL:Daten\\ - anrufer]  "));
    }
}

TEST(SeekMWQuery, DamagedRowsRaiseAndLeaveTheRowsThatWereThere)
{
    Fixture f;
    f.query.SetSQL(QStringLiteral("SELECT Name FROM anrufer"));
    f.query.Open();
    f.query.Execute();
    ASSERT_EQ(f.query.RecordCount(), 3);
    // From now on the fake answers with rows that fail to load.
    f.connection.service.Reply = TFakeSqlService::EReply::DamagedRows;
    EXPECT_ANY_THROW(f.query.Execute());
    EXPECT_FALSE(f.query.InLoading());
    EXPECT_FALSE(f.query.LastError().isEmpty());
    // The three earlier rows remain, and the rows of the damaged reply were taken back.
    EXPECT_EQ(f.query.RecordCount(), 3);
    EXPECT_EQ(f.query.LastRowCount(), -1);
}

TEST(SeekMWQuery, WithoutConnectionNothingIsSent)
{
    // With a null io, IsConnected is false and no request is made.
    TSeekMWQuery query(nullptr);
    query.AddField(QStringLiteral("Name"), ftString, 0, 40);
    // Open still succeeds: with no mandant, CheckStructure returns at once.
    query.Open();
    query.SetSQL(QStringLiteral("SELECT Name FROM t"));
    query.Execute();
    EXPECT_EQ(query.LastError(), u"Verbindung nicht geöffnet");
    EXPECT_EQ(query.LastRowCount(), -1);
    EXPECT_THROW(query.RemoteLocate(), Exception);
    EXPECT_THROW(query.SetReadOnly(false), Exception);
    TSeekMWQuery empty(nullptr);
    EXPECT_THROW(empty.Open(), Exception); // no field definitions
}

TEST(SeekMWQuery, AsynchronousSendReturnsItsNumber)
{
    Fixture f;
    f.query.SetSQL(QStringLiteral("SELECT Name FROM anrufer"));
    f.query.Open();
    // A time-out of 0 posts the request and returns a request number above 0.
    EXPECT_GT(f.query.ExecuteSQL(0), 0);
    EXPECT_EQ(f.query.LastRowCount(), -2);
    // The post reaches the service in the background, so the test waits until the service has seen
    // it.
    EXPECT_TRUE(TFakeConnection::WaitUntil([&] { return f.connection.service.Calls().size() == 1; }));
    EXPECT_EQ(f.query.RecordCount(), 0); // the reply goes to the connection, not here
}

TEST(SeekMWQuery, DefinitionsFromTablesAndOtherQueries)
{
    TSeekMWQuery source(nullptr);
    // Nr is autoincrement with index kind 2, Nummer has kind 1, and the mandant is "C".
    source.SetDefinitions({{QStringLiteral("Nr"), ftAutoInc, 0, 2}, {QStringLiteral("Nummer"), ftString, 30, 1}}, QStringLiteral("AdsIndexPageSize=512"),
                          QStringLiteral("msgsys_g001"), QStringLiteral("C"));
    EXPECT_EQ(source.IdFieldName(), u"Nr");
    // The index lookup ignores case.
    EXPECT_EQ(source.IndexKindOf(QStringLiteral("NUMMER")), 1);
    EXPECT_EQ(source.IndexKindOf(QStringLiteral("Nr")), 2);
    EXPECT_EQ(source.IndexKindOf(QStringLiteral("other")), 0);
    source.Open();
    // The source is open, so the copy opens as well.
    TSeekMWQuery copy(nullptr, source);
    EXPECT_TRUE(copy.Active());
    // The copy's mandant passes through SetMandant, so "C" becomes "C:\\".
    EXPECT_EQ(copy.Mandant(), u"C:\\");
    EXPECT_EQ(copy.TableName(), u"msgsys_g001");
    EXPECT_EQ(copy.Options, u"AdsIndexPageSize=512");
    EXPECT_EQ(copy.FieldDefs(), source.FieldDefs());
    EXPECT_EQ(copy.IdFieldName(), u"Nr");
}

TEST(SeekMWQuery, TableIsCheckedOnceUntilDropped)
{
    TFakeConnection connection(callerFields());
    TSeekMWQuery query(&connection.io);
    defineCheckedTable(query, QStringLiteral("checked_callers"));
    const auto checks = [&] { return tableChecks(connection); };
    // The first open sends exactly one check.
    query.Open();
    ASSERT_EQ(checks().size(), 1);
    const auto check = checks().at(0);
    EXPECT_EQ(check.sql, u"checked_callers");
    EXPECT_EQ(check.mandant, u"ALL:Daten\\");
    ASSERT_EQ(check.structure.size(), 2);
    EXPECT_EQ(check.structure[0].Flag2, 5);
    EXPECT_EQ(check.structure[0].Size, 40);
    EXPECT_EQ(check.structure[1].Flag2, 2);
    EXPECT_EQ(check.structure.IndexText, u"AdsIndexPageSize=512");

    query.Close();
    // A second open of the checked table sends none.
    query.Open();
    EXPECT_EQ(checks().size(), 1);
    // DropTable sends the DROP TABLE text under the DROPTABLE function and forgets the check.
    query.DropTable();
    EXPECT_EQ(connection.service.Calls().last().function, u"DROPTABLE");
    EXPECT_EQ(connection.service.Calls().last().sql, u"DROP TABLE checked_callers");
    query.Close();
    query.Open();
    // So the next open checks the table again.
    EXPECT_EQ(checks().size(), 2);
}

TEST(SeekMWQuery, TableCheckThatFailedRunsAgainAtTheNextOpen)
{
    const struct {
        const char* name;
        bool connected;
        TFakeSqlService::EReply reply;
    } cases[] = {
        {"no connection", false, TFakeSqlService::EReply::Normal},
        {"no answer", true, TFakeSqlService::EReply::Silent},
        {"service error", true, TFakeSqlService::EReply::ServiceError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeConnection connection(callerFields());
        // Each case uses its own table, because the check record is shared across queries and
        // connections.
        const QString table = QStringLiteral("callers_") + QString::number(&c - cases);
        // A null io stands for the case without a connection.
        TSeekMWQuery failing(c.connected ? &connection.io : nullptr);
        // A short time-out keeps the silent case quick.
        failing.RequestTimeoutMs = 300;
        defineCheckedTable(failing, table);
        connection.service.Reply = c.reply;
        failing.Open();
        // The service answers normally again for the second query.
        connection.service.Reply = TFakeSqlService::EReply::Normal;
        // Counts the checks so far, including any failed one the service did see.
        const qsizetype before = tableChecks(connection).size();

        TSeekMWQuery query(&connection.io);
        defineCheckedTable(query, table);
        query.Open();
        // The failed check was forgotten, so a new query on the same table checks it again.
        EXPECT_EQ(tableChecks(connection).size(), before + 1);
        query.Close();
        query.Open(); // checked now: once is enough
        EXPECT_EQ(tableChecks(connection).size(), before + 1);
    }
}

TEST(SeekMWQuery, FilterRunsASelectOfTheTable)
{
    Fixture f;
    f.query.Open();
    f.query.SetFilter(QStringLiteral("Name='Meier'"));
    EXPECT_TRUE(f.connection.service.Calls().isEmpty()); // not filtered yet
    f.query.SetFiltered(true);
    ASSERT_EQ(f.connection.service.Calls().size(), 1);
    EXPECT_EQ(f.connection.service.Calls()[0].sql, u"SELECT * FROM anrufer WHERE  Name='Meier'");
    f.query.SetFilter(QStringLiteral("Name='Schulze'")); // a new text runs again
    ASSERT_EQ(f.connection.service.Calls().size(), 2);
    EXPECT_EQ(f.connection.service.Calls()[1].sql, u"SELECT * FROM anrufer WHERE  Name='Schulze'");
    // With filtering switched off, a new filter text sends nothing.
    f.query.SetFiltered(false);
    f.query.SetFilter(QStringLiteral("Name='Müller'"));
    EXPECT_EQ(f.connection.service.Calls().size(), 2);
    EXPECT_FALSE(f.query.Filtered());
}
