// An OE2003 result export of 5,000 runners in 20 classes, each on its course of 20 controls,
// from 200 clubs, imported into an empty event in own-file or table mode: the whole file read
// and checked, then classes, courses, clubs, competitors, runs, splits and punches written and
// the split places computed. The goal is under 5 seconds in either mode.
//
// A WOC 2008 punch file of 5,000 runners in the same 20 classes, every 33rd card missing a
// control, into an event that checks the start station as a new one does: each card is
// evaluated as at the finish, and the import must ask nothing but say at its end what it
// added (the benchmark fails on any other box).
#include "analysis/ResultImports.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "support/EventFrame.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Runners = 5000;
constexpr int Controls = 20;
constexpr int Classes = 20;
constexpr int Clubs = 200;

QString clock(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The OE2003 columns: card 2, names 4 and 5, start 10, finish 11, time 12, status 13, club 16
// and 17, country 18, class 19, course 40 to 43, then code and time pairs from 47.
QByteArray generatedFile()
{
    QByteArray text = "Stno;SI card;Database Id;Surname;First name\r\n";
    for (int r = 1; r <= Runners; ++r) {
        const int cls = r % Classes + 1;
        const int start = 600 + (r % 300) * 60;
        QStringList f(46);
        f[1] = QString::number(100000 + r);
        f[3] = QStringLiteral("Runner%1").arg(r);
        f[4] = QStringLiteral("First");
        QStringList pairs;
        int t = 0;
        for (int k = 1; k <= Controls; ++k) {
            t += 120 + (r * k) % 97;
            pairs << QString::number(30 + (cls + k) % 500 + 1) << clock(t);
        }
        t += 60;
        f[9] = clock(start);
        f[10] = clock(start + t);
        f[11] = clock(t);
        f[12] = QStringLiteral("0");
        f[15] = QStringLiteral("Club%1").arg(r % Clubs);
        f[16] = QStringLiteral("Town");
        f[17] = QStringLiteral("CZE");
        f[18] = QStringLiteral("K%1").arg(cls);
        f[39] = QStringLiteral("C%1").arg(cls);
        f[40] = QStringLiteral("6,5");
        f[41] = QStringLiteral("200");
        f[42] = QString::number(Controls);
        text += (f.join(QLatin1Char(';')) + QLatin1Char(';') + pairs.join(QLatin1Char(';')))
                    .toLatin1()
            + "\r\n";
    }
    return text;
}

void BM_ImportOE2003(benchmark::State &state)
{
    const StoreMode mode = state.range(0) != 0 ? StoreMode::Tables : StoreMode::OwnFiles;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.csv"));
    WriteFileBytes(file, generatedFile());
    for (auto _ : state) {
        state.PauseTiming();
        EventStore store;
        if (!store.open(mode, 1)) qFatal("cannot open the event");
        CurrentStage = 1;
        state.ResumeTiming();
        if (!ImportOE2000Results(file, true)) state.SkipWithError("import refused");
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Runners);
}

BENCHMARK(BM_ImportOE2003)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Chip 1, class 2 and heat 4, nation 5, name 8, start 9, finish 10, time 11, control count 14,
// then code and clock pairs from 15.
QByteArray generatedWoc2008File()
{
    QByteArray text = "Chip;Class;Bib;Heat;Nat;x;x;Name;Start;Finish;Time;x;x;Controls\r\n";
    for (int r = 1; r <= Runners; ++r) {
        const int cls = r % Classes + 1;
        const int start = 36000 + (r % 300) * 60;
        QStringList pairs;
        int t = 0;
        for (int k = 1; k <= Controls; ++k) {
            t += 120 + (r * k) % 97;
            if (r % 33 == 0 && k == 7) continue;
            pairs << QString::number(30 + (cls + k) % 500 + 1) << clock(start + t);
        }
        t += 60;
        const QStringList f {QString::number(200000 + r), QStringLiteral("K%1").arg(cls),
            QString::number(r), QString(), QStringLiteral("N%1").arg(r % 50), QString(), QString(),
            QStringLiteral("Runner%1 First").arg(r), clock(start), clock(start + t),
            QStringLiteral("%1.%2").arg(t / 60).arg(t % 60, 2, 10, QLatin1Char('0')), QString(),
            QString(), QString::number(pairs.size() / 2)};
        text += (f + pairs).join(QLatin1Char(';')).toLatin1() + "\r\n";
    }
    return text;
}

void BM_ImportWOC2008(benchmark::State &state)
{
    const StoreMode mode = state.range(0) != 0 ? StoreMode::Tables : StoreMode::OwnFiles;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.csv"));
    WriteFileBytes(file, generatedWoc2008File());
    // The boxes are counted, not answered for the user.
    AutoAnswerDialogs = false;
    for (auto _ : state) {
        state.PauseTiming();
        EventStore store;
        if (!store.open(mode, 1)) qFatal("cannot open the event");
        CurrentStage = 1;
        TEventSettings &e = EventSettingsBuf;
        e.StageTimes[1][1].Hour = 10;
        e.StageTimes[1][1].Minute = 0;
        e.ElectronicPunching = 1;
        e.ReadStartTime = 0;
        e.ReadFinishTime = 1;
        e.CheckCheckTime = 1;
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        state.ResumeTiming();
        if (!ReadSplitTimesWOC2008(file, {})) state.SkipWithError("import refused");
        state.PauseTiming();
        if (dialogs.boxes.size() != 1)
            state.SkipWithError(
                qPrintable(QStringLiteral("%1 boxes, the first: %2")
                               .arg(dialogs.boxes.size())
                               .arg(dialogs.boxes.isEmpty() ? QStringLiteral("none")
                                                            : dialogs.boxes.first().message)));
        store.close();
        state.ResumeTiming();
    }
    AutoAnswerDialogs = true;
    state.SetItemsProcessed(int64_t(state.iterations()) * Runners);
}

BENCHMARK(BM_ImportWOC2008)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
