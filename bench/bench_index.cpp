#include "data/Index.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int kPunches = 15;
constexpr int Stages = 5;
constexpr int PunchesPerCard = 20;

int64_t punchKey(int64_t stage, int64_t card, int64_t use, int64_t punch)
{
    return stage * 1000000000000LL + card * 10000 + use * 1000 + punch;
}

// The punch keys of an event in the order its punch records are written: stage by stage, the
// cards in readout order, 20 punches a card.
std::vector<int64_t> punchKeys(int count)
{
    const int cards = count / (Stages * PunchesPerCard);
    std::vector<int> order(size_t(cards), 0);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(1);
    std::vector<int64_t> keys;
    keys.reserve(size_t(count));
    for (int stage = 1; stage <= Stages; ++stage) {
        std::shuffle(order.begin(), order.end(), random);
        for (int card : order) {
            for (int punch = 1; punch <= PunchesPerCard; ++punch)
                keys.push_back(punchKey(stage, 2000000 + card * 13, 0, punch));
        }
    }
    return keys;
}

// As an opening builds it: the keys with their record numbers collected, then filed in one go.
bool buildIndex(const QString &fileName, const std::vector<int64_t> &keys)
{
    if (!CreateIndexFile(kPunches, 1, fileName, ikInt64)) return false;
    TIndexNumberKeys collected;
    collected.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        collected.push_back({keys[i], int32_t(i + 1)});
    return IndexLoadKeys(kPunches, 1, collected);
}

} // namespace

// Building the punch index when an event is opened: the keys sorted and filed, the file written.
static void BM_IndexBuildPunches(benchmark::State &state)
{
    const std::vector<int64_t> keys = punchKeys(int(state.range(0)));
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("i12.iox"));
    for (auto _ : state) {
        if (!buildIndex(fileName, keys) || !CloseIndexFile(kPunches, 1)) {
            state.SkipWithError("index file not written");
            return;
        }
    }
    const double keysDone = double(keys.size()) * double(state.iterations());
    state.counters["per_key"]
        = benchmark::Counter(keysDone, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["file_MB"] = double(QFileInfo(fileName).size()) / 1e6;
}
BENCHMARK(BM_IndexBuildPunches)->Arg(250000)->Arg(2500000)->Unit(benchmark::kMillisecond);

// Finding a punch by its key, in random order over the whole index.
static void BM_IndexSeekPunches(benchmark::State &state)
{
    std::vector<int64_t> keys = punchKeys(int(state.range(0)));
    QTemporaryDir dir;
    if (!buildIndex(dir.filePath(QStringLiteral("i12.iox")), keys)) {
        state.SkipWithError("index file not created");
        return;
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(2));
    size_t i = 0;
    int64_t missing = 0;
    for (auto _ : state) {
        const int32_t record = IndexFindKey(kPunches, 1, keys[i]);
        benchmark::DoNotOptimize(record);
        missing += record < 0;
        if (++i == keys.size()) i = 0;
    }
    CloseIndexFile(kPunches, 1);
    if (missing) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexSeekPunches)->Arg(250000)->Arg(2500000);

BENCHMARK_MAIN();
