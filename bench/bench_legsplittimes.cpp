// The leg split-times window on the big event of the opening benchmark (5 stages, 50 classes of
// 500 runners, every run finished with 20 split times) opened on stage 3 in own-file or table
// mode, every class on one course: choosing a class fills the window anew (its runs, its legs
// and the grid of the first leg sorted by leg time), the class changing each time.
// Goal: under 0.3 s. Run offscreen (QT_QPA_PLATFORM=offscreen).
#include "analysis/ui/AnalSplittimes.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/Repeats.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;

// Argument: table mode (1) or own files (0).
void BM_LegWindowClassChange(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    Event &e = event(Competitors);
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main) || !giveClassesACourse(Classes)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    {
        auto window = std::make_unique<TFAnalSplittimes>();
        const int classes = window->cbClass->count();
        int next = 0;
        for (auto _ : state) {
            next = (next + 1) % classes;
            window->cbClass->setCurrentIndex(next);
        }
        state.counters["rows"] = double(window->RowList.size());
        if (classes < 2 || window->RowList.size() != Competitors / Classes)
            state.SkipWithError("the class was not filled");
    }
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_LegWindowClassChange)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Apply(RepeatedInMilliseconds);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks<QApplication>(argc, argv);
}
