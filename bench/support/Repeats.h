#pragma once
// How the benchmarks repeat what a user waits for: wall time in milliseconds, a few runs each,
// and the slowest (and fastest) beside the median, since a user meets the slow run too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline double Slowest(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

inline double Fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// For BENCHMARK(...)->Apply(RepeatedInMilliseconds): three wall-time runs with their slowest.
inline void RepeatedInMilliseconds(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ComputeStatistics("max", Slowest)
        ->UseRealTime();
}
