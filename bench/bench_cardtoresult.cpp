// A card at the finish turned into a stored result, as the user waits for it: the run found by
// the card, the course loaded, the punches checked and stored, the splits and the result
// written, the place list updated. The event (5 stages, 50 classes on one course of 20
// controls, every competitor with a card of their own) is opened as the event frame opens it,
// in own-file or table mode, on stage 3: stages 1 and 2 read out, stage 3 not yet. A few hundred
// competitors picked at random read their cards, then read them again (as when a card comes
// twice: punches and splits rewritten rather than added). Each card is timed on its own; the
// figures are the median and the slowest card.
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "data/ClassRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "finish/PlaceLists.h"
#include "platform/Folders.h"
#include "support/EventFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int Stages = 5;
constexpr int Classes = 50;
constexpr int Controls = 20; // codes 31..50
constexpr int PunchSlots = Controls + 3; // and the check, start and finish
constexpr int CurrentStageNo = 3;
constexpr int CardsRead = 300;

int32_t cardOf(int competitor)
{
    return 2000000 + competitor;
}

// Slots past the controls hold the check, start and finish punches.
int fixedPunchNoOf(int slot)
{
    return 97 + slot - Controls - 1;
}

void writeParts(const QString &base, int competitors)
{
    std::mt19937 random(5);
    {
        PartWriter courses(base, rkCourse);
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = QStringLiteral("A");
        for (int k = 0; k < Controls; ++k)
            InsertCourseControl(course, 31 + k, k, false, 1);
        CourseBuf = course;
        courses.add();
    }
    {
        PartWriter classes(base, rkClass);
        for (int c = 1; c <= Classes; ++c) {
            InitClassBuffer();
            ClassBuf.Name = QStringLiteral("K%1").arg(c);
            for (int stage = 1; stage <= Stages; ++stage)
                ClassBuf.Course[stage] = 1;
            classes.add();
        }
    }
    {
        PartWriter persons(base, rkPerson);
        for (int p = 1; p <= competitors; ++p) {
            ClearRecord(rkPerson);
            PersonBuf.Name = QStringLiteral("Competitor %1").arg(p);
            persons.add();
        }
    }
    const int readRuns = (CurrentStageNo - 1) * competitors;
    {
        PartWriter runs(base, rkRun);
        for (int32_t id = 1; id <= Stages * competitors; ++id) {
            InitRunBuffer();
            const int c = (id - 1) % competitors + 1;
            RunBuf.StageNo = uint16_t((id - 1) / competitors + 1);
            RunBuf.Id_Comp = uint16_t(c);
            RunBuf.Id_Categ = uint16_t(c % Classes + 1);
            RunBuf.ChipNo = cardOf(c);
            RunBuf.StartTime = MinSecToPacked(c % 120);
            RunBuf.FinishTime = NoTime;
            RunBuf.RunTime
                = id <= readRuns ? MinSecToPacked(40 + (id * 7919) % 3000 / 100.0) : NoTime;
            runs.add();
        }
    }
    // The stages read out so far, their cards in no order.
    std::vector<int> order(static_cast<size_t>(competitors));
    std::iota(order.begin(), order.end(), 1);
    PartWriter punches(base, rkPunch);
    PartWriter splits(base, rkSplit);
    for (int stage = 1; stage < CurrentStageNo; ++stage) {
        std::shuffle(order.begin(), order.end(), random);
        for (int c : order) {
            const int32_t run = (stage - 1) * competitors + c;
            for (int slot = 1; slot <= PunchSlots; ++slot) {
                InitPunchBuffer();
                PunchBuf.StageNo = uint8_t(stage);
                PunchBuf.ChipNo = cardOf(c);
                PunchBuf.PunchNo = uint8_t(slot <= Controls ? slot : fixedPunchNoOf(slot));
                PunchBuf.ContCode = uint16_t(slot <= Controls ? 30 + slot : 0);
                PunchBuf.PunchTime = MinSecToPacked(slot * 2);
                punches.add();
            }
            for (int q = 1; q <= Controls + 1; ++q) {
                InitSplitBuffer();
                SplitBuf.Id_Run = run;
                SplitBuf.ContNo = uint8_t(q);
                SplitBuf.SplitTime = MinSecToPacked(2 + int(random() % 400) / 100.0);
                splits.add();
            }
        }
    }
}

// The event of one size as an event file saved in own-file mode, in a folder of its own that
// also serves as documents and settings folder.
struct Event
{
    QTemporaryDir dir;
    int competitors;
    QString saved() const { return dir.filePath(QStringLiteral("SAVED")); }
    QString open() const { return dir.filePath(QStringLiteral("OPEN")); }

    explicit Event(int competitors) : competitors(competitors)
    {
        DocumentsFolder = dir.path();
        SettingsFolder = dir.path();
        packOwnFileEvent(
            saved(),
            [](TEventSettings &s) {
                s.StageCount = Stages;
                s.ElectronicPunching = 1;
                s.ReadFinishTime = 1;
                s.CheckCheckTime = 1;
                s.CheckMinutes = 3;
                for (int stage = 1; stage <= Stages; ++stage)
                    s.StageTimes[stage][1].Hour = 10;
                CurrentStage = CurrentStageNo;
            },
            [competitors](const QString &base) { writeParts(base, competitors); });
    }
};

Event &event(int competitors)
{
    static std::map<int, std::unique_ptr<Event>> events;
    auto &e = events[competitors];
    if (!e) e = std::make_unique<Event>(competitors);
    return *e;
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double slowest(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Arguments: table mode (1) or own files (0), and the number of competitors.
void BM_CardToResult(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    Event &e = event(int(state.range(1)));
    std::vector<int> picked(static_cast<size_t>(e.competitors));
    std::iota(picked.begin(), picked.end(), 1);
    std::shuffle(picked.begin(), picked.end(), std::mt19937(17));
    picked.resize(CardsRead);

    std::vector<double> first;
    std::vector<double> again;
    for (auto _ : state) {
        QFile::remove(e.open() + Product::EventFileExt);
        QFile::copy(e.saved() + Product::EventFileExt, e.open() + Product::EventFileExt);
        ResetRecordStore();
        InstallEventTables();
        ResetEventFiles();
        useTables(tables);
        CurrentEventName = e.open();
        HeadlessMainData main;
        if (!main.InitData()) {
            state.SkipWithError("cannot open the event");
            break;
        }
        for (std::vector<double> *times : {&first, &again}) {
            for (int competitor : picked) {
                const TECardRecord card = cardFor(competitor);
                const auto t0 = std::chrono::steady_clock::now();
                const int32_t run
                    = ProcessReadOutCard(card.CardNo, 0, nullptr, card.FinishEntry.Time, 1, card);
                const auto t1 = std::chrono::steady_clock::now();
                if (run <= 0) state.SkipWithError("no run for the card");
                times->push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        }
        int place = 0;
        int count = 0;
        GetPlaceInClass(picked[0] % Classes + 1, picked[0], place, count);
        if (place <= 0) state.SkipWithError("no place");
        main.DoneData(false);
        CloseEventDatabase();
    }
    state.counters["firstMedianMs"] = median(first);
    state.counters["firstMaxMs"] = slowest(first);
    state.counters["againMedianMs"] = median(again);
    state.counters["againMaxMs"] = slowest(again);
}
BENCHMARK(BM_CardToResult)
    ->ArgNames({"tables", "competitors"})
    ->ArgsProduct({{0, 1}, {2500, 25000, 60000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
