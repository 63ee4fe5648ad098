// Scrolling through all rows of a 100 000-row call journal: page by page through the paged
// query and a real datagate, against one direct SQLite query over the same file.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsstatement.h"
#include "tests/support/journaltable.h"
#include "tests/support/tempenv.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "dataclient/pagemwquery.h"
#include "ipc/sessionid.h"

#include <QCoreApplication>
#include "bench/benchmain.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qn;

// Both benchmarks skip with an error when they read a count other than this, so it must match the
// journal CreateJournal builds.
constexpr int kRows = 100000;
// At 500 rows a page, one scan of 100 000 rows goes through 200 pages.
constexpr int kPageSize = 500;
const QString kInbox = QStringLiteral("ALL:\\email\\inbox\\");
const QString kSql = QStringLiteral("SELECT * FROM msgsys_g001 WHERE MSGTYPE=2");

// Members are built in declaration order, so env exists before CreateJournal runs in folder's
// initializer and is destroyed last.
struct Journal {
    Journal()
        : folder(test::CreateJournal(kInbox, kRows))
        , io(TIOOptions {SessionId::NewId(), 10000, 0, 5000, QStringLiteral("datagate"), [] {}})
    {
        // The empty handler swallows failures; the outcome is read from connected instead, and the
        // paged benchmark skips when it is false.
        io.SetFailureHandler([](const QString&) {});
        connected = InitConnection(io, false, true, {}, [](const QString&, const QByteArray& fallback) { return fallback; });
    }
    // Runs before the members are destroyed, so the connector stops while io and the temporary
    // environment still exist.
    ~Journal() { io.SendStopConnector(); }
    test::TempEnv env;
    QString folder;
    TIO io;
    bool connected = false;
};

Journal& TheJournal()
{
    // The 100 000-row journal is built once, on first use, and shared by both benchmarks.
    static Journal journal;
    return journal;
}

void BM_ScrollPagedQuery(benchmark::State& state)
{
    Journal& journal = TheJournal();
    if (!journal.connected) {
        state.SkipWithError("datagate did not start");
        return;
    }
    for (auto _ : state) {
        // The query is built, opened and executed inside the timed loop, so each iteration
        // includes that setup as well as the page fetches.
        TPageMWQuery query(&journal.io);
        query.SetDefinitions(MessageTableDefs(), {}, MessageTableName(), kInbox);
        query.SetPageSize(kPageSize);
        query.Open();
        query.SetSQL(kSql);
        query.Execute();
        int rows = 0;
        // Every field of every row is read, so the whole scan is timed; a short count or a
        // reported error marks the run failed.
        for (query.First(); !query.Eof(); query.Next()) {
            for (int f = 0; f < query.FieldCount(); ++f)
                benchmark::DoNotOptimize(query.Fields(f).Value());
            ++rows;
        }
        if (rows != kRows || !query.LastError().isEmpty())
            state.SkipWithError("rows missing");
    }
    // Items processed count rows: iterations times 100 000.
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Real time counts the waits on datagate, not just this thread's CPU time.
BENCHMARK(BM_ScrollPagedQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDirectSqlite(benchmark::State& state)
{
    Journal& journal = TheJournal();
    // This connection opens the journal folder directly, outside the timing, and does not depend
    // on datagate or on connected.
    TAdsConnection connection;
    connection.SetConnectPath(journal.folder);
    connection.Connect();
    for (auto _ : state) {
        TAdsStatement select(connection.Handle(), kSql);
        int rows = 0;
        while (select.Step()) {
            for (int f = 0; f < select.ColumnCount(); ++f)
                benchmark::DoNotOptimize(select.Column(f));
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadDirectSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWith<QCoreApplication>(argc, argv);
}
