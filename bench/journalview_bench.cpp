// The call journal's list over 1 000 000 calls, offscreen: opening it with the first rows
// painted (in the list form and in the grid form, phonedesk's default, whose three columns
// and header match the peer's), jumping to the end and painting, a full-text search and
// painting. Through a real
// datagate, the paged query and the rows model ("pages" counts the page requests of the
// timed step), against QSqlQueryModel in a QTreeView on the same SQLite file, and against
// the same answers read straight from SQLite.
// Run with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true and compare
// the medians.
#include "bench/bigjournaltable.h"
#include "bench/offscreenmain.h"
#include "dataclient/initconnection.h"
#include "datagate/engine/ftstokenizer.h"
#include "dataclient/pagemwquery.h"
#include "ipc/sessionid.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/journal/journalfilters.h"
#include "phonedesk/journal/journalgrid.h"
#include "phonedesk/journal/journalquery.h"
#include "phonedesk/journal/journaltemplates.h"
#include "tests/support/tempenv.h"
#include "uikit/imagelist.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <functional>

#include <unistd.h>

namespace {

using namespace qn;
using namespace qn::bench;

const QString kSearchText = u"0301234"_s;
const QString kViewColumns = u"ANAME, MSGFROM, DATE"_s;
const QString kFts = u"\"msgsys_g001$fts0\""_s;

// The cached table as the server data of a datagate of its own: the database file is linked
// into the inbox folder of a fresh server root.
struct Server {
    Server() : io(TIOOptions{SessionId::NewId(), 60000, 0, 60000, u"datagate"_s, [] {}})
    {
        const QString source = TableFolder() + u'/' + TAdsConnection::DatabaseFileName();
        const QString inbox = env.path(u"documents/QN-ServerRoot/default/All/email/inbox/"_s);
        QDir().mkpath(inbox);
        database = inbox + TAdsConnection::DatabaseFileName();
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(database).constData()) != 0)
            QFile::copy(source, database);
        io.SetFailureHandler([](const QString&) {});
        connected = InitConnection(io, false, true, {}, [](const QString&, const QByteArray& fallback) { return fallback; });
    }
    ~Server() { io.SendStopConnector(); }
    test::TempEnv env;
    QString database;
    TIO io;
    bool connected = false;
};

Server& TheServer()
{
    static Server server;
    return server;
}

// The row picture the journal draws in every row (idx:0 of the template), made once as the
// journal's window makes it before the list opens.
const TImageList& RowPictures()
{
    static const TImageList pictures = [] {
        TImageList list(32, 32);
        QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xE8, 0xF0, 0xFF));
        painter.drawEllipse(2, 2, 28, 28);
        painter.end();
        list.add(picture);
        return list;
    }();
    return pictures;
}

// The journal as phonedesk opens it, on all calls, in a list of 500 x 400 pixels: the query
// is opened, the list is built on it with the row picture and template (in the grid form, the
// default, also with the columns and the header, no layout saved yet), and then the first
// page is asked for, which resets the list.
struct Journal {
    explicit Journal(Server& server, bool grid = false) : query(&server.io), grid(grid), layoutFile(server.env.path(u"COL.VST"_s))
    {
        ConfigureJournalQuery(query);
        query.RequestTimeoutMs = 60000;
        query.SetSQL(u"SELECT * FROM msgsys_g001"_s);
        query.Open();
        auto& provider = query.PagedProvider();
        auto load = provider.OnLoadPages;
        provider.OnLoadPages = [this, load](int index) {
            ++pages;
            load(index);
        };
    }
    void Build()
    {
        view = std::make_unique<TDataSetRowsView>(query);
        view->SetImages(&RowPictures());
        view->SetRowTemplate(JournalRowTemplate(11));
        view->LayoutFile = layoutFile;
        if (grid)
            SetUpJournalGrid(*view);
        view->resize(500, 400);
    }
    // False with the query's error and status when it brought no rows.
    bool Execute(QString* error = nullptr)
    {
        ++pages;
        query.Execute();
        if (query.LastError().isEmpty())
            return true;
        if (error != nullptr)
            *error = query.LastError() + u" (Status: "_s + query.Info().Status + u')';
        return false;
    }
    void Open()
    {
        Build();
        Execute();
        Paint();
    }
    void Paint() { benchmark::DoNotOptimize(view->grab()); }

    TPageMWQuery query;
    const bool grid;
    const QString layoutFile;
    std::unique_ptr<TDataSetRowsView> view;
    int pages = 0;
};

QSqlDatabase& SqlDatabase()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench"_s);
        d.setDatabaseName(TheServer().database);
        if (!d.open())
            qFatal("QSqlDatabase does not open the table");
        // The full-text table cuts its words with our tokenizer; without it every MATCH fails.
        TFtsTokenizer::Register(*static_cast<sqlite3**>(d.driver()->handle().data()));
        return d;
    }();
    return db;
}

// A search reads its few matches by row id and sorts them, as datagate does: along the date
// index SQLite would test the matches against every call.
const QString kSearchFrom = u"msgsys_g001 NOT INDEXED"_s;

QString ViewSql(const QString& where, const QString& from = u"msgsys_g001"_s)
{
    return u"SELECT "_s + kViewColumns + u" FROM "_s + from + u" WHERE "_s + where + u" ORDER BY DATE DESC, rowid"_s;
}

QString MatchCondition()
{
    return u"MSGTYPE = 2 AND rowid IN (SELECT rowid FROM "_s + kFts + u" WHERE "_s + kFts + u" MATCH '"_s + kSearchText
         + u"*')"_s;
}

struct SqlView {
    void Open(const QString& where, const QString& from = u"msgsys_g001"_s)
    {
        model.setQuery(ViewSql(where, from), SqlDatabase());
        if (model.lastError().isValid())
            qFatal("QSqlQueryModel: %s", qPrintable(model.lastError().text()));
        view.setModel(&model);
        view.resize(500, 400);
        benchmark::DoNotOptimize(view.grab());
    }
    QSqlQueryModel model;
    QTreeView view;
};

int DirectRows(const QString& sql)
{
    QSqlQuery query(SqlDatabase());
    query.setForwardOnly(true);
    // A failed statement must not be timed as a quick answer.
    if (!query.exec(sql))
        qFatal("SQLite: %s", qPrintable(query.lastError().text()));
    int rows = 0;
    while (query.next()) {
        for (int f = 0; f < 3; ++f)
            benchmark::DoNotOptimize(query.value(f));
        ++rows;
    }
    return rows;
}

// Each open is a program's first: the style pieces that Qt keeps in its pixmap cache (header
// sections, scroll bar parts) are painted anew, on either side. Otherwise only the peer's
// would be found from the round before: the journal's list has a palette of its own, and
// a new palette is another cache key.
void StartFirstOpen(benchmark::State& state)
{
    state.PauseTiming();
    QPixmapCache::clear();
    state.ResumeTiming();
}

void OpenAndPaintJournal(benchmark::State& state, bool grid)
{
    Server& server = TheServer();
    if (!server.connected) {
        state.SkipWithError("datagate did not start");
        return;
    }
    int pages = 0;
    qint64 queryNs = 0;
    qint64 viewNs = 0;
    for (auto _ : state) {
        StartFirstOpen(state);
        QElapsedTimer step;
        step.start();
        Journal journal(server, grid);
        journal.Build();
        viewNs += step.nsecsElapsed();
        step.restart();
        journal.Execute();
        queryNs += step.nsecsElapsed();
        step.restart();
        journal.Paint();
        viewNs += step.nsecsElapsed();
        pages += journal.pages;
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
    // Of the time, what the query took for its first page, and what the list took to be built
    // and to paint its first rows.
    state.counters["query_ms"] = benchmark::Counter(double(queryNs) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["view_ms"] = benchmark::Counter(double(viewNs) / 1e6, benchmark::Counter::kAvgIterations);
}

void BM_OpenAndPaint_Journal(benchmark::State& state)
{
    OpenAndPaintJournal(state, false);
}

void BM_OpenAndPaint_JournalGrid(benchmark::State& state)
{
    OpenAndPaintJournal(state, true);
}

void BM_OpenAndPaint_QSqlQueryModel(benchmark::State& state)
{
    for (auto _ : state) {
        StartFirstOpen(state);
        SqlView view;
        view.Open(u"MSGTYPE = 2"_s);
    }
}

void BM_OpenAndPaint_DirectSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirectRows(u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE = 2"_s));
        benchmark::DoNotOptimize(DirectRows(ViewSql(u"MSGTYPE = 2"_s) + u" LIMIT 500"_s));
    }
}

// Each round opens and paints the journal untimed, then times the step alone.
void TimeStepOnOpenJournal(benchmark::State& state, const std::function<void(Journal&)>& step)
{
    Server& server = TheServer();
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Journal journal(server);
        journal.Open();
        journal.pages = 0;
        state.ResumeTiming();
        step(journal);
        pages += journal.pages;
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
}

void BM_JumpToEnd_Journal(benchmark::State& state)
{
    TimeStepOnOpenJournal(state, [](Journal& journal) {
        journal.view->ScrollToEnd();
        journal.Paint();
    });
}

void BM_JumpToEnd_QSqlQueryModel(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        SqlView view;
        view.Open(u"MSGTYPE = 2"_s);
        state.ResumeTiming();
        // The model knows the last row only once every row before it is fetched.
        while (view.model.canFetchMore())
            view.model.fetchMore();
        view.view.scrollToBottom();
        benchmark::DoNotOptimize(view.view.grab());
    }
}

void BM_JumpToEnd_DirectSqlite(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectRows(u"SELECT "_s + kViewColumns
                                            + u" FROM msgsys_g001 WHERE MSGTYPE = 2 ORDER BY DATE, rowid DESC LIMIT 500"_s));
}

void BM_SearchAndPaint_Journal(benchmark::State& state)
{
    Server& server = TheServer();
    int pages = 0;
    int rows = 0;
    for (auto _ : state) {
        Journal journal(server);
        journal.Build();
        journal.query.SetTableViewFilter(JournalSearchFilter(kSearchText));
        QString error;
        if (!journal.Execute(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        journal.Paint();
        pages += journal.pages;
        rows = journal.query.RecordCount();
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = rows;
}

// The peers report the rows they found, which must be the journal's.
void BM_SearchAndPaint_QSqlQueryModel(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        SqlView view;
        view.Open(MatchCondition(), kSearchFrom);
        rows = view.model.rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_SearchAndPaint_DirectSqlite(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirectRows(u"SELECT COUNT(*) FROM "_s + kSearchFrom + u" WHERE "_s + MatchCondition()));
        rows = DirectRows(ViewSql(MatchCondition(), kSearchFrom) + u" LIMIT 500"_s);
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_OpenAndPaint_Journal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndPaint_JournalGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndPaint_QSqlQueryModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndPaint_DirectSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JumpToEnd_Journal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JumpToEnd_QSqlQueryModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_JumpToEnd_DirectSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAndPaint_Journal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAndPaint_QSqlQueryModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchAndPaint_DirectSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarksOffscreen(argc, argv);
}
