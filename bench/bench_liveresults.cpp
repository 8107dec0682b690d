// Live results at a control on the big event of the opening benchmark (25,000 competitors, 50
// classes of 500, every run with 20 split times) opened on stage 3, in own-file or table mode:
// opening a window on one class (the initial fill walks the stage's runs), and one split record
// shown in it (the run, its splits, person and club read, the line placed, the table re-read).
//
// And a busy finish on a LAN: one event shared in LAN mode by this process, which plays the
// application server and a finish station writing 10 cards a second (the splits and the run of
// each, then a finish record and a radio-control record relayed to every client), and by 30
// other processes of this program, each a live-results screen with five windows fed by its
// network client and the split timer. Measured: how long after its card each record is shown
// in its window, the station's rate, and the longest stall of the clients' event loops.
#include "common/MyMessageDlg.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "net/AppSrv.h"
#include "net/LiveResults.h"
#include "net/SplitClient.h"
#include "net/ui/ShowSplits.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <numeric>
#include <random>
#include <time.h>
#include <vector>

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

// ---- A busy finish with live-results screens on the LAN

namespace Lan {

constexpr int Competitors = 2000;
constexpr int Classes = 4;
constexpr int Clubs = 40;
// Controls 31..36, the finish 21 at position 7; the radio control 33 at position 3.
constexpr int Controls = 6;
constexpr int FinishPosition = Controls + 1;
constexpr int RadioPosition = 3;
constexpr int RadioCode = 33;
constexpr int Clients = 30;
constexpr int Cards = 300;
constexpr int CardEveryMs = 100;

// Milliseconds on the system's monotonic clock, which every process of the machine shares.
qint64 monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Milliseconds of processor time this process has taken.
qint64 processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The runs in the order of their cards, with their running times (minutes.seconds).
struct Card
{
    int32_t Run = 0;
    int32_t Class = 0;
    TMinSec Time = 0;
};

void writeParts(const QString &base)
{
    {
        PartWriter courses(base, rkCourse);
        InitCourseBuffer();
        CourseBuf.Stage = 1;
        CourseBuf.Name = QStringLiteral("A");
        CourseBuf.Legs = 1;
        for (int n = 1; n <= Controls; ++n)
            CourseBuf.Code[size_t(n)][1] = uint16_t(30 + n);
        CourseBuf.Code[FinishPosition][1] = 21;
        CourseBuf.LastPosition = Controls;
        CourseBuf.Controls = Controls;
        courses.add();
    }
    {
        PartWriter classes(base, rkClass);
        for (int c = 1; c <= Classes; ++c) {
            InitClassBuffer();
            ClassBuf.Name = QStringLiteral("K%1").arg(c);
            ClassBuf.Course[1] = 1;
            classes.add();
        }
    }
    {
        PartWriter clubs(base, rkClub);
        for (int c = 1; c <= Clubs; ++c) {
            ClearRecord(rkClub);
            ClubBuf.ShortName = QStringLiteral("K%1").arg(c, 2, 10, QLatin1Char('0'));
            ClubBuf.Name = QStringLiteral("Klub %1").arg(c);
            clubs.add();
        }
    }
    {
        PartWriter persons(base, rkPerson);
        for (int p = 1; p <= Competitors; ++p) {
            ClearRecord(rkPerson);
            PersonBuf.Name = QStringLiteral("Žďárský Řehoř %1").arg(p);
            PersonBuf.Id_Club = uint16_t(1 + p % Clubs);
            persons.add();
        }
    }
    PartWriter runs(base, rkRun);
    for (int p = 1; p <= Competitors; ++p) {
        ClearRecord(rkRun);
        RunBuf.StageNo = 1;
        RunBuf.Id_Comp = uint16_t(p);
        RunBuf.Id_Categ = uint16_t(1 + p % Classes);
        RunBuf.Run = true;
        RunBuf.StartNo = QString::number(p);
        RunBuf.StartTime = {int16_t(p % 120), 0, 0};
        RunBuf.RunTime = NoTime;
        RunBuf.FinishTime = NoTime;
        runs.add();
    }
}

// The event in table mode, packed once, in a folder that is also the documents and settings
// folder of every process.
struct Event
{
    // TRELKIN_BENCH_FOLDER puts it on another file system (a RAM disk, a network share).
    QTemporaryDir dir {qEnvironmentVariableIsEmpty("TRELKIN_BENCH_FOLDER")
            ? QDir::tempPath() + QStringLiteral("/bench-lan-XXXXXX")
            : qEnvironmentVariable("TRELKIN_BENCH_FOLDER") + QStringLiteral("/bench-lan-XXXXXX")};
    QString own() const { return dir.filePath(QStringLiteral("OWN")); }
    QString lan() const { return dir.filePath(QStringLiteral("LAN")); }

    Event()
    {
        DocumentsFolder = dir.path();
        SettingsFolder = dir.path();
        packOwnFileEvent(
            own(),
            [](TEventSettings &s) {
                s.StageCount = 1;
                s.MinDisplaySeconds = 4;
                CurrentStage = 1;
            },
            [](const QString &base) { writeParts(base); });
        QFile::copy(own() + Product::EventFileExt, lan() + Product::EventFileExt);
        useTables(true);
        HeadlessMainData main;
        CurrentEventName = lan();
        if (!main.InitData() || !main.SaveData(lan())) qFatal("cannot save the event in tables");
        main.DoneData(false);
        CloseEventDatabase();
    }
};

// Opens the shared event in LAN mode: the first process unpacks it, the others find its
// working files.
bool openShared(const QString &base, HeadlessMainData &main)
{
    ResetRecordStore();
    InstallEventTables();
    ResetEventFiles();
    NetworkMode = true;
    useTables(true);
    CurrentEventName = base;
    if (!main.InitData()) return false;
    CurrentStage = 1;
    return true;
}

// A live-results window that notes when each run first appears in it.
class TimedWindow : public TFShowSplits
{
public:
    using TFShowSplits::TFShowSplits;
    std::vector<std::pair<int32_t, qint64>> *shown = nullptr;
    QSet<int32_t> seen;

protected:
    void LinesChanged() override
    {
        TFShowSplits::LinesChanged();
        const qint64 now = monotonicMs();
        for (const TLiveEntry &e : std::as_const(Entries)) {
            if (seen.contains(e.RunId)) continue;
            seen.insert(e.RunId);
            if (shown) shown->emplace_back(e.RunId, now);
        }
    }
};

// One client process: five windows (each class at the finish, class 1 at the radio control),
// the network client and the split timer, and a heartbeat that measures the event loop. Ends
// when the server goes away, writing "<run> <ms>" per shown record and "stall <ms>" to `out`.
int runClient(const QString &base, int port, const QString &out)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen windows cannot be raised, and would say so for every record.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { });
    int argc = 1;
    char name[] = "bench_liveresults";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    AutoAnswerDialogs = true;
    DocumentsFolder = QFileInfo(base).path();
    SettingsFolder = DocumentsFolder;
    HeadlessMainData main;
    if (!openShared(base, main)) return 2;
    SetLiveBeep(nullptr);

    std::vector<std::pair<int32_t, qint64>> shown;
    std::vector<std::unique_ptr<TimedWindow>> windows;
    for (int c = 0; c <= Classes; ++c) {
        TLiveRequest r;
        r.ClassId = c == 0 ? 1 : c;
        r.ControlOrder = c == 0 ? RadioPosition : FinishPosition;
        r.PreviousOrder = r.ControlOrder;
        auto w = std::make_unique<TimedWindow>(r);
        for (const TLiveEntry &e : std::as_const(w->Entries))
            w->seen.insert(e.RunId);
        w->shown = &shown;
        w->show();
        windows.push_back(std::move(w));
    }
    SetLiveSplitDisplay(LiveResultsDisplay());

    QTimer tick;
    tick.setInterval(SplitTickInterval);
    QObject::connect(&tick, &QTimer::timeout, [&tick] {
        const int next = TimerSplitsTick();
        if (next > 0) tick.setInterval(next);
    });
    tick.start();
    // The longest gap between two beats, and the most processor time the process took within
    // one gap: the 30 clients share the few processors of this machine, where each screen of a
    // LAN has its own, so the gap holds time spent waiting for a processor as well.
    qint64 stall = 0;
    qint64 busy = 0;
    qint64 cpuAtBeat = 0;
    QElapsedTimer beat;
    QTimer heart;
    heart.setInterval(10);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const qint64 cpu = processCpuMs();
        if (beat.isValid()) {
            stall = std::max(stall, beat.elapsed() - 10);
            busy = std::max(busy, cpu - cpuAtBeat);
        }
        cpuAtBeat = cpu;
        beat.start();
    });

    TSplitClient client;
    // Measured once the windows have been drawn the first time (fonts loaded), as the station
    // starts only when every client is connected.
    QObject::connect(&client, &TSplitClient::Connected,
        [&heart] { QTimer::singleShot(1000, &heart, qOverload<>(&QTimer::start)); });
    QObject::connect(&client, &TSplitClient::Disconnected, [&] {
        // What arrived before the end is still shown.
        TimerSplitsTick();
        QFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray text;
            for (const auto &[run, at] : shown)
                text += QByteArray::number(run) + ' ' + QByteArray::number(at) + '\n';
            text += "stall " + QByteArray::number(stall) + '\n';
            text += "busy " + QByteArray::number(busy) + '\n';
            file.write(text);
        }
        app.quit();
    });
    client.Connect(QStringLiteral("127.0.0.1:%1").arg(port));
    const int code = app.exec();
    SetLiveSplitDisplay(nullptr);
    windows.clear();
    main.DoneData(false);
    CloseEventDatabase();
    return code;
}

// The finish station: the splits and the run of one card, then its two records relayed.
// Answers the milliseconds the writes took.
qint64 writeCard(const Card &card, TAppServer &server)
{
    QElapsedTimer clock;
    clock.start();
    for (int position = 1; position <= FinishPosition; ++position) {
        const TMinSec at = MinutesToMinSec(MinSecToMinutes(card.Time) * position / FinishPosition);
        StoreSplit(1, card.Run, position, at, 0);
    }
    if (GetRecordById(rkRun, card.Run)) {
        RunBuf.RunTime = MinSecToPacked(card.Time);
        RunBuf.FinishTime = MinSecToPacked(AddMinSec(PackedToMinSec(RunBuf.StartTime), card.Time));
        WriteRecord(rkRun);
    }
    const qint64 took = clock.elapsed();
    server.BroadcastSplit(card.Run, RadioPosition, RadioCode);
    server.BroadcastSplit(card.Run, FinishPosition, 21);
    return took;
}

} // namespace Lan

void BM_BusyFinishWithLiveClients(benchmark::State &state)
{
    using namespace Lan;
    for (auto _ : state) {
        Event e;
        HeadlessMainData main;
        if (!openShared(e.lan(), main)) {
            state.SkipWithError("cannot open the event in LAN mode");
            return;
        }
        TAppServer server;
        for (int port = 18890; port < 18990 && !server.Active(); ++port)
            server.Start(port);
        if (!server.Active()) {
            state.SkipWithError("no port for the server");
            return;
        }
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int n = 0; n < Clients; ++n) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--live-client"), e.lan(), QString::number(server.Port()),
                    e.dir.filePath(QStringLiteral("client%1.txt").arg(n))});
            clients.push_back(std::move(p));
        }
        QElapsedTimer wait;
        wait.start();
        while (server.ConnectionCount() < Clients && wait.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (server.ConnectionCount() < Clients) {
            state.SkipWithError("the clients did not connect");
            return;
        }

        std::vector<Card> cards;
        std::mt19937 random(7);
        std::vector<int32_t> runs(Lan::Competitors);
        std::iota(runs.begin(), runs.end(), 1);
        std::shuffle(runs.begin(), runs.end(), random);
        for (int n = 0; n < Cards; ++n) {
            const int32_t run = runs[size_t(n)];
            // Whole seconds, so equal times occur.
            cards.push_back({run, 1 + run % Classes,
                MinutesToMinSec(40 + int(random() % 1800) / 60.0)});
        }
        QHash<int32_t, qint64> sentAt;
        std::vector<qint64> writes;
        QElapsedTimer run;
        run.start();
        for (int n = 0; n < Cards; ++n) {
            // Paced as a finish: card n is due at n x 100 ms; a late one goes at once.
            while (run.elapsed() < qint64(n) * CardEveryMs) {
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
            writes.push_back(writeCard(cards[size_t(n)], server));
            sentAt.insert(cards[size_t(n)].Run, monotonicMs());
            QCoreApplication::processEvents();
        }
        const double seconds = run.elapsed() / 1000.0;
        // Two seconds for the last records, then the clients end with the server.
        wait.restart();
        while (wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        server.Stop();
        for (auto &p : clients)
            p->waitForFinished(60000);

        std::vector<qint64> latencies;
        std::vector<qint64> stalls;
        std::vector<qint64> busy;
        int missing = 0;
        for (int n = 0; n < Clients; ++n) {
            QFile f(e.dir.filePath(QStringLiteral("client%1.txt").arg(n)));
            if (!f.open(QIODevice::ReadOnly)) {
                state.SkipWithError("a client wrote no results");
                return;
            }
            int shown = 0;
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 2) continue;
                if (parts[0] == "stall") {
                    stalls.push_back(parts[1].toLongLong());
                    continue;
                }
                if (parts[0] == "busy") {
                    busy.push_back(parts[1].toLongLong());
                    continue;
                }
                ++shown;
                latencies.push_back(parts[1].toLongLong() - sentAt.value(parts[0].toInt()));
            }
            // Every card at the finish, and class 1's cards at the radio control too.
            const int expected = Cards
                + int(std::count_if(cards.begin(), cards.end(),
                    [](const Card &c) { return c.Class == 1; }));
            missing += expected - shown;
        }
        std::sort(latencies.begin(), latencies.end());
        std::sort(stalls.begin(), stalls.end());
        std::sort(busy.begin(), busy.end());
        std::sort(writes.begin(), writes.end());
        const auto at = [](const std::vector<qint64> &v, double q) {
            return v.empty() ? 0.0 : double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]);
        };
        state.counters["records_shown"] = double(latencies.size());
        state.counters["records_missing"] = double(missing);
        state.counters["shown_after_ms_p50"] = at(latencies, 0.5);
        state.counters["shown_after_ms_p99"] = at(latencies, 0.99);
        state.counters["shown_after_ms_max"] = latencies.empty() ? 0.0 : double(latencies.back());
        state.counters["station_cards_per_s"] = Cards / seconds;
        state.counters["station_write_ms_p50"] = at(writes, 0.5);
        state.counters["station_write_ms_max"] = writes.empty() ? 0.0 : double(writes.back());
        state.counters["client_stall_ms_median"] = at(stalls, 0.5);
        state.counters["client_stall_ms_max"] = stalls.empty() ? 0.0 : double(stalls.back());
        state.counters["client_busy_ms_max"] = busy.empty() ? 0.0 : double(busy.back());
        state.counters["client_busy_ms_median"] = at(busy, 0.5);
        main.DoneData(false);
        CloseEventDatabase();
        NetworkMode = false;
    }
}
BENCHMARK(BM_BusyFinishWithLiveClients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--live-client") == 0) {
        TableSortFolder sortFolder;
        return Lan::runClient(QString::fromLocal8Bit(argv[2]), atoi(argv[3]),
            QString::fromLocal8Bit(argv[4]));
    }
    return RunEventBenchmarks(argc, argv);
}
