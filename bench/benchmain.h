#pragma once

// The main of a benchmark: Qt's application object of the kind given, then the benchmarks.

#include <benchmark/benchmark.h>

template <typename Application>
int RunBenchmarksWith(int argc, char** argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
