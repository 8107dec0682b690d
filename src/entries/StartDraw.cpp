#include "entries/StartDraw.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TableBatch.h"
#include "data/Times.h"

#include <QtCore/QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// Draw methods of a class in a stage.
enum : int {
    dmRandomSeparateClubs = 1,
    dmStartSeq = 2,
    dmOppositePrevStage = 3,
    dmChasingStart = 4,
    dmRandom = 5,
    dmLicences = 6,
    dmGroups = 7,
    dmMassStart = 8,
    dmNoDraw = 9,
};

// Vacant placing of a class.
enum : int { vpToBegin = 1, vpToEnd = 2, vpRandom = 3, vpLinear = 4 };

// Start requests of a run.
enum : int { srBegin = 1, srEnd = 2 };

constexpr double NoTimeMinSec = 32000.0;

std::mt19937_64 &randomEngine()
{
    static std::mt19937_64 engine(
        uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    return engine;
}

// x rounded to `decimals` places, as a key written with that many decimals reads back.
double roundTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return double(Round(x * scale)) / scale;
}

// Neither the club of vacant places nor "no club" makes two competitors clubmates.
bool isRealClub(int clubId)
{
    return clubId != 0 && clubId != VacantClubId;
}

QString vacantName()
{
    return StartupOptions.Vacant;
}

// The run of a line into RunBuf, the position on it; reset and false when there is none.
bool readLineRun(int64_t runKey)
{
    if (SeekIndex(rkRun, runKey) > 0) {
        ReadCurrentRecord(rkRun);
        if (!IsRecordDeleted(rkRun)) return true;
    }
    InitRunBuffer();
    return false;
}

// Writes a record held outside its buffer back over itself.
void writeRun(const TRunRecord &run)
{
    RunBuf = run;
    if (GotoRecord(rkRun, run.Header.Id)) WriteCurrentRecord(rkRun);
}

void writePerson(const TPersonRecord &person)
{
    PersonBuf = person;
    if (GotoRecord(rkPerson, person.Header.Id)) WriteCurrentRecord(rkPerson);
}

int64_t runKeyOf(const TRunRecord &run, int stage)
{
    return TCasy::MakeKey(stage, run.Id_Team, run.Id_Comp, run.Leg);
}

// One club of the class in the census of draw method 1.
struct TClubCensus
{
    int Members = 0;
    int Placed = 0;
    int Offset = 0; // 0..9999, keeps the keys of different clubs apart
};

// What the draw needs of a line's run and competitor, read once per draw: the draw itself is
// the only writer of the runs while it runs, and it keeps these copies current.
struct TLineData
{
    bool Found = false;
    TRunRecord Run;
    int32_t PersonId = 0;
    int32_t ClubId = 0;
    int Lic = 0;
    QString Name;
};

// One call of the draw of a class: everything here lives for that call only.
class TClassDraw
{
public:
    // False for an empty list or a class that does not exist.
    bool Begin(const TClassLines &lines)
    {
        if (lines.isEmpty()) return false;
        className = lines.first().ClassName;
        classId = FindClassId(className);
        if (classId <= 0 || !ReadRecordById(rkClass, classId)) return false;
        cls = ClassBuf;
        stage = CurrentStage;
        method = cls.DrawMethod[stage];
        return true;
    }

    void Keys(TClassLines &lines, bool teamsPage)
    {
        if (method == dmRandomSeparateClubs) Shuffle(lines);
        range = (method == dmRandomSeparateClubs || method == dmOppositePrevStage
                    || method == dmRandom)
            ? 700
            : int(lines.size());
        decimals = method == dmRandomSeparateClubs ? 4 : method == dmChasingStart ? 2 : 0;
        vacantStep = cls.VacantCount > 0 ? range / cls.VacantCount : 0;
        linearPosition = -(vacantStep / 2);
        chaseMinimum = NoTimeMinSec;

        TClassLines keyed;
        keyed.reserve(lines.size());
        int vacants = 0;
        for (const TClassLine &line : std::as_const(lines)) {
            const TLineData &data = Data(line.RunKey);
            TClassLine drawn {className, KeyOf(data), line.RunKey};
            if (data.Name.trimmed() == vacantName() && method != dmOppositePrevStage
                && method != dmChasingStart) {
                if (++vacants > cls.VacantCount) {
                    DeleteCompetitor(data.PersonId);
                    lineData.remove(line.RunKey);
                    continue;
                }
                drawn.Key = VacantPosition();
            }
            keyed.append(drawn);
        }
        if (!teamsPage && stage == 1) {
            for (int i = vacants; i < cls.VacantCount; ++i) {
                const int32_t id = AppendCompetitor(0, 0, VacantClubId, classId, 2, vacantName());
                if (id < 0) break;
                keyed.append({className, VacantPosition(), TCasy::MakeKey(stage, 0, id, 0)});
            }
        }
        SortClassLines(keyed);
        lines = keyed;
    }

    // Start times over the keyed list; returns the list in start order keyed by start time.
    TClassLines StartTimes(const TClassLines &lines, bool teamsPage, bool drawStartNumbers)
    {
        const double firstStart = cls.FirstStart[stage];
        const double interval = cls.StartInterval[stage];
        const bool startNosPerPerson = EventSettingsBuf.StartNoType == 1;
        const int legCount = teamsPage && cls.TeamMode[stage] >= 1 && cls.TeamMode[stage] <= 4
            ? ClassRecordLegCount(cls, stage)
            : 0;
        next = firstStart;
        int startNo = int(Round(cls.FirstStartNo[stage]));
        int count = 0;
        TClassLines result;
        result.reserve(lines.size());
        for (const TClassLine &line : lines) {
            TLineData &data = Data(line.RunKey);
            if (!data.Found) continue;
            TRunRecord run = data.Run;
            double start = PackedToMinSec(run.StartTime);
            if (run.Leg <= 1) {
                if (method == dmChasingStart) ChaseStart(run, firstStart);
                int number = 0;
                if (run.Run) {
                    ++count;
                    start = next;
                    number = startNo;
                } else {
                    start = NoTimeMinSec;
                }
                if (method == dmNoDraw) start = NoTimeMinSec;
                run.StartTime = MinSecToPacked(start);
                run.NoInClass = uint16_t(count);
                RunBuf = run;
                if (startNosPerPerson) ReadRecordById(rkPerson, run.Id_Comp);
                if (drawStartNumbers) SetStartNoText(QString::number(number));
                run = RunBuf;
                const TPersonRecord person = PersonBuf;
                writeRun(run);
                data.Run = run;
                if (startNosPerPerson && person.Header.Id > 0) writePerson(person);
                if (run.Run) {
                    if (method != dmMassStart) next = AddMinSec(next, interval);
                    if (startNo > 0) ++startNo;
                }
                if (run.Id_Team > 0) {
                    for (int leg = 2; leg <= legCount; ++leg) {
                        if (!FindTeamRun(stage, run.Id_Team, leg)) continue;
                        RunBuf.StartTime = run.StartTime;
                        WriteCurrentRecord(rkRun);
                    }
                }
            }
            result.append({className, start, runKeyOf(run, stage)});
        }
        return result;
    }

    void SeparateClubs(TClassLines &lines, int rounds)
    {
        if (method == dmOppositePrevStage || method == dmChasingStart) return;
        int previousClub = -1;
        for (int round = 0; round < rounds; ++round) {
            for (int i = 1; i < lines.size(); ++i) {
                const int club = ClubOfLine(lines.at(i - 1));
                if (club == previousClub && isRealClub(club))
                    previousClub = SwapStartPositions(lines, i, i + 1);
                else
                    previousClub = club;
            }
        }
        SeparateLastPair(lines);
    }

    // The swaps move a clubmate on ahead of them and never look at the last pair, so what they
    // leave is the last two starting together: the last runner moves back to the latest place
    // where neither it nor the runner it changes places with starts next to a clubmate.
    void SeparateLastPair(TClassLines &lines)
    {
        const qsizetype n = lines.size();
        if (n < 3) return;
        const int last = ClubOfLine(lines.at(n - 1));
        const int beforeLast = ClubOfLine(lines.at(n - 2));
        if (last != beforeLast || !isRealClub(last)) return;
        for (qsizetype j = n - 3; j >= 0; --j) {
            const int club = ClubOfLine(lines.at(j));
            if (club == beforeLast && isRealClub(club)) continue;
            if (j > 0 && ClubOfLine(lines.at(j - 1)) == last) continue;
            if (ClubOfLine(lines.at(j + 1)) == last) continue;
            SwapStartPositions(lines, int(j) + 1, int(n));
            return;
        }
    }

    void Protocol(const TClassLines &lines, QStringList &protocol)
    {
        int previousClub = -1;
        QString previousText;
        const QString name = className.trimmed();
        for (const TClassLine &line : lines) {
            // A swap moves start times with the positions: the start of a line's run is the
            // line's key.
            const TPackedTime start = MinSecToPacked(line.Key);
            const TLineData &data = Data(line.RunKey);
            if (!data.Found || !data.Run.Run || start.Minutes == NoTime.Minutes) continue;
            const QString time = PackedTimeToStrNZ(start);
            if (data.ClubId == previousClub && isRealClub(data.ClubId)) {
                protocol.append(name + QLatin1Char(' ') + ClubShortNameById(data.ClubId)
                    + QStringLiteral(": ") + data.Name + QLatin1Char(' ') + time + QLatin1Char(' ')
                    + previousText);
            }
            previousText = data.Name + QLatin1Char(' ') + time + QLatin1Char(' ');
            previousClub = data.ClubId;
        }
    }

    void Finish()
    {
        cls.LastStart[stage] = method == dmMassStart ? cls.FirstStart[stage]
                                                     : SubMinSec(next, cls.StartInterval[stage]);
        cls.Drawn[stage] = 1;
        ClassBuf = cls;
        if (GotoRecord(rkClass, classId)) WriteCurrentRecord(rkClass);
    }

private:
    // Method 1 begins from the class in random order, counting each club's members on the way.
    void Shuffle(TClassLines &lines)
    {
        TClassLines shuffled;
        shuffled.reserve(lines.size());
        for (const TClassLine &line : std::as_const(lines)) {
            shuffled.append({className, double(DrawRandom(10000)), line.RunKey});
            const int32_t club = Data(line.RunKey).ClubId;
            auto found = census.find(club);
            if (found == census.end()) {
                found = census.insert(club, TClubCensus());
                found->Offset = DrawRandom(10000);
            }
            ++found->Members;
        }
        SortClassLines(shuffled);
        lines = shuffled;
    }

    // The previous stage's running total of the run, with penalty minutes where the class
    // scores mistakes.
    double PreviousTotal(const TRunRecord &previous) const
    {
        double t = PackedToMinSec(previous.TotalTime);
        const int scoring = cls.ScoringMode[stage];
        if (scoring == smPenalty || scoring == smMistakes)
            t = AddMinSec(t, double(previous.TotalMistakes) * cls.Penalty);
        return t;
    }

    double KeyOf(const TLineData &data)
    {
        const TRunRecord &run = data.Run;
        if (run.StartReq == srBegin) return 0;
        if (run.StartReq == srEnd) return roundTo(0.95 * range, decimals);
        switch (method) {
        case dmRandomSeparateClubs: {
            TClubCensus &club = census[data.ClubId];
            double key;
            // Every key is spread evenly over the whole range: a club's members keep their even
            // spacing from a random phase, and a runner alone in a club may land anywhere, so
            // neither end of the class belongs to either kind.
            if (club.Members <= 1)
                key = DrawRandom(range) + DrawRandom(10000) / 10000.0;
            else
                key = (club.Placed + club.Offset / 10000.0) / club.Members * range;
            ++club.Placed;
            return roundTo(key, 4);
        }
        case dmStartSeq:
            return run.StartSeq;
        case dmOppositePrevStage:
            if (!FindRun(stage - 1, run.Id_Team, run.Leg, run.Id_Comp)) return NoTimeMinSec;
            return roundTo(range - PackedToMinSec(RunBuf.StartTime), 0);
        case dmChasingStart: {
            if (!FindRun(stage - 1, run.Id_Team, run.Leg, run.Id_Comp)) return NoTimeMinSec;
            const double t = PreviousTotal(RunBuf);
            chaseMinimum = std::min(chaseMinimum, t);
            return roundTo(t, 2);
        }
        case dmRandom:
            return DrawRandom(range);
        case dmLicences:
            return roundTo(DrawRandom(90) / 100.0 + (7 - data.Lic), 2);
        case dmGroups: {
            const int groups = cls.DrawGroups > 0      ? cls.DrawGroups
                : EventSettingsBuf.StartGroupCount > 0 ? EventSettingsBuf.StartGroupCount
                                                       : 1;
            const int group = std::max(int(run.StartGroup) - 1, 0);
            const double span = double(range) / groups;
            return roundTo(group * span + DrawRandom(int(Round(span))), 0);
        }
        default:
            return DrawRandom(range);
        }
    }

    double VacantPosition()
    {
        double position = 0;
        switch (cls.VacantPlacing) {
        case vpToBegin:
            position = 0;
            break;
        case vpToEnd:
            position = range + 1;
            break;
        case vpRandom:
            position = DrawRandom(range);
            break;
        case vpLinear:
            linearPosition += vacantStep;
            position = linearPosition;
            break;
        default:
            // No placing chosen: the place the method would give.
            position = DrawRandom(range);
            break;
        }
        return roundTo(position, decimals);
    }

    // Chasing start: the leader starts first, each runner as far behind as they were, and
    // runners further behind than the chase end at the interval after it closes.
    void ChaseStart(const TRunRecord &run, double firstStart)
    {
        if (!FindRun(stage - 1, run.Id_Team, run.Leg, run.Id_Comp)) return;
        next = double(Trunc(next));
        bool chasing = false;
        if (RunBuf.TotalTime.Minutes < rsTotalDisqualified
            && chaseMinimum < double(rsTotalDisqualified)) {
            const double behind = SubMinSec(PreviousTotal(RunBuf), chaseMinimum);
            if (behind < cls.ChaseEnd) {
                next = AddMinSec(firstStart, behind);
                chasing = true;
            }
        }
        if (!chasing) next = std::max(next, AddMinSec(firstStart, cls.ChaseEnd));
    }

    int ClubOfLine(const TClassLine &line) { return Data(line.RunKey).ClubId; }

    // The line's run and competitor, read on first use.
    TLineData &Data(int64_t runKey)
    {
        auto found = lineData.find(runKey);
        if (found != lineData.end()) return *found;
        TLineData data;
        data.Found = readLineRun(runKey);
        data.Run = RunBuf;
        if (ReadRecordById(rkPerson, data.Run.Id_Comp)) {
            data.PersonId = PersonBuf.Header.Id;
            data.ClubId = PersonBuf.Id_Club;
            data.Lic = PersonBuf.Lic;
            data.Name = PersonBuf.Name;
        }
        return *lineData.insert(runKey, data);
    }

    QString className;
    int32_t classId = 0;
    TClassRecord cls;
    int stage = 1;
    int method = 0;
    int range = 0;
    int decimals = 0;
    int vacantStep = 0;
    int linearPosition = 0;
    double chaseMinimum = NoTimeMinSec;
    double next = 0; // the start time the next runner gets
    QHash<int, TClubCensus> census;
    QHash<int64_t, TLineData> lineData;
};

} // namespace

void SortClassLines(TClassLines &lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const TClassLine &a, const TClassLine &b) {
        return a.Key != b.Key ? a.Key < b.Key : a.RunKey < b.RunKey;
    });
}

int DrawRandom(int n)
{
    if (n < 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(randomEngine());
}

void SeedDrawRandom(uint64_t seed)
{
    randomEngine().seed(seed);
}

QString DrawProtocolTitle()
{
    return LangText(
        "Losování, souběhy závodníků z oddílu", "Time drawing, competitors from the same club");
}

void DrawClassKeys(TClassLines &lines, bool teamsPage)
{
    TClassDraw draw;
    if (draw.Begin(lines)) draw.Keys(lines, teamsPage);
}

void DrawClass(TClassLines &lines, bool teamsPage, int rounds, bool separateClubs,
    QStringList &protocol, bool drawStartNumbers)
{
    TClassDraw draw;
    if (!draw.Begin(lines)) return;
    TTableBatch batch({rkRun, rkPerson});
    draw.Keys(lines, teamsPage);
    TClassLines drawn = draw.StartTimes(lines, teamsPage, drawStartNumbers);
    if (separateClubs) draw.SeparateClubs(drawn, rounds);
    draw.Protocol(drawn, protocol);
    draw.Finish();
    lines = drawn;
}

void DrawAllClasses(TClassLines &lines, bool teamsPage, int rounds, bool useGivenLines,
    bool separateClubs, QStringList &protocol, bool drawStartNumbers)
{
    TTableBatch batch({rkRun, rkPerson});
    GaugeStart(QString(), 2 * RecordCount(rkPerson));
    int handled = 0;
    const QString onShow = lines.isEmpty() ? QString() : lines.first().ClassName.trimmed();
    // The classes in order of their ids, each with its lines in run-key order.
    std::map<int32_t, TClassLines> classes;
    if (useGivenLines) {
        for (const TClassLine &line : std::as_const(lines)) {
            classes[FindClassId(line.ClassName)].append(line);
            GaugeStep(++handled);
        }
    } else {
        WalkStageRuns(CurrentStage, [&] {
            if (RunBuf.Id_Team == 0) {
                classes[RunBuf.Id_Categ].append({QString(), 0, runKeyOf(RunBuf, CurrentStage)});
            }
            GaugeStep(++handled);
            return false;
        });
    }
    for (auto &[classId, group] : classes) {
        const QString name = useGivenLines ? group.first().ClassName : ClassNameById(classId);
        for (TClassLine &line : group)
            line.ClassName = name;
        std::stable_sort(group.begin(), group.end(),
            [](const TClassLine &a, const TClassLine &b) { return a.RunKey < b.RunKey; });
        const qsizetype size = group.size();
        DrawClass(group, teamsPage, rounds, separateClubs, protocol, drawStartNumbers);
        if (!name.isEmpty() && name.trimmed() == onShow) lines = group;
        handled += int(size);
        GaugeStep(handled);
    }
    GaugeStop();
}

bool ConfirmFirstStartNumbers(const QString &className)
{
    const int stage = CurrentStage;
    if (stage < 1 || stage > MaxStages) return true;
    QStringList fromZero;
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        if (IsRecordDeleted(rkClass) || !IsWordBitSet(ClassBuf.StageSet, stage)) continue;
        const QString name = ClassBuf.Name.trimmed();
        if (!className.isEmpty() && name != className.trimmed()) continue;
        if (ClassBuf.FirstStartNo[stage] == 0) fromZero.append(name);
    }
    if (fromZero.isEmpty()) return true;
    return MyMessageDlg(QString(),
               LangText("První startovní číslo je 0 (%1): startovní čísla zůstanou 0. Losovat "
                        "přesto?",
                   "The first start number is 0 (%1): the start numbers stay 0. Draw anyway?")
                   .arg(fromZero.join(QStringLiteral(", "))),
               mtWarning, mbYesNo, 0)
        == mrYes;
}

int SwapStartPositions(TClassLines &lines, int a, int b)
{
    if (a < 1 || b < 1 || a > lines.size() || b > lines.size()) return -1;
    if (!readLineRun(lines.at(a - 1).RunKey) || !RunBuf.Run) return -1;
    TRunRecord runA = RunBuf;
    if (!readLineRun(lines.at(b - 1).RunKey) || !RunBuf.Run) return -1;
    TRunRecord runB = RunBuf;
    const TPackedTime startB = runB.StartTime;
    runB.StartTime = runA.StartTime;
    writeRun(runB);
    ReadRecordById(rkPerson, runB.Id_Comp);
    const int club = PersonBuf.Id_Club;
    runA.StartTime = startB;
    writeRun(runA);
    std::swap(lines[a - 1].RunKey, lines[b - 1].RunKey);
    return club;
}

namespace {

// The start-group commands need groups to deal out.
bool startGroupsSet()
{
    if (EventSettingsBuf.StartGroupCount >= 1) return true;
    MyMessageDlg(QString(),
        LangText("Počet startovních skupin musí být alespoň 1 (Nastavení administrace závodu).",
            "The number of start groups must be at least 1 (Event administration options)."),
        mtError, mbOK, 0);
    return false;
}

} // namespace

void AssignStartGroupsByClub()
{
    if (!startGroupsSet()) return;
    if (MyMessageDlg(QString(),
            LangText("Přiřadit všem závodníkům startovní skupiny dle oddílu?",
                "Assign start group for all competitor accordibng to clubs?"),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return;
    const int groups = EventSettingsBuf.StartGroupCount;
    TTableBatch batch({rkRun});
    GaugeStart(QString(), RecordCount(rkRun));

    // Clubs by their competitor count, then id; a club's group follows from its place here.
    std::vector<std::pair<int32_t, int32_t>> clubs;
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) clubs.emplace_back(ClubBuf.Count, ClubBuf.Header.Id);
    }
    std::sort(clubs.begin(), clubs.end());
    QHash<int32_t, int> placeOfClub;
    for (size_t i = 0; i < clubs.size(); ++i)
        placeOfClub.insert(clubs[i].second, int(i) + 1);
    const int unknownPlace = int(clubs.size()) + 1;

    QHash<int32_t, int32_t> clubOfPerson;
    int handled = 0;
    for (int32_t id = FirstRecord(rkRun); id > 0 && !RecordsEof(rkRun); id = NextRecord(rkRun)) {
        ReadCurrentRecord(rkRun);
        if (IsRecordDeleted(rkRun)) continue;
        const int32_t personId = RunBuf.Id_Comp;
        auto club = clubOfPerson.constFind(personId);
        if (club == clubOfPerson.constEnd()) {
            const TRunRecord run = RunBuf;
            ReadRecordById(rkPerson, personId);
            club = clubOfPerson.insert(personId, PersonBuf.Id_Club);
            RunBuf = run;
        }
        const int place = placeOfClub.value(*club, unknownPlace);
        RunBuf.StartGroup = uint8_t((place - 1) % groups + 1);
        WriteCurrentRecord(rkRun);
        GaugeStep(++handled);
    }
    GaugeStop();
}

void RotateStartGroups()
{
    if (!startGroupsSet()) return;
    QString text = QStringLiteral("1");
    if (!MyInputQuery(LangText("Rotovat startovní skupiny", "Rotate start groups"),
            LangText("Inkrement", "Increment"), text))
        return;
    const int64_t increment = StrToIntRound(text);
    if (increment == 0) return;
    const int groups = EventSettingsBuf.StartGroupCount;
    TTableBatch batch({rkRun});
    GaugeStart(QString(), RecordCount(rkRun));
    int handled = 0;
    WalkStageRuns(CurrentStage, [&] {
        GaugeStep(++handled);
        // A run without a group is drawn freely; a rotation of the groups never gives it one.
        if (RunBuf.StartGroup == 0) return false;
        // Groups stay 1..n whatever the increment: n steps on is the same group.
        const int64_t shifted = (int64_t(RunBuf.StartGroup) - 1 + increment) % groups;
        RunBuf.StartGroup = uint8_t((shifted + groups) % groups + 1);
        WriteCurrentRecord(rkRun);
        return false;
    });
    GaugeStop();
}
