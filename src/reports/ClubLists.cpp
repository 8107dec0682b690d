/*
 * Collects competitors and teams into sorted lines that begin with the club's short name, then
 * writes for each club a title, its competitors, its teams and its account. Headings always go to
 * the report sink, while the other lines go through out() either there or into the club's own
 * file. ClubTotals gathers fees and lent cards along the way, and summary() stores them in the
 * club record when fees are on. RecalculateClubFees relies on that side effect: it runs the list
 * only to refresh the accounts.
 */
#include "reports/ClubLists.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "reports/ListBuilder.h"
#include "reports/ListRecords.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <algorithm>

// Column choices of the club list. A list of all stages overwrites them from ListOptions; the list
// of one stage uses them as they stand.
TClubListModes ClubListModes;

void ResetClubListModes()
{
    ClubListModes = TClubListModes();
}

namespace {

constexpr int KeyWidth = 10;
constexpr int GaugeEvery = 100;

QString right(int n, int width)
{
    return QString::number(n).rightJustified(width);
}

bool isClub(int clubId)
{
    return clubId != 0 && clubId != VacantClubId;
}

// A fee in the user's number format, followed by the currency.
QString feeText(int width, double fee)
{
    const QLocale locale;
    QString text = RealToStrF(width, 2, fee);
    // The number is formatted with a point, which is then replaced by the locale's decimal sign;
    // the currency symbol follows without a blank.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text + locale.currencySymbol();
}

// A club's totals while its lines are written.
struct ClubTotals
{
    // Doubles as the running number printed in front of each competitor; teams do not raise it.
    int lines = 0;
    double entry = 0;
    double card = 0;
    int lent = 0;
};

// State of one run of the list. collect() must come before writeClub(), which picks each club's
// lines out of the two sorted lists.
class ClubListWriter
{
public:
    ClubListWriter(TReportMode mode, int total, bool perClubFiles)
        : mode(mode), total(total), perClubFiles(perClubFiles)
    {
    }
    bool write(const QStringList &clubs);

private:
    void collect(const QStringList &clubs);
    void writeClub(const QString &key, bool first);
    void competitorLine(int32_t id, ClubTotals &totals);
    void teamLines(int32_t teamId, ClubTotals &totals);
    void summary(int32_t clubId, const ClubTotals &totals);
    void out(const QString &text);

    TReportMode mode;
    int total;
    bool perClubFiles;
    bool fees = false;
    bool lentOnly = false;
    int firstStage = 1;
    int lastStage = 1;
    int width = 84;
    int32_t count = 0;
    TReportLines lines;
    TListRecords records;
    QStringList personLines;
    QStringList teamSortLines;
    QStringList fileLines;
    QHash<QString, int32_t> clubIds;
    bool ok = true;
};

// The single outlet for body lines, so the methods that write them need not know whether they go
// to a file or the report.
void ClubListWriter::out(const QString &text)
{
    if (perClubFiles)
        fileLines.append(text);
    else
        WriteReportLine(lines, text, count, mode);
}

void ClubListWriter::collect(const QStringList &clubs)
{
    const TEventSettings &s = EventSettingsBuf;
    // By short name, as the list names the clubs; an empty short name has no index key.
    for (const int32_t id : LiveRecordIds(rkClub, [] { return true; }))
        if (ReadRecordById(rkClub, id) && !clubIds.contains(ClubBuf.ShortName))
            clubIds.insert(ClubBuf.ShortName, id);
    const int stages = std::clamp<int>(s.StageCount, 1, MaxStages);
    int counter = 0;
    records.LoadPersons(counter);
    records.LoadRuns(1, stages, counter);
    for (const int32_t id : records.PersonIds()) {
        if (++counter % GaugeEvery == 0) GaugeStep(counter);
        const TPersonRecord *person = records.Person(id);
        if (person == nullptr || !isClub(person->Id_Club)) continue;
        const TClubRecord *club = records.Club(person->Id_Club);
        if (club == nullptr || !clubs.contains(club->ShortName)) continue;
        bool taken = false;
        for (int stage = 1; stage <= stages && !taken; ++stage) {
            // One run record in any stage of the event is enough, even if the list shows only the
            // current stage. With lentOnly the record must also have a lent card.
            const TRunRecord *run = records.Run(stage, id);
            taken = run != nullptr && (!lentOnly || run->ChipLent);
        }
        if (!taken) continue;
        // Sorts by club, then by registration code, then by id. The id fills the last five
        // columns, where writeClub reads it back, so ids must fit into five digits.
        personLines.append(FitWidth(club->ShortName, KeyWidth)
            + FitWidth(person->NatCode, s.NatCodeLength) + right(id, 5));
    }
    SortListLines(personLines);

    const QList<int32_t> teams = LiveRecordIds(rkTeam, [] { return isClub(TeamBuf.Id_Club); });
    for (const int32_t teamId : teams) {
        if (!ReadRecordById(rkTeam, teamId)) continue;
        const TTeamRecord team = TeamBuf;
        const TClubRecord *club = records.Club(team.Id_Club);
        if (club == nullptr || !clubs.contains(club->ShortName)) continue;
        const TClassRecord *cls = records.Class(team.Id_Categ);
        // A team whose class is not found is treated as having one leg.
        const int legs = cls ? ClassRecordLegCount(*cls, team.StageNo) : 1;
        bool taken = false;
        for (int stage = 1; stage <= stages && !taken; ++stage)
            for (int leg = 1; leg <= legs && !taken; ++leg)
                taken = FindTeamRun(stage, teamId, leg) && (!lentOnly || RunBuf.ChipLent);
        if (!taken) continue;
        // Same layout as for competitors, with the class name in the middle, so a club's teams are
        // grouped by class.
        teamSortLines.append(FitWidth(club->ShortName, KeyWidth)
            + FitWidth(cls ? cls->Name : QString(), s.ClassNameLength) + right(teamId, 5));
    }
    SortListLines(teamSortLines);
}

// Builds one line with the stages side by side: name, club and code come from the first stage's
// turn only, the other columns are repeated as the modes ask.
void ClubListWriter::competitorLine(int32_t id, ClubTotals &totals)
{
    const TEventSettings &s = EventSettingsBuf;
    const TPersonRecord *person = records.Person(id);
    if (person == nullptr || !isClub(person->Id_Club)) return;
    double fee = 0;
    if (fees) {
        fee = ZjistiVklad(id);
        totals.entry += fee;
        // The card fee goes only into the club's total; the line itself ends with the entry fee.
        totals.card += GetCardFee(id, 0, 0);
    }
    const TClubRecord *club = records.Club(person->Id_Club);
    const TClubListModes &modes = ClubListModes;
    ++totals.lines;
    QString line;
    bool lent = false;
    for (int stage = firstStage; stage <= lastStage; ++stage) {
        const bool first = stage == firstStage;
        const TRunRecord *run = records.Run(stage, id);
        // A run may exist without counting; its start time is then left blank.
        const bool counts = run != nullptr && run->Run;
        if (first) {
            line = right(totals.lines, 3);
            if (ListOptions.StartID) line += QLatin1Char(' ') + right(id, 5);
            line += QLatin1Char(' ') + PadRight(person->Name, s.NameLength)
                + FitWidth(club ? club->ShortName : QString(), s.ClubNameLength)
                + FitWidthRight(person->NatCode, s.NatCodeLength);
        }
        QString lentMark = Spaces(2);
        if (counts && run->ChipLent) {
            lentMark = LangText("_L_lent", "L") + QLatin1Char(' ');
            lent = true;
        }
        if (modes.Cards > 0) {
            if (first || modes.Cards == 2) {
                const int32_t card
                    = run != nullptr && (counts || modes.Cards == 1) ? run->ChipNo : 0;
                line += QLatin1Char(' ') + (card == 0 ? Spaces(7) : right(card, 7));
            } else {
                line += Spaces(7);
            }
            line += QLatin1Char(' ') + lentMark;
        }
        if (first || modes.ClassesAllStages) {
            QString className;
            // With one class column the first stage's class is shown even for a run that does not
            // count; with a column per stage only counting runs name theirs.
            if (run != nullptr && (counts || !modes.ClassesAllStages)) {
                const TClassRecord *cls = records.Class(run->Id_Categ);
                if (cls != nullptr) className = cls->Name;
            }
            line += QLatin1Char(' ') + FitWidth(className, s.ClassNameLength);
        }
        line += QLatin1Char(' ') + (counts ? PackedTimeToStr(run->StartTime) : Spaces(6));
        if (modes.StartNumbers > 0 && (first || modes.StartNumbers == 2)) {
            if (counts || modes.StartNumbers == 1) {
                // StartNoText reads PersonBuf and RunBuf, so both are set here, and RunBuf is
                // emptied when there is no run.
                PersonBuf = *person;
                if (run != nullptr)
                    RunBuf = *run;
                else
                    InitRunBuffer();
                line += QLatin1Char(' ') + StartNoText();
            } else {
                line += Spaces(s.StartNoLength + 1);
            }
        }
        if (TrknConfig.ClubListDrawGroup) line += right(run != nullptr ? run->StartGroup : 0, 4);
    }
    if (fees) line += QLatin1Char(' ') + feeText(7, fee);
    // Counted once per competitor, however many stages used a lent card.
    if (lent) ++totals.lent;
    width = std::max(width, int(line.size()));
    out(line);
}

void ClubListWriter::teamLines(int32_t teamId, ClubTotals &totals)
{
    const TEventSettings &s = EventSettingsBuf;
    const int stage = CurrentStage;
    if (!ReadRecordById(rkTeam, teamId)) return;
    const TTeamRecord team = TeamBuf;
    const TClassRecord *cls = records.Class(team.Id_Categ);
    const int legs = cls ? ClassRecordLegCount(*cls, team.StageNo) : 1;
    struct Leg
    {
        int32_t person = 0;
        int32_t card = 0;
        bool lent = false;
    };
    QList<Leg> members;
    // The legs are copied out of RunBuf because each further FindTeamRun replaces its contents. A
    // leg without a run keeps 0 for person and card.
    for (int leg = 1; leg <= legs; ++leg) {
        Leg m;
        if (FindTeamRun(team.StageNo, teamId, leg)) {
            m.person = RunBuf.Id_Comp;
            m.card = RunBuf.ChipNo;
            m.lent = RunBuf.ChipLent;
        }
        members.append(m);
    }
    double fee = 0;
    if (fees) {
        fee = GetTeamEntryFee(teamId);
        totals.entry += fee;
        for (int leg = 1; leg <= legs; ++leg)
            totals.card += GetCardFee(members.at(leg - 1).person, teamId, leg);
    }
    // A lent card counts once for every leg that runs with one.
    for (const Leg &m : std::as_const(members))
        if (m.lent) ++totals.lent;
    const QString startTime
        = FindTeamRun(stage, teamId, 1) ? PackedTimeToStr(RunBuf.StartTime) : Spaces(6);
    const int base = cls ? cls->FirstStartNo[stage] : 0;
    const QString startNo
        = base > 0 && team.NoInCateg > 0 ? right(base + team.NoInCateg - 1, 5) : Spaces(5);
    QString line = FitWidth(cls ? cls->Name : QString(), s.ClassNameLength) + QLatin1Char(' ')
        + startNo + QStringLiteral(" (") + right(teamId, 4) + QStringLiteral(") ")
        + QLatin1Char(' ') + PadRight(team.TeamName, 22) + QLatin1Char(' ') + startTime;
    if (fees) line += QLatin1Char(' ') + feeText(8, fee);
    out(line);
    for (const Leg &m : std::as_const(members)) {
        const TPersonRecord *person = records.Person(m.person);
        out(Spaces(4) + PadRight(person ? person->Name : QString(), 30) + QLatin1Char(' ')
            + (m.card == 0 ? Spaces(7) : right(m.card, 7)));
    }
    out(QString());
}

// Works in ClubBuf, which GetRecordById fills. With fees on, the new totals are written back to
// the record, so calling this with incomplete totals would spoil the club's account.
void ClubListWriter::summary(int32_t clubId, const ClubTotals &totals)
{
    if (!GetRecordById(rkClub, clubId)) return;
    const TEventSettings &s = EventSettingsBuf;
    const int named = std::clamp<int>(s.FeeCount, 0, 10);
    double namedTotal = 0;
    for (int i = 1; i <= named; ++i)
        namedTotal += ClubBuf.Fee[i] * double(s.FeeAmounts[i]);
    if (fees) {
        ClubBuf.Count = totals.lines;
        ClubBuf.EntryFee = totals.entry;
        ClubBuf.CardFee = totals.card;
        // The field has 16 bits, so the number is capped before the cast instead of wrapping.
        ClubBuf.CardNo = int16_t(std::min(totals.lent, 32767));
        // For example 150 named fees, 800 entry, 60 cards and no penalty give 1010 to pay; with
        // 1000 paid the difference printed below is -10.
        ClubBuf.Payment = namedTotal + ClubBuf.EntryFee + ClubBuf.CardFee + ClubBuf.Penalty;
        WriteRecord(rkClub);
    }
    const TClubRecord club = ClubBuf;
    if (fees) {
        out(QString());
        QString heads;
        for (const QString &head : {LangText("Vklad", "Entry fee"),
                 LangText("Pujčovné", "Card rent"), LangText("Poplatky", "Fees"),
                 LangText("Pokuta", "Penalty"), LangText("Zaplatit", "To pay"),
                 LangText("Zaplaceno", "Paid"), LangText("Rozdíl", "Difference")})
            heads += head.left(12).rightJustified(12);
        out(heads);
        QString values;
        for (const double v : {club.EntryFee, club.CardFee, namedTotal, club.Penalty, club.Payment,
                 club.Paid, club.Paid - club.Payment})
            values += RealToStrF(12, 2, v);
        width = std::max(width, int(values.size()));
        out(values);
    }
    // Printed also when the fees option is off, as it needs only the quantities stored with the
    // club.
    if (ListOptions.DetailFees && named > 0) {
        out(QString());
        QString names;
        QString counts;
        QString amounts;
        for (int i = 1; i <= named; ++i) {
            names += s.FeeNames[i].left(10).rightJustified(10);
            counts += right(club.Fee[i], 10);
            amounts += RealToStrF(10, 2, club.Fee[i] * double(s.FeeAmounts[i]));
        }
        out(names);
        out(counts);
        out(amounts);
    }
    if (totals.lent > 0)
        out(LangText("Půjčeno čipů", "Lent cards") + QLatin1Char(':')
            + QString::number(totals.lent));
    out(QString());
}

void ClubListWriter::writeClub(const QString &key, bool first)
{
    // A key without a live club still gets a heading, with the key as short name and an empty
    // name, but no account.
    const int32_t clubId = clubIds.value(key, -1);
    TClubRecord club;
    const bool exists = clubId > 0 && ReadRecordById(rkClub, clubId);
    if (exists) {
        club = ClubBuf;
    } else {
        InitClubBuffer(club);
        club.ShortName = key;
        club.Name.clear();
    }
    // Emptied for each club, or its file would repeat the lines of the clubs before it.
    fileLines.clear();
    WriteReportLine(lines,
        ListOptions.StartNewPages && !first ? QStringLiteral("<FF>") : QStringLiteral(" "), count,
        mode);
    const QString title = QStringLiteral("<B>") + LangText("Startovka oddílu", "Club start list")
        + QStringLiteral(": ") + club.ShortName + QStringLiteral(" - ") + PadRight(club.Name, 40)
        + QLatin1Char(' ') + (total == 0 ? StageDateText(CurrentStage) : QString());
    // Title and rule bypass out(), so with files per club they appear in the report and not in the
    // club's file.
    WriteReportLine(lines, title, count, mode);
    // The rule is as long as the widest line so far; a wider line in this club lengthens only the
    // rules after it.
    WriteReportLine(lines, QStringLiteral("<B>") + QString(width, QLatin1Char('-')), count, mode);

    ClubTotals totals;
    for (const QString &line : ExtractClassLines(personLines, key, KeyWidth))
        competitorLine(StrToIntRound(line.right(5)), totals);
    for (const QString &line : ExtractClassLines(teamSortLines, key, KeyWidth))
        teamLines(StrToIntRound(line.right(5)), totals);
    // A list of lent cards covers just some of the competitors, so its totals must not reach the
    // club's record.
    if (!lentOnly && exists) summary(clubId, totals);

    if (perClubFiles) {
        const QString fileName = ClubMailFileName(key);
        try {
            WriteWholeFile(fileName, AnsiLines(fileLines));
        } catch (const EInOutError &) {
            // The failure is reported and remembered, and the remaining clubs are still written;
            // write() answers false at the end.
            ok = false;
            MyMessageDlg(QString(),
                LangText("Soubor %s nelze zapsat.", "File %s cannot be written.")
                    .replace(QStringLiteral("%s"), fileName),
                mtError, mbOK, 0);
        }
    }
}

bool ClubListWriter::write(const QStringList &clubs)
{
    const TEventSettings &s = EventSettingsBuf;
    if (total != 0) {
        ClubListModes.ClassesAllStages = ListOptions.ClassesAllStages;
        // 0 is no column, 1 a column for the first stage only, 2 one for each stage; the cards
        // below follow the same scheme.
        ClubListModes.StartNumbers = ListOptions.StartNum ? (ListOptions.StartNumAll ? 2 : 1) : 0;
        ClubListModes.Cards = ListOptions.Cards ? (ListOptions.CardsAll ? 2 : 1) : 0;
        firstStage = 1;
        lastStage = std::clamp<int>(s.StageCount, 1, MaxStages);
    } else {
        firstStage = lastStage = CurrentStage;
    }
    fees = ListOptions.Fees;
    lentOnly = ListOptions.LentCardsOnly;
    // Done before the sink is opened, so a missing folder ends the list with no report begun.
    if (perClubFiles && !QDir().mkpath(GetMailFolder())) {
        MyMessageDlg(QString(),
            LangText("Složku %s nelze vytvořit.", "Folder %s cannot be created.")
                .replace(QStringLiteral("%s"), GetMailFolder()),
            mtError, mbOK, 0);
        return false;
    }
    if (!OpenReportSink(mode, count, lines)) return false;
    const int persons = RecordCount(rkPerson);
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), 2 * persons);
    collect(clubs);
    const int step = persons / std::max<int>(1, int(clubs.size()));
    // Loading and collecting are taken as the first half of the gauge, so the clubs start from the
    // number of persons.
    int counter = persons;
    bool first = true;
    for (const QString &key : clubs) {
        counter += step;
        GaugeStep(counter);
        writeClub(key, first);
        first = false;
    }
    GaugeStop();
    // The report is closed even if a club's file failed; both must succeed for a true answer.
    const bool closed = CloseReportSink(
        mode, lines, LangText("Startovka oddílů", "Club start list"), ReportHeaderText(), width);
    return ok && closed;
}

} // namespace

QString ClubMailFileName(const QString &shortName)
{
    QString name = shortName.trimmed();
    if (name.isEmpty()) name = QStringLiteral("-x-");
    // Whatever the short name holds, the file stays a plain, visible file in the mail folder.
    for (QChar &c : name) {
        // "A/B" becomes "A_B.TXT".
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // Only leading dots are replaced: "..X" becomes "__X.TXT", while "X.Y" keeps its dot.
    for (qsizetype i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return QDir(GetMailFolder()).filePath(name + QStringLiteral(".TXT"));
}

bool WriteClubStartLists(TReportMode mode, int total, const QStringList &clubs, bool perClubFiles)
{
    ClubListWriter writer(mode, total, perClubFiles);
    return writer.write(clubs);
}

void RecalculateClubFees()
{
    // Only the totals are wanted: the fee options of the list are what the clubs' accounts need,
    // whatever the wizard last chose.
    const TListOptions saved = ListOptions;
    ListOptions.Fees = true;
    // With this option on, summary() would be skipped and no account updated.
    ListOptions.LentCardsOnly = false;
    // Total 0 leaves ClubListModes alone, so only ListOptions has to be saved and put back.
    WriteClubStartLists(rmBuildOnly, 0, GetClassOrClubList(2, 1, 0), false);
    ListOptions = saved;
}
