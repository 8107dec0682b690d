// Opening a big event as the user waits for it: the event file checked and unpacked, the
// indexes built, the tables made ready and the place lists of the saved stage built, as the
// event frame's InitData and stage switch do. The event has 5 stages, 500 clubs and 50 classes;
// every run is finished with 20 punches and 20 split times, stored in the order the cards were
// read out (no order at all). Each opening starts from a fresh copy of the event file, saved
// either in own-file mode or in table mode, and is opened in either mode.
//
// Figures per opening: wall time, and the peak memory of the process during the opening, as a
// program that has made no other event would hold it.
#include "common/MyMessageDlg.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/Repeats.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

using namespace BigEvent;

// A figure of /proc/self/status in MB ("VmHWM:" the peak resident memory since the last reset,
// "VmRSS:" the resident memory now).
double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// What the process holds before it makes any event: a program that opens the event holds that
// much, and not what making the events of other benchmarks left behind.
double &baseMegabytes()
{
    static double base = 0;
    return base;
}

enum class Opened { Whole, RunsLost, Refused };

// One opening of a fresh copy of `file`, timed by `timed`, which runs what it is given; the
// peak memory of the opening goes into `peak`.
template<class Timed>
Opened openFreshCopy(
    Event &e, const QString &file, bool openInTables, int competitors, double &peak, Timed &&timed)
{
    QFile::remove(e.open() + Product::EventFileExt);
    QFile::copy(file + Product::EventFileExt, e.open() + Product::EventFileExt);
    // The user's event file lies on the disk already: the opening does not wait on the
    // writing of this copy (or of the event just made).
    ::sync();
    ResetRecordStore();
    InstallEventTables();
    ResetEventFiles();
    useTables(openInTables);
    CurrentEventName = e.open();
    HeadlessMainData main;
    // What making the event left free goes back to the system first: the peak is the
    // opening's own, whichever benchmark ran before.
    malloc_trim(0);
    resetPeak();
    const double before = statusMegabytes("VmRSS:");
    bool opened = false;
    timed([&] {
        opened = main.CanIInitData(CurrentEventName + Product::EventFileExt) && main.InitData();
    });
    // The opening's own growth on top of a fresh program, whatever ran before it.
    peak = std::max(peak, baseMegabytes() + statusMegabytes("VmHWM:") - before);
    const bool whole = opened && RecordCount(rkRun) == Stages * competitors;
    main.DoneData(false);
    CloseEventDatabase();
    // What closing wrote reaches the disk before the next opening, which would otherwise
    // wait on it and measure the close.
    ::sync();
    return whole ? Opened::Whole : opened ? Opened::RunsLost : Opened::Refused;
}

// Arguments: the file saved in table mode (1) or own-file mode (0), opened in table mode (1)
// or own-file mode (0), and the number of competitors.
void BM_OpenEvent(benchmark::State &state)
{
    const bool savedInTables = state.range(0) != 0;
    const bool openInTables = state.range(1) != 0;
    const int competitors = int(state.range(2));
    Event &e = event(competitors);
    const QString file = savedInTables ? e.tab() : e.own();
    double peak = 0;
    // The first opening of each way and size warms up and is not timed (its memory counts): a
    // virtual machine that hands memory left unused for a while back to its host makes the first
    // opening to need more of it than the one before wait for the host to give it back, up to
    // twice as long as the openings after it, which do the same work.
    static std::set<std::tuple<bool, bool, int>> warmed;
    if (warmed.insert({savedInTables, openInTables, competitors}).second)
        openFreshCopy(e, file, openInTables, competitors, peak, [](const auto &open) { open(); });
    for (auto _ : state) {
        state.PauseTiming();
        const Opened opened
            = openFreshCopy(e, file, openInTables, competitors, peak, [&state](const auto &open) {
                  state.ResumeTiming();
                  open();
                  state.PauseTiming();
              });
        if (opened != Opened::Whole) {
            state.SkipWithError(opened == Opened::RunsLost ? "runs lost" : "cannot open the event");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
}

void openArguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"savedInTables", "openInTables", "competitors"});
    // The sizes of one way of opening run one after the other, so the growth from one size to
    // the next is measured on the machine as it is at that moment.
    for (const auto &[savedInTables, openInTables] : {
             std::pair {0, 0}, // own files
             std::pair {1, 1}, // tables
             std::pair {0, 1}, // own-file event opened in table mode
             std::pair {1, 0}, // table event opened in own-file mode
         }) {
        for (int competitors : {2500, 25000, 60000})
            b->Args({savedInTables, openInTables, competitors});
    }
}
BENCHMARK(BM_OpenEvent)
    ->Apply(openArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    // Five openings of each: one disturbed by the machine (another process, the disk settling
    // after the event was made) moves the median less than among three.
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest)
    ->ComputeStatistics("max", Slowest)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    TableSortFolder sortFolder;
    QCoreApplication app(argc, argv);
    AutoAnswerDialogs = true;
    InstallEventTables();
    baseMegabytes() = statusMegabytes("VmRSS:");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
