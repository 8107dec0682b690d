#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Stages = 5;

// The runs of an event of `competitors` competitors over five stages, each with its own card,
// written in one go as unpacking an event file leaves them, with the run index built.
void openRuns(const QTemporaryDir &dir, int competitors)
{
    ResetRecordStore();
    CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
    const QString name = CurrentEventName + QStringLiteral(".$QC");
    QByteArray all;
    QByteArray one;
    int32_t id = 0;
    for (int stage = 1; stage <= Stages; ++stage) {
        for (int c = 1; c <= competitors; ++c) {
            InitRunBuffer();
            SetBufferId(rkRun, ++id);
            RunBuf.StageNo = uint16_t(stage);
            RunBuf.Id_Comp = uint16_t(c);
            RunBuf.ChipNo = 2000000 + c;
            RunBuf.encode(one);
            all += one;
        }
    }
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(all) != all.size())
        qFatal("cannot write %s", qPrintable(name));
    f.close();
    KindUsesTable[rkRun] = false;
    if (!OpenRecordFile(rkRun, name, false)) qFatal("cannot open the run file");
    RebuildIndex(rkRun, 1);
    InitEventSettingsBuffer();
    EventSettingsBuf.StageCount = Stages;
}

// A card that no run of the stage has: the whole run index is walked.
void BM_FindRunByCardMissing(benchmark::State &state)
{
    QTemporaryDir dir;
    openRuns(dir, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FindRunByCard(3, 1));
    ResetRecordStore();
}
BENCHMARK(BM_FindRunByCardMissing)->Arg(1000)->Arg(25000)->Unit(benchmark::kMillisecond);

// A card given to a run when no other run of the stage has it: one walk and the positions
// sought again.
void BM_ConfirmFreeCard(benchmark::State &state)
{
    QTemporaryDir dir;
    openRuns(dir, int(state.range(0)));
    int use = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfirmCardUse(3, 999, use));
    ResetRecordStore();
}
BENCHMARK(BM_ConfirmFreeCard)->Arg(25000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
