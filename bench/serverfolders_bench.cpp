// Mapping a request's folder as every data request does: a mapping kept from the call before
// and checked again, against a first mapping (every check, then the mapping kept).
#include "datagate/services/serverfolders.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
