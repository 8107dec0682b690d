#include "finish/CardToResult.h"

#include "common/MyMessageDlg.h"
#include "common/Pickers.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/ResultStatus.h"
#include "data/TableBatch.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "finish/FinishQueue.h"
#include "finish/PlaceLists.h"
#include "finish/PunchCheck.h"
#include "finish/TeamCheck.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>

namespace {

TCardAssignUi *assignUi = nullptr;

constexpr TMinSec NoTimeValue = 32000;
constexpr int CardUses = 10; // 0..9
// Punch numbers of the card's check, start and finish times.
constexpr int CheckPunchNo = 97;
constexpr int StartPunchNo = 98;
constexpr int FinishPunchNo = 99;
// The card's empty time 0xEEEE: 61166 s as minutes.seconds.
constexpr TMinSec EmptyCardTime = 1019.26;

bool isNoTime(TMinSec x)
{
    return MinSecToHundredths(x) == MinSecToHundredths(NoTimeValue);
}

TPackedTime packed(TMinSec x)
{
    return isNoTime(x) ? NoTime : MinSecToPacked(x);
}

bool sameTime(TMinSec a, TMinSec b)
{
    return MinSecToHundredths(a) == MinSecToHundredths(b);
}

bool later(TMinSec a, TMinSec b)
{
    return MinSecToHundredths(a) > MinSecToHundredths(b);
}

bool isFixedPunchNo(int n)
{
    return n >= CheckPunchNo && n <= FinishPunchNo;
}

QString soundFile(const QString &name)
{
    return GetLanguageFolder(GetSoundsFolder()) + QLatin1Char('/') + name;
}

QString timeText(const TPackedTime &time)
{
    return PackedTimeToStr(time).trimmed();
}

// ---- Card times

// A check punch shortly before the zero time reads as the end of the clock's turn; it is taken
// back by one turn, so that it counts as a time before the zero time.
TMinSec normalisedCheckTime(const TECardRecord &card)
{
    const TMinSec c = card.CheckEntry.Time;
    if (isNoTime(c) || EventSettingsBuf.ElectronicPunching != 1) return c;
    const bool day = card.ClockMode == 24;
    const int turn = day ? 1440 : 720;
    const int bound = day ? 1420 : 700;
    if (MinSecToHundredths(c) > MinSecToHundredths(bound)) return SubMinSec(c, turn);
    return c;
}

// The card time that a card without a finish punch holds in the older card logs.
TMinSec noFinishTime()
{
    int hours = 0;
    int minutes = 0;
    CurrentZeroTime(hours, minutes);
    return SubMinSec(EmptyCardTime, hours * 60 + minutes);
}

// ---- Punch records

// `maybeStored`: the card use may have this punch already; false, it is added without a look.
void writePunch(
    int32_t cardNo, int cardUse, int punchNo, int code, TMinSec time, bool maybeStored = true)
{
    const bool exists = maybeStored && FindPunch(CurrentStage, cardNo, cardUse, punchNo);
    if (!maybeStored) InitPunchBuffer();
    if (!exists) {
        PunchBuf.StageNo = uint8_t(CurrentStage);
        PunchBuf.ChipNo = cardNo;
        PunchBuf.ChipUse = uint8_t(cardUse);
        PunchBuf.PunchNo = uint8_t(punchNo);
    }
    PunchBuf.ContCode = uint16_t(code);
    // A punch at the zero time is a time of 0; only the card's own marker means none.
    PunchBuf.PunchTime = packed(time);
    if (exists)
        WriteCurrentRecord(rkPunch);
    else
        AppendCurrentRecord(rkPunch);
}

// The card's punches into the records and the workspace; the punch count.
int storeCardPunches(int32_t cardNo, int cardUse, const TECardRecord &card)
{
    TPunchWorkspace &w = PunchWorkspace;
    const int count = std::clamp(card.PunchCount, 0, MaxECardPunches);
    // In a table each look-up of a punch is a query of its own.
    const std::bitset<256> stored = PunchNumbersToLookUp(CurrentStage, cardNo, cardUse);
    int last = 0;
    for (int i = 1; i <= MaxECardPunches; ++i) {
        const bool onCard = i <= count;
        const int code = onCard ? card.Punches[size_t(i) - 1].Code : 0;
        const TMinSec time = onCard ? card.Punches[size_t(i) - 1].Time : NoTimeValue;
        w.PunchCodes[size_t(i)] = code;
        w.PunchTimes[size_t(i)] = time;
        if (code <= 0) continue;
        writePunch(cardNo, cardUse, i, code, time, stored.test(size_t(i)));
        last = i;
    }
    writePunch(cardNo, cardUse, CheckPunchNo, 0, card.CheckEntry.Time, stored.test(CheckPunchNo));
    writePunch(cardNo, cardUse, StartPunchNo, 0, card.StartEntry.Time, stored.test(StartPunchNo));
    writePunch(
        cardNo, cardUse, FinishPunchNo, 0, card.FinishEntry.Time, stored.test(FinishPunchNo));
    // What an earlier, longer read of this card use left behind; the check, start and finish
    // just written stay.
    for (int n = last + 1; n <= MaxECardPunches; ++n) {
        if (isFixedPunchNo(n) || !stored.test(size_t(n))) continue;
        if (FindPunch(CurrentStage, cardNo, cardUse, n)) DeleteRecord(rkPunch);
    }
    return last;
}

void writeRun(const TRunRecord &run)
{
    if (!GetRecordById(rkRun, run.Header.Id)) return;
    RunBuf = run;
    WriteRecord(rkRun);
}

// The run's course into the work course; an empty course when it has none.
void loadCourseOf(const TRunRecord &run)
{
    RunBuf = run;
    if (!LoadRunCourse()) ResetWorkCourse();
    RunBuf = run;
}

int controlCount()
{
    return std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
}

// The punch of course position q: the first one matched there in order, else the last one
// matched there; 0 when none.
std::array<int, SequenceLastPosition + 2> punchesOfPositions(int punches)
{
    const TPunchWorkspace &w = PunchWorkspace;
    std::array<int, SequenceLastPosition + 2> ok {};
    std::array<int, SequenceLastPosition + 2> any {};
    for (int i = 1; i <= punches; ++i) {
        const int q = w.MatchedPositions[size_t(i)];
        if (q < 1 || q > SequenceLastPosition) continue;
        if (w.PunchMarks[size_t(i)] == pmOk && ok[size_t(q)] == 0) ok[size_t(q)] = i;
        any[size_t(q)] = i;
    }
    for (size_t q = 0; q < ok.size(); ++q) {
        if (ok[q] == 0) ok[q] = any[q];
    }
    return ok;
}

void storeSplits(const TRunRecord &run, TMinSec start, TMinSec finish, int punches)
{
    const TPunchWorkspace &w = PunchWorkspace;
    const int n = controlCount();
    const auto punchOf = punchesOfPositions(punches);
    TMinSec prev = start;
    for (int q = 1; q <= n + 1; ++q) {
        TMinSec t = finish;
        if (q <= n) {
            const int i = punchOf[size_t(q)];
            t = i > 0 ? w.PunchTimes[size_t(i)] : NoTimeValue;
        }
        const TMinSec absTime = isNoTime(t) || isNoTime(start) ? NoTimeValue : SubMinSec(t, start);
        TMinSec split = NoTimeValue;
        // A leg needs both of its ends; no time at either end gives none.
        if (!isNoTime(t) && !isNoTime(prev) && later(t, prev)) {
            split = SubMinSec(t, prev);
            UpdateBestSplit(run.Id_Categ, q, split);
        }
        StoreSplit(CurrentStage, run.Header.Id, q, absTime, split);
        prev = t;
    }
}

// ---- Runs of a card

struct TCardRuns
{
    std::array<bool, CardUses> used {};
    std::array<TRunRecord, CardUses> runs {};
};

// The runs of the current stage that have the card, by card use.
TCardRuns runsOfCard(int32_t cardNo)
{
    TCardRuns found;
    WalkCardRuns(CurrentStage, cardNo, [&] {
        const int use = RunBuf.ChipUse;
        if (use < CardUses && !found.used[size_t(use)]) {
            found.used[size_t(use)] = true;
            found.runs[size_t(use)] = RunBuf;
        }
        return false;
    });
    return found;
}

bool askForMultipleCards()
{
    // The event option of the finish queue's "ask which competitor a shared card is" box.
    return EventSettingsBuf.F3657[2] != 0;
}

// ---- Manual assignment

bool classRunsInStage(const TClassRecord &cls, int stage)
{
    return (cls.StageSet >> (stage - 1) & 1) != 0;
}

// The one class of the stage that runs the course; -1 when none or several do.
int32_t classOfCourse(int32_t courseId)
{
    const int stage = CurrentStage;
    int32_t found = -1;
    const int32_t last = LastRecordNo(rkClass);
    for (int32_t id = 1; id <= last; ++id) {
        if (!ReadRecordById(rkClass, id) || !classRunsInStage(ClassBuf, stage)) continue;
        if (ClassBuf.Course[stage] != courseId) continue;
        if (found > 0) return -1;
        found = id;
    }
    return found;
}

bool courseMatchesCard(const TECardRecord &card)
{
    const int count = std::clamp(card.PunchCount, 0, MaxECardPunches);
    if (WorkCourse.ControlCount != count || count > SequenceLastPosition) return false;
    for (int i = 1; i <= count; ++i) {
        if (WorkCourse.CodesByNumber[size_t(i)] != card.Punches[size_t(i) - 1].Code) return false;
    }
    return true;
}

int32_t assignCard(int32_t cardNo, int lane, int32_t classId, int cardUse)
{
    const int competitor = FindCompetitorForCard(classId, cardNo);
    if (competitor > 0 && ReadDataBackCasEtaZav(CurrentStage, competitor)) {
        TRunRecord run = RunBuf;
        run.ChipNo = cardNo;
        // The card's punches are stored under this use; the run must find them there.
        run.ChipUse = uint8_t(cardUse);
        if (IsRentalCard(cardNo)) run.ChipLent = true;
        writeRun(run);
        AppendCarLog(lane, competitor, run.Leg, run.Header.Id, cardNo);
        return run.Header.Id;
    }
    AppendCarLog(lane, 0, 0, 0, 0);
    return -1;
}

void playUnknownCard(int32_t cardNo)
{
    const QString file = soundFile(QStringLiteral("unknown_card.wav"));
    if (TrknConfig.PlaySoundNumber) {
        PlayWav(file, SndSync);
        SayNumber(cardNo, GetLanguageFolder(GetSoundsFolder()));
    } else {
        PlayWav(file, SndAsync);
    }
}

QString carLogDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + now.time().toString(QStringLiteral("HH:mm:ss"));
}

// ---- Start and finish checks

bool startIsSuspect(TMinSec check, TMinSec start, const TECardRecord &card)
{
    const TEventSettings &e = EventSettingsBuf;
    bool suspect = false;
    if (e.CheckCheckTime != 0) {
        const TMinSec allowed = AddMinSec(e.CheckMinutes, 0.10);
        if (isNoTime(check))
            suspect = true;
        else if (!isNoTime(start) && later(SubMinSec(start, check), allowed))
            suspect = true;
    }
    if (e.CheckStartTime != 0) {
        const TMinSec cardStart = card.StartEntry.Time;
        const TMinSec allowed = AddMinSec(e.StartMinutes, 0.10);
        if (isNoTime(cardStart))
            suspect = true;
        else if (!isNoTime(start) && later(SubMinSec(start, cardStart), allowed))
            suspect = true;
    }
    return suspect;
}

bool confirmEarlyStart(int competitorId, TMinSec check, TMinSec start)
{
    PlayWav(soundFile(QStringLiteral("no_check.wav")), SndAsync);
    const QString message
        = FormatS(LangText("Závodník %s odstartoval předčasně nebo neorazil v prostoru startu, "
                           "diskvalifikovat?",
                      "Competitor %s started early or did not punch in start area, disqualify?"),
              {QString::number(competitorId)})
        + LangText(" Kontrola:", " Check:") + PackedTimeToStr(packed(check))
        + LangText(" Start: ", " Start: ") + PackedTimeToStr(packed(start));
    return MyMessageDlg(QString(), message, mtConfirmation, mbYesNo, 0) == mrYes;
}

// ---- Result

// The running time of a class that leaves legs out: the sum of the other leg times up to the
// early end, or the finish; 32000 when a leg has no split.
TMinSec sumOfCountedLegs(int stage, int32_t runId, const TClassRecord &cls)
{
    const auto &omitted = cls.OmitLegs[stage];
    const int end = cls.EarlyEnd[stage] != 0 ? cls.EarlyEnd[stage] : controlCount() + 1;
    TMinSec sum = 0;
    for (int q = 1; q <= end; ++q) {
        bool skip = false;
        for (int b = 1; b <= 7 && omitted[b] != 0; ++b) {
            if (omitted[b] == q) skip = true;
        }
        if (skip) continue;
        if (!FindSplit(stage, runId, q)) return NoTimeValue;
        sum = AddMinSec(sum, PackedToMinSec(SplitBuf.SplitTime));
        if (MinSecToHundredths(sum) >= MinSecToHundredths(NoTimeValue)) return NoTimeValue;
    }
    return sum;
}

void applyStatus(TRunRecord &run, int status)
{
    switch (status) {
    case rsWrongPunch:
        SetRunWrongPunch(run);
        break;
    case rsMissingPunch:
        SetRunMissingPunch(run);
        break;
    case rsOvertime:
        SetRunOvertime(run);
        break;
    case rsDidNotFinish:
        SetRunDidNotFinish(run);
        break;
    case rsSportWithdrawal:
        SetRunSportWithdrawal(run);
        break;
    case rsAverage:
        SetRunAverage(run);
        break;
    case rsDisqualified:
        SetRunDisqualified(run);
        break;
    case 32000:
        ClearRunResult(run);
        break;
    default:
        break;
    }
    if (status != 0) run.RunTime.Seconds = 0;
}

void countNewResult(int32_t classId)
{
    if (!GetRecordById(rkClass, classId)) return;
    const int stage = CurrentStage;
    ClassBuf.ResultsPrinted[stage] = 0;
    // A byte: it stays at its top rather than start again from 0.
    if (ClassBuf.FinishedCount[stage] < 255) ++ClassBuf.FinishedCount[stage];
    WriteRecord(rkClass);
}

// The start of the next leg takes this leg's finish; a start it has already is overwritten only
// when the user says so.
void handOverToNextLeg(int stage, const TRunRecord &run, const TPackedTime &finish)
{
    if (finish.Minutes == NoTime.Minutes) return;
    const int nextLeg = run.Leg + 1;
    if (!FindTeamRun(stage, run.Id_Team, nextLeg)) return;
    TRunRecord next = RunBuf;
    if (next.StartTime.Minutes != NoTime.Minutes) {
        if (timeText(next.StartTime) == timeText(finish)) return;
        const QString message = FormatS(LangText("Úsek štafety ID: %s má startovní čas %s. "
                                                 "Přepsat na %s?",
                                            "Leg of team ID: %s has start time %s. Overwrite "
                                            "with %s?"),
            {QString::number(run.Id_Team) + QLatin1Char('-') + QString::number(nextLeg),
                timeText(next.StartTime), timeText(finish)});
        if (MyMessageDlg(QString(), message, mtConfirmation, mbYesNo, 0) != mrYes) return;
    }
    next.StartTime = finish;
    writeRun(next);
}

} // namespace

// The stored punches of the card use into the workspace; the punch count.
int ReadStoredPunches(int32_t cardNo, int cardUse)
{
    TPunchWorkspace &w = PunchWorkspace;
    int last = 0;
    for (int n = 1; n <= MaxECardPunches; ++n) {
        if (!FindPunch(CurrentStage, cardNo, cardUse, n)) break;
        // The check, start and finish records end a card that has no punch 97.
        if (isFixedPunchNo(n) && PunchBuf.ContCode == 0) break;
        w.PunchCodes[size_t(n)] = PunchBuf.ContCode;
        w.PunchTimes[size_t(n)] = PackedToMinSec(PunchBuf.PunchTime);
        last = n;
    }
    return last;
}

void SetCardAssignUi(TCardAssignUi *ui)
{
    assignUi = ui;
}

int FindCompetitorForCard(int classId, int32_t cardNo)
{
    return assignUi ? assignUi->FindCompetitorForCard(classId, cardNo) : 0;
}

// ---- Card to result

bool TQueueGridLink::GetRow(int row)
{
    return FindFinishEntry(CurrentStage, QueueNumber(), 0, row);
}

int32_t ProcessReadOutCard(int32_t cardNo, int cardUse, TQueueGridLink *grid, TMinSec finish,
    int lane, const TECardRecord &readCard, TCardQuestions questions)
{
    // Runs without a card hold card number 0: no such card is anybody's.
    if (cardNo <= 0) return -1;
    TECardRecord card = readCard;
    const int stage = CurrentStage;
    int32_t runId = -1;
    if (FindRunByCardUse(stage, cardNo, cardUse)) {
        runId = RunBuf.Header.Id;
    } else {
        playUnknownCard(cardNo);
        runId = AssignCardManually(cardNo, lane, card, cardUse);
    }
    // The check punch is kept as a time before the zero time in the punches and in the run.
    card.CheckEntry.Time = normalisedCheckTime(card);
    int missing = 0;
    int shortfall = 0;
    if (runId <= 0 || !LoadRun(runId, false, false)) {
        StorePunchesAndSplits(0, cardNo, cardUse, card.StartEntry.Time, card.FinishEntry.Time, true,
            missing, shortfall, &card);
        return -1;
    }
    const TRunRecord run = RunBuf;
    const TEventSettings &e = EventSettingsBuf;

    TMinSec f = isNoTime(finish) ? PackedToMinSec(run.FinishTime) : finish;
    const TMinSec check = card.CheckEntry.Time;
    TMinSec start = PackedToMinSec(run.StartTime);
    // A card without a start punch keeps the run's start.
    if ((e.ReadStartTime != 0 || run.StartTime.Minutes == NoTime.Minutes)
        && !isNoTime(card.StartEntry.Time))
        start = card.StartEntry.Time;

    bool disqualify = false;
    const bool ask = questions == TCardQuestions::Ask;
    if (ask && e.ReadStartTime == 0 && startIsSuspect(check, start, card))
        disqualify = confirmEarlyStart(run.Id_Comp, check, start);

    if (e.ReadFinishTime != 0 && sameTime(card.FinishEntry.Time, noFinishTime())) {
        if (ask)
            MyMessageDlg(QString(),
                FormatS(LangText("Závodník %s neorazil cílovou jednotku",
                            "Competitor %s did not punch finish station"),
                    {QString::number(run.Id_Comp)}),
                mtInformation, mbOK, 0);
        card.FinishEntry.Time = NoTimeValue;
        f = NoTimeValue;
        disqualify = true;
    }

    const int checked
        = StorePunchesAndSplits(runId, cardNo, cardUse, start, f, true, missing, shortfall, &card);
    WriteCompetitorResult(stage, runId, QString(), packed(check), packed(start), packed(f),
        disqualify ? rsDisqualified : 0, checked != rsWrongPunch, missing, shortfall, -1, true);

    if (grid) {
        if (e.ReadFinishTime != 0) {
            grid->AppendQueueItem(runId, card.FinishEntry.Time);
        } else {
            if (grid->GetRow(grid->NextRow())) {
                FinishBuf.Id_Run = runId;
                WriteCurrentRecord(rkFinishQueue);
            }
            grid->AdvanceNextRow();
        }
        grid->RepaintCurrentRow();
    }
    return runId;
}

int StorePunchesAndSplits(int32_t runId, int32_t cardNo, int cardUse, TMinSec start, TMinSec finish,
    bool fromCard, int &missing, int &shortfall, const TECardRecord *card)
{
    missing = 0;
    shortfall = 0;
    // A card's punches, splits and run as one transaction per table rather than one for each
    // of some fifty rows: in table mode that is most of what a card costs.
    const TTableBatch batch({rkPunch, rkSplit, rkRun});
    ClearPunchWorkspace();
    const bool withRun = runId > 0 && LoadRun(runId, false, true);
    TRunRecord run;
    TClassRecord cls;
    if (withRun) {
        run = RunBuf;
        cls = ClassBuf;
        loadCourseOf(run);
    }

    int punches = 0;
    if (!fromCard)
        punches = ReadStoredPunches(cardNo, cardUse);
    else if (card)
        punches = storeCardPunches(cardNo, cardUse, *card);
    if (!withRun) return 0;

    const int stage = CurrentStage;
    RunBuf = run;
    const bool ok = CheckPunchesAgainstCourse(punches, cls.EarlyEnd[stage], cls.OmitLegs[stage],
        missing, shortfall, false, run.Id_Team == 0);
    storeSplits(run, start, finish, punches);
    run.PunchesNo = uint8_t(punches);
    writeRun(run);
    return !ok && WorkCourse.FreeSequence == 0 ? rsWrongPunch : 0;
}

void WriteCompetitorResult(int stage, int32_t runId, const QString &runText,
    const TPackedTime &check, const TPackedTime &start, const TPackedTime &finish, int status,
    bool punchesOk, int missing, int shortfall, double points, bool store)
{
    if (stage < 1 || stage > MaxStages) return;
    const bool found = runId > 0 ? ReadRecordById(rkRun, runId) : FindRunByIdText(stage, runText);
    if (!found) return;
    TRunRecord run = RunBuf;
    const int32_t id = run.Header.Id;
    loadCourseOf(run);
    TClassRecord cls;
    if (ReadRecordById(rkClass, run.Id_Categ))
        cls = ClassBuf;
    else
        InitClassBuffer(cls);
    int u = status;

    run.FinishTime = finish;
    // A status the caller gives (a disqualification at the finish) says more than a missing
    // finish.
    if (finish.Minutes == NoTime.Minutes && u == 0) u = rsDidNotFinish;

    if (start.Minutes != NoTime.Minutes) run.StartTime = start;
    const TMinSec queued = FindQueueTime(id, 1);
    if (!isNoTime(queued)) run.StartTime = packed(queued);
    // Without a start there is no running time, whether the start is read from the card or not.
    if (run.StartTime.Minutes == NoTime.Minutes) u = rsDisqualified;

    TMinSec w = NoTimeValue;
    if (cls.OmitLegs[stage][1] != 0)
        w = sumOfCountedLegs(stage, id, cls);
    else if (cls.EarlyEnd[stage] != 0)
        w = FindSplit(stage, id, cls.EarlyEnd[stage]) ? PackedToMinSec(SplitBuf.AbsTime)
                                                      : NoTimeValue;
    else
        w = runTimeBetween(run.StartTime, run.FinishTime);
    run.RunTime = packed(w);
    if (check.Minutes != NoTime.Minutes) run.CheckTime = check;
    run.Mistakes = int16_t(missing);

    if (cls.ScoringMode[stage] == smRunTime) {
        const int teamMode = cls.TeamMode[stage];
        const bool ownCheck = ClassRecordLegCount(cls, stage) <= 1
            || (teamMode != tmTogetherFirst && teamMode != tmTogetherLast)
            || WorkCourse.FreeOrderPresent != 0;
        if (ownCheck && (missing > 0 || !punchesOk)) {
            SetRunWrongPunch(run);
            if (shortfall > 0) {
                SetRunMissingPunch(run);
                u = rsMissingPunch;
            }
        }
        const int limit = cls.TimeLimit[stage];
        if (limit != 0 && later(w, limit) && run.RunTime.Minutes < rsWrongPunch)
            SetRunOvertime(run);
    }

    applyStatus(run, u);

    if (cls.ScoringMode[stage] == smScore && points == -1) {
        points = SumScorePoints();
        const TMinSec time = runTimeBetween(run.StartTime, run.FinishTime);
        if (!isNoTime(time)) DeductOvertimePoints(cls, time, points);
    }
    if (points < 0) points = 0;
    run.Points = float(points);

    if (!store) {
        RunBuf = run;
        return;
    }
    // An individual's result and totals go in as one transaction; a relay leg may stop to ask
    // the user, and no transaction is kept open for that.
    std::optional<TTableBatch> batch;
    if (run.Id_Team == 0) batch.emplace(std::initializer_list<TRecordKind> {rkRun});
    writeRun(run);
    countNewResult(run.Id_Categ);

    // The totals read other runs into RunBuf; the run is taken up again by its id.
    if (run.Id_Team == 0) {
        if (CurrentStage > 1 && EventSettingsBuf.MultistageKind == 0) {
            double totalPoints = 0;
            int totalMistakes = 0;
            const TMinSec total
                = ComputeTotalTime(CurrentStage, run.Id_Comp, cls, totalPoints, totalMistakes);
            run.TotalTime = MinSecToPacked(total);
            run.TotalPoints = float(totalPoints);
            run.TotalMistakes = int16_t(totalMistakes);
            writeRun(run);
        }
    } else if (cls.TeamMode[stage] == tmRelay) {
        handOverToNextLeg(stage, run, finish);
        const TMinSec total = ComputeTeamTime(stage, run.Id_Team, run.Leg);
        run.TotalTime = MinSecToPacked(total);
        // The team's time is the sum of its legs; points and mistakes are not summed up.
        run.TotalPoints = 0;
        run.TotalMistakes = 0;
        WriteLog(QStringLiteral("oc") + MinSecToStrPrec(2, total), 3);
        WriteLog(QStringLiteral("occ") + PackedTimeToStr(run.TotalTime), 3);
        writeRun(run);
        if (GetRecordById(rkTeam, run.Id_Team)) {
            TeamBuf.FinLeg = run.Leg;
            WriteRecord(rkTeam);
        }
    } else {
        CheckTeamPunches(stage, run.Id_Team);
    }
    if (!GetRecordById(rkRun, id)) return;
    if (run.Id_Team == 0) AddResultToPlaceList(RunBuf, cls);
}

// ---- Card uses

int SelectCompetitorForCard(int32_t cardNo)
{
    if (!TrknConfig.ECardMultiUsage) return 0;
    const TCardRuns cardRuns = runsOfCard(cardNo);
    if (!askForMultipleCards()) {
        int last = 0;
        const int next = LastReadCardUse(cardNo, last) > 0 ? last + 1 : 0;
        if (next < CardUses && cardRuns.used[size_t(next)]) return next;
    }
    QStringList lines;
    int onlyUse = 0;
    for (int use = 0; use < CardUses; ++use) {
        if (!cardRuns.used[size_t(use)]) continue;
        const TRunRecord &run = cardRuns.runs[size_t(use)];
        LoadCompetitor(run.Id_Comp, false);
        lines.append(PadLeft(QString::number(use), 2) + QLatin1Char(' ')
            + PadRight(ClassNameById(run.Id_Categ), 10) + QLatin1Char(' ')
            + PackedTimeToStr(run.StartTime) + QLatin1Char(' ') + PersonBuf.Name);
        onlyUse = use;
    }
    if (lines.size() <= 1) return onlyUse;
    const QString caption
        = LangText("Vyber závodníka pro průkaz %d", "Select competitor for card %d")
              .replace(QLatin1String("%d"), QString::number(cardNo));
    const int picked = SelectIndexFromList(caption, lines, int(lines.size()) - 1);
    if (picked < 0 || picked >= lines.size()) return 0;
    return std::clamp(StrToIntRound(lines.at(picked).left(3).trimmed()), 0, CardUses - 1);
}

int LastReadCardUse(int32_t cardNo, int &lastUse)
{
    lastUse = 0;
    int count = 0;
    for (int use = 0; use < CardUses; ++use) {
        if (!FindPunch(CurrentStage, cardNo, use, 1)) continue;
        ++count;
        lastUse = use;
    }
    return count;
}

int LastCardUseWithRun(int32_t cardNo, int &lastUse)
{
    lastUse = 0;
    int count = 0;
    const TCardRuns cardRuns = runsOfCard(cardNo);
    for (int use = 0; use < CardUses; ++use) {
        if (!cardRuns.used[size_t(use)]) continue;
        ++count;
        lastUse = use;
    }
    return count;
}

int FreeCardUseForNewRun(int32_t cardNo)
{
    int last = 0;
    if (LastCardUseWithRun(cardNo, last) == 0) return 0;
    return last + 1 < CardUses ? last + 1 : -1;
}

void WarnCardUsesTaken(int32_t cardNo, int lineNo, const QString &fileName)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Čip %s je v této etapě použit již desetkrát, řádek %s souboru %s nebyl "
                         "načten.",
                    "E-card %s is used ten times in this stage already, line %s of file %s was "
                    "not imported."),
            {QString::number(cardNo), QString::number(lineNo), QFileInfo(fileName).fileName()}),
        mtWarning, mbOK, 0);
}

// ---- Manual assignment

int32_t AssignCardManually(int32_t cardNo, int lane, const TECardRecord &card, int cardUse)
{
    const int32_t classId = cardNo > 0 ? GuessCourseFromPunches(card) : -1;
    return assignCard(cardNo, lane, classId, cardUse);
}

int32_t AssignCardWithoutRecord(int32_t cardNo, int lane)
{
    return assignCard(cardNo, lane, -1, 0);
}

int32_t GuessCourseFromPunches(const TECardRecord &card)
{
    int32_t proposal = -1;
    const int32_t last = LastRecordNo(rkCourse);
    for (int32_t id = 1; id <= last; ++id) {
        if (!ReadRecordById(rkCourse, id) || CourseBuf.Stage != CurrentStage) continue;
        if (!LoadWorkCourse(false, true, id, 1, 1, 0, 1, 0) || !courseMatchesCard(card)) continue;
        proposal = classOfCourse(id);
    }
    return proposal;
}

QString CarFileName(int lane, bool withFolder)
{
    if (withFolder && !QDir::isAbsolutePath(CurrentEventName)) return QString();
    const QString event = withFolder ? CurrentEventName : StripPath(CurrentEventName);
    return event + QString::number(CurrentStage) + QString::number(lane) + QStringLiteral(".CAR");
}

void AppendCarLog(int lane, int competitorId, int leg, int32_t runId, int32_t cardNo)
{
    QString line = carLogDateTime() + QLatin1Char(';');
    for (const int64_t field :
        {int64_t(10), int64_t(competitorId), int64_t(leg), int64_t(runId), int64_t(cardNo)})
        line += QString::number(field) + QLatin1Char(';');
    const QString name = CarFileName(lane, true);
    if (!name.isEmpty() && !AppendLogLines(name, {line}))
        WriteLog(QStringLiteral("Card assignment cannot be written: ") + name, 1);
    const QString backup = LogBackupFileName(CarFileName(lane, false));
    if (!backup.isEmpty() && !AppendLogLines(backup, {line}))
        WriteLog(QStringLiteral("Card assignment cannot be written: ") + backup, 1);
}
