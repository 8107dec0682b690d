/*
 * Times loading a course by name into the global WorkCourse, for a relay leg, a whole relay team
 * and a looped single course, and recalculating a relay course. Each benchmark has the same small
 * event built in its own temporary folder, outside the timed loop. The event lives in global
 * buffers and open record files, so each benchmark ends with ResetRecordStore while its folder
 * still exists.
 */
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Four legs can share four branches in 4! = 24 ways, so six forks give 24^6 = 191,102,976
// variants, which still fits an int32_t.
constexpr int Forks = 6; // of four branches each, a common control after each
constexpr int Legs = 4;
constexpr int SingleControls = 40;

// Points 31..100 on a grid with climb for every leg between neighbours, automatic length and
// climb on; a 4-leg relay with 6 forks of 4 branches (24^6 variants, far beyond a real relay)
// and a single course of 40 controls whose master point has three loops.
void openEvent(const QTemporaryDir &dir)
{
    ResetRecordStore();
    CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
    // The file names derive from CurrentEventName, so it has to be set before this loop.
    for (TRecordKind kind :
        {rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine, rkLinePoint}) {
        const QString file = WorkingFileName(CurrentEventName, kind);
        if (!OpenRecordFile(kind, file, true)) qFatal("cannot open a record file");
    }
    CreateAllIndexes();
    CurrentStage = 1;
    EventSettingsBuf.AutoLength = 1;
    EventSettingsBuf.AutoClimb = 1;
    EventSettingsBuf.MapScale[1] = 10;
    for (int number : {1, 21}) {
        if (!AddControl(number, PointKindOfNumber(number), QString(), 0, 0)) qFatal("no point");
    }
    for (int number = 31; number <= 130; ++number) {
        if (!AddControl(number, pkControl, QString(), (number % 10) * 40.0, (number / 10) * 40.0))
            qFatal("no point");
    }
    // Both directions of a leg get the same climb, since the sum is symmetric: 31 to 32 and 32 to
    // 31 both give 63 % 17 = 12.
    for (int from = 31; from <= 130; ++from) {
        for (int to = from - 6; to <= from + 6; ++to) {
            if (to >= 31 && to <= 130 && to != from) SetLegClimb(1, from, to, (from + to) % 17);
        }
    }

    TCourseRecord relay;
    InitCourseBuffer(relay);
    relay.Name = QStringLiteral("RELAY");
    relay.Legs = Legs;
    relay.Branches = Legs;
    relay.CommonPoint.fill(0);
    relay.CommonPoint[0] = 1;
    int pos = 0;
    int code = 31;
    // A fork takes two positions and five codes: the first has 31..34 at position 1 and the common
    // control 35 at position 2, the second starts with 36 at position 3. After six forks pos is
    // 12.
    for (int f = 0; f < Forks; ++f) {
        ++pos;
        for (int b = 1; b <= Legs; ++b)
            relay.Code[size_t(pos)][b] = uint16_t(code + b - 1);
        code += Legs;
        relay.Code[size_t(++pos)][1] = uint16_t(code++);
        relay.CommonPoint[size_t(pos)] = 1;
    }
    // LastPosition leaves out the finish, which sits one position further, at 13.
    relay.LastPosition = int16_t(pos);
    relay.Code[size_t(pos) + 1][1] = 21;
    relay.CommonPoint[size_t(pos) + 1] = 1;
    RecalcCourse(relay, true, true);
    CourseBuf = relay;
    if (!AppendCurrentRecord(rkCourse)) qFatal("no relay");

    TCourseRecord single;
    InitCourseBuffer(single);
    single.Name = QStringLiteral("SINGLE");
    single.CommonPoint.fill(0);
    // Code 31 comes at positions 1, 6, 11 and 16, and the stretches between these four visits are
    // the three loops; the others get 40 + k.
    for (int k = 1; k <= SingleControls; ++k)
        single.Code[size_t(k)][1] = uint16_t(k % 5 == 1 && k < 20 ? 31 : 40 + k);
    single.LastPosition = SingleControls;
    single.Code[SingleControls + 1][1] = 21;
    single.CommonPoint[0] = 1;
    single.CommonPoint[SingleControls + 1] = 1;
    int32_t variants = 0;
    int masters = 0;
    // Visits the four positions of code 31 in course order; variants and masters carry over from
    // call to call.
    for (int k = 1; k < 20; k += 5) {
        CheckCourseLoops(single.PositionFlags, k, 1, variants, masters);
        SetPositionFlag(single.PositionFlags, k, 1, 1);
    }
    single.Variants = variants;
    RecalcCourse(single, true, true);
    CourseBuf = single;
    if (!AppendCurrentRecord(rkCourse)) qFatal("no single course");
}

void BM_LoadRelayLeg(benchmark::State &state)
{
    QTemporaryDir dir;
    openEvent(dir);
    int32_t variant = 1;
    for (auto _ : state) {
        if (!LoadWorkCourseByName(false, true, QStringLiteral("RELAY"), 1, 2, 0, variant, 0))
            state.SkipWithError("no course");
        // Steps through different variants, 1, 7920, 15839 and so on, never above 107,918 and so
        // well inside the relay's range.
        variant = variant % 100000 + 7919;
        benchmark::DoNotOptimize(WorkCourse.Length);
    }
    ResetRecordStore();
}
BENCHMARK(BM_LoadRelayLeg)->Unit(benchmark::kMicrosecond);

void BM_LoadWholeTeam(benchmark::State &state)
{
    QTemporaryDir dir;
    openEvent(dir);
    for (auto _ : state) {
        LoadWorkCourseByName(true, true, QStringLiteral("RELAY"), 1, 0, 0, 12345, 0);
        benchmark::DoNotOptimize(WorkCourse.PositionCount);
    }
    ResetRecordStore();
}
BENCHMARK(BM_LoadWholeTeam)->Unit(benchmark::kMicrosecond);

void BM_LoadLoopedCourse(benchmark::State &state)
{
    QTemporaryDir dir;
    openEvent(dir);
    int32_t variant = 1;
    for (auto _ : state) {
        LoadWorkCourseByName(false, true, QStringLiteral("SINGLE"), 1, 0, 0, variant, 1);
        // Cycles through 1..6, the 3! orders of the three loops.
        variant = variant % 6 + 1;
        benchmark::DoNotOptimize(WorkCourse.PunchCount);
    }
    ResetRecordStore();
}
BENCHMARK(BM_LoadLoopedCourse)->Unit(benchmark::kMicrosecond);

void BM_RecalcRelay(benchmark::State &state)
{
    QTemporaryDir dir;
    openEvent(dir);
    SeekCourse(QStringLiteral("RELAY"));
    // Works on a copy, so the loop leaves CourseBuf's record as it was found.
    TCourseRecord relay = CourseBuf;
    for (auto _ : state) {
        RecalcCourse(relay, true, true);
        benchmark::DoNotOptimize(relay.MaxLength);
    }
    ResetRecordStore();
}
BENCHMARK(BM_RecalcRelay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
