// The leg comparison over all classes of the big event of the opening benchmark (5 stages, 50
// classes of 500 runners, every run finished with 20 split times) opened on stage 3 in own-file
// or table mode, every class on one course through the controls 31..49: "Fill" for the leg
// 31-32 walks the stage's 25,000 runs, loads each run's course and reads its split there.
// Goal: under 1 s.
#include "analysis/LegComparison.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/Repeats.h"

#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;

bool addPoints()
{
    for (int code : {31, 32}) {
        if (!SeekControl(CurrentStage, code)
            && !AddControl(code, PointKindOfNumber(code), QString(), 0, 10 * code))
            return false;
    }
    return true;
}

// Argument: table mode (1) or own files (0).
void BM_CompareLegsAllClasses(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    Event &e = event(Competitors);
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main) || !giveClassesACourse(Classes) || !addPoints()) {
        state.SkipWithError("cannot open the event");
        return;
    }
    QList<TLegComparisonRow> rows;
    for (auto _ : state) {
        CompareLegs(31, 32, 0, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(rows.size());
    if (rows.size() != Competitors) state.SkipWithError("not every run was compared");
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_CompareLegsAllClasses)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Apply(RepeatedInMilliseconds);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
