/*
 * Times the check of one 60-punch card against a 40-control course: alone, followed by the score
 * sum, and with the course loaded from its record before each check. The pieces share global
 * state, so the setup order matters: openControls resets the store, writes the control records and
 * sets CurrentStage, addCourse stores a course for that stage, and loadCourse brings it into
 * WorkCourse. Each timed pass then puts the card into PunchWorkspace and calls the check on it.
 */
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/WorkCourse.h"
#include "finish/PunchCheck.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Stages = 3;
constexpr int PointsPerStage = 80; // 31..110
constexpr int CourseControls = 40; // 31..70
// Has to agree with what card() builds: 40 course punches and one extra after every second control
// make 60.
constexpr int CardPunches = 60;

// An event's control file: every stage with its own points, every fifth point punched with a
// code of its own (number + 200), points carrying score values.
void openControls(const QTemporaryDir &dir)
{
    ResetRecordStore();
    CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
    if (!OpenRecordFile(rkControl, CurrentEventName + QStringLiteral(".$QK"), true))
        qFatal("cannot open the control file");
    RebuildIndex(rkControl, 1);
    RebuildIndex(rkControl, 2);
    for (int stage = 1; stage <= Stages; ++stage) {
        for (int number = 31; number < 31 + PointsPerStage; ++number) {
            ClearRecord(rkControl);
            ControlBuf.Stage = uint16_t(stage);
            ControlBuf.Kind = pkControl;
            ControlBuf.Number = uint16_t(number);
            // One bit for each stage: stage 1 gives 1, stage 2 gives 2, stage 3 gives 4.
            ControlBuf.StageSet = uint16_t(1 << (stage - 1));
            ControlBuf.ScorePoints = uint8_t(number % 7 + 1);
            // card() has to follow the same rule, or its punches would not match these records:
            // control 35 is punched as 235, control 36 as 36.
            if (number % 5 == 0) {
                ControlBuf.SameECode = 0;
                ControlBuf.ECode = uint16_t(number + 200);
            }
            if (!AppendCurrentRecord(rkControl)) qFatal("cannot add a control");
        }
    }
    // The same 80 numbers exist in all three stages; addCourse takes its stage from here, so this
    // must be set before it runs.
    CurrentStage = 2;
}

// Course "A" of the current stage, controls 31..70, stored as a course record; its id.
int32_t addCourse()
{
    if (!OpenRecordFile(rkCourse, CurrentEventName + QStringLiteral(".$QT"), true))
        qFatal("cannot open the course file");
    RebuildIndex(rkCourse, 1);
    RebuildIndex(rkCourse, 2);
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Stage = uint16_t(CurrentStage);
    course.Name = QStringLiteral("A");
    for (int k = 0; k < CourseControls; ++k)
        InsertCourseControl(course, 31 + k, k, false, 1);
    // The append works on the shared buffer of the kind, so the local course is copied there
    // first, and the new id is read back from that buffer.
    CourseBuf = course;
    if (!AppendCurrentRecord(rkCourse)) qFatal("cannot add the course");
    return GetBufferId(rkCourse);
}

// The course into the work course from its record, as the finish loads it for each card.
void loadCourse(int32_t courseId)
{
    // The control count is checked too, because a course loaded only in part would make the
    // timings look too good.
    if (!LoadWorkCourse(false, true, courseId, 0, 0, 0, 0, 0)
        || WorkCourse.ControlCount != CourseControls)
        qFatal("cannot load the course");
}

// Every course control punched with its punching code, and a stray or repeated punch after
// every second control.
std::vector<int32_t> card()
{
    std::vector<int32_t> punches;
    for (int k = 1; k <= CourseControls; ++k) {
        const int number = 30 + k;
        punches.push_back(number % 5 == 0 ? number + 200 : number);
        // After k = 2 comes a second 32, after k = 4 comes 99, which lies outside the course's
        // 31..70.
        if (k % 2 == 0) punches.push_back(k % 4 == 0 ? 99 : number);
    }
    // With the present constants the vector already holds 60 punches and this changes nothing; it
    // keeps the length equal to the count given to the check if they are altered.
    punches.resize(CardPunches, 99);
    return punches;
}

void fillCard(const std::vector<int32_t> &punches)
{
    ClearPunchWorkspace();
    // The workspace counts punches from 1, so punches[0] goes to PunchCodes[1].
    for (size_t i = 0; i < punches.size(); ++i)
        PunchWorkspace.PunchCodes[i + 1] = punches[i];
}

void BM_CheckCard(benchmark::State &state)
{
    QTemporaryDir dir;
    openControls(dir);
    loadCourse(addCourse());
    const std::vector<int32_t> punches = card();
    const TOmittedControls omitted;
    int missing = 0;
    int shortfall = 0;
    for (auto _ : state) {
        // Refilled on every pass, so clearing and copying the 60 punches is part of the measured
        // time.
        fillCard(punches);
        const bool ok
            = CheckPunchesAgainstCourse(CardPunches, 0, omitted, missing, shortfall, false, true);
        if (!ok || missing != 0) state.SkipWithError("the card should pass");
        benchmark::DoNotOptimize(ok);
    }
    // The store is reset while the temporary folder still exists; dir removes it when the function
    // returns.
    ResetRecordStore();
}
BENCHMARK(BM_CheckCard)->Unit(benchmark::kMicrosecond);

void BM_CheckCardAndScore(benchmark::State &state)
{
    QTemporaryDir dir;
    openControls(dir);
    loadCourse(addCourse());
    const std::vector<int32_t> punches = card();
    const TOmittedControls omitted;
    int missing = 0;
    int shortfall = 0;
    for (auto _ : state) {
        fillCard(punches);
        CheckPunchesAgainstCourse(CardPunches, 0, omitted, missing, shortfall, false, true);
        // SumScorePoints takes no arguments and works from shared state, so it stays directly
        // after the check.
        benchmark::DoNotOptimize(SumScorePoints());
    }
    ResetRecordStore();
}
BENCHMARK(BM_CheckCardAndScore)->Unit(benchmark::kMicrosecond);

// As the finish does for each card: the course loaded from its record, then the check.
void BM_LoadCourseAndCheckCard(benchmark::State &state)
{
    QTemporaryDir dir;
    openControls(dir);
    const int32_t courseId = addCourse();
    const std::vector<int32_t> punches = card();
    const TOmittedControls omitted;
    int missing = 0;
    int shortfall = 0;
    for (auto _ : state) {
        // The load sits inside the timed loop; the difference from BM_CheckCard is therefore
        // roughly its cost.
        loadCourse(courseId);
        fillCard(punches);
        const bool ok
            = CheckPunchesAgainstCourse(CardPunches, 0, omitted, missing, shortfall, false, true);
        if (!ok || missing != 0) state.SkipWithError("the card should pass");
    }
    ResetRecordStore();
}
BENCHMARK(BM_LoadCourseAndCheckCard)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
