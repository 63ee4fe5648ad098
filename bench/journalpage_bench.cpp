// The call journal's first page and a goto deep in a table of 1 000 000 message rows, through
// the engine layer (as the paged cursors use it) and as plain SQL on the same SQLite file.
// The table is made once into bench-cache/ beside build/bin and reused by later runs.
#include "datagate/adscatalog.h"
#include "datagate/adsconnection.h"
#include "datagate/adsstatement.h"
#include "datagate/adstable.h"
#include "foundation/datetime.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace qn;

namespace {

constexpr int kRows = 1000000;
constexpr int kPageSize = 500;
const QString kTable = u"msgsys_g001"_s;

QString CacheFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/../bench-cache/journal"_s;
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

void Generate(TAdsConnection& connection)
{
    if (TAdsCatalog::TableExists(connection, kTable))
        return;
    const QVector<TAdsFieldDef> fields{
        {u"__UID__"_s, TAdsFieldType::String, 32},    {u"ID"_s, TAdsFieldType::AutoInc, 0},
        {u"DATE"_s, TAdsFieldType::DateTime, 0},      {u"MSGSUBJECT"_s, TAdsFieldType::String, 100},
        {u"MSGFROM"_s, TAdsFieldType::String, 100},   {u"MSGTYPE"_s, TAdsFieldType::Integer, 0},
        {u"ANAME"_s, TAdsFieldType::String, 200},     {u"VIEW"_s, TAdsFieldType::Memo, 1}};
    TAdsCatalog::CreateTable(connection, kTable, fields);
    TAdsCatalog::AddIndex(connection, kTable, u"DATE"_s, u"DATE"_s, ixDescending | ixCaseInsensitive);
    TAdsCatalog::AddIndex(connection, kTable, u"MSGTYPE"_s, u"MSGTYPE"_s, ixCaseInsensitive);
    TAdsCatalog::AddIndex(connection, kTable, u"__UID__"_s, u"__UID__"_s, ixCaseInsensitive);
    for (const QString& field : {u"MSGFROM"_s, u"ANAME"_s})
        TAdsCatalog::CreateFtsIndex(connection, kTable, field, TFtsRules::TableDefaults());
    const QStringList names{u"Müller"_s, u"Schulz"_s, u"Meier"_s, u"Schmidt"_s, u"Becker"_s, u"Wagner"_s};
    TAdsTransaction transaction(connection);
    TAdsStatement insert(connection.Handle(),
                         u"INSERT INTO msgsys_g001(__UID__, DATE, MSGSUBJECT, MSGFROM, MSGTYPE, ANAME, VIEW) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    const double start = EncodeDate(2020, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        insert.BindAll(QVariantList{QVariant(QString::number(i, 16).rightJustified(32, u'0')), QVariant(start + i * 0.002),
                                    QVariant(u"Anruf"_s),
                                    QVariant(u"030"_s + QString::number(1000000 + (i * 7919) % 9000000)),
                                    QVariant((i % 3 == 0) ? 1 : 2),
                                    QVariant(names.at(i % names.size()) + u' ' + QString::number(i % 1000)),
                                    QVariant(u"Rückruf"_s)});
        insert.Exec();
    }
    transaction.Commit();
}

TAdsConnection& Connection()
{
    static TAdsConnection connection;
    if (!connection.IsConnected()) {
        connection.SetConnectPath(CacheFolder());
        connection.Connect();
        Generate(connection);
    }
    return connection;
}

// What a page costs the cursor: the rows of the view in index order, then 500 rows read.
void ReadPage(TAdsTable& table, int first)
{
    table.First();
    table.MoveBy(first);
    for (int i = 0; i < kPageSize && !table.Eof(); ++i) {
        for (int f = 0; f < table.FieldCount(); ++f)
            benchmark::DoNotOptimize(table.Fields(f).Value());
        table.Next();
    }
}

void OpenJournal(TAdsTable& table, const QString& filter)
{
    table.SetTableName(kTable);
    table.SetIndexName(u"DATE"_s);
    table.SetFilter(filter);
    table.SetFiltered(true);
    table.Open();
}

void DirectPage(sqlite3* db, const QString& where, qint64 offsetRows)
{
    TAdsStatement count(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE "_s + where);
    count.Step();
    benchmark::DoNotOptimize(count.Column(0));
    count.Reset();
    TAdsStatement page(db, u"SELECT * FROM msgsys_g001 WHERE "_s + where + u" ORDER BY DATE DESC LIMIT 500 OFFSET "_s
                               + QString::number(offsetRows));
    while (page.Step()) {
        for (int f = 0; f < page.ColumnCount(); ++f)
            benchmark::DoNotOptimize(page.Column(f));
    }
}

void BM_FirstPageEngine(benchmark::State& state)
{
    TAdsConnection& connection = Connection();
    for (auto _ : state) {
        TAdsTable table(&connection);
        OpenJournal(table, u"MSGTYPE=2"_s);
        ReadPage(table, 0);
    }
}
BENCHMARK(BM_FirstPageEngine)->Unit(benchmark::kMillisecond);

void BM_FirstPageDirect(benchmark::State& state)
{
    sqlite3* db = Connection().Handle();
    for (auto _ : state)
        DirectPage(db, u"MSGTYPE=2"_s, 0);
}
BENCHMARK(BM_FirstPageDirect)->Unit(benchmark::kMillisecond);

void BM_GotoDeepEngine(benchmark::State& state)
{
    TAdsConnection& connection = Connection();
    for (auto _ : state) {
        TAdsTable table(&connection);
        OpenJournal(table, u"MSGTYPE=2"_s);
        table.Locate(u"ID"_s, 1000);
        const int position = table.RecNo();
        ReadPage(table, position - 1 - (position - 1) % kPageSize);
    }
}
BENCHMARK(BM_GotoDeepEngine)->Unit(benchmark::kMillisecond);

void BM_GotoDeepDirect(benchmark::State& state)
{
    sqlite3* db = Connection().Handle();
    for (auto _ : state) {
        TAdsStatement position(db, u"SELECT COUNT(*) FROM msgsys_g001 WHERE MSGTYPE=2 AND DATE > "
                                   "(SELECT DATE FROM msgsys_g001 WHERE ID = 1000)"_s);
        position.Step();
        const qint64 before = position.Column(0).toLongLong();
        DirectPage(db, u"MSGTYPE=2"_s, before - before % kPageSize);
    }
}
BENCHMARK(BM_GotoDeepDirect)->Unit(benchmark::kMillisecond);

void BM_SearchEngine(benchmark::State& state)
{
    TAdsConnection& connection = Connection();
    for (auto _ : state) {
        TAdsTable table(&connection);
        OpenJournal(table, u"MSGTYPE=2 and contains(*,'0301234*')"_s);
        ReadPage(table, 0);
    }
}
BENCHMARK(BM_SearchEngine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
