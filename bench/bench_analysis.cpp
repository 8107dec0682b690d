// A class change in an analysis window, on the big event of the opening benchmark (5 stages, 50
// classes of 500 runners, every run finished with 20 split times) opened on stage 3 in own-file
// or table mode: the class's runners listed in result mode and their split times loaded into
// the analysis data set. The class runs a course of 19 controls, so every split of a runner is
// read. Goal: well under 0.1 s for a class of 500.
#include "analysis/AnalysisCore.h"
#include "common/MyMessageDlg.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/RunnerList.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/Repeats.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;

// Arguments: table mode (1) or own files (0); the whole class change (0), or only the runner
// list (1) or only the load of a list built once (2).
void BM_AnalysisClassChange(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    const int part = int(state.range(1));
    Event &e = event(Competitors);
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main) || !giveClassesACourse(1)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    const QString className = QStringLiteral("K1");
    if (part == 2) FillClassRunnerList(className, true);
    for (auto _ : state) {
        if (part != 2) FillClassRunnerList(className, true);
        if (part != 1) LoadAnalysisData(className);
        benchmark::DoNotOptimize(AnalysisAccTimes.data());
    }
    state.counters["runners"] = double(AnalysisRunnerCount);
    state.counters["positions"] = double(AnalysisPositionCount);
    if (part != 1
        && (AnalysisRunnerCount != Competitors / Classes
            || AnalysisPositionCount != PunchesPerCard))
        state.SkipWithError("the class was not loaded whole");
    ResetAnalysisData();
    AnalysisRunnerList.clear();
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_AnalysisClassChange)
    ->ArgNames({"tables", "part"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Apply(RepeatedInMilliseconds);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
