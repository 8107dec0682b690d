#include "data/VariantNumbering.h"

#include <benchmark/benchmark.h>

// Every leg course of every team is built again for each read-out card and list row, and each
// build numbers all sections of its course.
static TSectionTable tenLegRelay()
{
    TSectionTable table {};
    table[1] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
    table[2] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    table[3] = {0, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
    return table;
}

static void BM_BranchVariantOrderCached(benchmark::State &state)
{
    ResetBranchOrderCache();
    const TSectionTable table = tenLegRelay();
    const qint64 count = CountBranchVariants(table, 3, 10);
    TSectionTable out {};
    qint32 v = 0;
    for (auto _ : state) {
        BranchVariantOrder(table, 3, 10, qint32(v % count + 1), out);
        benchmark::DoNotOptimize(out);
        ++v;
    }
}
BENCHMARK(BM_BranchVariantOrderCached);

// A section beyond the cache, or one numbered for the first time: ten legs on five branches.
static void BM_BranchOrderListUncached(benchmark::State &state)
{
    const TSectionRow branches {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (auto _ : state) {
        ResetBranchOrderCache();
        TSectionRow row = branches;
        benchmark::DoNotOptimize(BranchOrderList(row, 10, 24, false, 36));
    }
}
BENCHMARK(BM_BranchOrderListUncached)->Unit(benchmark::kMillisecond);

// The worst list a row can hold: ten different digits, 10! arrangements.
static void BM_BranchOrderListTenDistinct(benchmark::State &state)
{
    const TSectionRow branches {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    for (auto _ : state) {
        ResetBranchOrderCache();
        TSectionRow row = branches;
        benchmark::DoNotOptimize(BranchOrderList(row, 10, 24, false, 36));
    }
}
BENCHMARK(BM_BranchOrderListTenDistinct)->Unit(benchmark::kMillisecond);

static void BM_NthPermutationTen(benchmark::State &state)
{
    TPermutationList list;
    for (auto _ : state) {
        NthPermutation(10, 3628800, list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_NthPermutationTen);

BENCHMARK_MAIN();
