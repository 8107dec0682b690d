/*
 * Times the punch record store on an event's worth of punches: appending with the index kept up,
 * rebuilding the index from a finished file, and seeking by key. The punches are generated in
 * memory from a fixed seed and pass one at a time through the global PunchBuf, either to the
 * store's append or encoded into a file written directly. A file written that way must be reopened
 * and indexed before a seek can find its records.
 */
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Index.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int Stages = 5;
constexpr int PunchesPerCard = 20;

struct Punch
{
    int stage, card, punch;
};

// The punches of an event in the order they are written: stage by stage, the cards in readout
// order, 20 punches a card.
std::vector<Punch> eventPunches(int count)
{
    // 250000 punches give 2500 cards, each read in all five stages. Counts should be multiples of
    // 100: the division drops a remainder, while the reported rate uses the requested count.
    const int cards = count / (Stages * PunchesPerCard);
    std::vector<int> order(size_t(cards), 0);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(1);
    std::vector<Punch> punches;
    punches.reserve(size_t(count));
    for (int stage = 1; stage <= Stages; ++stage) {
        // The generator runs on from stage to stage, so the readout order differs between stages
        // but repeats from run to run.
        std::shuffle(order.begin(), order.end(), random);
        // Card numbers lie 13 apart: 2000000, 2000013, 2000026. Each stage, card and punch number
        // combination occurs once, so the keys are unique.
        for (int card : order) {
            for (int punch = 1; punch <= PunchesPerCard; ++punch)
                punches.push_back({stage, 2000000 + card * 13, punch});
        }
    }
    return punches;
}

void setPunch(const Punch &p)
{
    // The buffer is shared, so it is cleared before the fields are set and nothing stays over from
    // the previous punch.
    ClearRecord(rkPunch);
    PunchBuf.StageNo = uint8_t(p.stage);
    PunchBuf.ChipNo = p.card;
    PunchBuf.PunchNo = uint8_t(p.punch);
}

// A punch working file written in one go, as unpacking an event file leaves it.
void writePunchFile(const QString &name, const std::vector<Punch> &punches)
{
    QByteArray all;
    all.reserve(qsizetype(punches.size()) * TPunchRecord::RecordSize);
    QByteArray one;
    for (size_t i = 0; i < punches.size(); ++i) {
        setPunch(punches[i]);
        // Ids follow the position in the file from 1, and are set after setPunch because that
        // clears the record.
        SetBufferId(rkPunch, int32_t(i + 1));
        PunchBuf.encode(one);
        all += one;
    }
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(all) != all.size())
        qFatal("cannot write %s", qPrintable(name));
}

void openPunches(const QTemporaryDir &dir, bool create)
{
    ResetRecordStore();
    CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
    // Punches are kept in the event's own file here, not in a table; chosen after the reset and
    // before the file is opened.
    KindUsesTable[rkPunch] = false;
    if (!OpenRecordFile(rkPunch, CurrentEventName + QStringLiteral(".$QP"), create))
        qFatal("cannot open the punch file");
}

} // namespace

// Appending punch records one by one, as finish processing does: record written, key filed.
static void BM_StoreAppendPunches(benchmark::State &state)
{
    const std::vector<Punch> punches = eventPunches(int(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state) {
        openPunches(dir, true);
        RebuildIndex(rkPunch, 1);
        for (const Punch &p : punches) {
            setPunch(p);
            AppendCurrentRecord(rkPunch);
        }
        CloseAllIndexes();
    }
    // Counts punches, not passes, so the report shows punches per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    ResetRecordStore();
}
BENCHMARK(BM_StoreAppendPunches)
    ->Arg(250000)
    ->Arg(2500000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Opening an event: the punch index rebuilt from the working file.
static void BM_StoreRebuildPunchIndex(benchmark::State &state)
{
    const std::vector<Punch> punches = eventPunches(int(state.range(0)));
    QTemporaryDir dir;
    // Opened once with create on so that the file exists under the store's name; its content is
    // then replaced, and later opens pass false to keep it.
    openPunches(dir, true);
    writePunchFile(RecordFileName(rkPunch), punches);
    for (auto _ : state) {
        // Opening resets the store, so each pass rebuilds from the file; the opening and closing
        // are timed too.
        openPunches(dir, false);
        RebuildIndex(rkPunch, 1);
        CloseAllIndexes();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    ResetRecordStore();
}
BENCHMARK(BM_StoreRebuildPunchIndex)->Arg(250000)->Arg(2500000)->Unit(benchmark::kMillisecond);

// Finding a punch by key and reading it.
static void BM_StoreSeekPunch(benchmark::State &state)
{
    const std::vector<Punch> punches = eventPunches(int(state.range(0)));
    QTemporaryDir dir;
    openPunches(dir, true);
    writePunchFile(RecordFileName(rkPunch), punches);
    openPunches(dir, false);
    RebuildIndex(rkPunch, 1);
    std::mt19937 random(2);
    // Both bounds are inclusive, hence size() - 1. Random picks spread the seeks over the whole
    // file.
    std::uniform_int_distribution<size_t> pick(0, punches.size() - 1);
    for (auto _ : state) {
        const Punch &p = punches[pick(random)];
        // A result below 1 counts as not found. The key parts must match those set by setPunch,
        // with 0 for the part it leaves cleared.
        if (SeekIndex(rkPunch, TPunches::MakeKey(p.stage, p.card, 0, p.punch)) < 1)
            state.SkipWithError("punch not found");
        ReadCurrentRecord(rkPunch);
        benchmark::DoNotOptimize(PunchBuf.ChipNo);
    }
    ResetRecordStore();
}
BENCHMARK(BM_StoreSeekPunch)->Arg(250000)->Arg(2500000);

BENCHMARK_MAIN();
