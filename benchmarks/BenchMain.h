#pragma once

// The main program of a benchmark: its application object, then the benchmarks its command line
// names (--benchmark_filter=...).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace quiv::bench {

// The benchmarks the command line names, under the application object the caller made.
inline int runSpecifiedBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A benchmark without windows.
inline int runBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runSpecifiedBenchmarks(argc, argv);
}

} // namespace quiv::bench
