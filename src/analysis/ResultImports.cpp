#include "analysis/ResultImports.h"

#include "analysis/ImportReport.h"
#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ValueRange.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "platform/CodePage.h"
#include "reports/PlaceCalc.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int MaxImportedControls = 70; // a course holds positions 0..71
constexpr int FirstControlCode = 31;
constexpr int LastControlCode = 599;

// ---- Reading and refusing

// The lines of the file as numbered in it (line 1 first); false, after telling the user, when
// the file is missing or cannot be read.
bool readImportFile(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.exists()) {
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nebyl nalezen", "File %s not found"), {fileName}), mtError,
            mbOK, 0);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nelze číst", "File %s cannot be read"), {fileName}),
            mtError, mbOK, 0);
        return false;
    }
    return DecodeImportLines(fileName, file.readAll(), lines);
}

// A value the file cannot be imported with: its line, what the field holds and the text.
struct TBadValue
{
    int line = 0;
    QString what;
    QString value;
};

void refuseFile(const QString &fileName, const TBadValue &bad)
{
    ReportWrongValue(fileName, bad.line, bad.what, bad.value);
}

// The names of the fields a refusal names.
QString cardNumberText()
{
    return LangText("číslo čipu", "card number");
}
QString startText()
{
    return LangText("čas startu", "start time");
}
QString finishText()
{
    return LangText("čas v cíli", "finish time");
}
QString runTimeText()
{
    return LangText("výsledný čas", "running time");
}
QString climbText()
{
    return LangText("převýšení", "climb");
}
QString controlCountText()
{
    return LangText("počet kontrol", "number of controls");
}
QString controlCodeText(int p)
{
    return FormatS(LangText("kód kontroly %s", "control code %s"), {QString::number(p)});
}
QString controlTimeText(int p)
{
    return FormatS(LangText("čas kontroly %s", "time of control %s"), {QString::number(p)});
}

// Field n (from 1) of the line, empty beyond its last field.
QString field(const QStringList &fields, int n)
{
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

bool isControlCode(int code)
{
    return code >= FirstControlCode && code <= LastControlCode;
}

// The controls of a course, as a whole number that a course can hold.
bool readControlCount(const QString &text, int &count)
{
    const std::optional<int> n = wholeNumber(text);
    if (!n || *n < 0 || *n > MaxImportedControls) return false;
    count = *n;
    return true;
}

bool readControlCode(const QString &text, int &code)
{
    const std::optional<int> n = wholeNumber(text);
    if (!n || !isControlCode(*n)) return false;
    code = *n;
    return true;
}

bool readCardNumber(const QString &text, int32_t &cardNo)
{
    if (text.trimmed().isEmpty()) {
        cardNo = 0;
        return true;
    }
    const std::optional<int> n = wholeNumber(text);
    if (!n || *n < 0) return false;
    cardNo = *n;
    return true;
}

bool isNoTime(TMinSec time)
{
    return time == ECardNoTime;
}

// A read time that a run or split record can hold.
bool readTime(TMinSec time, TMinSec &into)
{
    // No clock or stopwatch of a result file shows a time below 0: a negative running time
    // would rank its runner first.
    if (time < 0 || !IsReadTimeInRange(time)) return false;
    if (time != ECardNoTime && !SecondsFitMinute(time)) return false;
    into = time;
    return true;
}

// A text of hours, minutes and seconds whose minutes reach 60 is no time a clock or a
// stopwatch shows: a damaged file, not a time to rank a runner by.
bool minutesFitHour(const QString &text, QChar separator)
{
    const QString t = text.trimmed();
    if (t.count(separator) < 2) return true;
    const qsizetype last = t.lastIndexOf(separator);
    const qsizetype before = t.lastIndexOf(separator, last - 1);
    const int minutes = StrToIntRound(t.mid(before + 1, last - before - 1));
    return minutes >= 0 && minutes <= 59;
}

// A start or finish is a time of the day: 24 hours or more is none.
bool isDayClock(TMinSec time)
{
    return isNoTime(time) || time < 24 * 60;
}

// An accumulated time read for a control: 0 is none.
TMinSec controlTime(TMinSec time)
{
    return time == 0 ? ECardNoTime : time;
}

double readReal(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return StrToReal(t);
}

// ---- One runner of a file, read whole before anything is written

struct TImportedPunch
{
    int code = 0;
    TMinSec time = ECardNoTime;
};

struct TImportedRunner
{
    int line = 0;
    QString name;
    QString registration;
    QString clubName;
    QString clubShortName;
    QString country;
    QString className;
    QString startNo;
    // The course the runner's class gets; named after the class when empty.
    QString courseName;
    double courseLength = 0;
    int courseClimb = 0;
    QList<int> courseCodes; // positions 1..N
    // The line gives every code of its course; else the first position without one.
    bool codesComplete = true;
    int firstMissingCode = 0;
    TMinSec start = ECardNoTime;
    TMinSec finish = ECardNoTime;
    TMinSec runTime = ECardNoTime;
    bool wrongPunch = false;
    // WOC files: a running time of 0 minutes is a wrong punch.
    bool zeroMinutesWrong = false;
    int32_t cardNo = 0;
    // Accumulated times of positions 1..N + 1 (the finish last), 32000 none.
    QList<TMinSec> accumulated;
    QList<TImportedPunch> punches;
    // WOC 2008: the card is processed as at the finish.
    std::optional<TECardRecord> card;
    bool recomputeResult = false;
};

// The finish's accumulated time: finish - start.
TMinSec finishSplit(TMinSec start, TMinSec finish)
{
    if (isNoTime(start) || isNoTime(finish)) return ECardNoTime;
    const TMinSec t = SubMinSec(finish, start);
    return t == 0 ? ECardNoTime : t;
}

TMinSec punchClock(TMinSec start, TMinSec accumulated)
{
    if (isNoTime(start) || isNoTime(accumulated) || accumulated == 0) return ECardNoTime;
    return AddMinSec(start, accumulated);
}

// ---- Writing

void ensurePoint(int code)
{
    if (SeekControl(CurrentStage, code)) return;
    AddControl(code, PointKindOfNumber(code), QString(), DefaultPointX(code), DefaultPointY(code));
}

// A new single course of the current stage; its id.
int32_t appendCourse(const QString &name, double length, int climb, const QList<int> &codes)
{
    for (int code : codes)
        ensurePoint(code);
    InitCourseBuffer();
    TCourseRecord &course = CourseBuf;
    course.Name = name.left(10);
    course.Length = length;
    course.Climb = int16_t(std::clamp(climb, -32768, 32767));
    const int n = int(codes.size());
    for (int p = 1; p <= n; ++p)
        course.Code[size_t(p)][1] = uint16_t(codes.at(p - 1));
    course.Code[size_t(n) + 1][1] = 21;
    course.LastPosition = int16_t(n);
    course.Controls = int16_t(n);
    course.CommonPoint = {};
    course.CommonPoint[0] = 1;
    course.CommonPoint[size_t(n) + 1] = 1;
    NumberCourseControls(course);
    if (!AppendCurrentRecord(rkCourse)) return 0;
    return GetBufferId(rkCourse);
}

// What one import has looked up or made, so that thousands of lines do not walk the clubs or
// seek the class and its course each time. Only this import writes while it runs.
struct TImportLookups
{
    bool clubsRead = false;
    QHash<QString, int32_t> clubsByName; // the first club of each name, as FindClubIdByName
    QHash<QString, int32_t> classes; // by the runner's class and course names
    TImportCounts added;
};

// The runner's class, created with its course when missing.
int32_t classOf(const TImportedRunner &r, TImportCounts &added)
{
    const int stage = CurrentStage;
    const QString className = r.className.left(10);
    const QString courseName = (r.courseName.isEmpty() ? r.className : r.courseName).left(10);
    // A course named in the file is the class's course from the start.
    int32_t courseId = 0;
    if (!r.courseName.isEmpty()) {
        courseId = FindCourse(stage, courseName);
        if (courseId <= 0)
            courseId = appendCourse(courseName, r.courseLength, r.courseClimb, r.courseCodes);
    }
    int32_t classId = FindClassId(className);
    if (classId > 0 && GetRecordById(rkClass, classId)) {
        if (ClassBuf.Course[stage] > 0) return classId;
    } else {
        InitClassBuffer();
        ClassBuf.Name = className;
        if (!AppendCurrentRecord(rkClass)) return 0;
        classId = GetBufferId(rkClass);
        ++added.Classes;
    }
    // A course of the class's name may be there already; course names are keys.
    if (courseId <= 0) courseId = FindCourse(stage, courseName);
    if (courseId <= 0)
        courseId = appendCourse(courseName, r.courseLength, r.courseClimb, r.courseCodes);
    if (GetRecordById(rkClass, classId)) {
        ClassBuf.Course[stage] = int16_t(courseId);
        WriteRecord(rkClass);
    }
    return classId;
}

int32_t clubOf(const TImportedRunner &r, TImportLookups &lookups)
{
    if (!lookups.clubsRead) {
        for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub);
             id = NextRecord(rkClub)) {
            ReadCurrentRecord(rkClub);
            if (!IsRecordDeleted(rkClub) && !lookups.clubsByName.contains(ClubBuf.Name))
                lookups.clubsByName.insert(ClubBuf.Name, ClubBuf.Header.Id);
        }
        lookups.clubsRead = true;
    }
    const QString name = r.clubName.left(40);
    const int32_t byName = lookups.clubsByName.value(name, -1);
    if (byName > 0) return byName;
    QString shortName = r.clubShortName.trimmed().left(10);
    if (shortName.isEmpty()) {
        shortName = NextFreeClubShortName();
    } else {
        // The short name is the club's key: a club under another name that has it already is
        // the runner's club rather than a second one with the same key.
        const int32_t byShortName = FindClubId(shortName);
        if (byShortName > 0) return byShortName;
    }
    InitClubBuffer();
    ClubBuf.ShortName = shortName;
    ClubBuf.Name = name;
    ClubBuf.Country = r.country.left(3).trimmed();
    if (!AppendCurrentRecord(rkClub)) return 0;
    const int32_t id = GetBufferId(rkClub);
    lookups.clubsByName.insert(name, id);
    ++lookups.added.Clubs;
    return id;
}

// Stores one runner: class, course and club when missing, the competitor and its run of the
// current stage with punches and split times. False when the line was left out.
bool storeRunner(const TImportedRunner &r, const QString &fileName, TImportLookups &lookups)
{
    const int stage = CurrentStage;
    int cardUse = 0;
    if (r.cardNo > 0) {
        cardUse = FreeCardUseForNewRun(r.cardNo);
        if (cardUse < 0) {
            WarnCardUsesTaken(r.cardNo, r.line, fileName);
            return false;
        }
    }
    const QString classKey = r.className + QLatin1Char('\n') + r.courseName;
    int32_t classId = lookups.classes.value(classKey, 0);
    if (classId <= 0) {
        classId = classOf(r, lookups.added);
        lookups.classes.insert(classKey, classId);
    }
    const int32_t clubId = clubOf(r, lookups);
    const int32_t id = AppendCompetitor(0, 0, clubId, classId, 2, r.name.left(40));
    if (id <= 0) return false;
    int32_t cardNo = r.cardNo;
    if (cardNo <= 0) {
        // A runner without a card keeps its punches under a number of its own.
        cardNo = id;
        cardUse = FreeCardUseForNewRun(cardNo);
        if (cardUse < 0) {
            DeleteCompetitor(id);
            WarnCardUsesTaken(cardNo, r.line, fileName);
            return false;
        }
    }
    if (!ReadDataBackCasEtaZav(stage, id)) return false;
    const int32_t runId = RunBuf.Header.Id;
    if (!GetRecordById(rkPerson, id) || !GetRecordById(rkRun, runId)) return false;
    if (!r.registration.isEmpty()) PersonBuf.NatCode = r.registration.left(10);
    RunBuf.StageNo = uint16_t(stage);
    RunBuf.PunchesNo = uint8_t(std::min<qsizetype>(r.punches.size(), 255));
    RunBuf.StartTime = MinSecToPacked(r.start);
    RunBuf.FinishTime = MinSecToPacked(r.finish);
    RunBuf.RunTime = MinSecToPacked(r.runTime);
    if (r.wrongPunch || (r.zeroMinutesWrong && RunBuf.RunTime.Minutes == 0))
        RunBuf.RunTime.Minutes = rsWrongPunch;
    RunBuf.ChipNo = cardNo;
    RunBuf.ChipUse = uint8_t(cardUse);
    if (!r.startNo.trimmed().isEmpty()) SetStartNoText(r.startNo);
    WriteRecord(rkPerson);
    WriteRecord(rkRun);
    // The run's punches are the line's alone, not added to those the card use already holds.
    DeleteCardUsePunches(stage, cardNo, cardUse);

    for (int p = 1; p <= r.accumulated.size(); ++p) {
        const TMinSec t = r.accumulated.at(p - 1);
        if (t <= 0) continue;
        TMinSec leg = t;
        if (p > 1) {
            const TMinSec before = r.accumulated.at(p - 2);
            leg = isNoTime(t) || isNoTime(before) ? ECardNoTime : SubMinSec(t, before);
        }
        StoreSplit(stage, runId, p, t, leg);
    }
    for (int k = 1; k <= r.punches.size(); ++k) {
        // A punched code that is no point of the stage gets one at its default place, so the
        // punch can be shown on the map.
        ensurePoint(r.punches.at(k - 1).code);
        AppendPunch(cardNo, cardUse, k, r.punches.at(k - 1).code, r.punches.at(k - 1).time);
    }

    if (r.card) {
        TECardRecord card = *r.card;
        card.CardNo = cardNo;
        // The files carry no check punch: asking about each runner's start would ask about
        // every one of them.
        ProcessReadOutCard(
            cardNo, cardUse, nullptr, card.FinishEntry.Time, 1, card, TCardQuestions::None);
        if (r.recomputeResult && ReadRecordById(rkRun, runId)) {
            const TRunRecord run = RunBuf;
            // The times are worked out again; the card's check against the course, just made,
            // stands, so a wrong punch is not ranked.
            const bool missingPunch = run.RunTime.Minutes == rsMissingPunch;
            const bool punchesOk = run.RunTime.Minutes != rsWrongPunch && !missingPunch;
            WriteCompetitorResult(stage, runId, QString(), run.CheckTime, run.StartTime,
                run.FinishTime, 0, punchesOk, run.Mistakes, missingPunch ? 1 : 0, -1, true);
        }
    }
    return true;
}

// The closing steps of every import, before it says what it added.
void finishImport(const TCourseMapHooks &hooks)
{
    ensurePoint(1);
    ensurePoint(21);
    DataChanged = true;
    if (hooks.RedrawMap) hooks.RedrawMap();
    if (hooks.RefreshCourseList) hooks.RefreshCourseList();
    CalculateSplitPlaces();
}

bool storeRunners(const QList<TImportedRunner> &runners, const QString &fileName,
    const QString &gaugeText, const TCourseMapHooks &hooks)
{
    if (runners.isEmpty()) {
        ReportNothingFits(fileName);
        return false;
    }
    QList<QPair<QString, QString>> names;
    names.reserve(runners.size());
    for (const TImportedRunner &r : runners)
        names.append({r.name, r.className});
    if (!ConfirmImportAgain(fileName, names)) return false;
    TImportCounts added;
    {
        TTableBatch batch({rkClub, rkPerson, rkRun, rkSplit, rkPunch});
        GaugeStart(gaugeText, int(runners.size()) + 5);
        int n = 0;
        TImportLookups lookups;
        for (const TImportedRunner &r : runners) {
            if (storeRunner(r, fileName, lookups)) ++lookups.added.Runners;
            GaugeStep(++n);
        }
        GaugeStop();
        // The user has been told the writes were lost; "finished" would say the opposite.
        if (!batch.Commit()) return false;
        added = lookups.added;
    }
    finishImport(hooks);
    ReportImportCounts(added);
    return true;
}

// The trimmed lines from the second on, with their numbers, that hold anything.
QList<QPair<int, QString>> dataLines(const QStringList &lines, bool skipFirst)
{
    QList<QPair<int, QString>> result;
    for (qsizetype i = skipFirst ? 1 : 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.isEmpty()) result.append({int(i) + 1, line});
    }
    return result;
}

// Split times of positions 1..N from the times read, the finish after them.
QList<TMinSec> splitTimes(const QList<TMinSec> &controls, TMinSec start, TMinSec finish)
{
    QList<TMinSec> t = controls;
    t.append(finishSplit(start, finish));
    return t;
}

// ---- OE2000 and OE2003

struct TOeColumns
{
    int start, finish, runTime, status, club, clubSuffix, country, className, course, length, climb,
        controls, firstCode;
};

constexpr TOeColumns Oe2000 {8, 9, 10, 11, 13, 14, 15, 17, 38, 39, 40, 41, 45};
constexpr TOeColumns Oe2003 {10, 11, 12, 13, 16, 17, 18, 19, 40, 41, 42, 43, 47};

// A clock or running time of an OE line: an empty cell or a text without a number is no time,
// as the timing software leaves a runner it has no time for.
bool readOeTime(const QString &text, TMinSec &into)
{
    const QString t = text.trimmed();
    if (std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); })) {
        into = ECardNoTime;
        return true;
    }
    return minutesFitHour(t, QLatin1Char(':')) && readTime(ParseAnalysisImportTime(t), into);
}

bool readOeClock(const QString &text, TMinSec &into)
{
    return readOeTime(text, into) && isDayClock(into);
}

bool readOeLine(const QStringList &f, int lineNo, bool oe2003, TImportedRunner &r, TBadValue &bad)
{
    const TOeColumns &c = oe2003 ? Oe2003 : Oe2000;
    r.line = lineNo;
    bad.line = lineNo;
    const auto refuse = [&](const QString &what, const QString &value) {
        bad.what = what;
        bad.value = value;
        return false;
    };
    const auto time = [&](int column, TMinSec &into) {
        return minutesFitHour(field(f, column), QLatin1Char(':'))
            && readTime(ParseAnalysisImportTime(field(f, column)), into);
    };
    if (!readCardNumber(field(f, 2), r.cardNo)) return refuse(cardNumberText(), field(f, 2));
    r.name = oe2003 ? field(f, 5) + QLatin1Char(' ') + field(f, 4) : field(f, 4);
    if (!readOeClock(field(f, c.start), r.start)) return refuse(startText(), field(f, c.start));
    if (!readOeClock(field(f, c.finish), r.finish)) return refuse(finishText(), field(f, c.finish));
    if (!readOeTime(field(f, c.runTime), r.runTime))
        return refuse(runTimeText(), field(f, c.runTime));
    // A running time of 0:00 is none: such a runner must not lead the class. Nor is the
    // running time of a line without its start or finish one to rank by: it is read from its
    // own column, never worked out, and the finish split, finish - start, is none.
    if (r.runTime == 0 || isNoTime(r.start) || isNoTime(r.finish)) r.runTime = ECardNoTime;
    const QString status = field(f, c.status).trimmed();
    r.wrongPunch = !status.isEmpty() && StrToReal(status) != 0;
    // Stored under the club, a blank and the suffix, and found again by that name, so the
    // lines of one club share it.
    r.clubName = (field(f, c.club) + QLatin1Char(' ') + field(f, c.clubSuffix)).trimmed().left(40);
    r.country = field(f, c.country).left(3);
    r.className = field(f, c.className).trimmed();
    r.courseName = field(f, c.course).trimmed().left(10);
    if (r.courseName.isEmpty()) r.courseName = r.className.left(10);
    r.courseLength = readReal(field(f, c.length));
    if (!FitsReal48(r.courseLength))
        return refuse(LangText("délka trati", "course length"), field(f, c.length));
    const int climb = StrToIntRound(field(f, c.climb));
    if (climb < std::numeric_limits<int16_t>::min() || climb > std::numeric_limits<int16_t>::max())
        return refuse(climbText(), field(f, c.climb));
    r.courseClimb = climb;
    int n = 0;
    if (!readControlCount(field(f, c.controls), n))
        return refuse(controlCountText(), field(f, c.controls));
    QList<TMinSec> controls;
    const int pairs = std::max((int(f.size()) - c.firstCode + 1) / 2, n);
    for (int p = 1; p <= pairs; ++p) {
        const QString codeText = field(f, c.firstCode + 2 * (p - 1));
        const QString timeText = field(f, c.firstCode + 2 * p - 1);
        TMinSec t = ECardNoTime;
        if (!time(c.firstCode + 2 * p - 1, t)) return refuse(controlTimeText(p), timeText);
        if (p <= n) controls.append(controlTime(t));
        const std::optional<int> code = wholeNumber(codeText);
        const bool noCode = codeText.trimmed().isEmpty() || (code && *code == 0);
        if (!noCode && (!code || !isControlCode(*code)))
            return refuse(controlCodeText(p), codeText);
        // A runner who gave up early may leave codes of the course out: the course comes from
        // a line that has them all.
        if (p <= n) {
            if (noCode && r.codesComplete) {
                r.codesComplete = false;
                r.firstMissingCode = p;
            }
            r.courseCodes.append(noCode ? 0 : *code);
        }
        if (noCode) continue;
        if (r.punches.size() >= MaxECardPunches) return refuse(controlCodeText(p), codeText);
        r.punches.append({*code, punchClock(r.start, t)});
    }
    r.accumulated = splitTimes(controls, r.start, r.finish);
    return true;
}

// ---- WOC 2003

struct TWocCourse
{
    QString name;
    int controls = 0;
};

bool readWoc2003Line(const QStringList &f, int lineNo, std::optional<TWocCourse> &course,
    TImportedRunner &r, bool &isRunner, TBadValue &bad)
{
    bad.line = lineNo;
    const auto refuse = [&](const QString &what, const QString &value) {
        bad.what = what;
        bad.value = value;
        return false;
    };
    const auto time = [&](const QString &text, TMinSec &into) {
        return minutesFitHour(text, QLatin1Char(':'))
            && readTime(ParseAnalysisImportTimeEx(text, QLatin1Char(':'), QLatin1Char('.')), into);
    };
    isRunner = f.size() > 10;
    if (!isRunner) {
        TWocCourse c;
        c.name = field(f, 1).trimmed();
        if (!wholeNumber(field(f, 4))) return refuse(climbText(), field(f, 4));
        if (!readControlCount(field(f, 5), c.controls))
            return refuse(controlCountText(), field(f, 5));
        course = c;
        return true;
    }
    // A runner before the first course line has no class.
    if (!course)
        return refuse(
            LangText("řádek trati před závodníky", "course line before the runners"), QString());
    r.line = lineNo;
    r.name = field(f, 4) + QLatin1Char(' ') + field(f, 5);
    r.registration = field(f, 7).trimmed();
    r.clubName = field(f, 10);
    r.clubShortName = field(f, 11);
    r.country = field(f, 11).left(3);
    r.className = course->name;
    if (!readCardNumber(field(f, 12), r.cardNo)) return refuse(cardNumberText(), field(f, 12));
    r.startNo = field(f, 13);
    r.zeroMinutesWrong = true;
    if (!time(field(f, 14), r.runTime)) return refuse(runTimeText(), field(f, 14));
    if (!time(field(f, 15), r.start) || !isDayClock(r.start))
        return refuse(startText(), field(f, 15));
    if (!time(field(f, 16), r.finish) || !isDayClock(r.finish))
        return refuse(finishText(), field(f, 16));
    QList<TMinSec> controls;
    for (int p = 1; p <= course->controls; ++p) {
        const QString codeText = field(f, 2 * p + 19);
        int code = 0;
        const bool noCode = codeText.trimmed().isEmpty();
        if (!noCode && !readControlCode(codeText, code))
            return refuse(controlCodeText(p), codeText);
        TMinSec t = ECardNoTime;
        if (!time(field(f, 2 * p + 20), t)) return refuse(controlTimeText(p), field(f, 2 * p + 20));
        if (noCode && r.codesComplete) {
            r.codesComplete = false;
            r.firstMissingCode = p;
        }
        r.courseCodes.append(code);
        controls.append(controlTime(t));
        if (!noCode) r.punches.append({code, punchClock(r.start, t)});
    }
    r.accumulated = splitTimes(controls, r.start, r.finish);
    return true;
}

// ---- WOC 2008

bool readWoc2008Line(const QStringList &f, int lineNo, TImportedRunner &r, TBadValue &bad)
{
    bad.line = lineNo;
    const auto refuse = [&](const QString &what, const QString &value) {
        bad.what = what;
        bad.value = value;
        return false;
    };
    const auto clock = [&](const QString &text, TCardClock &into) {
        bool ok = false;
        into = ParseWocCardClock(text, &ok);
        return ok;
    };
    r.line = lineNo;
    if (!readCardNumber(field(f, 1), r.cardNo)) return refuse(cardNumberText(), field(f, 1));
    r.className = field(f, 2) + field(f, 4);
    r.startNo = field(f, 3);
    r.clubName = field(f, 5);
    r.clubShortName = field(f, 5);
    r.country = field(f, 5).left(3);
    r.name = field(f, 8);
    if (!minutesFitHour(field(f, 11), QLatin1Char('.'))
        || !readTime(
            ParseAnalysisImportTimeEx(field(f, 11), QLatin1Char('.'), QLatin1Char(',')), r.runTime))
        return refuse(runTimeText(), field(f, 11));
    r.zeroMinutesWrong = true;
    int n = 0;
    if (!readControlCount(field(f, 14), n)) return refuse(controlCountText(), field(f, 14));

    TECardRecord card;
    card.ClockMode = 24;
    if (!clock(field(f, 9), card.StartClock)) return refuse(startText(), field(f, 9));
    if (!clock(field(f, 10), card.FinishClock)) return refuse(finishText(), field(f, 10));
    card.StartEntry.Time = CardClockToTime(card.StartClock);
    card.FinishEntry.Time = CardClockToTime(card.FinishClock);
    card.PunchCount = n;
    for (int p = 1; p <= n; ++p) {
        int code = 0;
        if (!readControlCode(field(f, 2 * p + 13), code))
            return refuse(controlCodeText(p), field(f, 2 * p + 13));
        TCardClock punch = NoCardClock;
        if (!clock(field(f, 2 * p + 14), punch))
            return refuse(controlTimeText(p), field(f, 2 * p + 14));
        card.Punches[size_t(p) - 1].Code = code;
        card.PunchClocks[size_t(p) - 1] = punch;
        card.Punches[size_t(p) - 1].Time = CardClockToTime(punch);
        r.courseCodes.append(code);
    }
    // The run starts and finishes as its card did, so that its time is the card's.
    r.start = card.StartEntry.Time;
    r.finish = card.FinishEntry.Time;
    r.card = card;
    r.recomputeResult = !field(f, 4).isEmpty();
    return true;
}

// ---- The courses an import makes

// Whether storing the runner appends a course: the course it names, or its class's when it
// names none, is not in the stage yet.
bool makesCourse(const TImportedRunner &r)
{
    const int stage = CurrentStage;
    if (!r.courseName.isEmpty()) return FindCourse(stage, r.courseName.left(10)) <= 0;
    const int32_t classId = FindClassId(r.className.left(10));
    if (classId > 0 && GetRecordById(rkClass, classId) && ClassBuf.Course[stage] > 0) return false;
    return FindCourse(stage, r.className.left(10)) <= 0;
}

enum class TCourseChoice {
    FirstComplete, // the codes listed for the course: the first line that has them all
    MostCommon, // punched cards: what most cards share, the longest among equals
};

// Gives every runner of a course the import makes the codes that course gets, so that a
// runner who gave up early or a mispunched card does not decide what the others ran. False,
// naming the course's first line, when no line of a course gives all its codes.
bool settleNewCourses(QList<TImportedRunner> &runners, TCourseChoice choice, TBadValue &bad)
{
    QHash<QString, QList<qsizetype>> lines;
    QStringList courses;
    QHash<QString, bool> makes;
    for (qsizetype i = 0; i < runners.size(); ++i) {
        const TImportedRunner &r = runners.at(i);
        const QString key = r.courseName.isEmpty() ? QStringLiteral("class\n") + r.className
                                                   : QStringLiteral("course\n") + r.courseName;
        auto known = makes.constFind(key);
        if (known == makes.constEnd()) {
            known = makes.insert(key, makesCourse(r));
            courses.append(key);
        }
        if (*known) lines[key].append(i);
    }
    for (const QString &key : std::as_const(courses)) {
        const QList<qsizetype> &ofCourse = lines.value(key);
        if (ofCourse.isEmpty()) continue;
        std::optional<QList<int>> codes;
        if (choice == TCourseChoice::FirstComplete) {
            for (qsizetype i : ofCourse) {
                if (runners.at(i).codesComplete) {
                    codes = runners.at(i).courseCodes;
                    break;
                }
            }
        } else {
            QHash<QList<int>, int> counts;
            int best = 0;
            for (qsizetype i : ofCourse) {
                const QList<int> &sequence = runners.at(i).courseCodes;
                const int count = ++counts[sequence];
                if (!codes || count > best || (count == best && sequence.size() > codes->size())) {
                    codes = sequence;
                    best = count;
                }
            }
        }
        if (!codes) {
            const TImportedRunner &first = runners.at(ofCourse.first());
            bad.line = first.line;
            bad.what = controlCodeText(first.firstMissingCode);
            bad.value.clear();
            return false;
        }
        for (qsizetype i : ofCourse)
            runners[i].courseCodes = *codes;
    }
    return true;
}

bool askImportFile(const QString &filter, QString &fileName)
{
    if (!ExecuteFileDialog(LangText("Import mezičasů", "Import of splittimes"), fileName, filter,
            false, GetImportFolder()))
        return false;
    RememberExportFolder(fileName);
    return true;
}

} // namespace

// ---- Fields and times

QStringList SplitImportLine(const QString &line, QChar separator)
{
    return SplitQuotedFields(line, separator, QLatin1Char('"'));
}

namespace {

// Hours, minutes and seconds of a text cut at the last two separators.
TMinSec hoursMinutesSeconds(const QString &text, QChar separator)
{
    const qsizetype last = text.lastIndexOf(separator);
    const qsizetype before = text.lastIndexOf(separator, last - 1);
    const int hours = StrToIntRound(text.left(before));
    const int minutes = StrToIntRound(text.mid(before + 1, last - before - 1));
    const int seconds = StrToIntRound(text.mid(last + 1));
    return double(hours) * 60 + minutes + double(seconds) / 100.0;
}

} // namespace

TMinSec ParseAnalysisImportTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.count(QLatin1Char(':')) < 2) {
        QString number = t;
        return StrToReal(number.replace(QLatin1Char(':'), QLatin1Char('.')));
    }
    return hoursMinutesSeconds(t, QLatin1Char(':'));
}

TMinSec ParseAnalysisImportTimeEx(const QString &text, QChar timeSeparator, QChar fractionSeparator)
{
    QString t = text.trimmed();
    const qsizetype minus = t.indexOf(QLatin1Char('-'));
    const bool negative = minus >= 0;
    if (negative) t = t.mid(minus + 1);
    int tenths = 0;
    const qsizetype fraction = t.indexOf(fractionSeparator);
    if (fraction >= 0) {
        tenths = StrToIntRound(t.mid(fraction + 1));
        t = t.left(fraction);
    }
    TMinSec result = 0;
    // Counting the file's own separator: with "." as the time separator, "1.02.03" is an hour.
    if (t.count(timeSeparator) < 2) {
        t.replace(timeSeparator, QLatin1Char('.'));
        t.replace(QLatin1Char(':'), QLatin1Char('.'));
        result = StrToReal(t);
    } else {
        result = hoursMinutesSeconds(t, timeSeparator);
    }
    if (tenths > 0) result += double(tenths) / 1000.0;
    return negative ? -result : result;
}

TCardClock ParseWocCardClock(const QString &text, bool *ok)
{
    if (ok) *ok = true;
    if (text.trimmed().isEmpty()) return NoCardClock;
    bool read = false;
    TCardClock clock = ParseCardClock(text, &read);
    // A clock no day has, 25:61:00, is a damaged file, not a time to place a runner by.
    const bool onTheClock = clock == NoCardClock
        || ((clock & 0xFF) <= 23 && ((clock >> 8) & 0xFF) <= 59 && ((clock >> 16) & 0xFF) <= 59);
    if (!read || !onTheClock) {
        if (ok) *ok = false;
        return NoCardClock;
    }
    if (clock != NoCardClock && text.size() == 10) {
        const int tenths = text.at(9).digitValue();
        if (tenths < 0) {
            if (ok) *ok = false;
            return NoCardClock;
        }
        clock |= TCardClock(tenths * 10) << 24;
    }
    return clock;
}

TMinSec CardClockToTime(TCardClock clock)
{
    if (((clock >> 16) & 0xFF) == 99) return ECardNoTime;
    const TMinSec time = CardClockSinceZero(clock & 0x00FFFFFF, 24);
    if (isNoTime(time)) return time;
    return time + double((clock >> 24) & 0xFF) / 10000.0;
}

double DefaultPointX(int code)
{
    return (code % 10) * 10 + 250;
}

double DefaultPointY(int code)
{
    return (code / 10) * 10 + 250;
}

// ---- The imports

bool ImportAnalysisControls(const QString &fileName, const TCourseMapHooks &hooks)
{
    QStringList lines;
    if (!readImportFile(fileName, lines)) return false;
    struct TPoint
    {
        int code;
        TPointKind kind;
        double x, y;
    };
    QList<TPoint> points;
    for (const auto &[lineNo, line] : dataLines(lines, false)) {
        const QStringList f = SplitImportLine(line, QLatin1Char(';'));
        const QString kindWord = field(f, 2).trimmed();
        TPoint point {0, pkControl, 0, 0};
        const std::optional<int> code = wholeNumber(field(f, 1));
        bool good = code.has_value();
        if (good && kindWord == QLatin1String("Start")) {
            point.kind = pkStart;
            point.code = *code;
            good = *code >= 1 && *code <= 10;
        } else if (good && kindWord == QLatin1String("Finish")) {
            point.kind = pkFinish;
            point.code = *code + 20;
            good = *code >= 1 && *code <= 10;
        } else if (good) {
            point.code = *code;
            good = isControlCode(*code);
        }
        if (!good) {
            refuseFile(fileName, {lineNo, LangText("kód", "code"), field(f, 1)});
            return false;
        }
        for (int i : {3, 4}) {
            bool ok = false;
            const double v = field(f, i).trimmed().toDouble(&ok);
            if (!ok || !IsInRange(v, -100000, 100000)) {
                refuseFile(fileName,
                    {lineNo,
                        i == 3 ? LangText("souřadnice X", "X coordinate")
                               : LangText("souřadnice Y", "Y coordinate"),
                        field(f, i)});
                return false;
            }
            (i == 3 ? point.x : point.y) = v;
        }
        points.append(point);
    }
    if (points.isEmpty()) {
        ReportNothingFits(fileName);
        return false;
    }
    GaugeStart(LangText("Import kontrol", "Import controls"), int(points.size()) + 5);
    int n = 0;
    int added = 0;
    int moved = 0;
    for (const TPoint &p : points) {
        if (SeekControl(CurrentStage, p.code)) {
            ControlBuf.X = p.x;
            ControlBuf.Y = p.y;
            WriteRecord(rkControl);
            ++moved;
        } else if (AddControl(p.code, p.kind, QString(), p.x, p.y)) {
            ++added;
        }
        GaugeStep(++n);
    }
    GaugeStop();
    finishImport(hooks);
    ReportControlCounts(added, moved);
    return true;
}

bool ImportOE2000Results(const QString &fileName, bool oe2003, const TCourseMapHooks &hooks)
{
    QStringList lines;
    if (!readImportFile(fileName, lines)) return false;
    QList<TImportedRunner> runners;
    TBadValue bad;
    for (const auto &[lineNo, line] : dataLines(lines, true)) {
        TImportedRunner r;
        if (!readOeLine(SplitImportLine(line, QLatin1Char(';')), lineNo, oe2003, r, bad)) {
            refuseFile(fileName, bad);
            return false;
        }
        runners.append(r);
    }
    if (!settleNewCourses(runners, TCourseChoice::FirstComplete, bad)) {
        refuseFile(fileName, bad);
        return false;
    }
    return storeRunners(
        runners, fileName, LangText("Import OE2000 výsledků", "Import OE2000 results"), hooks);
}

bool ReadSplitTimesWOC2003(const QString &fileName, const TCourseMapHooks &hooks)
{
    QStringList lines;
    if (!readImportFile(fileName, lines)) return false;
    QList<TImportedRunner> runners;
    std::optional<TWocCourse> course;
    for (const auto &[lineNo, line] : dataLines(lines, true)) {
        TImportedRunner r;
        TBadValue bad;
        bool isRunner = false;
        if (!readWoc2003Line(
                SplitImportLine(line, QLatin1Char(';')), lineNo, course, r, isRunner, bad)) {
            refuseFile(fileName, bad);
            return false;
        }
        if (isRunner) runners.append(r);
    }
    TBadValue bad;
    if (!settleNewCourses(runners, TCourseChoice::FirstComplete, bad)) {
        refuseFile(fileName, bad);
        return false;
    }
    return storeRunners(runners, fileName, LangText("Import výsledků", "Import results"), hooks);
}

bool ReadSplitTimesWOC2008(const QString &fileName, const TCourseMapHooks &hooks)
{
    QStringList lines;
    if (!readImportFile(fileName, lines)) return false;
    QList<TImportedRunner> runners;
    for (const auto &[lineNo, line] : dataLines(lines, true)) {
        TImportedRunner r;
        TBadValue bad;
        if (!readWoc2008Line(SplitImportLine(line, QLatin1Char(';')), lineNo, r, bad)) {
            refuseFile(fileName, bad);
            return false;
        }
        runners.append(r);
    }
    TBadValue bad;
    if (!settleNewCourses(runners, TCourseChoice::MostCommon, bad)) {
        refuseFile(fileName, bad);
        return false;
    }
    return storeRunners(runners, fileName, LangText("Import výsledků", "Import results"), hooks);
}

bool ImportSplitTimesWOC2003(const TCourseMapHooks &hooks)
{
    QString fileName;
    if (!askImportFile(QStringLiteral("Text|*.TXT"), fileName)) return false;
    return ReadSplitTimesWOC2003(fileName, hooks);
}

bool ImportSplitTimesWOC2008(const TCourseMapHooks &hooks)
{
    QString fileName;
    if (!askImportFile(QStringLiteral("CSV|*.CSV"), fileName)) return false;
    return ReadSplitTimesWOC2008(fileName, hooks);
}
