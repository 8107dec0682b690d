#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "entries/StartDraw.h"
#include "support/EventStore.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int Competitors = 5000;
constexpr int Classes = 40;
constexpr int Clubs = 150;

// An event of 5,000 competitors in 40 classes drawn at random with clubs separated, the
// competitors of each class from many clubs, a few with start requests.
void buildEvent(EventStore &store, StoreMode mode)
{
    if (!store.open(mode, 1)) qFatal("cannot open the event");
    CurrentStage = 1;
    for (int c = 1; c <= Classes; ++c) {
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("K%1").arg(c);
        ClassBuf.DrawMethod[1] = 1;
        ClassBuf.FirstStart[1] = 10;
        ClassBuf.StartInterval[1] = 1;
        ClassBuf.FirstStartNo[1] = uint16_t(c * 1000);
        if (!AppendCurrentRecord(rkClass)) qFatal("cannot add a class");
    }
    for (int c = 1; c <= Clubs; ++c)
        EventStore::addClub(QStringLiteral("C%1").arg(c));
    for (int p = 1; p <= Competitors; ++p) {
        const int32_t id
            = EventStore::addPerson(QStringLiteral("Runner %1").arg(p), (p * 37) % Clubs + 1);
        EventStore::addRun(
            1, 0, 0, id, p % Classes + 1, [p](TRunRecord &r) { r.StartReq = p % 97 == 0 ? 2 : 0; });
    }
}

// The draw of every class from the store, as the competitors window's "Draw all" runs it.
void BM_DrawAllClasses(benchmark::State &state)
{
    EventStore store;
    buildEvent(store, state.range(0) == 0 ? StoreMode::OwnFiles : StoreMode::Tables);
    SeedDrawRandom(1);
    int drawn = 0;
    for (auto _ : state) {
        TClassLines shown;
        QStringList protocol;
        DrawAllClasses(shown, false, 1, false, true, protocol, true);
        drawn = int(shown.size()) + int(protocol.size());
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["competitors"] = Competitors;
    state.SetLabel(state.range(0) == 0 ? "own files" : "tables");
}
BENCHMARK(BM_DrawAllClasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The tables are Qt Sql connections, which want an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
