/*
 * Drives TPageMWQuery against a fake SQL service and a fake clock. Fixture fills the service with
 * rows whose Nummer is "n0", "n1" and so on, then opens a paged query over them. Each test moves
 * the cursor, fetches rows or changes the service's replies. It then checks which slots hold rows,
 * which page numbers the service was asked for, what the current row shows and what error is kept.
 */
#include "dataclient/pagemwquery.h"

#include "tests/support/fakeclock.h"
#include "tests/support/fakesqlservice.h"
#include "tests/support/gate.h"
#include "tests/support/pagedtestquery.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

QList<TFieldDef> journalFields()
{
    return {{QStringLiteral("ID"), ftAutoInc, 0}, {QStringLiteral("__UID__"), ftString, 38}, {QStringLiteral("Nummer"), ftString, 30}};
}

struct Fixture {
    Fixture(int rows, int pageSize) : connection(journalFields())
    {
        // ID is left empty for the service to fill in; the goto test relies on row index i having
        // ID i+1.
        for (int i = 0; i < rows; ++i)
            connection.service.AddRow({QVariant(), QString(), QStringLiteral("n%1").arg(i)});
        OpenPagedTestQuery(query, journalFields(), pageSize);
    }
    // Every page request carries PageNumber, so this counts page requests.
    int pageRequests() const { return connection.service.CountCalls(QStringLiteral("PageNumber")); }
    QStringList pagesAsked() const { return PagesAsked(connection.service); }
    // Returns the indices of the slots that have no row, so an empty list means the whole range is
    // loaded.
    QList<int> loaded(int first, int last) const
    {
        QList<int> missing;
        for (int i = first; i <= last; ++i) {
            if (query.RowAt(i) == nullptr)
                missing.append(i);
        }
        return missing;
    }
    // The current row's Nummer, which is empty on a placeholder.
    QString nummer() { return query.FieldByName(QStringLiteral("Nummer")).AsString(); }

    TFakeClock clock;
    TFakeConnection connection;
    // The clock and the connection are declared first, so they are built before the query and
    // destroyed after it, and the query's destructor can still reach the connection.
    TPageMWQuery query {&connection.io, clock};
};

} // namespace

TEST(PageMWQuery, LoadsOnlyThePagesTheCursorReaches)
{
    // 1234 rows at 500 per page make 3 pages of 500, 500 and 234 rows. Only the first page is
    // loaded, which leaves 734 empty slots.
    Fixture f(1234, 500);
    f.query.Execute();
    EXPECT_EQ(f.query.LastError(), QString());
    EXPECT_EQ(f.query.RecordCount(), 1234);
    EXPECT_EQ(f.query.TotalRows(), 1234);
    EXPECT_EQ(f.query.PageCount(), 3);
    EXPECT_TRUE(f.loaded(0, 499).isEmpty());
    EXPECT_EQ(f.loaded(500, 1233).size(), 734);
    EXPECT_EQ(f.nummer(), u"n0");

    // The first call is the request that opens the query.
    const auto first = f.connection.service.Calls().at(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first.values.Values(QStringLiteral("PageModeUID"))).hasMatch());
    EXPECT_EQ(first.values.Values(QStringLiteral("PageModeSize")), u"500");
    EXPECT_EQ(first.values.Values(QStringLiteral("TableView")), u"0");
    EXPECT_EQ(first.values.Values(QStringLiteral("PageGotoID")), u"0");

    // RecNo 701 is index 700, on page 2.
    f.query.SetRecNo(701);
    EXPECT_EQ(f.nummer(), u"n700");
    EXPECT_TRUE(f.loaded(500, 999).isEmpty());
    EXPECT_EQ(f.loaded(1000, 1233).size(), 234);
    f.query.SetRecNo(1234);
    EXPECT_EQ(f.nummer(), u"n1233");
    f.query.Last();
    f.query.Prior();
    EXPECT_EQ(f.nummer(), u"n1232");
    // The opening request carries page 0. Last and Prior stay on page 3, which is already loaded.
    EXPECT_EQ(f.pagesAsked(), (QStringList {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")}));
    // Scrolling back over loaded rows asks for nothing.
    f.query.SetRecNo(3);
    EXPECT_EQ(f.nummer(), u"n2");
    EXPECT_EQ(f.pageRequests(), 3);
}

TEST(PageMWQuery, GotoByIdLandsOnItsRowOnAnyPage)
{
    Fixture f(1234, 500);
    f.query.PageGotoID = 778; // row index 777, page 2
    f.query.Execute();
    EXPECT_EQ(f.query.RecordCount(), 1234);
    EXPECT_EQ(f.query.RecNo(), 778);
    EXPECT_EQ(f.query.FieldByName(QStringLiteral("ID")).AsInteger(), 778);
    EXPECT_EQ(f.nummer(), u"n777");
    EXPECT_EQ(f.query.PageGotoID, 0); // sent once
    EXPECT_TRUE(f.loaded(500, 999).isEmpty());
    // Only page 2 is loaded, so all 500 slots of page 1 are still empty.
    EXPECT_EQ(f.loaded(0, 499).size(), 500);
    EXPECT_EQ(f.pageRequests(), 1);

    // Going back to the first page loads it at its place.
    f.query.First();
    EXPECT_EQ(f.nummer(), u"n0");
    EXPECT_EQ(f.query.RecordCount(), 1234);
    f.query.SetRecNo(778);
    EXPECT_EQ(f.nummer(), u"n777");

    // An id nobody has: the error is kept, the cursor stays on the first page.
    f.query.PageGotoID = 99999;
    f.query.Execute();
    // The unknown id stays in GotoError, and the cursor stays on the first row.
    EXPECT_EQ(f.query.GotoError(), 99999);
    EXPECT_EQ(f.query.RecNo(), 1);
}

TEST(PageMWQuery, PageSetLivesWhileTheQueryStaysTheSame)
{
    Fixture f(30, 10);
    f.query.Execute();
    const QString uid = f.query.PageModeUID();
    ASSERT_EQ(uid.size(), 32);
    // The same SQL text gives the same query key, so the uid is kept.
    f.query.Execute();
    EXPECT_EQ(f.query.PageModeUID(), uid);
    EXPECT_EQ(f.query.RecordCount(), 30); // a re-run starts afresh, no doubled rows

    // Keep-alive 300 s after the last request, through the injected clock.
    f.clock.Advance(TPageMWQuery::kKeepAliveMs - 1);
    f.query.CheckKeepAlive();
    f.clock.Advance(1);
    f.query.CheckKeepAlive();
    // The keep-alive is posted without waiting for an answer, so the test waits until the service
    // sees it.
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return f.connection.service.CountCalls(QStringLiteral("PageModeRefresh"), QStringLiteral("1")) == 1; }));
    EXPECT_EQ(f.connection.service.Calls().last().values.Values(QStringLiteral("PageModeUID")), uid);

    // Another SQL text ends the page set and makes a new one.
    f.query.SetSQL(QStringLiteral("SELECT * FROM msgsys_g001 WHERE ID>5"));
    f.query.Execute();
    EXPECT_NE(f.query.PageModeUID(), uid);
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return f.connection.service.CountCalls(QStringLiteral("PageModeEnd"), QStringLiteral("1")) == 1; }));
    // The old set has ended and the new one is open, which leaves exactly one cursor.
    EXPECT_EQ(f.connection.service.OpenCursors(), 1);

    // The same filter text changes nothing, another one ends the set.
    const QString second = f.query.PageModeUID();
    f.query.SetTableViewFilter(QString());
    EXPECT_EQ(f.query.PageModeUID(), second);
    f.query.SetTableViewFilter(QStringLiteral("Nummer='1'"));
    // The uid stays empty until the next request makes a new one.
    EXPECT_EQ(f.query.PageModeUID(), QString());
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return f.connection.service.OpenCursors() == 0; }));
}

TEST(PageMWQuery, RowsFarFromTheCursorAreFreedAndLoadedAgain)
{
    Fixture f(10000, 500);
    f.query.Execute();
    // RecNo 501, 1001 and so on up to 9501 reach each later page once, 20 pages in all.
    for (int row = 501; row <= 10000; row += 500)
        f.query.SetRecNo(row); // every page once
    ASSERT_TRUE(f.loaded(0, 9999).isEmpty());
    f.clock.Advance(31000);
    // After the clock moves on, moving the cursor to index 5000 frees the ranges 3000 to 4000 and
    // 6000 to 8999. The ranges 0 to 2999, 4001 to 5999 and 9000 to 9999 keep their rows.
    f.query.SetRecNo(5001); // cursor on index 5000

    EXPECT_EQ(f.loaded(3000, 4000).size(), 1001);
    EXPECT_EQ(f.loaded(6000, 8999).size(), 3000);
    EXPECT_TRUE(f.loaded(0, 2999).isEmpty());
    EXPECT_TRUE(f.loaded(4001, 5999).isEmpty());
    EXPECT_TRUE(f.loaded(9000, 9999).isEmpty());

    const int before = f.pageRequests();
    // Index 3500 was freed, so its page 8 (3500/500+1) is asked for again, and only that page.
    f.query.SetRecNo(3501);
    EXPECT_EQ(f.nummer(), u"n3500");
    EXPECT_EQ(f.pageRequests(), before + 1);
    EXPECT_EQ(f.pagesAsked().last(), u"8");
}

TEST(PageMWQuery, ReplyNumbersOutOfBoundsAreRefusedBeforeUse)
{
    const struct {
        const char* name;
        QList<std::pair<QString, QString>> reply;
        qint32 gotoId;
    } firstReplies[] = {
        {"a row count that would take gigabytes of slots", {{QStringLiteral("TotalRowsAffected"), QStringLiteral("100000000")}}, 0},
        {"a goto row whose index overflows",
         {{QStringLiteral("PageGotoPageNum"), QStringLiteral("1073741824")}, {QStringLiteral("PageGotoOffset"), QStringLiteral("7")}}, 778},
        {"a goto row past the rows", {{QStringLiteral("PageGotoOffset"), QStringLiteral("500")}}, 778},
        {"more rows than the page holds", {{QStringLiteral("PageModeSize"), QStringLiteral("7")}}, 0},
    };
    for (const auto& c : firstReplies) {
        SCOPED_TRACE(c.name);
        Fixture f(1234, 500);
        // The edit is applied to the values of every reply, so each case corrupts the first reply.
        f.connection.service.SetReplyEdit([&c](TStringList& values) {
            for (const auto& [name, value] : c.reply)
                values.SetValue(name, value);
        });
        f.query.PageGotoID = c.gotoId;
        // Each bad first reply throws, and no row is left behind.
        EXPECT_ANY_THROW(f.query.Execute());
        EXPECT_TRUE(f.query.LastError().startsWith(u"Ungültige Seitenangabe")) << f.query.LastError().toStdString();
        EXPECT_EQ(f.query.RecordCount(), 0);
    }

    // A page whose first row index overflows: the page is refused, its slots wait.
    for (const char* page : {"2147483647", "-3"}) {
        SCOPED_TRACE(page);
        Fixture f(1234, 500);
        f.query.Execute();
        f.connection.service.SetReplyEdit([page](TStringList& values) {
            values.SetValue(QStringLiteral("PageNumber"), QString::fromUtf8(page));
        });
        f.query.SetRecNo(701);
        EXPECT_TRUE(f.query.LastError().startsWith(u"Ungültige Seitenangabe"));
        EXPECT_EQ(f.nummer(), QString());
        EXPECT_EQ(f.query.RecordCount(), 1234);
        f.connection.service.SetReplyEdit({});
        // With the edit removed, coming back to the still empty slot loads page 2 normally.
        f.query.First();
        f.query.SetRecNo(701);
        EXPECT_EQ(f.nummer(), u"n700");
    }
}

TEST(PageMWQuery, FailedPagesShowNoStaleRows)
{
    Fixture f(1234, 500);
    f.query.Execute();
    // The page request fails, so its slots stay placeholders and no other row's values are shown.
    f.connection.service.Reply = TFakeSqlService::EReply::ServiceError;
    f.query.SetRecNo(701);
    EXPECT_FALSE(f.query.LastError().isEmpty());
    EXPECT_EQ(f.nummer(), QString()); // a placeholder, not another row's values
    f.connection.service.Reply = TFakeSqlService::EReply::Normal;
    f.query.First();
    f.query.SetRecNo(701); // visited again: its page is asked for again
    EXPECT_EQ(f.nummer(), u"n700");

    // A new query that gets no answer is empty with its error, not the old rows.
    f.connection.service.Reply = TFakeSqlService::EReply::Silent;
    // The 300 ms timeout passes without an answer. The new query has already cleared its rows
    // before sending, so the count is 0.
    f.query.ExecuteSQL(300);
    EXPECT_EQ(f.query.LastError().left(11), u"Keine Antwo");
    EXPECT_EQ(f.query.RecordCount(), 0);
}

namespace {

// Page numbers of the requests served from the call at first on.
bool asked(const Fixture& f, int page)
{
    return f.pagesAsked().contains(QString::number(page));
}

} // namespace

TEST(PageMWQuery, ReadingForwardAsksForThePageAfterAhead)
{
    // 1234 rows at 100 per page make 13 pages.
    Fixture f(1234, 100);
    f.query.Execute();
    // Rows fetched for a view while the cursor stays on page 1 read nothing ahead.
    f.query.PagedProvider().FetchRecord(350);
    f.query.PagedProvider().FetchRecord(450);
    EXPECT_FALSE(TFakeConnection::WaitUntil([&] { return asked(f, 6); }, 300));
    // Page 2 is reached from page 1, so page 3 is read ahead. Page 4 is already loaded, so the
    // read-ahead stops there.
    f.query.SetRecNo(101); // page 2, reached from page 1
    EXPECT_EQ(f.nummer(), u"n100");
    // Page 3 goes out while the cursor is still on page 2, and is not shown before it is reached.
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return asked(f, 3); }));
    // The answer for page 3 is held back and not merged, so all 100 of its slots are still empty.
    EXPECT_EQ(f.loaded(200, 299).size(), 100);

    // Every row once and right; each other page asked for once, in order, none past the last.
    int rows = 0;
    for (f.query.First(); !f.query.Eof(); f.query.Next()) {
        ASSERT_EQ(f.nummer(), QStringLiteral("n%1").arg(rows)) << f.query.LastError().toStdString();
        ++rows;
    }
    EXPECT_EQ(rows, 1234);
    const QStringList pages = f.pagesAsked();
    // The opening request, pages 4 and 5 fetched for the view, page 2 for the cursor, and page 3
    // read ahead.
    EXPECT_EQ(pages.mid(0, 5), (QStringList {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("2"),
                                             QStringLiteral("3")}));
    // Two pages ahead are on their way at once, so they may arrive in either order.
    QList<int> later;
    for (const QString& page : pages.mid(5))
        later.append(page.toInt());
    std::sort(later.begin(), later.end());
    EXPECT_EQ(later, (QList<int> {6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(f.query.LastError(), QString());
}

TEST(PageMWQuery, ReadingForwardAsksForTwoPagesAheadAndNoMore)
{
    // From page 2 the read-ahead posts pages 3 and 4, but not 5.
    Fixture f(1234, 100);
    f.query.Execute();
    f.query.SetRecNo(101);
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return asked(f, 3) && asked(f, 4); }));
    EXPECT_FALSE(TFakeConnection::WaitUntil([&] { return asked(f, 5); }, 300));
    // Each page reached asks for the one two ahead of it; the page after is on its way already.
    f.query.SetRecNo(201);
    EXPECT_EQ(f.nummer(), u"n200");
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return asked(f, 5); }));
    EXPECT_FALSE(TFakeConnection::WaitUntil([&] { return asked(f, 6); }, 300));
    EXPECT_EQ(f.pagesAsked().count(QStringLiteral("4")), 1);
    f.query.SetRecNo(301);
    f.query.SetRecNo(401);
    EXPECT_EQ(f.nummer(), u"n400");
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return asked(f, 7); }));
    EXPECT_FALSE(TFakeConnection::WaitUntil([&] { return asked(f, 8); }, 300));
    EXPECT_EQ(f.pageRequests(), 7); // pages 1 to 7, each once
    EXPECT_EQ(f.query.LastError(), QString());
}

TEST(PageMWQuery, AnAnswerReadAheadServesOnlyTheRequestItWasSentFor)
{
    const struct {
        const char* name;
        std::function<void(Fixture&)> change;
        bool askedAgain;
    } cases[] = {
        {"nothing changed", [](Fixture&) {}, false},
        {"the same query run again", [](Fixture& f) { f.query.Execute(); }, true},
        {"a jump elsewhere and back", [](Fixture& f) { f.query.SetRecNo(901); f.query.First(); }, true},
        {"another table view filter", [](Fixture& f) { f.query.SetTableViewFilter(QStringLiteral("Nummer='1'")); }, true},
        {"a goto id for the next request", [](Fixture& f) { f.query.PageGotoID = 250; }, true},
        {"an answer grown old", [](Fixture& f) { f.clock.Advance(TPageMWQuery::kReadAheadFreshMs + 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(1234, 100);
        f.query.Execute();
        f.query.SetRecNo(101);
        ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return asked(f, 3); }));
        // Calls are cleared so that asked(f, 3) sees only the requests made after the change.
        f.connection.service.ClearCalls();
        c.change(f);
        // Index 149 is on page 2, and index 200 is then reached from page 2, the point at which
        // the held page 3 would be taken.
        f.query.SetRecNo(150);
        f.query.SetRecNo(201);
        EXPECT_EQ(f.nummer(), u"n200");
        EXPECT_EQ(f.query.LastError(), QString());
        EXPECT_EQ(asked(f, 3), c.askedAgain);
    }
}

TEST(PageMWQuery, AFailedReadAheadIsAskedForAgainWhenItsPageIsNeeded)
{
    using EReply = TFakeSqlService::EReply;
    for (const EReply failure : {EReply::ServiceError, EReply::NoItem, EReply::Silent}) {
        SCOPED_TRACE(int(failure));
        // stillFailing decides whether the service has recovered before the cursor reaches page 3.
        for (const bool stillFailing : {false, true}) {
            Fixture f(1234, 100);
            f.query.RequestTimeoutMs = 500;
            TGate gate;
            // The hook holds page 3's read-ahead at the gate, so the reply kind can be switched
            // while the request waits.
            f.connection.service.SetRequestHook([&gate](const TStringList& values) {
                if (values.Values(QStringLiteral("PageNumber")) == u"3")
                    gate.Pass();
            });
            f.query.Execute();
            f.query.SetRecNo(101);
            ASSERT_TRUE(gate.WaitForWaiting(1));
            f.connection.service.Reply = failure; // the read-ahead fails
            gate.Open();
            // Waiting for the pool makes sure the failed read-ahead is finished before the cursor
            // moves.
            ASSERT_TRUE(f.connection.io.Pool().WaitForAll(5000)); // the read-ahead is through
            if (!stillFailing)
                f.connection.service.Reply = EReply::Normal;
            f.connection.service.ClearCalls();

            f.query.SetRecNo(201);
            if (!stillFailing) {
                EXPECT_EQ(f.nummer(), u"n200");
                EXPECT_EQ(f.query.LastError(), QString());
                EXPECT_TRUE(asked(f, 3));
                continue;
            }
            // The error a page asked for without a read-ahead gives.
            const QString error = f.query.LastError();
            EXPECT_EQ(f.nummer(), QString());
            f.query.SetRecNo(701);
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(error, f.query.LastError());
            f.connection.service.Reply = EReply::Normal;
            f.query.First();
            f.query.SetRecNo(201);
            EXPECT_EQ(f.nummer(), u"n200");
        }
    }
}

TEST(PageMWQuery, TheEndOfAPageSetGoesAfterAReadAheadOnItsWay)
{
    Fixture f(1234, 100);
    TGate gate;
    std::atomic<bool> endArrived = false;
    f.connection.service.SetRequestHook([&](const TStringList& values) {
        if (values.Values(QStringLiteral("PageNumber")) == u"3")
            gate.Pass();
        endArrived = endArrived || values.Values(QStringLiteral("PageModeEnd")) == u"1";
    });
    f.query.Execute();
    f.query.SetRecNo(101);
    ASSERT_TRUE(gate.WaitForWaiting(1));
    // Changing the filter releases the page set, and its end request queues behind the read-ahead
    // held at the gate.
    f.query.SetTableViewFilter(QStringLiteral("Nummer='1'")); // ends the page set
    // The end must not overtake the read-ahead held at the service.
    EXPECT_FALSE(TFakeConnection::WaitUntil([&] { return endArrived.load(); }, 500));
    gate.Open();
    ASSERT_TRUE(TFakeConnection::WaitUntil([&] { return f.connection.service.CountCalls(QStringLiteral("PageModeEnd")) == 1; }));
    // No read-ahead came after the end and opened the ended set again.
    EXPECT_EQ(f.connection.service.Calls().last().values.Values(QStringLiteral("PageModeEnd")), u"1");
    // No cursor is left open on the service once the end request has arrived.
    EXPECT_EQ(f.connection.service.OpenCursors(), 0);
}
