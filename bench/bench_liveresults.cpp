// Live results at a control on the big event of the opening benchmark (25,000 competitors, 50
// classes of 500, every run with 20 split times) opened on stage 3, in own-file or table mode:
// opening a window on one class (the initial fill walks the stage's runs), and one split record
// shown in it (the run, its splits, person and club read, the line placed, the table re-read).
//
// And a busy finish on a LAN: one event shared in LAN mode by this process, which plays a finish
// station reading 10 cards a second for 30 s (the splits and the run of each written, then its
// finish record sent) and the application server beside it with its radio reader (a radio
// control record per card), and by 30 other processes of this program, each a live-results
// screen with five windows fed by its network client, the split timer and the network refresh.
// Measured: how long after its card each record is shown in its window, the station's rate (also
// alone, which is what the event's folder lets it write), and the longest stall of the clients'
// event loops; a figure that misses what a busy finish needs is reported as an error. The event
// lies in the system's temporary folder (TMPDIR).
#include "app/MainData.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "finish/FinishLane.h"
#include "finish/SplitSender.h"
#include "net/AppSrv.h"
#include "net/LiveResults.h"
#include "net/SplitClient.h"
#include "net/ui/ShowSplits.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/FailWithFigures.h"
#include "support/FreePort.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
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

constexpr int Runners = 2000;
constexpr int Classes = 4;
constexpr int Clubs = 40;
// Controls 31..36, the finish 21 at position 7; the radio control 33 at position 3.
constexpr int Controls = 6;
constexpr int FinishPosition = Controls + 1;
constexpr int RadioPosition = 3;
constexpr int RadioCode = 33;
// 30 s of finish at 10 cards a second.
constexpr int Cards = 300;
constexpr int CardEveryMs = 100;

// What a busy finish needs: every record shown within a second of its card, the station's
// pace kept (the whole finish at most 2 % late), and no client's event loop held 100 ms or more
// on the clock the spectators see (the share of it spent waiting for a processor that the other
// processes of this one computer took is reported beside it).
constexpr qint64 ShownWithinMs = 1000;
constexpr double KeptCardsPerSecond = 1000.0 / CardEveryMs * 0.98;
constexpr qint64 LongestStallMs = 100;

// Milliseconds on the monotonic clock, which every process on this computer shares.
qint64 clockMs()
{
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

// Milliseconds the calling thread has waited for a processor while it could run (0 where the
// system does not count them). The benchmark plays 31 computers on one: a client that waits for
// a processor the others hold would have had its own one on the LAN.
qint64 processorWaitMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    return stat.readAll().split(' ').value(1).toLongLong() / 1000000;
}

// Runs the event loop for `ms`, asleep while nothing happens.
void serveFor(qint64 ms)
{
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The station's user: every box is counted and answered as the first button, which for the
// question after a third wait for a locked table means trying again. A box stops a real station
// until someone answers it.
class BoxCounter : public TDialogUi
{
public:
    int boxes = 0;
    BoxCounter()
    {
        AutoAnswerDialogs = false;
        SetDialogUi(this);
    }
    ~BoxCounter() override
    {
        SetDialogUi(nullptr);
        AutoAnswerDialogs = true;
    }
    TModalResult ShowMessageBox(const QString &, TMsgDlgType, TMsgDlgButtons buttons, int) override
    {
        ++boxes;
        return AutoAnswer(buttons);
    }
    bool ShowInputQuery(const QString &, const QString &, QString &) override { return false; }
};

// A run in the order of the cards, with its running time (minutes.seconds).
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
        for (int p = 1; p <= Runners; ++p) {
            ClearRecord(rkPerson);
            PersonBuf.Name = QStringLiteral("Žďárský Řehoř %1").arg(p);
            PersonBuf.Id_Club = uint16_t(1 + p % Clubs);
            persons.add();
        }
    }
    PartWriter runs(base, rkRun);
    for (int p = 1; p <= Runners; ++p) {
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
    QTemporaryDir dir;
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
        const qint64 now = clockMs();
        for (const TLiveEntry &e : std::as_const(Entries)) {
            if (seen.contains(e.RunId)) continue;
            seen.insert(e.RunId);
            if (shown) shown->emplace_back(e.RunId, now);
        }
    }
};

// One client process, as the main window of a live-results screen runs it: five windows (each
// class at the finish, class 1 at the radio control), the network client, the split timer and
// the network refresh of the tables, and a heartbeat that measures the event loop. Ends when
// the server goes away, writing "<run> <ms>" per shown record, "stall <ms>" and "own <ms>" to
// `out`.
int runClient(const QString &base, int port, const QString &out)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_liveresults";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Bringing a window forward is all the offscreen platform warns about, once per record.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.contains(QLatin1String("does not support raise()")))
                previous(type, context, text);
        });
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
    int refreshTick = 1;
    QTimer refresh;
    refresh.setInterval(StartupOptions.RefreshTime);
    QObject::connect(&refresh, &QTimer::timeout, [&refreshTick] {
        if (!LiveSplitBusy) RefreshTablesTick(refreshTick, StartupOptions.SpeakerClient);
    });
    refresh.start();

    // The longest gap between two beats of 10 ms, whole and without the time this process
    // waited for a processor while other processes had them all.
    qint64 stall = 0;
    qint64 ownStall = 0;
    QElapsedTimer beat;
    qint64 waitedBefore = 0;
    QTimer heart;
    heart.setInterval(10);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const qint64 waited = processorWaitMs();
        if (beat.isValid()) {
            const qint64 gap = beat.elapsed() - 10;
            stall = std::max(stall, gap);
            ownStall = std::max(ownStall, gap - (waited - waitedBefore));
        }
        waitedBefore = waited;
        beat.start();
    });

    TSplitClient client;
    QObject::connect(&client, &TSplitClient::Connected, [&heart] { heart.start(); });
    QObject::connect(&client, &TSplitClient::Disconnected, [&] {
        heart.stop();
        QFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray text;
            for (const auto &[run, at] : shown)
                text += QByteArray::number(run) + ' ' + QByteArray::number(at) + '\n';
            text += "stall " + QByteArray::number(stall) + '\n';
            text += "own " + QByteArray::number(ownStall) + '\n';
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

// The finish station reads a card: the splits and the run written to the shared event, then
// its finish record sent to the server; the server's radio reader relays the runner's radio
// control. Answers the milliseconds the writes took.
qint64 readCard(const Card &card, TFinishServerLink &link)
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
    SendSplitToServer(card.Run, RadioPosition, RadioCode);
    link.Send(BuildFinishFrame(card.Run));
    link.Socket().flush();
    return took;
}

struct Figures
{
    std::vector<qint64> latencies;
    // From the finish record sent to the line shown: the network, the split timer and the window.
    std::vector<qint64> afterSent;
    std::vector<qint64> stalls;
    std::vector<qint64> ownStalls;
    int missing = 0;
};

// Reads what each client wrote: when each record was shown after its card was due.
bool readClients(const Event &e, int clients, const QHash<int32_t, qint64> &dueAt,
    const QHash<int32_t, qint64> &sentAt, int expected, Figures &f)
{
    for (int n = 0; n < clients; ++n) {
        QFile file(e.dir.filePath(QStringLiteral("client%1.txt").arg(n)));
        if (!file.open(QIODevice::ReadOnly)) return false;
        int shown = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2) continue;
            if (parts[0] == "stall") {
                f.stalls.push_back(parts[1].toLongLong());
                continue;
            }
            if (parts[0] == "own") {
                f.ownStalls.push_back(parts[1].toLongLong());
                continue;
            }
            ++shown;
            f.latencies.push_back(parts[1].toLongLong() - dueAt.value(parts[0].toInt()));
            f.afterSent.push_back(parts[1].toLongLong() - sentAt.value(parts[0].toInt()));
        }
        f.missing += expected - shown;
    }
    std::sort(f.latencies.begin(), f.latencies.end());
    std::sort(f.afterSent.begin(), f.afterSent.end());
    std::sort(f.stalls.begin(), f.stalls.end());
    std::sort(f.ownStalls.begin(), f.ownStalls.end());
    return true;
}

double quantile(const std::vector<qint64> &v, double q)
{
    return v.empty() ? 0.0 : double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]);
}

double largest(const std::vector<qint64> &v)
{
    return v.empty() ? 0.0 : double(v.back());
}

} // namespace Lan

// Argument: the live clients; without any, the station alone shows what the event's folder lets
// it write.
void BM_BusyFinishWithLiveClients(benchmark::State &state)
{
    using namespace Lan;
    const int clients = int(state.range(0));
    for (auto _ : state) {
        Event e;
        HeadlessMainData main;
        if (!openShared(e.lan(), main)) {
            state.SkipWithError("cannot open the event in LAN mode");
            return;
        }
        const auto close = [&main] {
            main.DoneData(false);
            CloseEventDatabase();
            NetworkMode = false;
        };
        // The application server shares the finish station's computer, as at a small finish.
        TAppServer server;
        if (!StartOnFreePort(server)) {
            state.SkipWithError("no port for the server");
            close();
            return;
        }
        std::vector<std::unique_ptr<QProcess>> screens;
        for (int n = 0; n < clients; ++n) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--live-client"), e.lan(), QString::number(server.Port()),
                    e.dir.filePath(QStringLiteral("client%1.txt").arg(n))});
            screens.push_back(std::move(p));
        }
        TFinishServerLink link;
        link.Connect(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        QElapsedTimer wait;
        wait.start();
        while (
            (server.ConnectionCount() < clients + 1 || !link.Active()) && wait.elapsed() < 120000)
            serveFor(50);
        if (server.ConnectionCount() < clients + 1 || !link.Active()) {
            state.SkipWithError("the clients or the station did not connect");
            server.Stop();
            for (auto &p : screens)
                p->waitForFinished(60000);
            close();
            return;
        }

        std::vector<Card> cards;
        std::mt19937 random(7);
        std::vector<int32_t> runs(Runners);
        std::iota(runs.begin(), runs.end(), 1);
        std::shuffle(runs.begin(), runs.end(), random);
        for (int n = 0; n < Cards; ++n) {
            const int32_t run = runs[size_t(n)];
            // Whole seconds, so equal times occur.
            cards.push_back(
                {run, 1 + run % Classes, MinutesToMinSec(40 + int(random() % 1800) / 60.0)});
        }
        // A write that finds a table held by a reader waits 0.3 s and logs a line in the data
        // folder; the clients write nothing.
        QDir(e.dir.path()).mkpath(QFileInfo(GetDataFolder()).fileName());
        const QString waitLog = GetDataFolder() + QStringLiteral("/COLISION.LOG");
        BoxCounter user;
        QHash<int32_t, qint64> dueAt;
        QHash<int32_t, qint64> sentAt;
        std::vector<qint64> writes;
        qint64 late = 0;
        const qint64 start = clockMs();
        for (int n = 0; n < Cards; ++n) {
            // Card n is read at n x 100 ms, or at once when the station is behind.
            const qint64 due = start + qint64(n) * CardEveryMs;
            serveFor(due - clockMs());
            late = std::max(late, clockMs() - due);
            dueAt.insert(cards[size_t(n)].Run, due);
            writes.push_back(readCard(cards[size_t(n)], link));
            sentAt.insert(cards[size_t(n)].Run, clockMs());
            QCoreApplication::processEvents();
        }
        const double seconds = double(clockMs() - start) / 1000.0;
        // Two seconds for the last records, then the clients end with the server.
        serveFor(2000);
        server.Stop();
        for (auto &p : screens)
            p->waitForFinished(60000);

        // Every card at the finish, and class 1's cards at the radio control too.
        const int expected = Cards
            + int(std::count_if(
                cards.begin(), cards.end(), [](const Card &c) { return c.Class == 1; }));
        Figures f;
        if (!readClients(e, clients, dueAt, sentAt, expected, f)) {
            state.SkipWithError("a client wrote no results");
            close();
            return;
        }
        std::sort(writes.begin(), writes.end());
        const double rate = Cards / seconds;
        state.counters["station_cards_per_s"] = rate;
        state.counters["station_late_ms_max"] = double(late);
        state.counters["station_write_ms_p50"] = quantile(writes, 0.5);
        state.counters["station_write_ms_max"] = largest(writes);
        QFile waits(waitLog);
        state.counters["station_lock_waits"]
            = waits.open(QIODevice::ReadOnly) ? double(waits.readAll().count('\n')) : 0.0;
        state.counters["station_boxes"] = double(user.boxes);
        QStringList missed;
        if (rate < KeptCardsPerSecond) missed << QStringLiteral("the station fell behind");
        if (user.boxes > 0) missed << QStringLiteral("the station asked its user");
        if (clients > 0) {
            state.counters["records_shown"] = double(f.latencies.size());
            state.counters["records_missing"] = double(f.missing);
            state.counters["shown_after_ms_p50"] = quantile(f.latencies, 0.5);
            state.counters["shown_after_ms_p99"] = quantile(f.latencies, 0.99);
            state.counters["shown_after_ms_max"] = largest(f.latencies);
            state.counters["shown_after_sent_ms_max"] = largest(f.afterSent);
            state.counters["client_stall_ms_median"] = quantile(f.stalls, 0.5);
            state.counters["client_stall_ms_max"] = largest(f.stalls);
            state.counters["client_own_stall_ms_max"] = largest(f.ownStalls);
            if (f.missing != 0) missed << QStringLiteral("records not shown");
            if (largest(f.latencies) > double(ShownWithinMs))
                missed << QStringLiteral("a record shown after 1 s");
            if (largest(f.stalls) >= double(LongestStallMs))
                missed << QStringLiteral("a client stalled");
        }
        close();
        if (!missed.isEmpty()) FailWithFigures(state, missed.join(QStringLiteral(", ")));
    }
}
BENCHMARK(BM_BusyFinishWithLiveClients)
    ->ArgNames({"clients"})
    ->Arg(0)
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--live-client") == 0) {
        TableSortFolder sortFolder;
        return Lan::runClient(
            QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    return RunEventBenchmarks(argc, argv);
}
