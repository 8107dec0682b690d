#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "finish/PlaceLists.h"
#include "support/GeneratedEvent.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Stages = 5;
constexpr int Classes = 50;
constexpr int Controls = 20; // codes 31..50
constexpr int PunchSlots = Controls + 3; // and the check, start and finish
constexpr int SplitsPerRun = Controls + 1;
constexpr int CurrentStageNo = 3;

int32_t cardOf(int competitor)
{
    return 2000000 + competitor;
}

// Slots past the controls hold the check, start and finish punches.
int CheckPunchNoOf(int slot)
{
    return 97 + slot - Controls - 1;
}

// An event of `competitors` competitors in 50 classes over five stages, each with its own card,
// all on one course of 20 controls; the stages before the current one are read out (punches and
// splits stored), the current stage not yet.
void openEvent(const QTemporaryDir &dir, int competitors)
{
    ResetRecordStore();
    CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
    InitEventSettingsBuffer();
    EventSettingsBuf.StageCount = Stages;
    EventSettingsBuf.ElectronicPunching = 1;
    EventSettingsBuf.ReadFinishTime = 1;
    EventSettingsBuf.CheckCheckTime = 1;
    EventSettingsBuf.CheckMinutes = 3;
    for (int stage = 1; stage <= Stages; ++stage)
        EventSettingsBuf.StageTimes[stage][1].Hour = 10;
    CurrentStage = CurrentStageNo;

    for (TRecordKind kind : {rkControl, rkCourse, rkFinishQueue, rkTeam, rkPerson}) {
        KindUsesTable[kind] = false;
        const QString name = WorkingFileName(CurrentEventName, kind);
        if (!OpenRecordFile(kind, name, true)) qFatal("cannot open %s", qPrintable(name));
        RebuildIndex(kind, 1);
    }
    RebuildIndex(rkControl, 2);
    RebuildIndex(rkCourse, 2);
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = QStringLiteral("A");
    for (int k = 0; k < Controls; ++k)
        InsertCourseControl(course, 31 + k, k, false, 1);
    CourseBuf = course;
    if (!AppendCurrentRecord(rkCourse)) qFatal("cannot add the course");
    const int32_t courseId = GetBufferId(rkCourse);

    writeKind(rkClass, Classes, [&](int32_t id, QByteArray &out) {
        InitClassBuffer();
        SetBufferId(rkClass, id);
        ClassBuf.Name = QStringLiteral("K%1").arg(id);
        for (int stage = 1; stage <= Stages; ++stage)
            ClassBuf.Course[stage] = int16_t(courseId);
        ClassBuf.encode(out);
    });
    const int runs = Stages * competitors;
    const int readRuns = (CurrentStageNo - 1) * competitors;
    writeKind(rkRun, runs, [&](int32_t id, QByteArray &out) {
        InitRunBuffer();
        SetBufferId(rkRun, id);
        const int c = (id - 1) % competitors + 1;
        RunBuf.StageNo = uint16_t((id - 1) / competitors + 1);
        RunBuf.Id_Comp = uint16_t(c);
        RunBuf.Id_Categ = uint16_t(c % Classes + 1);
        RunBuf.ChipNo = cardOf(c);
        RunBuf.StartTime = MinSecToPacked(c % 120);
        RunBuf.FinishTime = NoTime;
        RunBuf.RunTime = id <= readRuns ? MinSecToPacked(40 + (id * 7919) % 3000 / 100.0) : NoTime;
        RunBuf.encode(out);
    });
    writeKind(rkSplit, readRuns * SplitsPerRun, [](int32_t id, QByteArray &out) {
        InitSplitBuffer();
        SetBufferId(rkSplit, id);
        SplitBuf.Id_Run = (id - 1) / SplitsPerRun + 1;
        SplitBuf.ContNo = uint8_t((id - 1) % SplitsPerRun + 1);
        SplitBuf.SplitTime = MinSecToPacked(2 + (id * 104729) % 400 / 100.0);
        SplitBuf.encode(out);
    });
    writeKind(rkPunch, readRuns * PunchSlots, [&](int32_t id, QByteArray &out) {
        InitPunchBuffer();
        SetBufferId(rkPunch, id);
        const int run = (id - 1) / PunchSlots;
        const int slot = (id - 1) % PunchSlots + 1;
        PunchBuf.StageNo = uint8_t(run / competitors + 1);
        PunchBuf.ChipNo = cardOf(run % competitors + 1);
        PunchBuf.PunchNo = uint8_t(slot <= Controls ? slot : CheckPunchNoOf(slot));
        PunchBuf.ContCode = uint16_t(slot <= Controls ? 30 + slot : 0);
        PunchBuf.PunchTime = MinSecToPacked(slot * 2);
        PunchBuf.encode(out);
    });
    BuildPlaceLists();
}

TECardRecord cardFor(int competitor)
{
    TECardRecord card;
    ClearECardRecord(card);
    card.CardNo = cardOf(competitor);
    card.ClockMode = 24;
    const double start = competitor % 120;
    card.CheckEntry.Time = start - 2;
    card.StartEntry.Time = start;
    card.PunchCount = Controls;
    for (int k = 0; k < Controls; ++k) {
        card.Punches[size_t(k)].Code = 31 + k;
        card.Punches[size_t(k)].Time = start + 2 * (k + 1) + k % 7 / 10.0;
    }
    card.FinishEntry.Time = start + 2 * Controls + 3;
    return card;
}

// One card of 20 punches read at the finish: its run found by the card, punches, splits and
// the result stored, the place list updated. Read repeatedly, it is read again, as when a card
// comes twice: its punches and splits are rewritten rather than added.
void BM_ProcessReadOutCard(benchmark::State &state)
{
    const int competitors = int(state.range(0));
    QTemporaryDir dir;
    openEvent(dir, competitors);
    const int competitor = competitors / 2;
    const TECardRecord card = cardFor(competitor);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ProcessReadOutCard(card.CardNo, 0, nullptr, card.FinishEntry.Time, 1, card));
    int place = 0;
    int count = 0;
    GetPlaceInClass(competitor % Classes + 1, competitor, place, count);
    if (place <= 0) state.SkipWithError("no place");
    FreePlaceLists();
    ResetRecordStore();
}
BENCHMARK(BM_ProcessReadOutCard)->Arg(1000)->Arg(25000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
