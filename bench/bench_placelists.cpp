#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/PlaceLists.h"
#include "support/GeneratedEvent.h"
#include "support/Repeats.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int Stages = 5;
constexpr int Classes = 50;
constexpr int SplitsPerRun = 21; // 20 controls and the finish

// An event of `competitors` competitors in 50 classes over five stages, every run finished
// with 21 split times, the run, split and class indexes built as an opening builds them.
void openEvent(const QTemporaryDir &dir, int competitors)
{
    ResetRecordStore();
    CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
    InitEventSettingsBuffer();
    EventSettingsBuf.StageCount = Stages;
    CurrentStage = 3;
    writeKind(rkClass, Classes, [](int32_t id, QByteArray &out) {
        InitClassBuffer();
        SetBufferId(rkClass, id);
        ClassBuf.Name = QStringLiteral("K%1").arg(id);
        ClassBuf.encode(out);
    });
    const int runs = Stages * competitors;
    writeKind(rkRun, runs, [&](int32_t id, QByteArray &out) {
        InitRunBuffer();
        SetBufferId(rkRun, id);
        const int c = (id - 1) % competitors + 1;
        RunBuf.StageNo = uint16_t((id - 1) / competitors + 1);
        RunBuf.Id_Comp = uint16_t(c);
        RunBuf.Id_Categ = uint16_t(c % Classes + 1);
        RunBuf.RunTime = MinSecToPacked(40 + (id * 7919) % 3000 / 100.0);
        RunBuf.encode(out);
    });
    // Cards are read out in no order: the splits of each stage lie in readout order.
    std::vector<int32_t> readout(static_cast<size_t>(runs));
    std::iota(readout.begin(), readout.end(), 1);
    std::mt19937 random(3);
    for (int stage = 0; stage < Stages; ++stage)
        std::shuffle(readout.begin() + stage * competitors,
            readout.begin() + (stage + 1) * competitors, random);
    writeKind(rkSplit, runs * SplitsPerRun, [&](int32_t id, QByteArray &out) {
        InitSplitBuffer();
        SetBufferId(rkSplit, id);
        SplitBuf.Id_Run = readout[size_t((id - 1) / SplitsPerRun)];
        SplitBuf.ContNo = uint8_t((id - 1) % SplitsPerRun + 1);
        SplitBuf.SplitTime = MinSecToPacked(2 + (id * 104729) % 400 / 100.0);
        SplitBuf.encode(out);
    });
}

// Opening the stage: the runs of the stage walked once, the splits of the event read once.
void BM_BuildPlaceLists(benchmark::State &state)
{
    QTemporaryDir dir;
    openEvent(dir, int(state.range(0)));
    for (auto _ : state)
        BuildPlaceLists();
    FreePlaceLists();
    ResetRecordStore();
}
BENCHMARK(BM_BuildPlaceLists)
    ->Arg(2500)
    ->Arg(25000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest);

// One card at the finish: the result re-added to a class of `n` results, its place read.
void BM_AddResultAndPlace(benchmark::State &state)
{
    const int n = int(state.range(0));
    FreePlaceLists();
    TClassRecord cls;
    InitClassBuffer(cls);
    cls.Header.Id = 1;
    TRunRecord run;
    InitRunBuffer(run);
    for (int c = 1; c <= n; ++c) {
        run.Id_Comp = uint16_t(c);
        run.RunTime = MinSecToPacked(40 + c % 3000 / 100.0);
        AddResultToPlaceList(run, cls);
    }
    int place = 0;
    int count = 0;
    int c = 0;
    for (auto _ : state) {
        run.Id_Comp = uint16_t(c % n + 1);
        run.RunTime = MinSecToPacked(40 + (c++ * 31) % 3000 / 100.0);
        AddResultToPlaceList(run, cls);
        FindPlaceInList(1, run.Id_Comp, place, count);
        benchmark::DoNotOptimize(place);
    }
    FreePlaceLists();
}
BENCHMARK(BM_AddResultAndPlace)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
