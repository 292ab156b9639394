#pragma once

// The main program of a benchmark: its application object, then the benchmarks its command line
// names (--benchmark_filter=...).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace quiv::bench {

// For a benchmark of one long iteration (->Apply(spread)): it runs three times, with the least,
// median and most of each figure among its aggregates, a figure with its spread.
inline void spread(benchmark::internal::Benchmark *b)
{
    b->Repetitions(3)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end());
        });
}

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
