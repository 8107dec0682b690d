// The entries side of a big event in table mode: 25,000 competitors in 500 clubs, 5 stages,
// 20 punches and 20 split times a run (2.5 million of each), generated as the opening benchmark
// generates its events, as an own-file event. Opening it in table mode loads its own-record
// parts into the tables and builds their indexes. Saving in table mode packs the table files
// into the event file, and opening that file copies them back; opening it in own-file mode
// reads the tables into working files. The look-ups are those of the finish: a run by card,
// punches and runs by key.
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/Index.h"
#include "support/BigEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int Competitors = 25000;
using BigEvent::cardOf;
using BigEvent::PunchesPerCard;
using BigEvent::Stages;

struct Event
{
    QTemporaryDir dir;
    QString generated() const { return dir.filePath(QStringLiteral("GENERATED")); }
    QString tables() const { return dir.filePath(QStringLiteral("EVENT")); }
    // The generated event's working files packed in own-file mode, as any reader of the format
    // may have written it.
    Event()
    {
        DocumentsFolder = dir.path();
        SettingsFolder = dir.path();
        packOwnFileEvent(
            generated(), [](TEventSettings &) {},
            [](const QString &base) { BigEvent::writeParts(base, Competitors); });
    }
};

Event &event()
{
    static Event e;
    return e;
}

// Opening an event as the event frame does, in table mode unless told otherwise: the event
// file unpacked (its competitor parts loaded into the tables, its table files copied, or read
// into working files), the files opened, the indexes built.
void openEvent(bool tables = true)
{
    ResetRecordStore();
    ResetEventFiles();
    useTables(tables);
    InstallEventTables();
    CurrentEventName = event().tables();
    if (!UnpackEventFile(CurrentEventName)) qFatal("cannot unpack the event");
    AssignWorkingFiles();
    if (!OpenEventFiles()) qFatal("cannot open the event");
    CreateAllIndexes();
    if (tables) ReindexTables();
}

void closeEvent()
{
    CloseAllIndexes();
    CloseEventFiles();
    DeleteWorkingFiles(event().tables());
}

// The event open in table mode for the look-ups.
void ensureOpen()
{
    if (EventFilesOpen() && CurrentEventName == event().tables()) return;
    QFile::remove(event().tables() + QStringLiteral(".QVR"));
    QFile::copy(
        event().generated() + QStringLiteral(".QVR"), event().tables() + QStringLiteral(".QVR"));
    openEvent();
}

} // namespace

static void BM_TablesOpenEvent(benchmark::State &state)
{
    Event &e = event();
    closeEvent();
    QFile::remove(e.tables() + QStringLiteral(".QVR"));
    QFile::copy(e.generated() + QStringLiteral(".QVR"), e.tables() + QStringLiteral(".QVR"));
    for (auto _ : state)
        openEvent();
    state.counters["punches"] = double(RecordCount(rkPunch));
    state.counters["splits"] = double(RecordCount(rkSplit));
}
BENCHMARK(BM_TablesOpenEvent)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Saving as the event frame does: the table files packed into the event file, the files
// reopened.
static void BM_TablesSaveEvent(benchmark::State &state)
{
    ensureOpen();
    for (auto _ : state) {
        if (!PackEventFile(CurrentEventName) || !OpenEventFiles())
            state.SkipWithError("save failed");
    }
    state.counters["MB"] = double(QFileInfo(EventFileName(CurrentEventName)).size()) / 1e6;
}
BENCHMARK(BM_TablesSaveEvent)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Opening the event file the save wrote.
static void BM_TablesReopenSavedEvent(benchmark::State &state)
{
    ensureOpen();
    if (!PackEventFile(CurrentEventName)) state.SkipWithError("save failed");
    closeEvent();
    for (auto _ : state)
        openEvent();
    if (RecordCount(rkPunch) != Competitors * Stages * PunchesPerCard
        || RecordCount(rkSplit) != Competitors * Stages * PunchesPerCard
        || RecordCount(rkRun) != Competitors * Stages || RecordCount(rkPerson) != Competitors)
        state.SkipWithError("records lost");
}
BENCHMARK(BM_TablesReopenSavedEvent)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// As the finish finds the run of a read-out card: the run table on its card index, the row
// read, the table back on its primary index.
static void BM_TablesRunByCard(benchmark::State &state)
{
    ensureOpen();
    std::mt19937 random(3);
    TMyTable &runs = RunTable();
    for (auto _ : state) {
        const int p = 1 + int(random() % Competitors);
        runs.SetIndexName(QStringLiteral("StageNoChipNo"));
        if (!runs.FindKey({3, cardOf(p), 0})) state.SkipWithError("run not found");
        ReadRunRow();
        runs.SetIndexName(QString());
        benchmark::DoNotOptimize(RunBuf.Id_Comp);
    }
}
BENCHMARK(BM_TablesRunByCard)->Unit(benchmark::kMicrosecond);

static void BM_TablesSeekPunch(benchmark::State &state)
{
    ensureOpen();
    std::mt19937 random(4);
    for (auto _ : state) {
        const int p = 1 + int(random() % Competitors);
        const int s = 1 + int(random() % Stages);
        const int n = 1 + int(random() % PunchesPerCard);
        if (SeekIndex(rkPunch, TPunches::MakeKey(s, cardOf(p), 0, n)) < 1)
            state.SkipWithError("punch not found");
        ReadCurrentRecord(rkPunch);
        benchmark::DoNotOptimize(PunchBuf.ContCode);
    }
}
BENCHMARK(BM_TablesSeekPunch)->Unit(benchmark::kMicrosecond);

static void BM_TablesSeekRun(benchmark::State &state)
{
    ensureOpen();
    std::mt19937 random(5);
    for (auto _ : state) {
        const int p = 1 + int(random() % Competitors);
        const int s = 1 + int(random() % Stages);
        if (SeekIndex(rkRun, TCasy::MakeKey(s, 0, p, 0)) < 1) state.SkipWithError("run not found");
        ReadCurrentRecord(rkRun);
        benchmark::DoNotOptimize(RunBuf.ChipNo);
    }
}
BENCHMARK(BM_TablesSeekRun)->Unit(benchmark::kMicrosecond);

// The split times of a run read in order, as a result list with splits reads them.
static void BM_TablesWalkSplitsOfRun(benchmark::State &state)
{
    ensureOpen();
    std::mt19937 random(6);
    for (auto _ : state) {
        const int32_t run = 1 + int32_t(random() % (Competitors * Stages));
        int n = 0;
        for (int32_t id = SeekIndex(rkSplit, TMezicasy::MakeKey(1, run, 1)); id > 0 && n < 20;
             id = NextRecord(rkSplit), ++n)
            ReadRecord(rkSplit);
        if (n != PunchesPerCard) state.SkipWithError("splits missing");
    }
}
BENCHMARK(BM_TablesWalkSplitsOfRun)->Unit(benchmark::kMicrosecond);

// A read-out card stored one record at a time, each write in the file at once. Every card is
// new, also over repetitions, and the event is closed after, so the cards added leave nothing
// behind for the next benchmark.
static void BM_TablesAppendCard(benchmark::State &state)
{
    ensureOpen();
    static int card = 9000000;
    for (auto _ : state) {
        ++card;
        for (int n = 1; n <= PunchesPerCard; ++n) {
            ClearRecord(rkPunch);
            PunchBuf.StageNo = 1;
            PunchBuf.ChipNo = card;
            PunchBuf.PunchNo = uint8_t(n);
            if (!AppendCurrentRecord(rkPunch)) state.SkipWithError("append failed");
        }
    }
    closeEvent();
}
BENCHMARK(BM_TablesAppendCard)->Unit(benchmark::kMillisecond)->Iterations(50);

// The table-mode event file opened in own-file mode: its tables read into working files. Last,
// as it leaves the event closed.
static void BM_OwnFilesOpenTablesEvent(benchmark::State &state)
{
    ensureOpen();
    if (!PackEventFile(CurrentEventName)) state.SkipWithError("save failed");
    closeEvent();
    for (auto _ : state)
        openEvent(false);
    if (RecordCount(rkPunch) != Competitors * Stages * PunchesPerCard
        || RecordCount(rkRun) != Competitors * Stages)
        state.SkipWithError("records lost");
    CloseAllIndexes();
    CloseEventFiles();
    DeleteWorkingFiles(event().tables());
}
BENCHMARK(BM_OwnFilesOpenTablesEvent)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    TableSortFolder sortFolder;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeEvent();
    return 0;
}
