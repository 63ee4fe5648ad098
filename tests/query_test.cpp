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

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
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

// The journal's table view while another connection files, imports, deletes and changes
// calls between its pages: no row twice, none missing, none empty, none stale.
namespace {

constexpr int kJournalPage = 500;

// The journal open as phonedesk opens it (a table view of the calls, the newest first) on a
// table of rows, and a connection of another program on its folder (linehub filing a call).
struct OpenJournal {
    explicit OpenJournal(int rows) : folder(CreateJournal(kInbox, rows)), query(&connection.io)
    {
        other.SetConnectPath(folder);
        other.Connect();
        if (!connection.connected)
            return;
        defineJournal(query);
        query.SetPageSize(kJournalPage);
        query.PageTableView = true;
        query.PageTableViewIndexName = QStringLiteral("DATE");
        query.SetTableViewFilter(QStringLiteral("MSGTYPE=2"));
        query.Open();
        query.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001"));
        query.Execute();
    }
    bool opened() const { return connection.connected && query.LastError().isEmpty(); }
    void insertCall(TDateTime date)
    {
        other.Execute(u"INSERT INTO msgsys_g001 (__UID__, DATE, MSGSUBJECT, MSGFROM, MSGTYPE, ANAME) "
                      u"VALUES (?, ?, 'Anruf', '0309999999', 2, 'Neu')"_s,
                      {QStringLiteral("f").repeated(32), date});
    }
    // The ids of rows 1 to last (all rows when 0), read through the data set's cursor.
    QList<int> idsUpTo(int last = 0)
    {
        QList<int> ids;
        for (int row = 1; row <= (last == 0 ? query.RecordCount() : last); ++row) {
            query.SetRecNo(row);
            ids.append(id(query));
        }
        return ids;
    }

    TempEnv env;
    QString folder;
    Connection connection;
    TPageMWQuery query;
    TAdsConnection other;
};

QList<int> repeated(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    QList<int> twice;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        if (ids.at(i) == ids.at(i - 1))
            twice.append(ids.at(i));
    }
    return twice;
}

// Ids from first down to last, skipping one.
QList<int> idsDown(int first, int last, int skipped = 0)
{
    QList<int> ids;
    for (int i = first; i >= last; --i) {
        if (i != skipped)
            ids.append(i);
    }
    return ids;
}

} // namespace

TEST(QueryProcesses, JournalViewPagesShowTheTableAsItIsWhenAnotherConnectionAddsACall)
{
    struct Case {
        const char* name;
        int rows;
        bool newest; // dated after all others (a call filed now), else before all (one imported)
        QList<int> visits;
        int readUpTo; // 0: every row
    };
    const QList<Case> cases {
        {"filed", 10000, true, {4001, 3001, 2001, 1001, 501}, 4500},
        {"imported", 3000, false, {3000, 2001, 2501, 1001, 1501, 501, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenJournal journal(c.rows);
        ASSERT_TRUE(journal.opened()) << journal.query.LastError().toStdString();
        ASSERT_EQ(journal.query.RecordCount(), c.rows);

        journal.insertCall(c.newest ? EncodeDate(2027, 1, 1) : EncodeDate(2025, 1, 1));
        const int newId = c.rows + 1;
        for (int row : c.visits)
            journal.query.SetRecNo(row);
        QList<int> ids = journal.idsUpTo(c.readUpTo);
        EXPECT_EQ(journal.query.LastError(), QString()) << journal.query.LastError().toStdString();
        EXPECT_EQ(repeated(ids), QList<int>());
        EXPECT_EQ(journal.query.RecordCount(), c.rows + 1); // the count follows the table
        if (c.readUpTo == 0) {
            std::sort(ids.begin(), ids.end(), std::greater<int>());
            EXPECT_EQ(ids, idsDown(newId, 1));
        } else {
            ASSERT_EQ(ids.size(), c.readUpTo);
            EXPECT_EQ(ids.first(), newId); // the newest first
            EXPECT_EQ(ids.last(), c.rows - c.readUpTo + 2);
        }
    }
}

TEST(QueryProcesses, JournalViewShowsNoEmptyRowWhereAnotherConnectionDeletedOne)
{
    constexpr int kRows = 3000;
    OpenJournal journal(kRows);
    ASSERT_TRUE(journal.opened()) << journal.query.LastError().toStdString();

    // The row at position 700 (the newest first) goes.
    constexpr int kGone = kRows - 699;
    journal.other.Execute(u"DELETE FROM msgsys_g001 WHERE ID = ?"_s, {kGone});
    const QList<int> ids = journal.idsUpTo();
    EXPECT_EQ(journal.query.LastError(), QString()) << journal.query.LastError().toStdString();
    EXPECT_EQ(journal.query.RecordCount(), kRows - 1);
    EXPECT_FALSE(ids.contains(0)); // no empty row
    EXPECT_EQ(ids, idsDown(kRows, 1, kGone));
}

TEST(QueryProcesses, JournalViewPageReadAheadIsNotShownAfterAnotherConnectionChangedItsRows)
{
    constexpr int kRows = 3000;
    OpenJournal journal(kRows);
    ASSERT_TRUE(journal.opened()) << journal.query.LastError().toStdString();
    TPageMWQuery& query = journal.query;

    // Moving on from page 1 to page 2 asks for pages 3 and 4 ahead; they are answered.
    query.SetRecNo(kJournalPage + 1);
    ASSERT_TRUE(query.WaitForReadAhead(kWaitMs));

    // The first row of page 3 changes meanwhile.
    constexpr int kChanged = kRows - 2 * kJournalPage;
    journal.other.Execute(u"UPDATE msgsys_g001 SET ANAME = 'Geändert' WHERE ID = ?"_s, {kChanged});
    query.SetRecNo(2 * kJournalPage + 1);
    EXPECT_EQ(query.LastError(), QString()) << query.LastError().toStdString();
    EXPECT_EQ(id(query), kChanged);
    const QString name = query.FieldByName(QStringLiteral("ANAME")).AsString();
    EXPECT_EQ(name, u"Geändert") << name.toStdString();

    // Page 4, read ahead before the change too, comes as it is now, in its place.
    query.SetRecNo(3 * kJournalPage + 1);
    EXPECT_EQ(id(query), kRows - 3 * kJournalPage);
    EXPECT_EQ(journal.idsUpTo(), idsDown(kRows, 1));
}
