/*
 * Drives the page cursors through a service fixture. Rows are written with DEFAULTSQL, and page
 * requests go out as LOADMESSAGE calls that carry a PageModeUID, so the query service passes them
 * to TPageQuerys. The tests cover page arithmetic on one cursor, how long keys live, filtered
 * table views in index order, day filters at midnight, sources that fail, and idle expiry driven
 * by a fake clock.
 */
#include "datagate/services/pagequerys.h"
#include "foundation/text/datetime.h"
#include "tests/support/fakeclock.h"
#include "tests/support/localservicefixture.h"
#include "wire/recordrows.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

using Fixture = test::TLocalServiceFixture;

// 25 rows with ids 1 to 25; every odd id is a call (MSGTYPE 2), dated one day apart.
void FillRows(Fixture& f, int count = 25)
{
    for (int i = 1; i <= count; ++i) {
        // One insert per row, with __UID__ 'u1', 'u2' and so on; a failed insert ends this helper
        // through ASSERT_EQ.
        const TServiceCallResult result = f.Sql(u"DEFAULTSQL"_s,
            u"INSERT INTO msgsys_g001 (__UID__, MSGTYPE, MSGFROM, DATE) VALUES ('u%1', %2, '0301%1', %3)"_s.arg(i).arg(
                i % 2 ? 2 : 1).arg(46000 + i));
        ASSERT_EQ(result.Error, QString());
    }
}

// A page request of the journal: its cursor key, the fields wanted and the page values.
TServiceStream PageCall(const QString& key, const QString& source,
                        std::initializer_list<std::pair<const char*, QString>> values)
{
    // The PageModeUID set below is what routes this call to Dispatch and not to a plain load.
    TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s, source, Fixture::Inbox(), values,
                                            Fixture::Table());
    item.Values().SetValue(u"PageModeUID"_s, key);
    // Only ID and MSGFROM are asked for, so Ids reads the row id from column 0.
    item.Structure().append(TStruct{u"ID"_s, ftAutoInc, 1, 0, 0});
    item.Structure().append(TStruct{u"MSGFROM"_s, ftString, 1, 0, 100});
    return item;
}

// The ids of the rows in an answer's data part.
QList<int> Ids(const TServiceStream& answer)
{
    QList<TFieldDef> fields;
    for (const TStruct& entry : answer.Structure())
        fields.append(TFieldDef{entry.Name, TFieldType(entry.FieldType), entry.Size});
    TRecordRows rows(fields);
    // The data part is decoded with the answer's own structure, and only the first version of each
    // record is read.
    ReadRecordStream(answer.GetPart(TServiceStream::DataPart), fields, rows);
    QList<int> ids;
    for (const TRecordVersions& record : rows.Records())
        ids.append(record.front().values.at(0).toInt());
    return ids;
}

QList<int> Range(int first, int last)
{
    // Both ends are inclusive: Range(21, 25) is 21, 22, 23, 24, 25.
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

TEST(PageQuerys, PageArithmetic)
{
    Fixture f;
    FillRows(f);
    const QString sql = u"SELECT ID, MSGFROM FROM msgsys_g001 ORDER BY ID"_s;
    // One cursor, paged in this order: position and total carry over from call to call.
    const struct {
        const char* name;
        const char* page;
        const char* size;
        const char* gotoId;
        QList<int> ids;
        // Position after the page: the row after its last one, so 11 after rows 1 to 10, but 25
        // once a page reaches the end.
        const char* position;
        // The page count rounds the 25 rows up: size 10 gives 3, 7 gives 4, 5 gives 5 and 500
        // gives 1.
        const char* pageCount;
        const char* bof;
        const char* eof;
        // In "goto by id", id 17 lies on page 2 (rows 11 to 20) at offset 17 - 11 = 6. That
        // overrides the page asked for. Id 1 lies at offset 0. An id that is not found keeps the
        // page asked for and comes back in PageGotoError.
        const char* gotoPage; // "PageGotoPageNum", "PageGotoOffset", "PageGotoError"
        const char* gotoOffset;
        const char* gotoError;
    } cases[] = {
        {"first page", "1", "10", "", Range(1, 10), "11", "3", "0", "0", "", "", ""},
        {"last page, short", "3", "10", "", Range(21, 25), "25", "3", "0", "1", "", "", ""},
        {"back to the middle", "2", "10", "", Range(11, 20), "21", "3", "0", "0", "", "", ""},
        {"goto by id", "1", "10", "17", Range(11, 20), "21", "3", "0", "0", "2", "6", ""},
        {"goto the first row", "3", "10", "1", Range(1, 10), "11", "3", "0", "0", "1", "0", ""},
        {"goto an id not there", "2", "10", "999", Range(11, 20), "21", "3", "0", "0", "", "", "999"},
        {"size 0 pages by 10", "1", "0", "", Range(1, 10), "11", "3", "0", "0", "", "", ""},
        {"size not a number", "2", "x", "", Range(11, 20), "21", "3", "0", "0", "", "", ""},
        {"page below 1 is the first", "-4", "7", "", Range(1, 7), "8", "4", "0", "0", "", "", ""},
        {"remainder makes a page", "4", "7", "", Range(22, 25), "25", "4", "0", "1", "", "", ""},
        {"one page holds all", "1", "500", "", Range(1, 25), "25", "1", "0", "1", "", "", ""},
        {"far past the end", "2147483647", "1000", "", {}, "25", "1", "0", "1", "", "", ""},
        {"back from far away", "2", "5", "", Range(6, 10), "11", "5", "0", "0", "", "", ""},
    };
    // All cases share the key "journal-1", so the SQL is opened once and each later case pages the
    // same cursor. Page 2147483647 with size 1000 answers no rows, because there is only 1 page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStream item = PageCall(u"journal-1"_s, sql,
                                       {{"PageNumber", QString::fromUtf8(c.page)}, {"PageModeSize", QString::fromUtf8(c.size)},
                                        {"PageGotoID", QString::fromUtf8(c.gotoId)}});
        TServiceStream answer;
        const TServiceCallResult result = f.Call(item, &answer);
        ASSERT_EQ(result.Error, QString());
        // The status is always the total of the cursor, never the rows of the page.
        EXPECT_EQ(result.Status, u"25 Datensätze");
        EXPECT_EQ(Ids(answer), c.ids);
        const TStringList& values = answer.Values();
        EXPECT_EQ(values.Values(u"PageModeUID"_s), u"journal-1");
        EXPECT_EQ(values.Values(u"TotalRowsAffected"_s), u"25");
        EXPECT_EQ(values.Values(u"PageModePosition"_s), QString::fromUtf8(c.position));
        EXPECT_EQ(values.Values(u"PageCount"_s), QString::fromUtf8(c.pageCount));
        EXPECT_EQ(values.Values(u"BOF"_s), QString::fromUtf8(c.bof));
        EXPECT_EQ(values.Values(u"EOF"_s), QString::fromUtf8(c.eof));
        EXPECT_EQ(values.Values(u"PageGotoPageNum"_s), QString::fromUtf8(c.gotoPage));
        EXPECT_EQ(values.Values(u"PageGotoOffset"_s), QString::fromUtf8(c.gotoOffset));
        EXPECT_EQ(values.Values(u"PageGotoError"_s), QString::fromUtf8(c.gotoError));
    }
}

TEST(PageQuerys, PageSetsLiveUntilEndedAndKeepTheirFirstSource)
{
    Fixture f;
    FillRows(f, 12);
    const QString all = u"SELECT ID, MSGFROM FROM msgsys_g001 ORDER BY ID"_s;
    TServiceStream answer;
    TServiceStream first = PageCall(u"A"_s, all, {{"PageModeSize", u"5"_s}});
    // The first call with key A opens a cursor.
    EXPECT_EQ(f.Call(first, &answer).Status, u"12 Datensätze");
    EXPECT_EQ(f.host.PageQuerys().Count(), 1);

    // A changed source has no effect until the key is ended.
    TServiceStream changed = PageCall(u"A"_s, u"SELECT ID, MSGFROM FROM msgsys_g001 WHERE ID > 10"_s,
                                      {{"PageModeSize", u"5"_s}, {"PageNumber", u"3"_s}});
    // Page 3 of size 5 from the first SQL gives 11 and 12 with total 12. The new SQL would count
    // only 2.
    EXPECT_EQ(f.Call(changed, &answer).Status, u"12 Datensätze");
    EXPECT_EQ(Ids(answer), Range(11, 12));

    // Keep-alive: nothing answered, the item as it was.
    TServiceStream refresh = PageCall(u"A"_s, all, {{"PageModeRefresh", u"1"_s}, {"PageNumber", u"2"_s}});
    // A keep-alive only renews the cursor: empty status and error, no data, and the values exactly
    // as sent.
    const TServiceCallResult kept = f.Call(refresh, &answer);
    EXPECT_EQ(kept.Status, QString());
    EXPECT_EQ(kept.Error, QString());
    EXPECT_EQ(answer.Values().Text(), refresh.Values().Text());
    EXPECT_TRUE(answer.GetPart(TServiceStream::DataPart).isEmpty());

    // End removes the cursor, and the count drops back to 0.
    TServiceStream end = PageCall(u"A"_s, all, {{"PageModeEnd", u"1"_s}});
    EXPECT_EQ(f.Call(end).Status, u"Beendet");
    EXPECT_EQ(f.host.PageQuerys().Count(), 0);

    // Ending a key without cursor opens one and answers its first page.
    TServiceStream unknownEnd = PageCall(u"B"_s, u"SELECT ID, MSGFROM FROM msgsys_g001 WHERE ID > 10 ORDER BY ID"_s,
                                         {{"PageModeEnd", u"1"_s}});
    // The status "2 Datensätze" comes from the new SQL with ID > 10, so key B opened a new cursor.
    EXPECT_EQ(f.Call(unknownEnd, &answer).Status, u"2 Datensätze");
    EXPECT_EQ(Ids(answer), Range(11, 12));
    EXPECT_EQ(f.host.PageQuerys().Count(), 1);
}

TEST(PageQuerys, TableViewsPageTheFilteredRowsInIndexOrder)
{
    Fixture f;
    // Of ids 1 to 9, the odd ones 1, 3, 5, 7 and 9 pass the filter: 5 rows, which at size 3 make 2
    // pages.
    FillRows(f, 9);
    // Calls (odd ids) newest first by the descending date index.
    TServiceStream item = PageCall(u"view"_s, u"msgsys_g001"_s,
                                   {{"TableView", u"1"_s}, {"TableViewFilter", u"MSGTYPE=2"_s}, {"IndexName", u"DATE"_s},
                                    {"PageModeSize", u"3"_s}, {"PageNumber", u"1"_s}});
    TServiceStream answer;
    const TServiceCallResult result = f.Call(item, &answer);
    ASSERT_EQ(result.Error, QString());
    EXPECT_EQ(result.Status, u"5 Datensätze");
    EXPECT_EQ(Ids(answer), (QList<int>{9, 7, 5}));
    EXPECT_EQ(answer.Values().Values(u"PageCount"_s), u"2");

    // No TableView here: key "view" already has its cursor, and id 1, last in the order, is found
    // on page 2 at offset 1.
    TServiceStream gotoCall = PageCall(u"view"_s, u"msgsys_g001"_s,
                                       {{"PageModeSize", u"3"_s}, {"PageGotoID", u"1"_s}, {"IndexName", u"DATE"_s}});
    f.Call(gotoCall, &answer);
    EXPECT_EQ(Ids(answer), (QList<int>{3, 1}));
    EXPECT_EQ(answer.Values().Values(u"PageGotoPageNum"_s), u"2");
    EXPECT_EQ(answer.Values().Values(u"PageGotoOffset"_s), u"1");
}

TEST(PageQuerys, DayFiltersCountARowAtMidnightOnce)
{
    Fixture f;
    const double day12 = EncodeDate(2026, 12, 12);
    // Three stamps: 10:00 on the 12th, exactly midnight starting the 13th, and 09:00 on the 13th.
    const double stamps[] = {day12 + 10.0 / 24, day12 + 1, day12 + 1 + 9.0 / 24};
    for (double stamp : stamps) {
        // Written with 10 decimals so that the stamp keeps its time of day in the SQL text.
        ASSERT_EQ(f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__, MSGTYPE, DATE) VALUES ('u', 2, %1)"_s.arg(stamp, 0, 'f', 10))
                      .Error,
                  QString());
    }
    // The journal's day filter as the clients write it, with "<=" at the next midnight.
    const struct {
        const char* filter;
        const char* count;
    } days[] = {
        {"MSGTYPE=2 AND (DATE<='13.12.2026 00:00:00') and (DATE>='12.12.2026 00:00:00')", "1 Datensätze"},
        {"MSGTYPE=2 AND (DATE<='14.12.2026 00:00:00') and (DATE>='13.12.2026 00:00:00')", "2 Datensätze"},
    };
    // Each filter gets its own key, because a cursor keeps the filter of its first call.
    int key = 0;
    for (const auto& day : days) {
        SCOPED_TRACE(day.filter);
        TServiceStream item = PageCall(QString::number(++key), u"msgsys_g001"_s,
                                       {{"TableView", u"1"_s}, {"TableViewFilter", QString::fromUtf8(day.filter)},
                                        {"IndexName", u"DATE"_s}, {"PageModeSize", u"500"_s}});
        // The midnight row must count for the 13th only, even though the filter of the 12th ends
        // with "<=" at that midnight.
        const TServiceCallResult result = f.Call(item);
        EXPECT_EQ(result.Error, QString());
        EXPECT_EQ(result.Status, QString::fromUtf8(day.count));
    }
}

TEST(PageQuerys, FailedPagesAnswerTheirContext)
{
    Fixture f;
    FillRows(f, 3);
    const struct {
        const char* name;
        const char* source;
        const char* filter; // null: a query
    } cases[] = {
        {"unknown field", "SELECT NOSUCHFIELD FROM msgsys_g001", nullptr},
        {"stacked statement", "SELECT ID FROM msgsys_g001; DELETE FROM msgsys_g001", nullptr},
        {"statement after the filter", "msgsys_g001", "MSGTYPE=2; DELETE FROM msgsys_g001"},
    };
    int key = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStream item = PageCall(QString::number(++key), QString::fromUtf8(c.source), {{"PageModeSize", u"5"_s}});
        if (c.filter) {
            item.Values().SetValue(u"TableView"_s, u"1"_s);
            item.Values().SetValue(u"TableViewFilter"_s, QString::fromUtf8(c.filter));
        }
        TServiceStream answer;
        const TServiceCallResult result = f.Call(item, &answer);
        // The error text carries the context: the cleaned engine error, the SQL or table name, and
        // the item's header.
        EXPECT_TRUE(result.Error->startsWith(u"TCustomPageQuery.Call:[Error: "_s)) << result.Error->toStdString();
        EXPECT_TRUE(result.Error->contains(u"] [SQL:"_s + QString::fromUtf8(c.source) + u"] [Header:"_s));
        // Call cleared the item, so the answer has no values and no rows.
        EXPECT_EQ(answer.Values().Count(), 0);
        EXPECT_TRUE(answer.GetPart(TServiceStream::DataPart).isEmpty());
    }
    EXPECT_EQ(f.host.PageQuerys().Count(), 3); // ended or expired like any other
    // The statements after the first ones left all 3 rows in place.
    EXPECT_EQ(f.Sql(u"LOADMESSAGE"_s, u"SELECT ID FROM msgsys_g001"_s).Status, u"3 Datensätze");
}

TEST(PageQuerys, IdleCursorsExpireOnePerTick)
{
    test::TFakeClock clock;
    // The fixture reads ticks from the fake clock, so idle time moves only with Advance.
    Fixture f(&clock);
    FillRows(f, 3);
    TPageQuerys& cursors = f.host.PageQuerys();
    const auto open = [&](const char* key) {
        TServiceStream item = PageCall(QString::fromUtf8(key), u"SELECT ID, MSGFROM FROM msgsys_g001"_s, {});
        f.Call(item);
    };
    open("a");
    open("b");
    clock.Advance(5 * 60000);
    open("c");
    // At this point a and b have been idle 10 min 59.999 s, which counts as 10 whole minutes; c
    // has been idle 5 min 59.999 s.
    clock.Advance(5 * 60000 + 59999); // a and b idle 10 minutes and 59 s: not yet
    cursors.ExpireOne();
    EXPECT_EQ(cursors.Count(), 3);

    // A keep-alive call renews c; a and b, idle 11 minutes now, go one per tick.
    clock.Advance(1);
    // No source is needed, because a refresh only renews LastUse.
    TServiceStream keepAlive = PageCall(u"c"_s, QString(), {{"PageModeRefresh", u"1"_s}});
    f.Call(keepAlive);
    const struct {
        qint64 advanceMs;
        int left;
    } ticks[] = {{0, 2}, {60000, 1}, {5 * 60000, 1}, {5 * 60000, 0}};
    for (const auto& tick : ticks) {
        clock.Advance(tick.advanceMs);
        cursors.ExpireOne();
        EXPECT_EQ(cursors.Count(), tick.left);
    }
}

} // namespace
