// Opening a big event as the user waits for it: the event file checked and unpacked, the
// indexes built, the tables made ready and the place lists of the saved stage built, as the
// event frame's InitData and stage switch do. The event has 5 stages, 500 clubs and 50 classes;
// every run is finished with 20 punches and 20 split times, stored in the order the cards were
// read out (no order at all). Each opening starts from a fresh copy of the event file, saved
// either in own-file mode or in table mode, and is opened in either mode.
//
// Figures per opening: wall time, and the peak memory of the process during the opening.
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "platform/Folders.h"
#include "support/EventFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Stages = 5;
constexpr int Clubs = 500;
constexpr int Classes = 50;
constexpr int PunchesPerCard = 20;
constexpr int OpenStage = 3;

int cardOf(int competitor)
{
    return 2000000 + competitor * 13;
}

void writeParts(const QString &base, int competitors)
{
    std::mt19937 random(11);
    {
        PartWriter classes(base, rkClass);
        for (int c = 1; c <= Classes; ++c) {
            InitClassBuffer();
            ClassBuf.Name = QStringLiteral("K%1").arg(c);
            classes.add();
        }
    }
    {
        PartWriter clubs(base, rkClub);
        for (int c = 1; c <= Clubs; ++c) {
            ClearRecord(rkClub);
            ClubBuf.ShortName = QStringLiteral("CLB%1").arg(c);
            ClubBuf.Name = QStringLiteral("Orienteering club %1").arg(c);
            clubs.add();
        }
    }
    {
        PartWriter persons(base, rkPerson);
        for (int p = 1; p <= competitors; ++p) {
            ClearRecord(rkPerson);
            PersonBuf.Name = QStringLiteral("Competitor %1").arg(p);
            PersonBuf.Id_Club = uint16_t(1 + random() % Clubs);
            persons.add();
        }
    }
    {
        PartWriter runs(base, rkRun);
        for (int s = 1; s <= Stages; ++s) {
            for (int p = 1; p <= competitors; ++p) {
                ClearRecord(rkRun);
                RunBuf.StageNo = uint16_t(s);
                RunBuf.Id_Comp = uint16_t(p);
                RunBuf.Id_Categ = uint16_t(1 + p % Classes);
                RunBuf.ChipNo = cardOf(p);
                RunBuf.StartNo = QString::number(p);
                RunBuf.StartTime = {int16_t(p % 180), 0, 0};
                RunBuf.RunTime = MinSecToPacked(40 + int(random() % 6000) / 100.0);
                RunBuf.FinishTime = RunBuf.RunTime;
                runs.add();
            }
        }
    }
    std::vector<int> order(static_cast<size_t>(competitors));
    std::iota(order.begin(), order.end(), 1);
    PartWriter punches(base, rkPunch);
    PartWriter splits(base, rkSplit);
    for (int s = 1; s <= Stages; ++s) {
        std::shuffle(order.begin(), order.end(), random);
        for (int p : order) {
            const int32_t run = (s - 1) * competitors + p;
            for (int n = 1; n <= PunchesPerCard; ++n) {
                ClearRecord(rkPunch);
                PunchBuf.StageNo = uint8_t(s);
                PunchBuf.ChipNo = cardOf(p);
                PunchBuf.PunchNo = uint8_t(n);
                PunchBuf.ContCode = uint16_t(30 + n);
                PunchBuf.PunchTime = {int16_t(n * 3), int8_t(n), 0};
                punches.add();
                ClearRecord(rkSplit);
                SplitBuf.Id_Run = run;
                SplitBuf.ContNo = uint8_t(n);
                SplitBuf.AbsTime = {int16_t(n * 3), int8_t(n), 0};
                SplitBuf.SplitTime = MinSecToPacked(2 + int(random() % 400) / 100.0);
                splits.add();
            }
        }
    }
}

// The generated event of one size, saved once in own-file mode ("OWN.QVR") and once in table
// mode ("TAB.QVR"), in a folder of its own that also serves as documents and settings folder,
// so nothing is written outside it.
struct Event
{
    QTemporaryDir dir;
    QString own() const { return dir.filePath(QStringLiteral("OWN")); }
    QString tab() const { return dir.filePath(QStringLiteral("TAB")); }
    QString open() const { return dir.filePath(QStringLiteral("OPEN")); }

    explicit Event(int competitors)
    {
        DocumentsFolder = dir.path();
        SettingsFolder = dir.path();
        ResetRecordStore();
        InstallEventTables();
        ResetEventFiles();
        useTables(false);
        CurrentEventName = own();
        AssignWorkingFiles();
        CreateWorkingFiles();
        InitEventSettingsBuffer();
        EventSettingsBuf.StageCount = Stages;
        CurrentStage = OpenStage;
        SaveEventSettings();
        CloseEventFiles();
        writeParts(own(), competitors);
        if (!PackEventFile(own())) qFatal("cannot pack the event");
        DeleteWorkingFiles(own());

        // Opened in table mode and saved there: the table files packed whole.
        QFile::copy(own() + Product::EventFileExt, tab() + Product::EventFileExt);
        useTables(true);
        HeadlessMainData main;
        CurrentEventName = tab();
        if (!main.InitData()) qFatal("cannot open the event in table mode");
        if (!main.SaveData(tab())) qFatal("cannot save the event in table mode");
        main.DoneData(false);
        CloseEventDatabase();
    }
};

Event &event(int competitors)
{
    static std::map<int, std::unique_ptr<Event>> events;
    auto &e = events[competitors];
    if (!e) e = std::make_unique<Event>(competitors);
    return *e;
}

// The peak resident memory of the process since the last reset, in MB; the reset makes the
// next opening's peak its own.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Arguments: the file saved in table mode (1) or own-file mode (0), opened in table mode (1)
// or own-file mode (0), and the number of competitors.
void BM_OpenEvent(benchmark::State &state)
{
    const bool savedInTables = state.range(0) != 0;
    const bool openInTables = state.range(1) != 0;
    Event &e = event(int(state.range(2)));
    const QString file = savedInTables ? e.tab() : e.own();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(e.open() + Product::EventFileExt);
        QFile::copy(file + Product::EventFileExt, e.open() + Product::EventFileExt);
        ResetRecordStore();
        InstallEventTables();
        ResetEventFiles();
        useTables(openInTables);
        CurrentEventName = e.open();
        HeadlessMainData main;
        resetPeak();
        state.ResumeTiming();

        const bool opened
            = main.CanIInitData(CurrentEventName + Product::EventFileExt) && main.InitData();

        state.PauseTiming();
        peak = std::max(peak, peakMegabytes());
        const bool whole = opened && RecordCount(rkRun) == Stages * state.range(2);
        main.DoneData(false);
        CloseEventDatabase();
        // What closing wrote reaches the disk before the next opening, which would otherwise
        // wait on it and measure the close.
        ::sync();
        if (!whole) {
            state.SkipWithError(opened ? "runs lost" : "cannot open the event");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
}

void openArguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"savedInTables", "openInTables", "competitors"});
    for (int competitors : {2500, 25000, 60000}) {
        b->Args({0, 0, competitors}); // own files
        b->Args({1, 1, competitors}); // tables
        b->Args({0, 1, competitors}); // own-file event opened in table mode
        b->Args({1, 0, competitors}); // table event opened in own-file mode
    }
}
BENCHMARK(BM_OpenEvent)
    ->Apply(openArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min",
        [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max",
        [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    TableSortFolder sortFolder;
    QCoreApplication app(argc, argv);
    AutoAnswerDialogs = true;
    InstallEventTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
