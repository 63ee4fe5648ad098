// Queries against a real datagate with its local SQL service and paged cursors.
#include "tests/support/fakeclock.h"
#include "tests/support/heldprocess.h"
#include "tests/support/journaltable.h"
#include "tests/support/tempenv.h"
#include "dataclient/customresolverquery.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "dataclient/messagetable.h"
#include "dataclient/pagemwquery.h"
#include "ipc/sessionid.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

constexpr int kWaitMs = 10000;
const QString kInbox = QStringLiteral("ALL:\\email\\inbox\\");

// A connection to a datagate of its own, started as a program starts it.
struct Connection {
    Connection() : io(TIOOptions {SessionId::NewId(), kWaitMs, 0, 5000, QStringLiteral("datagate"), [] {}})
    {
        io.SetFailureHandler([](const QString&) {});
        connected = InitConnection(io, false, true, {}, [](const QString&, const QByteArray& fallback) { return fallback; })
                    && io.IsConnected();
    }
    ~Connection() { io.SendStopConnector(); }
    TIO io;
    bool connected = false;
};

template<typename Query>
void defineJournal(Query& query)
{
    query.SetDefinitions(MessageTableDefs(), {}, MessageTableName(), kInbox);
}

int id(TDataSet& query)
{
    return query.FieldByName(QStringLiteral("ID")).AsInteger();
}

QString from(TDataSet& query)
{
    return query.FieldByName(QStringLiteral("MSGFROM")).AsString();
}

} // namespace

TEST(QueryProcesses, RowsAreReadInsertedEditedAndDeletedThroughDatagate)
{
    TempEnv env;
    CreateJournal(kInbox, 3);
    Connection connection;
    ASSERT_TRUE(connection.connected);

    TResolverMWQuery query(&connection.io);
    defineJournal(query);
    query.Open();
    query.SetSQL(QStringLiteral("SELECT MSGFROM FROM msgsys_g001 WHERE MSGTYPE=2"));
    query.Execute();
    ASSERT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    ASSERT_EQ(query.RecordCount(), 3);
    query.Last();
    EXPECT_EQ(id(query), 3); // the key came along although the SQL did not name it
    EXPECT_EQ(from(query), JournalFrom(2));

    // Insert: the server's new id arrives.
    query.Append();
    query.FieldByName(QStringLiteral("MSGFROM")).SetAsString(QStringLiteral("0301234"));
    query.FieldByName(QStringLiteral("MSGTYPE")).SetAsInteger(2);
    query.FieldByName(QStringLiteral("DATE")).SetAsDateTime(EncodeDate(2026, 12, 13));
    query.Post();
    EXPECT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    EXPECT_EQ(id(query), 4);
    EXPECT_TRUE(query.PendingItems().empty());

    // Edit and delete.
    query.First();
    query.Edit();
    query.FieldByName(QStringLiteral("ANAME")).SetAsString(QStringLiteral("Müller & Söhne"));
    query.Post();
    EXPECT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    query.Next();
    query.Delete();
    EXPECT_EQ(query.LastError(), QString()) << query.LastError().toStdString();

    // A fresh read shows what was stored.
    TSeekMWQuery check(&connection.io);
    defineJournal(check);
    check.Open();
    check.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001"));
    check.Execute();
    ASSERT_EQ(check.LastError(), QString()) << check.LastError().toStdString();
    QList<int> ids;
    for (check.First(); !check.Eof(); check.Next())
        ids.append(id(check));
    EXPECT_EQ(ids, (QList<int> {1, 3, 4}));
    ASSERT_TRUE(check.Locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(check.FieldByName(QStringLiteral("ANAME")).AsString(), u"Müller & Söhne");
    EXPECT_EQ(check.FieldByName(QStringLiteral("__UID__")).AsString(), QString::number(0, 16).rightJustified(32, u'0'));
    ASSERT_TRUE(check.Locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(from(check), u"0301234");
    EXPECT_EQ(check.FieldByName(QStringLiteral("__UID__")).AsString().size(), 32);
}

TEST(QueryProcesses, BadQueriesAndSilentDatagateGiveErrorsNotRows)
{
    TempEnv env;
    CreateJournal(kInbox, 3);
    Connection connection;
    ASSERT_TRUE(connection.connected);
    TSeekMWQuery query(&connection.io);
    defineJournal(query);
    query.Open();

    query.SetSQL(QStringLiteral("SELECT * FROM no_such_table"));
    query.Execute();
    EXPECT_TRUE(query.LastError().startsWith(u"LOADMESSAGE[")) << query.LastError().toStdString();
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.LastRowCount(), -1);

    // A datagate that stops answering: a time-out, not the rows of before.
    query.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001"));
    query.Execute();
    ASSERT_EQ(query.RecordCount(), 3);
    query.Close();
    query.Open();
    {
        const THeldProcess held(static_cast<pid_t>(connection.io.DatagatePid()), kWaitMs);
        ASSERT_TRUE(held.Held());
        query.ExecuteSQL(300);
    }
    EXPECT_TRUE(query.LastError().startsWith(u"Keine Antwort")) << query.LastError().toStdString();
    EXPECT_EQ(query.Info().Error, query.LastError());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.LastRowCount(), -1);
}

TEST(QueryProcesses, PagedJournalLoadsOnlyThePagesReachedAndFindsRowsById)
{
    constexpr int kRows = 100000;
    constexpr int kPage = 500;
    TempEnv env;
    CreateJournal(kInbox, kRows);
    Connection connection;
    ASSERT_TRUE(connection.connected);
    TFakeClock clock;
    TPageMWQuery query(&connection.io, clock);
    // Opening a cursor over 100 000 rows can take seconds on a loaded sanitizer build.
    query.RequestTimeoutMs = 60000;
    defineJournal(query);
    query.SetPageSize(kPage);
    query.Open();
    query.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001 WHERE MSGTYPE=2"));
    query.Execute();
    ASSERT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    ASSERT_EQ(query.RecordCount(), kRows);
    EXPECT_EQ(query.PageCount(), kRows / kPage);
    const auto loadedRows = [&] {
        int count = 0;
        for (int i = 0; i < kRows; ++i)
            count += query.RowAt(i) != nullptr;
        return count;
    };
    EXPECT_EQ(loadedRows(), kPage);
    EXPECT_EQ(from(query), JournalFrom(0));

    // A row deep down: one more page.
    query.SetRecNo(70001);
    EXPECT_EQ(from(query), JournalFrom(70000));
    EXPECT_EQ(loadedRows(), 2 * kPage);

    // Goto by id on another page: its row becomes current at its true place.
    query.PageGotoID = 43210;
    query.Execute();
    ASSERT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    EXPECT_EQ(query.RecordCount(), kRows);
    EXPECT_EQ(query.RecNo(), 43210);
    EXPECT_EQ(id(query), 43210);
    EXPECT_EQ(loadedRows(), kPage);
    const QString pageSet = query.PageModeUID();

    // Keep-alive after 300 s; the page set goes on serving pages.
    clock.Advance(TPageMWQuery::kKeepAliveMs);
    query.CheckKeepAlive();
    query.SetRecNo(99999);
    EXPECT_EQ(from(query), JournalFrom(99998));
    EXPECT_EQ(query.PageModeUID(), pageSet);

    // Rows far from the cursor are freed and come back when reached.
    for (int row = 40001; row <= 48001; row += kPage)
        query.SetRecNo(row);
    clock.Advance(31000);
    query.SetRecNo(45001);
    EXPECT_EQ(query.RowAt(43000), nullptr);
    EXPECT_EQ(query.RowAt(47000), nullptr);
    EXPECT_NE(query.RowAt(44500), nullptr);
    query.SetRecNo(43001);
    EXPECT_EQ(from(query), JournalFrom(43000));
    EXPECT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
}

TEST(QueryProcesses, TableViewPagesTheFilteredTableInIndexOrder)
{
    TempEnv env;
    CreateJournal(kInbox, 1200);
    Connection connection;
    ASSERT_TRUE(connection.connected);
    TPageMWQuery query(&connection.io);
    defineJournal(query);
    query.SetPageSize(500);
    query.PageTableView = true;
    query.PageTableViewIndexName = QStringLiteral("DATE");
    query.SetTableViewFilter(QStringLiteral("MSGTYPE=2 AND ID>200"));
    query.Open();
    query.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001"));
    query.Execute();
    ASSERT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    EXPECT_EQ(query.RecordCount(), 1000);
    EXPECT_EQ(id(query), 1200); // the newest first
    query.Last();
    EXPECT_EQ(id(query), 201);
    query.PageGotoID = 700;
    query.Execute();
    EXPECT_EQ(query.RecNo(), 501);
    EXPECT_EQ(id(query), 700);
}
