// The person archive against the big event of the opening benchmark (25,000 competitors over 5
// stages, opened on stage 3) in table mode, with a register of 200,000 persons: the look-up of
// the register's last card with the register read anew (cold) and kept in memory (warm), the
// reading of start sequences for 500 runners, the import of 25,000 persons for all 5 stages,
// the update of the event's competitors by club and national code and the merge of the
// register with the event by e-card, each reporting its counts. Then, in own-file and table
// mode, the register against an event made from it: its 25,000 competitors imported into an
// empty event of 5 stages, the event updated from the whole register and merged back into it,
// each step's counts and time reported; the merge of that unchanged event must leave the
// register byte for byte as it was. Last the whole register imported into an empty event, which
// stops where the event can hold no more.
#include "archive/ArchiveU.h"
#include "archive/PersonArchive.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "entries/EZavodni.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/EventStore.h"
#include "support/PersonRegister.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;

// The register's national codes ("R<n>", "S<n>") are longer than the event's default width, which
// an import refuses: the organiser widens it to the register's codes first.
void widenNationalCodes()
{
    EventSettingsBuf.NatCodeLength = 10;
}

// The big event opened in table mode, the register written beside it and selected in the
// settings; the event's competitors carry national codes "R<n>".
struct Setup
{
    Event &e = event(Competitors);
    HeadlessMainData main;
    QString file;
    QByteArray bytes;
    bool ok = false;

    explicit Setup(int lines = PersonRegister::Lines, bool codes = false)
    {
        ok = openWorkingCopy(e, true, main);
        if (!ok) return;
        widenNationalCodes();
        PersonRegister::writeDefinition(GetFormatsFolder(), QStringLiteral("register"));
        QHash<int, QString> clubs;
        for (int p = 1; p <= Competitors; ++p) {
            if (!GetRecordById(rkPerson, p)) continue;
            const int32_t club = PersonBuf.Id_Club;
            if (codes) {
                PersonBuf.NatCode = QStringLiteral("R%1").arg(p);
                WriteRecord(rkPerson);
            }
            clubs.insert(p, ClubShortNameById(club));
        }
        bytes = PersonRegister::lines(
            lines, Competitors, [&](int p) { return clubs.value(p); },
            [](int p) { return qint64(cardOf(p)); });
        file = e.dir.filePath(QStringLiteral("register.csv"));
        PersonRegister::writeFile(file, bytes);
        TrknConfig.PersonArchiveFile = file;
        TrknConfig.PersonArchiveFormat = QStringLiteral("register");
        ResetPersonArchiveCache();
    }
    ~Setup()
    {
        ResetPersonArchiveCache();
        main.DoneData(false);
        CloseEventDatabase();
    }
};

// Argument: table mode (1) or own files (0); one run of each, its wall time in milliseconds.
void onceInEachMode(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"tables"})
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

void countMerge(benchmark::State &state, const TArchiveCounts &counts)
{
    state.counters["rewritten"] = counts.Updated;
    state.counters["added"] = counts.Added;
    state.counters["unchanged"] = counts.Unchanged;
    state.counters["refused"] = counts.Refused;
}

// Argument: 1 cold (the register read anew), 0 warm.
void BM_FindLastCard(benchmark::State &state)
{
    const bool cold = state.range(0) != 0;
    Setup setup;
    if (!setup.ok) {
        state.SkipWithError("cannot open the event");
        return;
    }
    // The last line is the event's last competitor.
    static_assert(PersonRegister::Lines / 8 == Competitors);
    const QString lastCard = QString::number(cardOf(Competitors));
    TPersonArchiveRecord found;
    if (!FindPersonInArchive(QStringLiteral("eCard"), lastCard, found)) {
        state.SkipWithError("the last card is not found");
        return;
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            ResetPersonArchiveCache();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(FindPersonInArchive(QStringLiteral("eCard"), lastCard, found));
    }
}
BENCHMARK(BM_FindLastCard)
    ->ArgNames({"cold"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first 500 competitors of the stage, looked up by club and national code, the register
// read anew each time.
void BM_ReadStartSequences(benchmark::State &state)
{
    Setup setup(PersonRegister::Lines, true);
    if (!setup.ok) {
        state.SkipWithError("cannot open the event");
        return;
    }
    QList<int64_t> keys;
    for (int p = 1; p <= 500; ++p)
        keys << TCasy::MakeKey(OpenStage, 0, p, 0);
    TStartSeqChoice choice;
    choice.StartSeq = true;
    choice.Ranking = true;
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPersonArchiveCache();
        state.ResumeTiming();
        found = ReadStartSequences(QStringLiteral("all"), keys, choice);
    }
    if (found != 500) state.SkipWithError("not every runner was found");
}
BENCHMARK(BM_ReadStartSequences)->Unit(benchmark::kMillisecond)->UseRealTime();

// 25,000 persons with classes for the 5 stages into the event, each time a fresh copy.
void BM_ImportPersons(benchmark::State &state)
{
    Setup setup(Competitors);
    if (!setup.ok) {
        state.SkipWithError("cannot open the event");
        return;
    }
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString format = TrknConfig.PersonArchiveFormat;
        setup.main.DoneData(false);
        CloseEventDatabase();
        if (!openWorkingCopy(setup.e, true, setup.main)) {
            state.SkipWithError("cannot open the event");
            return;
        }
        TrknConfig.PersonArchiveFormat = format;
        widenNationalCodes();
        state.ResumeTiming();
        TArchiveCounts counts;
        imported = ImportPersonsFromPersonArchive(setup.file, &counts);
        state.counters["imported"] = counts.Imported;
        state.counters["refused"] = counts.Refused;
    }
    if (imported != Competitors) state.SkipWithError("not every person was imported");
}
BENCHMARK(BM_ImportPersons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The event's competitors brought up to date from the register, each found by its club and
// national code: the 25,000 lines of the event's clubs match, the others name clubs the event
// lacks. The update changes nothing the next one would, so each run does the same work.
void BM_UpdateByNationalCode(benchmark::State &state)
{
    Setup setup(PersonRegister::Lines, true);
    if (!setup.ok) {
        state.SkipWithError("cannot open the event");
        return;
    }
    TrknConfig.DBSearchType = 0;
    int updated = 0;
    for (auto _ : state) {
        TArchiveCounts counts;
        updated = UpdatePersonsFromPersonArchive(setup.file, &counts);
        state.counters["updated"] = counts.Updated;
        state.counters["unmatched"] = counts.Unchanged;
        state.counters["refused"] = counts.Refused;
    }
    if (updated != Competitors) state.SkipWithError("not every competitor was updated");
}
BENCHMARK(BM_UpdateByNationalCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The register brought up to date from the event by e-card: its 25,000 competitors' lines
// replaced, the rest kept.
void BM_MergePersonRegister(benchmark::State &state)
{
    Setup setup;
    if (!setup.ok) {
        state.SkipWithError("cannot open the event");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        PersonRegister::writeFile(setup.file, setup.bytes);
        state.ResumeTiming();
        TArchiveCounts counts;
        MergePersonArchive(setup.file, 1, &counts);
        countMerge(state, counts);
    }
}
BENCHMARK(BM_MergePersonRegister)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- The register against an event made from it

// The event's competitors and the register's other persons share the 500 clubs "CLB<n>", so the
// clubs the import makes carry the register's own club names.
QString registerClub(int p)
{
    return QStringLiteral("CLB%1").arg(1 + p % Clubs);
}

const QByteArray &nationalRegister()
{
    static const QByteArray bytes = PersonRegister::lines(
        PersonRegister::Lines, Competitors, registerClub, [](int p) { return qint64(cardOf(p)); });
    return bytes;
}

// The entries of the event: the register's lines of its competitors (every eighth), as they
// stand in the register.
QByteArray entryLines()
{
    QByteArray bytes;
    const QList<QByteArray> lines = nationalRegister().split('\n');
    for (qsizetype n = 7; n < lines.size(); n += 8)
        bytes += lines.at(n) + '\n';
    return bytes;
}

// An empty event of 5 stages opened on stage 3 in the store, the register's definition as the
// settings' person format.
bool openEmptyEvent(EventStore &store, bool tables)
{
    if (!store.open(tables ? StoreMode::Tables : StoreMode::OwnFiles, Stages)) return false;
    CurrentStage = OpenStage;
    widenNationalCodes();
    PersonRegister::writeDefinition(GetFormatsFolder(), QStringLiteral("register"));
    TrknConfig.PersonArchiveFormat = QStringLiteral("register");
    TrknConfig.DBSearchType = 0;
    return true;
}

double secondsOf(QElapsedTimer &clock)
{
    return double(clock.restart()) / 1000.0;
}

// Argument: table mode (1) or own files (0). Import of the entries, update of the event from the
// register by club and national code, merge of the event into the register by the same key.
void BM_RegisterRoundTrip(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    const QByteArray entries = entryLines();
    for (auto _ : state) {
        state.PauseTiming();
        EventStore store;
        if (!openEmptyEvent(store, tables)) {
            state.SkipWithError("cannot open the event");
            break;
        }
        const QString entryFile = store.importFolder() + QStringLiteral("/entries.csv");
        const QString registerFile = store.importFolder() + QStringLiteral("/register.csv");
        PersonRegister::writeFile(entryFile, entries);
        PersonRegister::writeFile(registerFile, nationalRegister());
        state.ResumeTiming();

        TArchiveCounts imported;
        TArchiveCounts updated;
        TArchiveCounts merged;
        QElapsedTimer clock;
        clock.start();
        try {
            ImportPersonsFromPersonArchive(entryFile, &imported);
            state.counters["import_s"] = secondsOf(clock);
            UpdatePersonsFromPersonArchive(registerFile, &updated);
            state.counters["update_s"] = secondsOf(clock);
            MergePersonArchive(registerFile, 0, &merged);
            state.counters["merge_s"] = secondsOf(clock);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }

        state.PauseTiming();
        state.counters["imported"] = imported.Imported;
        state.counters["import_refused"] = imported.Refused;
        state.counters["updated"] = updated.Updated;
        state.counters["update_unmatched"] = updated.Unchanged;
        state.counters["update_passed_over"] = updated.Refused;
        state.counters["merge_rewritten"] = merged.Updated;
        state.counters["merge_added"] = merged.Added;
        state.counters["merge_unchanged"] = merged.Unchanged;
        state.counters["merge_passed_over"] = merged.Refused;
        QFile written(registerFile);
        const bool same
            = written.open(QIODevice::ReadOnly) && written.readAll() == nationalRegister();
        state.ResumeTiming();
        if (imported.Imported != Competitors) {
            state.SkipWithError("not every entry was imported");
            break;
        }
        if (!same) {
            state.SkipWithError("merging the unchanged event changed the register");
            break;
        }
    }
}
BENCHMARK(BM_RegisterRoundTrip)->Apply(onceInEachMode);

// Argument: table mode (1) or own files (0). The whole register into an empty event: it stops
// at the first person the event cannot hold, every later line counted as refused.
void BM_ImportWholeRegister(benchmark::State &state)
{
    const bool tables = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        EventStore store;
        if (!openEmptyEvent(store, tables)) {
            state.SkipWithError("cannot open the event");
            break;
        }
        const QString registerFile = store.importFolder() + QStringLiteral("/register.csv");
        PersonRegister::writeFile(registerFile, nationalRegister());
        state.ResumeTiming();

        TArchiveCounts counts;
        try {
            ImportPersonsFromPersonArchive(registerFile, &counts);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        state.counters["imported"] = counts.Imported;
        state.counters["refused"] = counts.Refused;
        if (counts.Stop.isEmpty()) {
            state.SkipWithError("the import did not stop where the event was full");
            break;
        }
        if (counts.Imported + counts.Refused != PersonRegister::Lines) {
            state.SkipWithError("the counts do not add up to the register's lines");
            break;
        }
    }
}
BENCHMARK(BM_ImportWholeRegister)->Apply(onceInEachMode);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
