#pragma once

// The main of a benchmark that paints widgets: Qt offscreen, then the benchmarks.

#include "bench/benchmain.h"

#include <QApplication>

inline int RunWidgetBenchmarksOffscreen(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarksWith<QApplication>(argc, argv);
}
