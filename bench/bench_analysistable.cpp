// The analysis table on the big event of the opening benchmark (5 stages, 50 classes of 500
// runners, 20 split times a run) opened on stage 3 in own-file or table mode. A class change:
// the runner list, the load, and the text and colour of every cell of all seven kinds, as the
// grid makes them when shown (goal under 0.2 s). The statistics pages of all 50 classes with
// every kind (goal under 5 s).
#include "analysis/AnalysisCore.h"
#include "analysis/AnalysisTable.h"
#include "common/MyMessageDlg.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/RunnerList.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;

TAnalysisView allKinds()
{
    TAnalysisView view;
    view.Kinds.fill(true);
    view.Places = true;
    return view;
}

// Arguments: table mode (1) or own files (0).
void BM_AnalysisTableClassChange(benchmark::State &state)
{
    Event &e = event(Competitors);
    HeadlessMainData main;
    if (!openWorkingCopy(e, state.range(0) != 0, main) || !giveClassesACourse(Classes)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    const QString className = QStringLiteral("K1");
    const TAnalysisView view = allKinds();
    const QList<TAnalysisKind> kinds = view.Checked();
    for (auto _ : state) {
        FillClassRunnerList(className, true);
        LoadAnalysisData(className);
        qsizetype chars = 0;
        for (int r = 1; r <= AnalysisRunnerCount; ++r) {
            for (int k = 1; k <= AnalysisControlCount + 1; ++k) {
                chars += AnalysisLegColour(r, k).value_or(0) != 0 ? 1 : 0;
                for (const TAnalysisKind kind : kinds)
                    chars += AnalysisCellText(view, kind, r, k, false, atGrid).size();
            }
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["runners"] = double(AnalysisRunnerCount);
    if (AnalysisRunnerCount != Competitors / Classes)
        state.SkipWithError("the class was not loaded whole");
    ResetAnalysisData();
    AnalysisRunnerList.clear();
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_AnalysisTableClassChange)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->UseRealTime();

void BM_AnalysisHtmlExport(benchmark::State &state)
{
    Event &e = event(Competitors);
    HeadlessMainData main;
    QTemporaryDir out;
    if (!out.isValid() || !openWorkingCopy(e, state.range(0) != 0, main)
        || !giveClassesACourse(Classes)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    for (auto _ : state) {
        if (!ExportAnalysisHtml(out.path(), allKinds(), true, true, true, false))
            state.SkipWithError("the export failed");
    }
    state.counters["pages"] = double(QDir(out.path()).entryList(QDir::Files).size());
    ResetAnalysisData();
    AnalysisRunnerList.clear();
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_AnalysisHtmlExport)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
