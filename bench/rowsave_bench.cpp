// One new call row of the message table saved through the query service, as linehub files a
// call: one row, its client number answered with the new id, flushed before the answer. The
// argument is the rows the table holds before the first save.
#include "bench/benchmain.h"
#include "datagate/engine/adskeptcounts.h"
#include "tests/support/localservicefixture.h"
#include "wire/recordrows.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace qn;

using Fixture = test::TLocalServiceFixture;

// 23 values in message-table order. ID stays null, MSGTYPE is 2, and the date advances 1e-5 day
// (0.864 s) per number. The caller is "0301" followed by 100000 + number, so number 7 gives
// "0301100007".
QVariantList CallRow(int number)
{
    const QString caller = QStringLiteral("0301%1").arg(100000 + number);
    return QVariantList({QStringLiteral("uid-%1").arg(number), QVariant(), QStringLiteral("<call-%1@linehub>").arg(number),
                        QStringLiteral("2026\\12\\13\\"), QStringLiteral("Anruf %1.eml").arg(number), 46369.41 + number * 1e-5,
                        QString(QStringLiteral("Anruf von ") + caller), caller, QStringLiteral("98765"), 0, 2, 46369.41,
                        QString(), QStringLiteral("98765"), QVariant(), QString(), QStringLiteral("PC-EMPFANG"),
                        QStringLiteral("Anruf von <b>%1</b>").arg(caller), QByteArray(QByteArray("Anruf\r\n") + caller.toUtf8()), 0,
                        0, 0, QString()});
}

// AutoIncList pairs client number `number` with the placeholder id -1, and FLUSH is set to 1.
TServiceStream SaveCall(int number)
{
    TServiceStream item = test::ServiceCall(QStringLiteral("KBMMW_SQLSERVICE"), QStringLiteral("SAVEMESSAGE"),
                                            Fixture::Table(), Fixture::Inbox(),
                                            {{"AutoIncList", QStringLiteral("%1=-1").arg(number)}, {"FLUSH", QStringLiteral("1")}},
                                            Fixture::Table());
    item.Structure() = test::MessageTableStructure();
    TRecordRows records(test::MessageTableFields());
    records.Append(CallRow(number));
    // The data part is the one-row record stream in the test field layout.
    item.GetPart(TServiceStream::DataPart) = WriteRecordStream(records.Fields(), records);
    return item;
}

// Sets up kept counts on MSGTYPE through a separate connection. It throws if the field is not
// countable or Make fails, so the counts-kept run never goes on without them.
void KeepTypeCounts(Fixture& f)
{
    TAdsConnection connection;
    connection.SetConnectPath(f.InboxFolder());
    connection.Connect();
    const QString table = TAdsCatalog::StoredName(connection, Fixture::Table());
    const std::optional<TAdsFieldDef> field = TAdsKeptCounts::CountableField(connection, table, QStringLiteral("MSGTYPE"));
    if (!field || !connection.KeptCounts().Make(connection, table, *field))
        throw std::runtime_error("no counts kept");
}

void SaveCallRows(benchmark::State& state, bool countsKept)
{
    Fixture f;
    int number = 0;
    // The untimed fill saves rows 0 to rows-1; with argument 2000, the table holds 2000 rows
    // before the first timed save. number keeps counting afterwards, so every row gets a new uid.
    for (const int rows = int(state.range(0)); number < rows; ++number) {
        TServiceStream item = SaveCall(number);
        // No error and an empty error message both count as success; only a non-empty message
        // fails.
        if (!f.Call(item).Error.value_or(QString()).isEmpty()) {
            state.SkipWithError("fill failed");
            return;
        }
    }
    // The counts are set up after filling, so the timed saves are the ones that keep them current.
    if (countsKept)
        KeepTypeCounts(f);
    for (auto _ : state) {
        // Building the call and its record stream stays outside the timing; only the service call
        // is measured.
        state.PauseTiming();
        TServiceStream item = SaveCall(number++);
        state.ResumeTiming();
        const TServiceCallResult result = f.Call(item);
        if (!result.Error.value_or(QString()).isEmpty()) {
            state.SkipWithError("save failed");
            // break ends the loop at once after the skip.
            break;
        }
    }
}

void BM_SaveCallRow(benchmark::State& state)
{
    SaveCallRows(state, false);
}
// Argument 0 saves into an empty table, argument 2000 into a filled one; real time includes the
// flush before the answer.
BENCHMARK(BM_SaveCallRow)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveCallRow_CountsKept(benchmark::State& state)
{
    SaveCallRows(state, true);
}
BENCHMARK(BM_SaveCallRow_CountsKept)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWith<QCoreApplication>(argc, argv);
}
