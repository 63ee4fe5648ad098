// The call journal's first page, a goto deep in it and a full-text search, in a table of
// 1 000 000 message rows: through the engine, through the service layer (the record transfer
// writing the page) and as plain SQL on the same SQLite file.
// The table is made once into bench-cache/ beside build/bin and reused by later runs.
#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/adstable.h"
#include "bench/bigjournaltable.h"
#include "datagate/services/pagequerys.h"
#include "datagate/services/serviceenvironment.h"
#include "foundation/text/datetime.h"
#include "tests/support/servicecall.h"
#include "wire/internalmessage.h"
#include "wire/servicestream.h"
#include "wire/structlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace qn;

namespace {

using namespace qn::bench;

TAdsConnection& Connection()
{
    static TAdsConnection connection;
    if (!connection.IsConnected()) {
        connection.SetConnectPath(TableFolder());
        connection.Connect();
    }
    return connection;
}

// The journal through the engine as a paged cursor over a table view runs it: the view
// opened in date order with its filter, the row total, the page's first row reached, then
// 500 rows with every field read.
void EnginePage(TAdsTable& table, const QString& filter, qint64 gotoId)
{
    table.SetTableName(kTable);
    table.SetIndexName(u"DATE"_s);
    table.SetFilter(filter);
    table.SetFiltered(true);
    table.Open();
    benchmark::DoNotOptimize(table.RecordCount());
    table.First();
    if (gotoId != 0 && table.Locate(u"ID"_s, gotoId))
        table.MoveBy(-((table.RecNo() - 1) % kPageSize));
    for (int i = 0; i < kPageSize && !table.Eof(); ++i) {
        for (int f = 0; f < table.FieldCount(); ++f)
            benchmark::DoNotOptimize(table.Fields(f).Value());
        table.Next();
    }
}

// The same through the service layer: a page request of the journal (a table view with its
// filter, page size 500) to the paged cursors, which open a cursor for the new key, write
// the page as record stream into the item's data part and set the page values; the cursor
// is ended afterwards.
void ServicePage(const QString& filter, qint64 gotoId)
{
    static const TServiceEnvironment environment;
    static TPageQuerys cursors(environment);
    static int keys = 0;
    const QString key = QString::number(++keys);
    TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s, kTable, u"ALL:\\email\\inbox\\"_s,
                                            {{"TableView", u"1"_s}, {"TableViewFilter", filter},
                                             {"IndexName", u"DATE"_s}, {"PageModeSize", QString::number(kPageSize)},
                                             {"PageNumber", u"1"_s}, {"PageGotoID", QString::number(gotoId)}},
                                            kTable);
    item.Values().SetValue(u"PageModeUID"_s, key);
    for (const TAdsFieldDef& field : MessageTableFields())
        item.Structure().append(TStruct{field.name, qint32(field.type), 1, 0, quint16(field.size)});
    QList<TVariant> result;
    cursors.Dispatch(item, TableFolder(), result);
    if (!result.at(kResultError).ToString().isEmpty())
        qFatal("page request failed: %s", qPrintable(result.at(kResultError).ToString()));
    benchmark::DoNotOptimize(item.GetPart(TServiceStream::DataPart).size());
    TServiceStream end = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s, kTable, u"ALL:\\email\\inbox\\"_s,
                                           {{"PageModeEnd", u"1"_s}}, kTable);
    end.Values().SetValue(u"PageModeUID"_s, key);
    cursors.Dispatch(end, TableFolder(), result);
}

void ReadRows(TAdsStatement& statement)
{
    while (statement.Step()) {
        for (int f = 0; f < statement.ColumnCount(); ++f)
            benchmark::DoNotOptimize(statement.Column(f));
    }
}

qint64 Count(sqlite3* db, const QString& sql, const QVariantList& values = {})
{
    TAdsStatement count(db, sql);
    count.BindAll(values);
    count.Step();
    return count.Column(0).toLongLong();
}

// The same answers written by hand in SQL: the row total and the page's rows in date order.
void DirectFirstPage(sqlite3* db)
{
    benchmark::DoNotOptimize(Count(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE = 2"_s));
    TAdsStatement page(db, u"SELECT * FROM msgsys_g001 WHERE MSGTYPE = 2 ORDER BY DATE DESC, rowid LIMIT 500"_s);
    ReadRows(page);
}

// Goto: the row's position among the view's rows, then its page by keyset from the row
// (the rows before it on its page backwards, then the rest forwards).
void DirectGoto(sqlite3* db, qint64 id)
{
    benchmark::DoNotOptimize(Count(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE = 2"_s));
    TAdsStatement row(db, u"SELECT DATE FROM msgsys_g001 WHERE ID = ?"_s);
    row.Bind(1, id);
    row.Step();
    const QVariant date = row.Column(0);
    const qint64 before = Count(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE = 2 AND DATE > ?1"_s, {date})
        + Count(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE = 2 AND DATE = ?1 AND rowid < ?2"_s, {date, id});
    const qint64 offset = before % kPageSize;
    // The rows before it on its page, nearest first, then it and the rest; the redundant
    // bound on DATE lets each walk start at the row.
    TAdsStatement head(db, u"SELECT * FROM msgsys_g001 WHERE MSGTYPE = 2 AND DATE >= ?1 "
                           "AND (DATE > ?1 OR rowid < ?2) ORDER BY DATE, rowid DESC LIMIT ?3"_s);
    head.BindAll({date, id, offset});
    ReadRows(head);
    TAdsStatement rest(db, u"SELECT * FROM msgsys_g001 WHERE MSGTYPE = 2 AND DATE <= ?1 "
                           "AND (DATE < ?1 OR rowid >= ?2) ORDER BY DATE DESC, rowid LIMIT ?3"_s);
    rest.BindAll({date, id, kPageSize - offset});
    ReadRows(rest);
}

// Search: the full-text matches are counted first; few of them are looked up and sorted,
// many are tested while walking by date.
void DirectSearch(sqlite3* db, const QString& match)
{
    const QString fts = u"\"msgsys_g001$fts0\""_s;
    const qint64 hits = Count(db, u"SELECT COUNT(*) FROM "_s + fts + u" WHERE "_s + fts + u" MATCH ?"_s, {match});
    const QString inMatches = u"rowid IN (SELECT rowid FROM "_s + fts + u" WHERE "_s + fts + u" MATCH ?)"_s;
    benchmark::DoNotOptimize(Count(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE = 2 AND "_s + inMatches, {match}));
    const QString sql = hits < 20000
        ? QString(u"SELECT m.* FROM "_s + fts + u" f CROSS JOIN msgsys_g001 m ON m.rowid = f.rowid WHERE f."_s + fts
            + u" MATCH ? AND m.MSGTYPE = 2 ORDER BY m.DATE DESC, m.rowid LIMIT 500"_s)
        : QString(u"SELECT * FROM msgsys_g001 WHERE MSGTYPE = 2 AND "_s + inMatches + u" ORDER BY DATE DESC, rowid LIMIT 500"_s);
    TAdsStatement page(db, sql);
    page.Bind(1, match);
    ReadRows(page);
}

constexpr qint64 kDeepId = 1001; // a call near the end of the view in date order
const QString kSearch = u"0301234*"_s;

void BM_FirstPageEngine(benchmark::State& state)
{
    TAdsConnection& connection = Connection();
    for (auto _ : state) {
        TAdsTable table(&connection);
        EnginePage(table, u"MSGTYPE=2"_s, 0);
    }
}
BENCHMARK(BM_FirstPageEngine)->Unit(benchmark::kMillisecond);

void BM_FirstPageDirect(benchmark::State& state)
{
    sqlite3* db = Connection().Handle();
    for (auto _ : state)
        DirectFirstPage(db);
}
BENCHMARK(BM_FirstPageDirect)->Unit(benchmark::kMillisecond);

void BM_GotoDeepEngine(benchmark::State& state)
{
    TAdsConnection& connection = Connection();
    for (auto _ : state) {
        TAdsTable table(&connection);
        EnginePage(table, u"MSGTYPE=2"_s, kDeepId);
    }
}
BENCHMARK(BM_GotoDeepEngine)->Unit(benchmark::kMillisecond);

void BM_GotoDeepDirect(benchmark::State& state)
{
    sqlite3* db = Connection().Handle();
    for (auto _ : state)
        DirectGoto(db, kDeepId);
}
BENCHMARK(BM_GotoDeepDirect)->Unit(benchmark::kMillisecond);

void BM_SearchEngine(benchmark::State& state)
{
    TAdsConnection& connection = Connection();
    for (auto _ : state) {
        TAdsTable table(&connection);
        EnginePage(table, u"MSGTYPE=2 and contains(*,'"_s + kSearch + u"')"_s, 0);
    }
}
BENCHMARK(BM_SearchEngine)->Unit(benchmark::kMillisecond);

void BM_SearchDirect(benchmark::State& state)
{
    sqlite3* db = Connection().Handle();
    for (auto _ : state)
        DirectSearch(db, u"\"0301234\"*"_s);
}
BENCHMARK(BM_SearchDirect)->Unit(benchmark::kMillisecond);

void BM_FirstPageService(benchmark::State& state)
{
    Connection(); // the table, made once
    for (auto _ : state)
        ServicePage(u"MSGTYPE=2"_s, 0);
}
BENCHMARK(BM_FirstPageService)->Unit(benchmark::kMillisecond);

void BM_GotoDeepService(benchmark::State& state)
{
    Connection(); // the table, made once
    for (auto _ : state)
        ServicePage(u"MSGTYPE=2"_s, kDeepId);
}
BENCHMARK(BM_GotoDeepService)->Unit(benchmark::kMillisecond);

void BM_SearchService(benchmark::State& state)
{
    Connection(); // the table, made once
    for (auto _ : state)
        ServicePage(u"MSGTYPE=2 and contains(*,'"_s + kSearch + u"')"_s, 0);
}
BENCHMARK(BM_SearchService)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
