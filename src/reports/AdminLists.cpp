/*
 * Builds the text lists of the entries office: duplicate codes and cards, club fees, class
 * overview and runners still out. Each list opens a report sink, hands it lines through
 * WriteReportLine and closes it with a title and a width. Records are read into shared buffers
 * such as RunBuf and PersonBuf, which the next read of that kind overwrites, so the lists first
 * collect ids or copies and look up details afterwards. Two of them also change stored data: the
 * fee list recalculates the clubs' fees, and the overview corrects the classes' entry counts.
 */
#include "reports/AdminLists.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Pickers.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "entries/EZavodni.h"
#include "platform/CodePage.h"
#include "reports/ClubLists.h"
#include "reports/ReportSink.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace {

// The lines of a list without duplicates: two headings with their blank lines.
constexpr int EmptyDuplicatesLines = 5;

// Reads the person into PersonBuf, so whatever the caller still needs from that buffer has to be
// copied beforehand. A person who cannot be read gives the id with an empty name.
QString personIdAndName(int32_t personId)
{
    const QString name = ReadRecordById(rkPerson, personId) ? PersonBuf.Name.trimmed() : QString();
    return QStringLiteral("ID ") + QString::number(personId) + QLatin1Char(' ') + name;
}

} // namespace

// Finds duplicates by sorting and comparing neighbours. The first section looks for equal national
// codes within a club, the second for equal card numbers within the current stage. Both headings
// are there even when nothing was found, and ListDuplicates relies on that when it counts lines.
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
        // Team runs are left out of the code check only; their cards still take part in the card
        // check below. The set keeps a person with several runs from being reported as their own
        // duplicate.
        if (RunBuf.Id_Team == 0) persons.insert(RunBuf.Id_Comp);
        if (RunBuf.ChipNo > 0) {
            cards.emplace_back(RunBuf.ChipNo, RunBuf.Header.Id);
            runPersons.emplace_back(RunBuf.Header.Id, RunBuf.Id_Comp);
        }
        GaugeStep(++done);
        return false;
    });
    // Sorting by club, then code, then id puts equal codes of one club side by side. The code is
    // brought to 10 characters first, so longer codes are compared by their first 10.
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
        // Persons without a code are no duplicates of each other. Three persons sharing a code
        // give two lines, the first with the second and the second with the third.
        if (code.trimmed().isEmpty() || club != nextClub || code != nextCode) continue;
        const QString what
            = (ClubShortNameById(club).trimmed() + QLatin1Char(' ') + code.trimmed()).left(20);
        lines << what + QStringLiteral(": ") + personIdAndName(first) + QStringLiteral(", ")
                + personIdAndName(second) + QStringLiteral(", ");
    }

    lines << QString() << LangText("Duplicita e-průkazů", "E-cards duplicates") + QLatin1Char(':')
          << QString();
    // Sorted by card and then run id, so a card on runs 7, 9 and 12 is listed as the pairs 7 and
    // 9, then 9 and 12.
    std::sort(cards.begin(), cards.end());
    std::sort(runPersons.begin(), runPersons.end());
    // Binary search, which needs runPersons sorted as above. The smallest possible person id in
    // the sought pair makes it land on the first entry of the run; 0 is the answer for a run that
    // is not there.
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
    // With `ask` the user is questioned only when there is more than the bare headings, and an
    // empty result ends without a word. Without `ask` the list is shown even when it is empty.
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

// ---- Club fees

namespace {

// The money of a club or of the totals.
struct ClubMoney
{
    int32_t Count = 0;
    double EntryFee = 0;
    double CardFee = 0;
    int CardNo = 0;
    double Fees = 0;
    double Penalty = 0;
    double Payment = 0;
    double Paid = 0;
};

QString money(double x, int width = 9)
{
    return RealToStrF(width, 2, x);
}

// Serves both the club rows and the totals row, which keeps their columns aligned. The last column
// is paid minus due, so a club that owes 500 and paid 300 shows -200.
QString moneyColumns(const ClubMoney &m)
{
    return money(m.EntryFee) + money(m.CardFee) + PadLeft(QString::number(m.CardNo), 3)
        + money(m.Fees) + money(m.Penalty) + money(m.Payment) + QLatin1Char(' ') + money(m.Paid)
        + QLatin1Char(' ') + money(m.Paid - m.Payment);
}

} // namespace

// Writes one row per club, with optional lines of fee counts and fee amounts under it, and sums
// everything for the closing totals. Both questions are asked before any work starts.
void WriteClubFeesList(TReportMode mode)
{
    const bool withFees = MyMessageDlg(QString(), LangText("Vypsat poplatky?", "Write fees?"),
                              mtConfirmation, mbYesNo, 0)
        == mrYes;
    const bool withCounts
        = MyMessageDlg(QString(), LangText("Vypsat počty k poplatkům?", "Write counts for fees?"),
              mtConfirmation, mbYesNo, 0)
        == mrYes;
    // The club start lists store every club's fees from its competitors.
    if (EntryReports().RecalculateClubFees) EntryReports().RecalculateClubFees();

    int32_t count = 0;
    TReportLines lines;
    if (!OpenReportSink(mode, count, lines)) return;
    GaugeStart(LangText("Vytvářím seznam oddílů", "creating list"), RecordCount(rkClub));
    const auto write = [&](const QString &line) { WriteReportLine(lines, line, count, mode); };
    const QString heading = LangText("Poř. Zkratka  Název                           Země   Poč.    "
                                     "Vklad Půjčovné Průk. Poplatky Pokuta Zaplatit Zaplaceno    "
                                     "Rozdíl",
        "No.  Short name Name                         Country  No.    Entry    Rent Cards   Fees   "
        "Penalty  To pay     Paid Difference");
    write(heading);
    write(QString());
    int width = int(heading.size());

    const TEventSettings &settings = EventSettingsBuf;
    // Fees are numbered from 1 to at most 10. The bound keeps the loops inside the 11-element
    // totals arrays, whose element 0 is not used.
    const int fees = qBound(0, int(settings.FeeCount), 10);
    if (withFees || withCounts) {
        QString names;
        for (int i = 1; i <= fees; ++i)
            names += PadLeft(settings.FeeNames[i].left(10), 10);
        write(names);
        write(QString());
        // The rule above the totals and the width given to the sink follow the longer of the two
        // heading lines; with ten fees the names line is 100 characters long.
        width = std::max(width, int(names.size()));
    }

    const int shortWidth = settings.ClubNameLength;
    ClubMoney totals;
    std::array<int64_t, 11> totalCounts {};
    std::array<double, 11> totalAmounts {};
    // In short-name order in either store: the table walks its rows in the order they came.
    QList<TClubRecord> clubs;
    // Clubs are copied out of ClubBuf because each read replaces it. Records marked as deleted are
    // still met in the walk and have to be skipped here.
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) clubs.append(ClubBuf);
    }
    // The stable sort leaves clubs with equal short names in the order the store gave them.
    std::stable_sort(clubs.begin(), clubs.end(),
        [](const TClubRecord &a, const TClubRecord &b) { return a.ShortName < b.ShortName; });
    int n = 0;
    for (const TClubRecord &club : std::as_const(clubs)) {
        GaugeStep(++n);
        ClubMoney m;
        m.Count = club.Count;
        m.EntryFee = club.EntryFee;
        m.CardFee = club.CardFee;
        m.CardNo = club.CardNo;
        m.Penalty = club.Penalty;
        m.Payment = club.Payment;
        m.Paid = club.Paid;
        QString counts;
        QString amounts;
        for (int i = 1; i <= fees; ++i) {
            // The amount is worked out from the club's count and the price in the settings, so 3
            // pieces at 50 give 150. The payment column, in contrast, is taken from the club
            // record as it is stored.
            const double amount = double(club.Fee[i]) * double(settings.FeeAmounts[i]);
            m.Fees += amount;
            counts += PadLeft(QString::number(club.Fee[i]), 10);
            amounts += money(amount, 10);
            totalCounts[i] += club.Fee[i];
            totalAmounts[i] += amount;
        }
        write(PadLeft(QString::number(n), 3) + QLatin1Char(' ')
            + FitWidth(club.ShortName, shortWidth) + QLatin1Char(' ') + FitWidth(club.Name, 40)
            + QLatin1Char(' ') + FitWidth(club.Country, 3) + QLatin1Char(' ')
            + PadLeft(QString::number(m.Count), 3) + QLatin1Char(' ') + moneyColumns(m));
        // Counts and amounts use the same 10-character columns as the fee names in the heading, so
        // each stands under its name.
        if (withCounts) write(counts);
        if (withFees) write(amounts);
        totals.Count += m.Count;
        totals.EntryFee += m.EntryFee;
        totals.CardFee += m.CardFee;
        totals.CardNo += m.CardNo;
        totals.Fees += m.Fees;
        totals.Penalty += m.Penalty;
        totals.Payment += m.Payment;
        totals.Paid += m.Paid;
    }
    write(QString(width, QLatin1Char('-')));
    // The blanks take the place of number, short name, name and country with the widths used in
    // the club rows. A changed column width there has to be changed here as well.
    write(Spaces(3) + QLatin1Char(' ') + Spaces(shortWidth) + QLatin1Char(' ') + Spaces(40)
        + QLatin1Char(' ') + Spaces(3) + QLatin1Char(' ')
        + PadLeft(QString::number(totals.Count), 3) + QLatin1Char(' ') + moneyColumns(totals));
    QString counts;
    QString amounts;
    for (int i = 1; i <= fees; ++i) {
        counts += PadLeft(QString::number(totalCounts[i]), 10);
        amounts += money(totalAmounts[i], 10);
    }
    if (withCounts) write(counts);
    if (withFees) write(amounts);
    GaugeStop();
    CloseReportSink(
        mode, lines, LangText("Výpis oddílů", "List of clubs"), ReportHeaderText(), width);
}

// ---- Class overview

namespace {

// Runs of the stage that start, per class id: all of them and the vacant places among them.
struct ClassRuns
{
    // Classes without runs, or without vacant places, may have no entry at all; readers use
    // value(), which then gives 0.
    QHash<int, int> All;
    QHash<int, int> Vacant;
};

// Counts in one of two ways. When runs and persons are both in database tables, queries do the
// work; otherwise the stage's runs are walked and each person is looked up. Both ways count only
// runs whose Run flag is set.
ClassRuns stageClassRuns(int stage)
{
    ClassRuns found;
    const QString vacant = StartupOptions.Vacant;
    if (KindUsesTable[rkRun] && KindUsesTable[rkPerson]) {
        // The vacant name is a value bound to the query, never part of its text.
        QSqlQuery count(TableDatabase(rkRun).Connection());
        count.prepare(QStringLiteral("SELECT Id_Categ, count(Id_Categ) AS pocet FROM RUN WHERE "
                                     "StageNo = ? AND Run = ? GROUP BY Id_Categ"));
        count.addBindValue(stage);
        count.addBindValue(QStringLiteral("1"));
        if (!count.exec()) WriteLog(QStringLiteral("Classes: ") + count.lastError().text(), 1);
        while (count.next())
            found.All.insert(count.value(0).toInt(), count.value(1).toInt());

        // Runs and persons are asked for through the connection of their own table, which need not
        // be the same one. So the vacant persons' ids are collected here and matched against the
        // runs in memory, without a join.
        QSet<int> vacants;
        QSqlQuery persons(TableDatabase(rkPerson).Connection());
        persons.prepare(QStringLiteral("SELECT Id_Comp FROM PERSON WHERE Name = ?"));
        persons.addBindValue(vacant);
        if (!persons.exec())
            WriteLog(QStringLiteral("Classes, vacants: ") + persons.lastError().text(), 1);
        while (persons.next())
            vacants.insert(persons.value(0).toInt());
        // With no vacant person the second pass over the runs could add nothing, so it is skipped.
        if (vacants.isEmpty()) return found;
        QSqlQuery runs(TableDatabase(rkRun).Connection());
        runs.prepare(
            QStringLiteral("SELECT Id_Categ, Id_Comp FROM RUN WHERE StageNo = ? AND Run = ?"));
        runs.addBindValue(stage);
        runs.addBindValue(QStringLiteral("1"));
        if (!runs.exec())
            WriteLog(QStringLiteral("Classes, vacants: ") + runs.lastError().text(), 1);
        while (runs.next()) {
            if (vacants.contains(runs.value(1).toInt())) ++found.Vacant[runs.value(0).toInt()];
        }
        return found;
    }
    QList<QPair<int, int>> runs; // class, person
    WalkStageRuns(stage, [&] {
        if (RunBuf.Run) runs.append({RunBuf.Id_Categ, RunBuf.Id_Comp});
        return false;
    });
    // Remembers the answer per person, because the same vacant person can stand in many runs and
    // would otherwise be read again for each. A person who cannot be read counts as not vacant.
    QHash<int, bool> isVacant;
    for (const auto &[classId, personId] : std::as_const(runs)) {
        ++found.All[classId];
        auto known = isVacant.constFind(personId);
        if (known == isVacant.constEnd()) {
            // As the table compares the name: whole, letter case aside.
            const bool v = ReadRecordById(rkPerson, personId)
                && QString::compare(PersonBuf.Name, vacant, Qt::CaseInsensitive) == 0;
            known = isVacant.insert(personId, v);
        }
        if (*known) ++found.Vacant[classId];
    }
    return found;
}

// A class whose course of the stage has two legs or more is a relay class: its runs are legs.
bool relayClass(const TClassRecord &cls, int stage)
{
    // A class without a course in the stage, or whose course record cannot be read, counts as an
    // ordinary class. The check overwrites CourseBuf.
    return cls.Course[stage] > 0 && ReadRecordById(rkCourse, cls.Course[stage])
        && CourseBuf.Legs >= 2;
}

QString overviewNumbers(int count, int vacants, int competitors, int maps, int missing)
{
    return PadLeft(QString::number(count), 4) + QLatin1Char(' ')
        + PadLeft(QString::number(vacants), 4) + Spaces(5)
        + PadLeft(QString::number(competitors), 4) + Spaces(7) + PadLeft(QString::number(maps), 4)
        + QLatin1Char(' ') + PadLeft(QString::number(missing), 4);
}

} // namespace

// Prints runs, vacancies, competitors and maps per class for the current stage. On the way it
// brings the stored entry count of ordinary classes into line with the runs actually counted.
void WriteClassesOverview(TReportMode mode)
{
    const int stage = CurrentStage;
    int32_t count = 0;
    TReportLines lines;
    if (!OpenReportSink(mode, count, lines)) return;
    GaugeStart(LangText("vytvářím seznam ", "creating list"), RecordCount(rkClass));
    const auto write = [&](const QString &line) { WriteReportLine(lines, line, count, mode); };
    write(Spaces(4)
        + LangText("NÁZEV     POČET VAKANTŮ  ZÁVODNÍKŮ   MAP  CHYBÍ",
            "NAME      COUNT VACANTS  COMPETITORS MAPS MISSING"));

    const ClassRuns runs = stageClassRuns(stage);
    // The ids are gathered before the main loop, which rewrites class records, so no write happens
    // in the middle of the walk.
    QList<int32_t> classes;
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        if (!IsRecordDeleted(rkClass)) classes.append(GetBufferId(rkClass));
    }
    int n = 0;
    int totalCount = 0;
    int totalVacants = 0;
    int totalCompetitors = 0;
    int totalMaps = 0;
    int totalMissing = 0;
    for (const int32_t id : std::as_const(classes)) {
        if (!GetRecordById(rkClass, id)) continue;
        TClassRecord cls = ClassBuf;
        GaugeStep(++n);
        // A relay class shows no count; its stored count is its number of teams, which the
        // variant draw and the description sheets read, so it is left as it is.
        const bool relay = relayClass(cls, stage);
        const int classCount = relay ? 0 : runs.All.value(id);
        if (!relay && cls.EntryCount != classCount) {
            // The stored count is a 16-bit number, hence the bound at 32767; the report itself
            // prints the unbounded count.
            cls.EntryCount = int16_t(qBound(0, classCount, 32767));
            // The class is fetched anew and ClassBuf then replaced by the changed copy, so a
            // record that can no longer be fetched is not written.
            if (GetRecordById(rkClass, id)) {
                ClassBuf = cls;
                WriteRecord(rkClass);
            }
        }
        const int vacants = runs.Vacant.value(id);
        const int competitors = classCount - vacants;
        const int maps = cls.MapCount[stage];
        // Vacant places need no map. With 25 runs, 2 of them vacant, and 20 maps the result is 20
        // + 2 - 25 = -3, three maps short. Spare maps give 0, so a surplus in one class does not
        // hide a shortage of another in the total.
        const int missing = std::min(maps + vacants - classCount, 0);
        write(PadLeft(QString::number(n), 3) + QLatin1Char(' ') + FitWidth(cls.Name, 10)
            + QLatin1Char(' ') + overviewNumbers(classCount, vacants, competitors, maps, missing));
        totalCount += classCount;
        totalVacants += vacants;
        totalCompetitors += competitors;
        totalMaps += maps;
        totalMissing += missing;
    }
    write(QString(50, QLatin1Char('-')));
    write(Spaces(4) + FitWidth(LangText("Celkem:", "Total:"), 10) + QLatin1Char(' ')
        + overviewNumbers(totalCount, totalVacants, totalCompetitors, totalMaps, totalMissing));
    GaugeStop();
    CloseReportSink(
        mode, lines, LangText("Seznam kategorií", "List of classes"), ReportHeaderText(), 80);
}

// ---- Not finished

namespace {

// The common key of runs and station entries: the card in 10 places followed by the use. Card
// 12345 with use 1 becomes five spaces, 12345 and 1. The fixed width lets ListNotFinished split
// the key again, and makes text order the same as number order.
QString cardKey(int64_t card, int use)
{
    return PadLeft(QString::number(card), 10) + QString::number(use);
}

// The card of one backup line; 0 when the line names none.
int64_t backupLineCard(const QString &line, TStationBackupFormat format)
{
    switch (format) {
    case sbSIManager: {
        // Eight fields of 8 characters, one every 22 from column 7: the last card read.
        int64_t card = 0;
        for (int k = 0; k < 8; ++k) {
            // The fields start at offsets 6, 28, 50 and so on up to 160. Text that is no number,
            // or lies beyond the end of a short line, converts to 0 and leaves the earlier card
            // standing.
            const int64_t field = line.mid(6 + 22 * k, 8).trimmed().toLongLong();
            if (field != 0) card = field;
        }
        return card;
    }
    case sbConfigText: {
        const qsizetype first = line.indexOf(QLatin1Char('\t'));
        if (first < 0) return 0;
        const qsizetype second = line.indexOf(QLatin1Char('\t'), first + 1);
        // The card is the second tab-separated field. Without a second tab the length -1 takes the
        // rest of the line.
        return line.mid(first + 1, second < 0 ? -1 : second - first - 1).trimmed().toLongLong();
    }
    case sbConfigCsv:
        return line.section(QLatin1Char(';'), 1, 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

// Turns a station's saved file into sorted card keys. `entries` is emptied first, so it is empty
// whenever the answer is false.
bool ReadStationBackup(const QString &fileName, TStationBackupFormat format, QStringList &entries)
{
    entries.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    QSet<QString> known;
    // Lines end at CR LF, LF or a CR alone, whichever the station software saved.
    for (const QString &line : SplitTextLines(FromAnsi(bytes))) {
        const int64_t card = backupLineCard(line, format);
        // Heading lines and lines with an unreadable card come out as 0 and are passed over.
        if (card <= 0) continue;
        int use = 0;
        // The file's lines give no use, so it is counted: the first line of a card gets use 0, the
        // second 1, the third 2. From the eleventh line on the use falls back to 0, whose key is
        // already known, so a card has at most ten entries.
        while (use < 10 && known.contains(cardKey(card, use)))
            ++use;
        if (use == 10) use = 0;
        known.insert(cardKey(card, use));
    }
    entries = QStringList(known.begin(), known.end());
    // The set has no order of its own; sorting makes the list of unknown cards come out by card
    // and use.
    entries.sort();
    return true;
}

// Lists the stage's starters who have a card but no running time. When compared with a start
// station, only runners whose card and use were recorded there are listed, followed by the
// station's entries that match no run.
void ListNotFinished(TReportMode mode)
{
    const bool compare
        = MyMessageDlg(QString(),
              LangText("Porovnat s SI startovní jednotkou?", "Compare to SI start station"),
              mtConfirmation, mbYesNo, 0)
        == mrYes;
    QStringList backup;
    if (compare) {
        // The chosen index is cast straight to TStationBackupFormat below, so the order of these
        // names has to match the values of that enum.
        const int format = SelectIndexFromList(LangText("Typ souboru", "File type"),
            {QStringLiteral("SI Manager"), QStringLiteral("SI Config - TXT"),
                QStringLiteral("SI Config - CSV (;)")},
            2);
        if (format < 0 || format > 2) return;
        // The variable goes into the dialog as the file filter and comes back as the chosen file's
        // name.
        QString fileName = QStringLiteral("CSV |*.csv|Text |*.txt");
        if (!ChooseFile(LangText("Výpis SI kontroly", "SI station backup"), fileName, false)
            || fileName.isEmpty())
            return;
        if (!ReadStationBackup(fileName, TStationBackupFormat(format), backup)) {
            MyMessageDlg(QString(),
                LangText("Soubor %s nelze číst.", "File %s cannot be read.")
                    .replace(QStringLiteral("%s"), fileName),
                mtError, mbOK, 0);
            return;
        }
    }

    const int stage = CurrentStage;
    int32_t count = 0;
    TReportLines lines;
    if (!OpenReportSink(mode, count, lines)) return;
    // Twice the run count is the upper limit: one step for each run walked and one for each
    // candidate printed.
    GaugeStart(QString(), 2 * RecordCount(rkRun));
    const auto write = [&](const QString &line) { WriteReportLine(lines, line, count, mode); };
    const QSet<QString> started(backup.begin(), backup.end());
    QSet<QString> runCards;
    QList<int32_t> candidates;
    int done = 0;
    WalkStageRuns(stage, [&] {
        GaugeStep(++done);
        // Cards are noted for all runs of the stage, also those that do not start or have
        // finished, so that only cards belonging to no run are reported as unknown.
        if (RunBuf.ChipNo > 0) runCards.insert(cardKey(RunBuf.ChipNo, RunBuf.ChipUse));
        if (RunBuf.Run && RunBuf.ChipNo > 0 && RunBuf.RunTime.Minutes == NoTime.Minutes
            && (!compare || started.contains(cardKey(RunBuf.ChipNo, RunBuf.ChipUse))))
            candidates.append(RunBuf.Header.Id);
        return false;
    });
    const int nameWidth = EventSettingsBuf.NameLength;
    int n = 0;
    for (const int32_t id : std::as_const(candidates)) {
        GaugeStep(++done);
        if (!ReadRecordById(rkRun, id)) continue;
        // The run is copied because the text below is put together after further reads. Putting it
        // back into RunBuf before StartNoText, which takes no argument, makes sure the buffer
        // holds this run.
        const TRunRecord run = RunBuf;
        ReadRecordById(rkPerson, run.Id_Comp);
        const QString className = ReadRecordById(rkClass, run.Id_Categ) ? ClassBuf.Name : QString();
        RunBuf = run;
        const QString startNo = StartNoText().trimmed();
        QString line = PadLeft(QString::number(++n), 4) + QLatin1Char(' ')
            + LangText("Nedoběhl", "Not finished:") + QLatin1Char(' ')
            + PadLeft(QString::number(run.ChipNo), 10) + QLatin1Char(' ')
            + QString::number(run.ChipUse) + QLatin1Char(' ') + QStringLiteral("ID:")
            + PadLeft(QString::number(run.Id_Comp), 5) + QLatin1Char(' ')
            + FitWidth(PersonBuf.Name, nameWidth) + QLatin1Char(' ') + FitWidth(className, 10)
            + PackedTimeToStr(run.StartTime);
        if (!startNo.isEmpty())
            line += QLatin1Char(' ') + LangText("St.Č.", "St.N.") + QLatin1Char(':') + startNo;
        write(line);
    }
    if (compare) {
        write(QString());
        // This is the number of different keys, not of lines in the file, as repeats beyond ten of
        // one card were merged.
        write(LangText("Záznamů v SI jednotce", "Records in SI station") + QStringLiteral(": ")
            + QString::number(backup.size()));
        write(QString());
        int unknown = 0;
        for (const QString &entry : std::as_const(backup)) {
            const int64_t card = entry.left(10).trimmed().toLongLong();
            // The whole key is compared, so a card known with use 0 is still reported when the
            // station also has it with use 1.
            if (card <= 0 || runCards.contains(entry)) continue;
            write(PadLeft(QString::number(++unknown), 4) + QLatin1Char(' ')
                + LangText("Neznámý čip", "Unknown chip") + QLatin1Char(':')
                + PadLeft(QString::number(card), 10) + QLatin1Char(' ')
                + LangText("Použití", "Usage") + QLatin1Char(':') + entry.mid(10));
        }
    }
    GaugeStop();
    CloseReportSink(mode, lines,
        LangText("Výpis nedoběhlých závodníků", "List of not finished competitors"),
        ReportHeaderText(), 90);
}

// Connects the lists to the hooks in EntryReports. WriteClubFeesList calls the recalculation
// through its hook and, before this has run, would print the stored fees as they are.
void InstallEntryReports()
{
    EntryReports().ListDuplicates = &ListDuplicates;
    EntryReports().RecalculateClubFees = &RecalculateClubFees;
}
