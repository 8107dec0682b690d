/*
 * Times saving and opening a large generated event against a plain file copy. The first benchmark
 * to run builds the event in a temporary folder, and later ones reuse it. Packing turns its
 * working files into one .QVR file, and unpacking works on a copy of that file under a second
 * name. The baseline copies the .QVR but does not create it, so a packing or unpacking run must
 * come first.
 */
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int Competitors = 25000;
constexpr int Stages = 5;
constexpr int PunchesPerCard = 20;

// Records of a kind written in one go, each from the kind's buffer as `fill` sets it.
template<typename Fill> void writeKind(const QString &base, TRecordKind kind, int count, Fill fill)
{
    QFile f(WorkingFileName(base, kind));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write");
    QByteArray chunk;
    QByteArray one;
    for (int i = 0; i < count; ++i) {
        // Clearing the shared buffer first keeps fields of the previous record out of this one, so
        // `fill` sets only what differs from a cleared record.
        ClearRecord(kind);
        fill(i);
        // Ids run from 1 in writing order, which lets split records compute their run's id instead
        // of looking it up.
        SetBufferId(kind, i + 1);
        switch (kind) {
        case rkPerson:
            PersonBuf.encode(one);
            break;
        case rkRun:
            RunBuf.encode(one);
            break;
        case rkSplit:
            SplitBuf.encode(one);
            break;
        case rkPunch:
            PunchBuf.encode(one);
            break;
        default:
            break;
        }
        chunk += one;
        // Records gather in memory until they pass 1 MiB, so millions of small records cost few
        // writes; the write after the loop stores the remainder.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// The event: 25,000 competitors, a run each in 5 stages, 20 punches and 20 split times a run.
struct GeneratedEvent
{
    QTemporaryDir dir;
    QString base;
    qint64 bytes = 0;

    GeneratedEvent()
    {
        ResetRecordStore();
        ResetEventFiles();
        UseDBTables = false;
        for (int kind = rkClub; kind <= rkTeam; ++kind)
            KindUsesTable[kind] = false;
        base = dir.filePath(QStringLiteral("BIG"));
        CurrentEventName = base;
        AssignWorkingFiles();
        CreateWorkingFiles();
        InitEventSettingsBuffer();
        SaveEventSettings();
        CloseEventFiles();
        writeKind(base, rkPerson, Competitors, [](int i) { PersonBuf.Id_Comp = uint16_t(i + 1); });
        writeKind(base, rkRun, Competitors * Stages, [](int i) {
            // Runs go stage by stage: i = 25000 gives stage 2, competitor 1.
            RunBuf.StageNo = uint16_t(i / Competitors + 1);
            RunBuf.Id_Comp = uint16_t(i % Competitors + 1);
        });
        const int punches = Competitors * Stages * PunchesPerCard;
        writeKind(base, rkPunch, punches, [](int i) {
            PunchBuf.StageNo = uint8_t(i / (Competitors * PunchesPerCard) + 1);
            // Division and remainder apply left to right, so a competitor keeps one card in all
            // stages: i = 500000 gives stage 2, card 2000000, punch 1.
            PunchBuf.ChipNo = 2000000 + i / PunchesPerCard % Competitors;
            PunchBuf.PunchNo = uint8_t(i % PunchesPerCard + 1);
        });
        writeKind(base, rkSplit, punches, [](int i) {
            // Matches the ids given to the runs: the last split, i = 2499999, belongs to run
            // 125000, which is 25000 x 5.
            SplitBuf.Id_Run = i / PunchesPerCard + 1;
            SplitBuf.ContNo = uint8_t(i % PunchesPerCard + 1);
        });
        for (int part = 1; part <= EventFileParts; ++part)
            bytes += QFileInfo(WorkingFileName(base, EventFilePartKind(part))).size();
    }
};

GeneratedEvent &event()
{
    static GeneratedEvent generated;
    return generated;
}

} // namespace

// Saving: the working files packed into the event file, synced and renamed into place.
static void BM_PackEvent(benchmark::State &state)
{
    GeneratedEvent &e = event();
    for (auto _ : state) {
        CurrentEventName = e.base;
        AssignWorkingFiles();
        if (!PackEventFile(e.base)) state.SkipWithError("pack failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * e.bytes);
    // One pass counts 25000 x (1 + 5 x 41) = 5150000 records: a person, and for each stage a run
    // with its 20 punches and 20 splits.
    state.counters["records"]
        = benchmark::Counter(double(int64_t(state.iterations())
                                 * (Competitors * (1 + Stages * (1 + 2 * PunchesPerCard)))),
            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackEvent)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Opening: the event file checked and unpacked into the working files of another name.
static void BM_UnpackEvent(benchmark::State &state)
{
    GeneratedEvent &e = event();
    CurrentEventName = e.base;
    AssignWorkingFiles();
    if (!PackEventFile(e.base)) state.SkipWithError("pack failed");
    const QString other = e.dir.filePath(QStringLiteral("COPY"));
    // QFile::copy refuses to overwrite, so a copy left by an earlier repetition has to go first.
    QFile::remove(other + QStringLiteral(".QVR"));
    QFile::copy(e.base + QStringLiteral(".QVR"), other + QStringLiteral(".QVR"));
    for (auto _ : state) {
        if (!CheckEventFile(other + QStringLiteral(".QVR"), false) || !UnpackEventFile(other))
            state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * e.bytes);
}
BENCHMARK(BM_UnpackEvent)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What the disk gives: the same bytes copied as one file and synced, for comparison.
static void BM_CopyAndSyncBaseline(benchmark::State &state)
{
    GeneratedEvent &e = event();
    const QString from = e.base + QStringLiteral(".QVR");
    const QString to = e.dir.filePath(QStringLiteral("BASELINE.QVR"));
    for (auto _ : state) {
        QFile::remove(to);
        QFile in(from);
        QFile out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            state.SkipWithError("copy failed");
        while (!in.atEnd())
            out.write(in.read(1 << 20));
        // fsync covers only data already handed to the system, so Qt's own buffer must be emptied
        // before it.
        out.flush();
        ::fsync(out.handle());
    }
    // Uses the working files' total, as the other two do, so the three rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * e.bytes);
}
BENCHMARK(BM_CopyAndSyncBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
