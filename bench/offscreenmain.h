#pragma once

// The main of a benchmark that paints widgets: Qt offscreen, then the benchmarks.

#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunWidgetBenchmarksOffscreen(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
