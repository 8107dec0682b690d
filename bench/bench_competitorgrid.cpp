// The competitor grid of a big event: 25,000 competitors in 500 clubs and 40 classes over 5
// stages, opened as the event frame opens it, in table mode (argument 1) or own-file mode (0).
// What the user waits for: the rows listed for the window (by id, by name, one class on the
// drawing page) and one screenful of cells painted.
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/Index.h"
#include "entries/CompetitorRows.h"
#include "platform/Folders.h"
#include "support/EventFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int Competitors = 25000;
constexpr int Clubs = 500;
constexpr int Classes = 40;
constexpr int Stages = 5;
constexpr int ScreenRows = 30;

class Window : public TCompetitorsWindowUi
{
public:
    int filter = FilterAll;
    int sort = 0;
    int listed = 0;
    int FilterKind() const override { return filter; }
    int SortOrder() const override { return sort; }
    QString ClassComboText() const override { return QStringLiteral("K7"); }
    QString GroupComboText() const override { return QString(); }
    QString ClubComboText() const override { return QString(); }
    int PageState() const override { return PageEntries; }
    int ListedCount() const override { return listed; }
    void SetListedCount(int count) override { listed = count; }
    void ShowClassDrawSettings() override { }
    void LoadClubCombo() override { }
};

void generateEvent(const QString &base)
{
    std::mt19937 random(7);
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
            ClubBuf.ShortName = QStringLiteral("C%1").arg(c);
            clubs.add();
        }
    }
    {
        PartWriter persons(base, rkPerson);
        for (int p = 1; p <= Competitors; ++p) {
            InitPersonBuffer();
            PersonBuf.Name = QStringLiteral("Competitor %1").arg(int(random() % 100000));
            PersonBuf.NatCode = QStringLiteral("ABC%1").arg(p);
            PersonBuf.Id_Club = uint16_t(1 + random() % Clubs);
            persons.add();
        }
    }
    PartWriter runs(base, rkRun);
    for (int s = 1; s <= Stages; ++s) {
        for (int p = 1; p <= Competitors; ++p) {
            InitRunBuffer();
            RunBuf.StageNo = uint16_t(s);
            RunBuf.Id_Comp = uint16_t(p);
            RunBuf.Id_Categ = uint16_t(1 + p % Classes);
            RunBuf.ChipNo = 2000000 + p;
            RunBuf.StartTime = {int16_t(p % 180), 0, 0};
            runs.add();
        }
    }
}

struct Event
{
    QTemporaryDir dir;
    QString name() const { return dir.filePath(QStringLiteral("GRID")); }
    Event()
    {
        // Logs and working files of the run stay in the event's own folder.
        DocumentsFolder = dir.path();
        SettingsFolder = dir.path();
        packOwnFileEvent(
            name(),
            [](TEventSettings &s) {
                s.StageCount = Stages;
                s.VisibleColumns = 2147483647;
            },
            generateEvent);
    }
};

Event &event()
{
    static Event e;
    return e;
}

int openMode = -1;

// The event open in the mode asked for, as the event frame opens it.
void ensureOpen(bool tables)
{
    const QString name = event().name();
    if (openMode == int(tables)) return;
    if (openMode >= 0) {
        CloseAllIndexes();
        CloseEventFiles();
        DeleteWorkingFiles(name);
    }
    ResetRecordStore();
    ResetEventFiles();
    useTables(tables);
    InstallEventTables();
    CurrentEventName = name;
    if (!UnpackEventFile(name)) qFatal("cannot unpack the event");
    AssignWorkingFiles();
    if (!OpenEventFiles()) qFatal("cannot open the event");
    CreateAllIndexes();
    if (tables) ReindexTables();
    EventSettingsBuf.StageCount = Stages;
    EventSettingsBuf.VisibleColumns = 2147483647;
    CurrentStage = 3;
    openMode = int(tables);
}

void fill(benchmark::State &state, int filter, int sort)
{
    ensureOpen(state.range(0) != 0);
    Window window;
    window.filter = filter;
    window.sort = sort;
    TCompetitorRows rows(false, &window);
    rows.SetupColumns(filter == FilterClass ? ColumnsDrawing : ColumnsEntries);
    for (auto _ : state)
        rows.Fill(0);
    state.counters["rows"] = rows.Count();
}

} // namespace

static void BM_GridFillById(benchmark::State &state)
{
    fill(state, FilterAll, 0);
}
BENCHMARK(BM_GridFillById)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_GridFillByName(benchmark::State &state)
{
    fill(state, FilterAll, 3);
}
BENCHMARK(BM_GridFillByName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drawing page: one class by start time.
static void BM_GridFillClass(benchmark::State &state)
{
    fill(state, FilterClass, 1);
}
BENCHMARK(BM_GridFillClass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One screenful of the entries page painted, in the middle of the list.
static void BM_GridPaintScreen(benchmark::State &state)
{
    ensureOpen(state.range(0) != 0);
    TCompetitorRows rows(false);
    rows.SetupColumns(ColumnsEntries);
    rows.Fill(0);
    const int top = rows.Count() / 2;
    for (auto _ : state) {
        for (int row = top; row < top + ScreenRows; ++row) {
            for (int col = 0; col < rows.ColCount(); ++col)
                benchmark::DoNotOptimize(rows.CellText(col, row));
        }
    }
}
BENCHMARK(BM_GridPaintScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    TableSortFolder sortFolder;
    // The table engine runs on Qt Sql, which wants an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (openMode >= 0) {
        CloseAllIndexes();
        CloseEventFiles();
        DeleteWorkingFiles(event().name());
    }
    return 0;
}
