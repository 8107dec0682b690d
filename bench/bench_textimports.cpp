// The fixed-column import of a generated "OE 2000" result list of 5,000 runners in 10 classes,
// each with 20 split times and a club line naming one of 100 clubs, into an empty event in
// own-file or table mode: competitors, runs, splits, punches and clubs written, then the split
// places ranked. Goal: under 5 s in each store mode.
#include "analysis/TextResultImport.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "support/EventFrame.h"
#include "support/EventStore.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Runners = 5000;
constexpr int Classes = 10;
constexpr int Splits = 20;
constexpr int Clubs = 100;

QString minSec(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QByteArray field(const QString &text, int width)
{
    return text.rightJustified(width).toLatin1();
}

// Name at 16, result at 41 (6), split k at 47 + 9 (k - 1) (9), club at 16 on the next line.
bool writeList(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (int c = 1; c <= Classes; ++c) {
        file.write(
            QStringLiteral("K%1  (%2 controls)\r\n\r\n\r\n").arg(c).arg(Splits - 1).toLatin1());
        for (int r = 1; r <= Runners / Classes; ++r) {
            const int runner = (c - 1) * (Runners / Classes) + r;
            QByteArray line = QByteArray::number(r).rightJustified(4) + QByteArray(11, ' ')
                + QStringLiteral("Runner %1").arg(runner).leftJustified(20).toLatin1()
                + QByteArray(5, ' ');
            const int leg = 120 + runner % 60;
            line += field(minSec(leg * Splits), 6);
            for (int k = 1; k <= Splits; ++k)
                line += field(minSec(leg * k), 9);
            file.write(line + "\r\n");
            file.write(QByteArray(15, ' ')
                + QStringLiteral("Club %1").arg(runner % Clubs + 1).toLatin1() + "\r\n");
        }
    }
    return file.error() == QFileDevice::NoError;
}

// Classes K1..K10 on one course of 19 controls and the finish.
bool buildEvent(EventStore &store, StoreMode mode)
{
    if (!store.open(mode, 1)) return false;
    CurrentStage = 1;
    InitCourseBuffer();
    CourseBuf.Name = QStringLiteral("BENCH");
    for (int p = 1; p < Splits; ++p)
        CourseBuf.Code[size_t(p)][1] = uint16_t(30 + p);
    CourseBuf.Code[size_t(Splits)][1] = 21;
    CourseBuf.LastPosition = Splits - 1;
    CourseBuf.Controls = Splits - 1;
    if (!AppendCurrentRecord(rkCourse)) return false;
    const int32_t course = GetBufferId(rkCourse);
    for (int c = 1; c <= Classes; ++c) {
        if (EventStore::addClass(QStringLiteral("K%1").arg(c), {int(course)}) <= 0) return false;
    }
    return true;
}

void BM_ImportOE2000List(benchmark::State &state)
{
    const StoreMode mode = state.range(0) == 0 ? StoreMode::OwnFiles : StoreMode::Tables;
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("oe2000.txt"));
    if (!dir.isValid() || !writeList(list)) {
        state.SkipWithError("cannot write the list");
        return;
    }
    TImportTextLayout layout;
    ApplyImportTextPreset(itOE2000, layout);
    for (auto _ : state) {
        state.PauseTiming();
        EventStore store;
        if (!buildEvent(store, mode)) {
            state.SkipWithError("cannot open the event");
            return;
        }
        state.ResumeTiming();
        if (!ImportTextResults(list, 1, layout)) {
            state.SkipWithError("the import failed");
            return;
        }
        state.PauseTiming();
        if (RecordCount(rkPerson) != Runners) state.SkipWithError("runners missing");
        store.close();
        state.ResumeTiming();
    }
    state.counters["runners"] = Runners;
    state.SetLabel(mode == StoreMode::OwnFiles ? "own files" : "tables");
}
BENCHMARK(BM_ImportOE2000List)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
