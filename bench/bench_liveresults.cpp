// Live results at a control on the big event of the opening benchmark (25,000 competitors, 50
// classes of 500, every run with 20 split times) opened on stage 3, in own-file or table mode:
// opening a window on one class (the initial fill walks the stage's runs), and one split record
// shown in it (the run, its splits, person and club read, the line placed, the table re-read).
#include "common/MyMessageDlg.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "net/AppSrv.h"
#include "net/LiveResults.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;
constexpr int32_t ClassId = 2;

// The event opened in the mode, its class 2 given a course of the 20 controls the cards punch.
bool openEvent(bool tables, HeadlessMainData &main)
{
    if (!openWorkingCopy(event(Competitors), tables, main)) return false;
    InitCourseBuffer();
    CourseBuf.Stage = OpenStage;
    CourseBuf.Name = QStringLiteral("A");
    CourseBuf.Legs = 1;
    for (int n = 1; n <= PunchesPerCard; ++n)
        CourseBuf.Code[size_t(n)][1] = uint16_t(30 + n);
    CourseBuf.Code[PunchesPerCard + 1][1] = 21;
    CourseBuf.LastPosition = PunchesPerCard;
    if (!AppendCurrentRecord(rkCourse)) return false;
    const int32_t course = GetBufferId(rkCourse);
    if (!GetRecordById(rkClass, ClassId)) return false;
    ClassBuf.Course[OpenStage] = int16_t(course);
    WriteRecord(rkClass);
    return true;
}

void closeEvent(HeadlessMainData &main)
{
    main.DoneData(false);
    CloseEventDatabase();
}

TLiveRequest request()
{
    TLiveRequest r;
    r.ClassId = ClassId;
    r.ControlOrder = 20;
    r.PreviousOrder = 10;
    return r;
}

// Argument: table mode (1) or own files (0).
void BM_OpenLiveResults(benchmark::State &state)
{
    HeadlessMainData main;
    if (!openEvent(state.range(0) != 0, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    qsizetype lines = 0;
    for (auto _ : state) {
        TLiveResults w(request());
        w.LoadLiveResults();
        lines = w.Lines.size();
    }
    state.counters["lines"] = double(lines);
    closeEvent(main);
}
BENCHMARK(BM_OpenLiveResults)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each record is a run of the class taken out of the list just before.
void BM_ShowLiveRecord(benchmark::State &state)
{
    HeadlessMainData main;
    if (!openEvent(state.range(0) != 0, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    TLiveResults w(request());
    w.LoadLiveResults();
    QList<int32_t> runs;
    for (const QString &line : std::as_const(w.Lines))
        runs << line.right(LiveRunIdWidth).trimmed().toInt();
    if (runs.isEmpty()) {
        state.SkipWithError("no runs listed");
        closeEvent(main);
        return;
    }
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t run = runs.at(next++ % runs.size());
        w.Entries.removeIf([run](const TLiveEntry &e) { return e.RunId == run; });
        w.Lines = LiveLines(w.Entries);
        const QByteArray payload = FormatSplitPayload(run, 20, 50);
        state.ResumeTiming();
        ShowLiveRecord(payload);
    }
    closeEvent(main);
}
BENCHMARK(BM_ShowLiveRecord)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
