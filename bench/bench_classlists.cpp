// Result lists of every class as the user asks for them, on the big event of the opening
// benchmark (5 stages, 50 classes, every run finished) opened on stage 3 as the event frame opens
// it, in own-file or table mode: the runs and persons read, the sort lines collected and every
// class's lines built (the report itself only built, not shown). The stage results of stage 3
// and the total results over stages 1 to 3.
#include "common/MyMessageDlg.h"
#include "reports/ClassLists.h"
#include "reports/ListBuilder.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/Repeats.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

// Arguments: table mode (1) or own files (0), total results (1) or stage results (0), and the
// number of competitors.
void BM_ResultListsAllClasses(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    const int total = int(state.range(1));
    Event &e = event(int(state.range(2)));
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    const QStringList classes = GetClassOrClubList(1, 0, 0);
    for (auto _ : state) {
        if (!WriteClassLists(rmBuildOnly, total, 1, classes, false)) {
            state.SkipWithError("the lists were not built");
            break;
        }
    }
    state.counters["classes"] = double(classes.size());
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_ResultListsAllClasses)
    ->ArgNames({"tables", "total", "competitors"})
    ->Args({0, 0, 25000})
    ->Args({1, 0, 25000})
    ->Args({0, 1, 25000})
    ->Args({1, 1, 25000})
    ->Apply(RepeatedInMilliseconds);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
