// The person archive against the big event of the opening benchmark (25,000 competitors over 5
// stages, opened on stage 3) in table mode, with a register of 200,000 persons: the look-up of
// the register's last card with the register read anew (cold) and kept in memory (warm), the
// reading of start sequences for 500 runners, the import of 25,000 persons for all 5 stages,
// the update of the event's competitors by club and national code and the merge of the
// register with the event by e-card, each reporting its counts; and the round trip of an event
// of the register's 25,000 competitors: imported, updated from the whole register and merged
// back, after which the register is byte for byte what it was.
#include "archive/ArchiveU.h"
#include "archive/PersonArchive.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "entries/EZavodni.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"
#include "support/PersonRegister.h"

#include <QtCore/QDir>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;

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

// An event of none but the register's 25,000 competitors, imported from their lines (clubs the
// event makes from the register), updated by club and national code from the whole register
// and merged back by the same key: nothing changed, so the register stays byte for byte.
void BM_RegisterRoundTrip(benchmark::State &state)
{
    Event &e = event(0);
    HeadlessMainData main;
    if (!openWorkingCopy(e, true, main)) {
        state.SkipWithError("cannot open the event");
        return;
    }
    PersonRegister::writeDefinition(GetFormatsFolder(), QStringLiteral("register"));
    TrknConfig.PersonArchiveFormat = QStringLiteral("register");
    TrknConfig.DBSearchType = 0;
    const auto clubOf = [](int p) { return QStringLiteral("REG%1").arg(1 + p % 300); };
    const auto card = [](int p) { return qint64(cardOf(p)); };
    const QByteArray whole
        = PersonRegister::lines(PersonRegister::Lines, Competitors, clubOf, card);
    QByteArray subset;
    for (int p = 1; p <= Competitors; ++p)
        subset += PersonRegister::line(QStringLiteral("Competitor"), QString::number(p), clubOf(p),
            QStringLiteral("R%1").arg(p), card(p), 1 + p % 50);
    const QString entries = e.dir.filePath(QStringLiteral("entries.csv"));
    const QString file = e.dir.filePath(QStringLiteral("register.csv"));
    PersonRegister::writeFile(entries, subset);
    PersonRegister::writeFile(file, whole);
    for (auto _ : state) {
        TArchiveCounts imported;
        ImportPersonsFromPersonArchive(entries, &imported);
        TArchiveCounts updated;
        UpdatePersonsFromPersonArchive(file, &updated);
        TArchiveCounts merged;
        MergePersonArchive(file, 0, &merged);
        state.counters["imported"] = imported.Imported;
        state.counters["updated"] = updated.Updated;
        state.counters["unmatched"] = updated.Unchanged;
        countMerge(state, merged);
        if (imported.Imported != Competitors) state.SkipWithError("not every person was imported");
        if (updated.Updated != Competitors) state.SkipWithError("not every person was updated");
    }
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != whole)
        state.SkipWithError("the merge changed the register");
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_RegisterRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
