// Mapping a request's folder as every data request does: a mapping kept from the call before
// and checked again, against a first mapping (every check, then the mapping kept); and the
// check of a file name below a day's folder that every upload makes, once for a new file and
// once for one that is there.
#include "datagate/services/serverfolders.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace qn;

const QString kInbox = QStringLiteral("ALL:\\email\\inbox\\");

void BM_MapKept(benchmark::State& state)
{
    test::TempEnv env;
    TServerFolders folders;
    for (auto _ : state)
        benchmark::DoNotOptimize(folders.MapServerPath(kInbox, true));
}
BENCHMARK(BM_MapKept);

void BM_MapFirst(benchmark::State& state)
{
    test::TempEnv env;
    for (auto _ : state) {
        TServerFolders folders;
        benchmark::DoNotOptimize(folders.MapServerPath(kInbox, true));
    }
}
BENCHMARK(BM_MapFirst);

void BM_FileBelow(benchmark::State& state, bool present)
{
    test::TempEnv env;
    TServerFolders folders;
    const QString day = folders.MapServerPath(QStringLiteral("ALL:\\email\\inbox\\files\\2026\\12\\14\\"), true);
    const QString name = QStringLiteral("B41221BBBF454FFFA7925031A089B935.EML");
    if (present) {
        QFile file(day + name);
        file.open(QIODevice::WriteOnly);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TServerFolders::FileBelow(day, name));
}
BENCHMARK_CAPTURE(BM_FileBelow, new_file, false);
BENCHMARK_CAPTURE(BM_FileBelow, present_file, true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
