#include "reports/AdminLists.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "entries/EZavodni.h"
#include "reports/ClubLists.h"
#include "reports/ReportSink.h"

#include <QtCore/QSet>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// The lines of a list without duplicates: two headings with their blank lines.
constexpr int EmptyDuplicatesLines = 5;

QString personIdAndName(int32_t personId)
{
    const QString name = ReadRecordById(rkPerson, personId) ? PersonBuf.Name.trimmed() : QString();
    return QStringLiteral("ID ") + QString::number(personId) + QLatin1Char(' ') + name;
}

} // namespace

QStringList DuplicatesList()
{
    GaugeStart(QString(), RecordCount(rkPerson) + RecordCount(rkRun));
    int done = 0;
    QStringList lines;
    lines << LangText("Duplicita reg.čísel", "National codes duplicates") + QLatin1Char(':')
          << QString();

    // Persons of an individual run in the stage, keyed by club, national code (10) and id.
    QSet<int32_t> persons;
    std::vector<std::pair<int32_t, int32_t>> cards; // (card, run id)
    std::vector<std::pair<int32_t, int32_t>> runPersons; // (run id, person id)
    WalkStageRuns(CurrentStage, [&] {
        if (RunBuf.Id_Team == 0) persons.insert(RunBuf.Id_Comp);
        if (RunBuf.ChipNo > 0) {
            cards.emplace_back(RunBuf.ChipNo, RunBuf.Header.Id);
            runPersons.emplace_back(RunBuf.Header.Id, RunBuf.Id_Comp);
        }
        GaugeStep(++done);
        return false;
    });
    std::vector<std::tuple<int, QString, int32_t>> codes; // (club, national code, person id)
    codes.reserve(size_t(persons.size()));
    for (const int32_t id : std::as_const(persons)) {
        if (ReadRecordById(rkPerson, id))
            codes.emplace_back(PersonBuf.Id_Club, PadRight(PersonBuf.NatCode, 10).left(10), id);
        GaugeStep(++done);
    }
    std::sort(codes.begin(), codes.end());
    for (size_t i = 1; i < codes.size(); ++i) {
        const auto &[club, code, first] = codes[i - 1];
        const auto &[nextClub, nextCode, second] = codes[i];
        if (code.trimmed().isEmpty() || club != nextClub || code != nextCode) continue;
        const QString what
            = (ClubShortNameById(club).trimmed() + QLatin1Char(' ') + code.trimmed()).left(20);
        lines << what + QStringLiteral(": ") + personIdAndName(first) + QStringLiteral(", ")
                + personIdAndName(second) + QStringLiteral(", ");
    }

    lines << QString() << LangText("Duplicita e-průkazů", "E-cards duplicates") + QLatin1Char(':')
          << QString();
    std::sort(cards.begin(), cards.end());
    std::sort(runPersons.begin(), runPersons.end());
    auto personOfRun = [&](int32_t runId) {
        const auto it = std::lower_bound(
            runPersons.begin(), runPersons.end(), std::make_pair(runId, int32_t(INT32_MIN)));
        return it != runPersons.end() && it->first == runId ? it->second : 0;
    };
    // A card used twice is listed too: its uses are not told apart.
    for (size_t i = 1; i < cards.size(); ++i) {
        if (cards[i].first != cards[i - 1].first) continue;
        lines << PadLeft(QString::number(cards[i].first), 10) + QStringLiteral(": ")
                + personIdAndName(personOfRun(cards[i - 1].second)) + QStringLiteral(", ")
                + personIdAndName(personOfRun(cards[i].second));
    }
    GaugeStop();
    return lines;
}

void ListDuplicates(bool ask)
{
    const QStringList found = DuplicatesList();
    if (ask
        && (found.size() <= EmptyDuplicatesLines
            || MyMessageDlg(QString(),
                   LangText("Zjištěny duplicity, vypsat?", "Duplicates found, write?"),
                   mtConfirmation, mbYesNo, 0)
                != mrYes))
        return;
    int32_t count = 0;
    TReportLines lines;
    if (!OpenReportSink(rmScreen, count, lines)) return;
    for (const QString &line : found)
        WriteReportLine(lines, line, count, rmScreen);
    CloseReportSink(rmScreen, lines, LangText("Duplicity", "Duplicates"), ReportHeaderText(), 80);
}

void InstallEntryReports()
{
    EntryReports().ListDuplicates = &ListDuplicates;
    EntryReports().RecalculateClubFees = &RecalculateClubFees;
}
