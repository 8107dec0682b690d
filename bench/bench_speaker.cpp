// One rebuild of the speaker screen's class results on the big event of the opening benchmark
// (5 stages, 50 classes of 500 runners a stage, every run finished) opened on stage 3 as the event
// frame opens it, in own-file or table mode. The automatic refresh and the classes loop run this
// on the GUI thread every period, so it has to stay well under a tenth of a second.
#include "common/MyMessageDlg.h"
#include "data/Classes.h"
#include "net/komentat.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/Repeats.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

// Arguments: table mode (1) or own files (0), total results (1) or stage results (0), and the
// number of competitors.
void BM_SpeakerClassRebuild(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    const bool total = state.range(1) != 0;
    Event &e = event(int(state.range(2)));
    HeadlessMainData main;
    if (!openWorkingCopy(e, tables, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    TSpeakerQuery query;
    query.ClassId = FindClassId(QStringLiteral("K7"));
    query.Total = total;
    query.SinceLastStart = 60;
    int lines = 0;
    for (auto _ : state) {
        lines = int(SpeakerClassLines(query).size());
        if (lines == 0) {
            state.SkipWithError("no lines");
            break;
        }
    }
    state.counters["lines"] = double(lines);
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_SpeakerClassRebuild)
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
