// Writing and reading a record stream of 100 000 rows of the message table layout
// (msgsys_g001, 23 fields). The peer to compare with is recordstream_peer.pas: the class
// library's binary object writer and reader on the same rows
// (fpc -O2 recordstream_peer.pas && ./recordstream_peer).
#include "wire/recordrows.h"
#include "wire/recordstream.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qn;

// The same row count as the peer program, so the two timings compare.
constexpr int kRows = 100000;

// The 23 fields in table order. MakeRows gives its values in exactly this order, so the two lists
// must change together. The list is built once and shared by the source rows and every read
// target.
const QList<TFieldDef>& MessageTableFields()
{
    static const QList<TFieldDef> fields = {
        { QStringLiteral("__UID__"), ftString, 32 }, { QStringLiteral("ID"), ftAutoInc, 0 },
        { QStringLiteral("MSGUID"), ftString, 50 }, { QStringLiteral("FILEDATAPATH"), ftString, 50 },
        { QStringLiteral("FileName"), ftString, 50 }, { QStringLiteral("DATE"), ftDateTime, 0 },
        { QStringLiteral("MSGSUBJECT"), ftString, 100 }, { QStringLiteral("MSGFROM"), ftString, 100 },
        { QStringLiteral("MSGACCOUNT"), ftString, 50 }, { QStringLiteral("MSGSTATUS"), ftInteger, 0 },
        { QStringLiteral("MSGTYPE"), ftInteger, 0 }, { QStringLiteral("MSGFROMDATE"), ftDateTime, 0 },
        { QStringLiteral("ATTACHMENTS"), ftMemo, 1 }, { QStringLiteral("TOADRESS"), ftMemo, 1 },
        { QStringLiteral("DELETETO"), ftDateTime, 0 }, { QStringLiteral("ADRESSID"), ftString, 50 },
        { QStringLiteral("COMPUTER"), ftString, 15 }, { QStringLiteral("VIEW"), ftMemo, 1 },
        { QStringLiteral("BDY"), ftBlob, 1 }, { QStringLiteral("MANDANT"), ftInteger, 0 },
        { QStringLiteral("PRIO"), ftInteger, 0 }, { QStringLiteral("REPLY"), ftInteger, 0 },
        { QStringLiteral("ANAME"), ftString, 200 },
    };
    return fields;
}

// The same rows as the peer program makes.
TRecordRows MakeRows()
{
    TRecordRows rows(MessageTableFields());
    // Reserving all 100 000 records avoids reallocating while appending.
    rows.Records().reserve(kRows);
    // Four copies of one sentence form the BDY blob of every row.
    const QByteArray body = QByteArray("Anruf von 0711 123456 am 13.12.2026 um 10:15:00. ").repeated(4);
    for (int i = 0; i < kRows; ++i) {
        // i in hex, zero-padded to the 32 characters of __UID__: i = 255 gives 30 zeros then "ff".
        const QString uid = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
        // Day numbers with a fraction, one row a minute (1440 a day): i = 720 gives 46000.5.
        const double date = 46000.0 + i / 1440.0;
        // Values follow the field order. ID is i + 1, so ids start at 1. Rows with i % 4 == 0 get
        // the first sender. ATTACHMENTS is an empty string and DELETETO a null QVariant.
        rows.Append({ uid, i + 1, QStringLiteral("{%1}").arg(i, 36, 10, QLatin1Char('0')),
            QStringLiteral("2026\\12\\13\\"), QString(uid + QStringLiteral(".eml")), date, QStringLiteral("Anruf"),
            i % 4 == 0 ? QStringLiteral("Müller GmbH <0711 123456>") : QStringLiteral("Meier KG <0711 654321>"),
            QStringLiteral("Telefon"), 0, 2, date, QString(), QStringLiteral("info@example.com"), QVariant(),
            QStringLiteral("A%1").arg(i), QStringLiteral("PC01"),
            QStringLiteral("<b>Anruf</b> von 0711 123456<br>Zeit: 10:15"), body, 1, 0, 0,
            QStringLiteral("Müller") });
    }
    return rows;
}

QByteArray WriteRows(TRecordRows& rows)
{
    // Rewind puts the rows back at their first record, because every iteration writes the same
    // rows again.
    rows.Rewind();
    return WriteRecordStream(rows.Fields(), rows);
}

void BM_WriteRecordStream(benchmark::State& state)
{
    TRecordRows rows = MakeRows();
    qint64 bytes = 0;
    for (auto _ : state) {
        // The size of the last stream is kept and reported as the "bytes" counter.
        const QByteArray stream = WriteRows(rows);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteRecordStream)->Unit(benchmark::kMillisecond);

void BM_ReadRecordStream(benchmark::State& state)
{
    TRecordRows source = MakeRows();
    // The stream is written once, untimed. Each iteration reads into fresh rows, so records never
    // pile up, and checks that all 100 000 came back.
    const QByteArray stream = WriteRows(source);
    for (auto _ : state) {
        TRecordRows rows(MessageTableFields());
        ReadRecordStream(stream, rows.Fields(), rows);
        if (rows.Records().size() != kRows)
            state.SkipWithError("rows lost");
    }
}
BENCHMARK(BM_ReadRecordStream)->Unit(benchmark::kMillisecond);

} // namespace

// The library's plain main; unlike the other benchmarks, no Qt application object is created.
BENCHMARK_MAIN();
