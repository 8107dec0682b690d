/*
 * Finds, walks, adds, changes and deletes persons, runs, punches and splits, and checks e-cards
 * before a run takes them. A look-up builds a key, moves the kind's position and reads the record
 * into the kind's shared global buffer, where the caller picks it up and edits it before writing
 * it back. As these buffers and positions are shared, a nested look-up or a message box can
 * replace what a caller was using, so values are copied first or records loaded again. Walks
 * choose between database table indexes, the store's own index files and a plain scan of all
 * records, and hand each run to a visitor that can stop them.
 */
#include "data/Competitors.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <algorithm>
#include <bitset>
#include <vector>

namespace {

// The record by id, or the kind's defaults (not marked deleted) when there is none.
template<class Reset> bool readOrReset(TRecordKind kind, int32_t id, Reset reset)
{
    if (ReadRecordById(kind, id)) return true;
    reset();
    return false;
}

// The record with the key, read with the position kept on it.
bool seekAndRead(TRecordKind kind, int64_t key)
{
    // On false the buffer may hold the previous record or a deleted one, so callers that promise
    // defaults must reset it themselves.
    if (SeekIndex(kind, key) <= 0) return false;
    ReadCurrentRecord(kind);
    return !IsRecordDeleted(kind);
}

bool runHasKey(int stage, int teamId, int leg, int competitorId)
{
    // The order of arguments here is stage, team, leg, competitor, while TCasy::MakeKey takes the
    // leg last. Swapping the two compiles without complaint, since all of them are integers.
    return RunBuf.StageNo == stage && RunBuf.Id_Team == teamId && RunBuf.Leg == leg
        && RunBuf.Id_Comp == competitorId;
}

bool runOfCard(int stage, int32_t cardNo, int cardUse)
{
    return RunBuf.StageNo == stage && RunBuf.ChipNo == cardNo && RunBuf.ChipUse == cardUse;
}

// Walks a kind in key order and stops on the first record that `match` accepts, leaving it in
// the buffer with the position on it.
template<class Match> bool findFirst(TRecordKind kind, Match match)
{
    // When nothing matches, the buffer keeps the last record read and the position has moved.
    // Callers that answer with defaults reset the buffer after a false.
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        ReadCurrentRecord(kind);
        if (!IsRecordDeleted(kind) && match()) return true;
    }
    return false;
}

bool startNosPerPerson()
{
    // Any value but 0 keeps one start number on the person for all stages; with 0 each run has its
    // own. The look-up, the setter and the text functions all decide through this test and so
    // agree on the buffer they use.
    return EventSettingsBuf.StartNoType != 0;
}

// The lines of a text file in the 8-bit code page, ended by CR LF, LF or a CR alone; none when
// it is missing.
QStringList textFileLines(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Bytes from 128 up are read in the code page, and the lines are split only after that
    // conversion.
    return SplitTextLines(FromAnsi(f.readAll()));
}

QString blackListFileName()
{
    return ResolveNoCase(GetDataFolder() + QStringLiteral("/BlackList.txt"));
}

// The card number in the first 10 characters of a card list line; 0 when there is none, so
// an empty line never lists "no card".
int32_t listedCard(const QString &line)
{
    // Only the first 10 characters count, so a number in a list line must end within them; what
    // follows is free text.
    return StrToIntRound(line.left(10).trimmed());
}

// The run and person buffers and positions of the caller, kept across the messages shown to
// the user while other windows may move them.
class SavedRunAndPerson
{
public:
    // Copies both buffers whole, including edits not yet written to the store.
    SavedRunAndPerson() : run(RunBuf), person(PersonBuf) { }
    void restore()
    {
        // The seeks bring back only the positions. The buffers are then filled from the copies and
        // not from the store, so edits the caller has not written yet survive.
        SeekIndex(rkRun, TCasy::MakeKey(run.StageNo, run.Id_Team, run.Id_Comp, run.Leg));
        SeekIndex(rkPerson, TZavodnik::MakeKey(person.Header.Id));
        RunBuf = run;
        PersonBuf = person;
    }

private:
    TRunRecord run;
    TPersonRecord person;
};

// Also the first value that is not a valid use: a search for a free use that reaches 10 has found
// none.
constexpr int CardUses = 10; // 0..9

} // namespace

// ---- Loading

bool LoadCompetitor(int personId, bool withRun)
{
    // A person marked as deleted counts as missing here, and both buffers then go back to defaults
    // so that no earlier competitor's data shows through.
    if (!seekAndRead(rkPerson, TZavodnik::MakeKey(personId))) {
        InitPersonBuffer();
        if (withRun) InitRunBuffer();
        return false;
    }
    if (withRun) {
        ReadDataBackCasEtaZav(CurrentStage, personId);
        // A person without a run leaves RunBuf at its defaults, and the class look-up goes on from
        // there. Resetting a missing class matters for the next line, which would otherwise take
        // the course of a class read earlier.
        readOrReset(rkClass, RunBuf.Id_Categ, [] { InitClassBuffer(); });
        readOrReset(rkCourse, ClassBuf.Course[CurrentStage], [] { InitCourseBuffer(); });
    }
    return true;
}

bool LoadRun(int32_t runId, bool withPerson, bool withClass)
{
    // On false the person, class and course buffers are left untouched, unlike a missing person or
    // class further down, which resets its buffer.
    if (!ReadRecordById(rkRun, runId)) return false;
    if (withPerson) readOrReset(rkPerson, RunBuf.Id_Comp, [] { InitPersonBuffer(); });
    if (withClass) {
        readOrReset(rkClass, RunBuf.Id_Categ, [] { InitClassBuffer(); });
        readOrReset(rkCourse, ClassBuf.Course[CurrentStage], [] { InitCourseBuffer(); });
    }
    return true;
}

bool LoadRunCourse()
{
    // The ids, leg and variant are taken from a copy, so they stay those of the wanted run
    // whatever the reads below do to the buffers.
    const TRunRecord run = RunBuf;
    if (run.Id_Team != 0) {
        if (!ReadRecordById(rkTeam, run.Id_Team) || !ReadRecordById(rkClass, run.Id_Categ))
            return false;
        // The team's number within its class selects the variant; 0 or less means it has none yet,
        // and no course can be loaded.
        const int order = TeamBuf.NoInCateg;
        // The course of the run's own leg: in a relay combined from several courses the
        // legs run different courses.
        const int courseId = ClassCourseOfLeg(CurrentStage, run.Leg);
        if (order <= 0 || courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return false;
        // The third argument is a course id when the second flag is true and a class id otherwise.
        // A course of a single leg is loaded by its own id as variant 1, leg 1; one of several
        // legs by class, with the team's variant and the run's leg.
        if (CourseBuf.Legs < 2) return LoadWorkCourse(false, true, courseId, 1, 1, 0, 1, 0);
        return LoadWorkCourse(true, false, run.Id_Categ, order, run.Leg, 0, 0, 0);
    }
    if (!ReadRecordById(rkClass, run.Id_Categ)) return false;
    return LoadWorkCourse(false, false, run.Id_Categ, run.NoInClass, run.Leg, 0, 0, 0);
}

bool ReadDataBackCasEtaZav(int stage, int competitorId)
{
    const QString trace = QStringLiteral("ReadDataBackCasEtaZav( ");
    WriteLog(trace + QStringLiteral("1 %1 %2").arg(stage).arg(competitorId), 3);
    WriteLog(trace + QLatin1Char('2'), 3);
    const int32_t id = SeekIndex(rkRun, TCasy::MakeKey(stage, 0, competitorId, 0));
    WriteLog(trace + QLatin1Char('3'), 3);
    bool found = false;
    if (id > 0) {
        WriteLog(trace + QLatin1Char('4'), 3);
        ReadCurrentRecord(rkRun);
        // The key fields are compared again after the seek, so a hit on any other run counts as
        // not found.
        found = !IsRecordDeleted(rkRun) && runHasKey(stage, 0, 0, competitorId);
    }
    WriteLog(trace + QLatin1Char('5'), 3);
    if (!found) InitRunBuffer();
    WriteLog(trace + QLatin1Char('6'), 3);
    return found;
}

bool FindRun(int stage, int teamId, int leg, int competitorId)
{
    // A relay leg is found by its team and leg; a competitor asked for must be the runner.
    if (seekAndRead(rkRun, TCasy::MakeKey(stage, teamId, competitorId, leg))
        && (competitorId == 0 ? runHasKey(stage, teamId, leg, RunBuf.Id_Comp)
                              : runHasKey(stage, teamId, leg, competitorId)))
        return true;
    InitRunBuffer();
    return false;
}

bool FindTeamRun(int stage, int teamId, int leg)
{
    return FindRun(stage, teamId, leg, 0);
}

bool FindRunByIdText(int stage, const QString &text)
{
    int team = 0;
    int leg = 0;
    // The dash alone decides the kind: "17-2" seeks leg 2 of team 17, "125" the individual run of
    // competitor 125.
    if (ParseTeamLeg(text, team, leg)) return FindTeamRun(stage, team, leg);
    return FindRun(stage, 0, 0, StrToIntRound(text.trimmed()));
}

bool FindRunByCard(int stage, int32_t cardNo)
{
    return FindRunByCardUse(stage, cardNo, 0);
}

bool WalkStageRuns(int stage, const std::function<bool()> &visit)
{
    // An empty index name means the table is on its primary key. On another index the stage's rows
    // need not lie together, and the walk falls through to the full scan.
    if (KindUsesTable[rkRun] && RunTable().Active() && RunTable().IndexName().isEmpty()) {
        // The primary key begins with the stage: the walk reads that stage's rows alone, not
        // the whole event's.
        TMyTable &runs = RunTable();
        // Next goes on from the table's cursor, so a visitor that moves the run position changes
        // which row comes next. WalkClassRuns and WalkCardRuns collect ids first where they use a
        // table index.
        for (bool row = runs.FindKey({stage}); row; row = runs.Next()) {
            ReadCurrentRecord(rkRun);
            if (RunBuf.StageNo != stage) break;
            if (!IsRecordDeleted(rkRun) && visit()) return true;
        }
        return false;
    }
    // Without a usable run index in key order, every record is read and filtered by stage: slower,
    // but with the same runs visited.
    if (KindUsesTable[rkRun] || !IndexFilesInUse(rkRun) || GetActiveIndex(rkRun) != 1)
        return findFirst(rkRun, [&] { return RunBuf.StageNo == stage && visit(); });
    int64_t found = 0;
    // Zeros for team, competitor and leg give the lowest key of the stage, so the nearest entry is
    // its first run.
    int32_t id = IndexFindNearest(rkRun, 1, TCasy::MakeKey(stage, 0, 0, 0), found);
    for (; id > 0; id = NextRecord(rkRun)) {
        GotoRecord(rkRun, id);
        ReadCurrentRecord(rkRun);
        // Deleted records are skipped before the stage is compared, so that one of them cannot end
        // the walk early.
        if (IsRecordDeleted(rkRun)) continue;
        if (RunBuf.StageNo != stage) break;
        if (visit()) return true;
    }
    return false;
}

bool WalkClassRuns(int stage, int classId, const std::function<bool()> &visit)
{
    const auto ofClass = [&] { return RunBuf.StageNo == stage && RunBuf.Id_Categ == classId; };
    if (!KindUsesTable[rkRun] || !RunTable().Active())
        return WalkStageRuns(stage, [&] { return ofClass() && visit(); });
    // The ids first: a visit may read other runs and so move the table's cursor.
    std::vector<int32_t> ids;
    TMyTable &runs = RunTable();
    // The index in use is put back before the first visit. WalkStageRuns needs the primary key to
    // be active for its short path, and visitors may call it.
    const QString saved = runs.IndexName();
    runs.SetIndexName(QStringLiteral("CatRes"));
    for (bool row = runs.FindKey({classId}); row; row = runs.Next()) {
        ReadRunRow();
        if (RunBuf.Id_Categ != classId) break;
        if (!IsRecordDeleted(rkRun) && RunBuf.StageNo == stage) ids.push_back(RunBuf.Header.Id);
    }
    runs.SetIndexName(saved);
    for (const int32_t id : ids) {
        // Class and stage are tested again because an earlier visit may have changed this run
        // since its id was collected.
        if (GetRecordById(rkRun, id) && ofClass() && visit()) return true;
    }
    return false;
}

bool WalkCardRuns(int stage, int32_t cardNo, const std::function<bool()> &visit)
{
    const auto carries = [&] { return RunBuf.StageNo == stage && RunBuf.ChipNo == cardNo; };
    const auto keyOfRun = [] {
        return TCasy::MakeKey(RunBuf.StageNo, RunBuf.Id_Team, RunBuf.Id_Comp, RunBuf.Leg);
    };
    // (run key, id) of each run with the card, to be visited in the order of the run index.
    std::vector<std::pair<int64_t, int32_t>> found;
    if (cardNo == 0) {
        // Runs without a card are many and kept in no map.
        return WalkStageRuns(stage, [&] { return carries() && visit(); });
    } else if (!KindUsesTable[rkRun]) {
        // The ids from the card map are only candidates; each run is read and must still carry the
        // card in this stage.
        for (int32_t id : RunIdsOfCard(stage, cardNo)) {
            if (ReadRecordById(rkRun, id) && carries()) found.emplace_back(keyOfRun(), id);
        }
    } else if (RunTable().Active()) {
        // Every read-out card looks its runs up: the run table has an index for it.
        TMyTable &runs = RunTable();
        const QString saved = runs.IndexName();
        runs.SetIndexName(QStringLiteral("StageNoChipNo"));
        for (bool row = runs.FindKey({stage, cardNo}); row; row = runs.Next()) {
            ReadRunRow();
            // Rows with the same stage and card lie together in this index, so the first one that
            // differs ends the search.
            if (!carries()) break;
            if (!IsRecordDeleted(rkRun)) found.emplace_back(keyOfRun(), RunBuf.Header.Id);
        }
        runs.SetIndexName(saved);
    } else {
        return WalkStageRuns(stage, [&] { return carries() && visit(); });
    }
    // Sorting by run key makes the visiting order the same for the table and for own files. Runs
    // with equal keys come with the higher id first: ids 5 and 9 under one key are visited as 9,
    // then 5.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    for (const auto &run : found) {
        if (GetRecordById(rkRun, run.second) && visit()) return true;
    }
    return false;
}

bool FindRunByCardUse(int stage, int32_t cardNo, int cardUse)
{
    if (WalkCardRuns(stage, cardNo, [&] { return runOfCard(stage, cardNo, cardUse); }))
        return true;
    InitRunBuffer();
    return false;
}

bool FindRunByStartNo(int stage, const QString &text)
{
    if (startNosPerPerson()) {
        // The text must match exactly, blanks and leading zeros included: "07" does not find "7".
        if (!findFirst(rkPerson, [&] { return PersonBuf.StartNo == text; })) {
            InitPersonBuffer();
            InitRunBuffer();
            return false;
        }
        // The run of the stage being worked on, as the start number belongs to the person.
        ReadDataBackCasEtaZav(CurrentStage, PersonBuf.Header.Id);
        // True says that the person was found. If that person has no run in the current stage,
        // RunBuf holds the defaults.
        return true;
    }
    if (findFirst(rkRun, [&] { return RunBuf.StageNo == stage && RunBuf.StartNo == text; }))
        return true;
    InitRunBuffer();
    return false;
}

// ---- Writing

bool TCasy::StoreRun(int stage, int teamId, int leg, int competitorId, int classId)
{
    if (seekAndRead(rkRun, MakeKey(stage, teamId, competitorId, leg))
        && runHasKey(stage, teamId, leg, competitorId)) {
        // An existing run only changes its class; its card, start number and other fields stay.
        // Calling this twice for one key therefore does not add a second run.
        RunBuf.Id_Categ = uint16_t(classId);
        WriteCurrentRecord(rkRun);
        return true;
    }
    InitRunBuffer();
    // The narrowing casts set the limits: stage, team, competitor and class must fit 16 bits, the
    // leg 8 bits.
    RunBuf.StageNo = uint16_t(stage);
    RunBuf.Id_Team = uint16_t(teamId);
    RunBuf.Leg = uint8_t(leg);
    RunBuf.Id_Comp = uint16_t(competitorId);
    RunBuf.Id_Categ = uint16_t(classId);
    return AppendCurrentRecord(rkRun);
}

int32_t AppendCompetitor(
    int teamId, int leg, int clubId, int classId, int feeType, const QString &name)
{
    if (!AppendRecord(rkPerson)) return -1;
    const int32_t id = GetBufferId(rkPerson);
    // The new record is read back by its id, which puts the position on it; the write below goes
    // to the current record.
    if (!GetRecordById(rkPerson, id)) return -1;
    PersonBuf.Id_Club = uint16_t(clubId);
    PersonBuf.Name = name.left(40);
    PersonBuf.FeeType = uint16_t(feeType);
    WriteCurrentRecord(rkPerson);
    for (int stage = 1; stage <= EventSettingsBuf.StageCount; ++stage)
        TCasy::StoreRun(stage, teamId, leg, id, classId);
    // A relay member counts on its club through its team.
    if (clubId != 0 && teamId == 0) {
        // ZjistiVklad gets nothing but the id, so the person and its runs must be stored before
        // the fee is asked for. Without a class the entry fee is 0.
        const double entryFee = classId != 0 ? ZjistiVklad(id) : 0;
        TransferClubFees(clubId, 0, entryFee, 0);
    }
    // The bookings moved the buffers; the caller gets the new person.
    LoadCompetitor(id, false);
    return id;
}

void DeleteCompetitor(int personId)
{
    // This comes first because the fees are worked out from the id, which needs the person and the
    // runs still in the store.
    TakePersonOffClub(personId);
    if (seekAndRead(rkPerson, TZavodnik::MakeKey(personId))) DeleteRecord(rkPerson);
    for (int stage = 1; stage <= EventSettingsBuf.StageCount; ++stage) {
        // Team 0 and leg 0 limit the deletion to individual runs. A stage without such a run is
        // passed over.
        if (FindRun(stage, 0, 0, personId)) DeleteRecord(rkRun);
    }
}

bool CancelRegistration(int personId)
{
    if (!LoadCompetitor(personId, false)) return false;
    const QString question = FormatS(LangText("Odhlásit závodníka číslo %s %s?",
                                         "Cancel registration for competitor No. %s %s?"),
        {QString::number(personId), PersonBuf.Name});
    if (MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) != mrYes) return false;
    TakePersonOffClub(personId);
    // Loaded again because the question box and the club booking may have moved PersonBuf, and the
    // edits below must land on this person.
    if (!LoadCompetitor(personId, false)) return false;
    PersonBuf.Name = QStringLiteral("Vakant");
    PersonBuf.Id_Club = VacantClubId;
    PersonBuf.NatCode.clear();
    PersonBuf.Lic = 7;
    PersonBuf.Ranking = 0;
    WriteCurrentRecord(rkPerson);
    for (int stage = 1; stage <= EventSettingsBuf.StageCount; ++stage) {
        // The run itself stays, with its class and start number, so the vacant place can be given
        // to someone else; only the card is released.
        if (!FindRun(stage, 0, 0, personId)) continue;
        RunBuf.ChipNo = 0;
        RunBuf.ChipLent = false;
        WriteCurrentRecord(rkRun);
    }
    return true;
}

void SetStartNoText(const QString &text)
{
    // Only the buffer changes; the caller has to write the person or the run. Blanks go before the
    // cut, so they do not use up any of the 8 characters.
    const QString startNo = text.trimmed().left(8);
    if (startNosPerPerson())
        PersonBuf.StartNo = startNo;
    else
        RunBuf.StartNo = startNo;
}

bool AppendPunch(int32_t cardNo, int cardUse, int punchNo, int code, TMinSec punchTime)
{
    InitPunchBuffer();
    PunchBuf.StageNo = uint8_t(CurrentStage);
    PunchBuf.ChipNo = cardNo;
    PunchBuf.ChipUse = uint8_t(cardUse);
    // The number is stored in 8 bits, which is why DeleteCardUsePunches needs to look at no more
    // than the numbers 0 to 255.
    PunchBuf.PunchNo = uint8_t(punchNo);
    PunchBuf.ContCode = uint16_t(code);
    PunchBuf.PunchTime = punchTime == 0 ? NoTime : MinSecToPacked(punchTime);
    return AppendCurrentRecord(rkPunch);
}

bool FindPunch(int stage, int32_t cardNo, int cardUse, int punchNo)
{
    if (seekAndRead(rkPunch, TPunches::MakeKey(stage, cardNo, cardUse, punchNo))) return true;
    InitPunchBuffer();
    return false;
}

void DeleteCardUsePunches(int stage, int32_t cardNo, int cardUse)
{
    // These numbers are where punches may be stored; FindPunch then decides for each whether there
    // is one, so a number without a punch costs just a look-up.
    const std::bitset<256> stored = PunchNumbersToLookUp(stage, cardNo, cardUse);
    for (size_t n = 0; n < stored.size(); ++n) {
        if (!stored.test(n)) continue;
        // An earlier append may have stored a number twice; the bound keeps a delete that
        // fails from looping.
        for (size_t copy = 0; copy < stored.size() && FindPunch(stage, cardNo, cardUse, int(n));
             ++copy)
            DeleteRecord(rkPunch);
    }
}

bool StoreSplit(int stage, int32_t runId, int position, TMinSec absTime, TMinSec splitTime)
{
    // A failed look-up resets SplitBuf, so a new split starts from defaults and needs only its run
    // and position set before the times.
    const bool exists = FindSplit(stage, runId, position);
    if (!exists) {
        SplitBuf.Id_Run = runId;
        SplitBuf.ContNo = uint8_t(position);
    }
    SplitBuf.AbsTime = MinSecToPacked(absTime);
    SplitBuf.SplitTime = MinSecToPacked(splitTime);
    if (!exists) return AppendCurrentRecord(rkSplit);
    WriteCurrentRecord(rkSplit);
    return true;
}

bool FindSplit(int stage, int32_t runId, int position)
{
    if (seekAndRead(rkSplit, TMezicasy::MakeKey(stage, runId, position))) return true;
    InitSplitBuffer();
    return false;
}

// ---- Texts

QString StartNoText()
{
    const QString startNo = startNosPerPerson() ? PersonBuf.StartNo : RunBuf.StartNo;
    // A text longer than the width is kept whole. With a width of 4, "25" becomes two blanks and
    // "25", while "12345" stays as it is.
    return startNo.rightJustified(EventSettingsBuf.StartNoLength);
}

QString RunStartNoText()
{
    if (RunBuf.Id_Team == 0) return StartNoText();
    // The leg is copied before the team is read. TeamBuf holds the run's team afterwards, so a
    // caller working on another team must load that one again.
    const int leg = RunBuf.Leg;
    ReadRecordById(rkTeam, RunBuf.Id_Team);
    return QString::number(TeamBuf.TeamNo) + QLatin1Char('-') + QString::number(leg);
}

QString RunTeamLegText(int teamId, int leg)
{
    // Uses the team's record id, whereas RunStartNoText shows the team number; the two can differ
    // for the same run.
    return QString::number(teamId) + QLatin1Char('-') + QString::number(leg);
}

QString TeamLegOrNumberText(int teamId, int leg, int number)
{
    if (teamId <= 0) return QString::number(number);
    return RunTeamLegText(teamId, leg);
}

bool ParseTeamLeg(const QString &text, int &team, int &leg)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // On false, team and leg keep the values they had; ParseRunNumber therefore sets both to 0
    // itself.
    if (dash < 0) return false;
    team = StrToIntRound(text.left(dash).trimmed());
    leg = StrToIntRound(text.mid(dash + 1).trimmed());
    return true;
}

bool ParseRunNumber(const QString &text, int &team, int &leg, int &number)
{
    number = 0;
    if (ParseTeamLeg(text, team, leg)) return true;
    team = 0;
    leg = 0;
    number = StrToIntRound(text.trimmed());
    return true;
}

QString StartNoToRunIdText(int stage, const QString &text)
{
    int teamNo = 0;
    int leg = 0;
    if (!ParseTeamLeg(text, teamNo, leg)) {
        if (!FindRunByStartNo(CurrentStage, text)) return QString();
        return QString::number(RunBuf.Id_Comp);
    }
    // A typed team number is turned into the team's id, as runs are keyed by id: if team number 12
    // of the stage has id 17, "12-2" gives "17-2". The leg is passed on without checking that it
    // has a run.
    if (!findFirst(rkTeam, [&] { return TeamBuf.StageNo == stage && TeamBuf.TeamNo == teamNo; }))
        return QString();
    return RunTeamLegText(TeamBuf.Header.Id, leg);
}

bool NatCodeExistsInClub(int clubId, const QString &code)
{
    const QString wanted = TrimRightSpaces(code);
    // The search leaves PersonBuf and the person position on the match or at the end of the
    // records. A caller that is editing a person must keep its own copy.
    return findFirst(rkPerson, [&] {
        return PersonBuf.Id_Club == clubId && TrimRightSpaces(PersonBuf.NatCode) == wanted;
    });
}

bool CompetitorNameExists(const QString &name)
{
    const QString wanted = TrimRightSpaces(name);
    return findFirst(rkPerson, [&] { return TrimRightSpaces(PersonBuf.Name) == wanted; });
}

int LicLetterToNumber(const QString &letter)
{
    static const QString letters = QStringLiteral("EARBCD");
    if (letter.size() != 1) return 7;
    // The position in the string plus 1 is the number: "r" is raised to "R", found at 2, and gives
    // 3. An unknown letter, an empty text or more than one character gives 7.
    const qsizetype at = letters.indexOf(letter.toUpper());
    return at < 0 ? 7 : int(at) + 1;
}

QString LicNumberToLetter(int number)
{
    // The reverse of LicLetterToNumber: 3 takes the character at 2, "R". The number 7, no licence,
    // gives an empty text.
    if (number < 1 || number > 6) return QString();
    return QStringLiteral("EARBCD").mid(number - 1, 1);
}

// ---- E-card checks

namespace {
TCardFirmwareNotice cardFirmwareNotice = nullptr;
// One entry confirms its card once per stage; the notice about the card is given for the first
// of these only.
int32_t lastConfirmedCard = 0;
} // namespace

void SetCardFirmwareNotice(TCardFirmwareNotice notice)
{
    cardFirmwareNotice = notice;
    // Forgetting the last card lets a newly installed notice be given even for the card confirmed
    // just before.
    lastConfirmedCard = 0;
}

bool ConfirmCardUse(int stage, int32_t cardNo, int &cardUse)
{
    cardUse = 0;
    // Several runs may be without a card, so 0 is accepted at once with no question and no list
    // check.
    if (cardNo == 0) return true;
    bool accepted = true;
    SavedRunAndPerson saved;
    if (FindRunByCard(stage, cardNo)) {
        // Kept now, because the search for a free use below overwrites RunBuf.
        const int holder = RunBuf.Id_Comp;
        int freeUse = 1;
        // Use 0 is known to be taken, so the search starts at 1 and stops at the first gap: with
        // uses 0, 1 and 3 taken, the card gets 2.
        while (freeUse < CardUses && FindRunByCardUse(stage, cardNo, freeUse))
            ++freeUse;
        if (freeUse >= CardUses) {
            // An eleventh run of the card would share the punch keys of an earlier one.
            MyMessageDlg(QString(),
                FormatS(LangText("Čip %s je v této etapě použit již desetkrát, další použití "
                                 "nelze zapsat.",
                            "E-card %s is used ten times in this stage already, it cannot be "
                            "used again."),
                    {QString::number(cardNo)}),
                mtWarning, mbOK, 0);
            saved.restore();
            return false;
        }
        const QString stageText = EventSettingsBuf.StageCount < 2
            ? QString()
            : LangText("v etapě č.", "in the stage no.") + QString::number(stage);
        const QString question = FormatS(LangText("Závodník ID %s používá čip %s %s. Zapsat?",
                                             "Competitor ID %s uses e-card %s %s. Accept it?"),
            {QString::number(holder), QString::number(cardNo), stageText});
        if (MyMessageDlg(QString(), question, mtWarning, mbYesNo, 0) != mrYes) accepted = false;
        // The use is set even when the user answers No; the caller must go by the returned value.
        cardUse = freeUse;
    }
    QString note;
    CheckBlackList(cardNo, true, note);
    const bool repeated = cardNo == lastConfirmedCard;
    lastConfirmedCard = cardNo;
    if (accepted && cardFirmwareNotice && !repeated) cardFirmwareNotice(uint32_t(cardNo));
    // Every way out after the copy was made has to pass through restore, because the card look-ups
    // have moved the run buffer and position even when no message was shown.
    saved.restore();
    return accepted;
}

bool CheckBlackList(int32_t cardNo, bool show, QString &note)
{
    note.clear();
    bool listed = false;
    for (const QString &line : textFileLines(blackListFileName())) {
        if (cardNo == 0 || listedCard(line) != cardNo) continue;
        listed = true;
        // The note starts after the 10 characters of the number, and a later line for the same
        // card replaces it, although each line gets its own warning.
        note = line.mid(10);
        if (show) {
            SavedRunAndPerson saved;
            MyMessageDlg(QString(),
                FormatS(LangText("Průkaz %s je uveden v BlackListu!",
                            "Card no. %s is written on the BlackList!"),
                    {line}),
                mtWarning, mbOK, 0);
            saved.restore();
        }
    }
    return listed;
}

QString RentalCardsFileName()
{
    return ResolveNoCase(GetDataFolder() + QStringLiteral("/rental_cards.txt"));
}

bool IsRentalCard(int32_t cardNo)
{
    if (cardNo == 0) return false;
    // The list is read anew on each call, so a change to the file counts from the next check on.
    const QStringList lines = textFileLines(RentalCardsFileName());
    return std::any_of(lines.cbegin(), lines.cend(),
        [cardNo](const QString &line) { return listedCard(line) == cardNo; });
}

// ---- Person names

TPersonNameParts SplitPersonName(const QString &name)
{
    const QString whole = name.trimmed();
    const qsizetype blank = whole.lastIndexOf(QLatin1Char(' '));
    // First keeps its trailing blank, so First and Last joined give the trimmed name again: "A B
    // C" splits into "A B " and "C". With one word lastIndexOf gives -1, and the whole name
    // becomes Last.
    return {blank < 0 ? QString() : whole.left(blank + 1), whole.mid(blank + 1)};
}

QString PersonNameOrderHint()
{
    return LangText(
        "Křestní jméno, pak příjmení (Jan Novák): příjmení je slovo za poslední mezerou",
        "First name, then last name (Jan Novák): the last name is the word after the last blank");
}
