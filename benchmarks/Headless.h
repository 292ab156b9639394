#pragma once

// Every benchmark runs without a display (on the offscreen platform) unless told otherwise, so
// that scripts/bench.sh runs to its end on a machine with no screen.
#include "benchmarks/BenchMain.h"

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

namespace quiv::bench {

inline void headless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A benchmark that makes windows, without a display unless told otherwise.
inline int runWindowBenchmarks(int argc, char **argv)
{
    headless();
    QApplication app(argc, argv);
    return runSpecifiedBenchmarks(argc, argv);
}

} // namespace quiv::bench
