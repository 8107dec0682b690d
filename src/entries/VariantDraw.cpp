/*
 * Gives the teams of a class with a forked course the variant each one runs. The draw reads the
 * course of leg 1 into the shared CourseBuf, numbers the entered teams by start time, sets the
 * class's team count and then writes one variant per team record. A whole-class draw takes its
 * numbers from SpreadVariants; added teams get a free variant or a random one. The team count has
 * to be set before variants are stored, because storing changes existing records and creates none.
 * The menu commands choose the class and ask the questions before the same draw runs.
 */
#include "entries/VariantDraw.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "data/Times.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <memory>
#include <set>
#include <utility>

namespace {

TVariantRandom variantRandom;

// The live records of a kind, in key order, visited without writing in between.
template<class Visit> void visitLive(TRecordKind kind, Visit visit)
{
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        ReadCurrentRecord(kind);
        // A return inside the visitor ends only that record; the loop goes on with the next one.
        if (!IsRecordDeleted(kind)) visit();
    }
}

// The variant number held by team t of the class; 0 when it has no record.
int32_t teamVariant(int32_t classId, int teamNo, bool &found)
{
    std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(CurrentStage, classId, teamNo)));
    found = team->Found;
    return found ? team->Rec.VariantNo : 0;
}

// Does nothing when the team has no record, so records must have been created by SetClassTeamCount
// first.
void storeTeamVariant(int32_t classId, int teamNo, int32_t variant)
{
    std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(CurrentStage, classId, teamNo)));
    if (!team->Found) return;
    team->Rec.VariantNo = variant;
    team->Save();
}

// The course of leg 1 of the class in the current stage into CourseBuf; false when none.
bool readLegOneCourse(const TKategorie &cls)
{
    const int courseId = cls.CourseOfLeg(CurrentStage, 1);
    if (courseId > 0 && ReadRecordById(rkCourse, courseId)) return true;
    // Clears the buffer on failure, so a caller never takes the course read for an earlier class
    // as this one's.
    InitCourseBuffer();
    return false;
}

// The position of the class in key order; -1 when it is not listed.
int classPosition(int32_t classId)
{
    const int count = RecordCount(rkClass);
    for (int n = 1; n <= count; ++n) {
        if (ClassIdNth(n) == classId) return n;
    }
    return -1;
}

} // namespace

bool CheckVariantDrawVersion(bool showMessage)
{
    if (RecordCount(rkTeam) == 0) return true;
    const int32_t last = LastRecordNo(rkCourse);
    for (int32_t id = 1; id <= last; ++id) {
        // Record ids may have gaps, so an id that cannot be read is skipped. A course with Legs 0
        // is no relay course and its mark is not looked at.
        if (!ReadRecordById(rkCourse, id) || CourseBuf.Legs == 0) continue;
        const int mark = CourseBuf.VariantDrawVersion;
        if (mark != 0 && mark != 1) continue;
        if (showMessage) {
            const QString text
                = LangText("Trať %s byla vytvořena starým způsobem losování variant. Použij verzi",
                    "Course %s was created by old version of variant drawing. Use version");
            MyMessageDlg(QString(),
                FormatS(text, {CourseBuf.Name})
                    + (mark == 0 ? QStringLiteral(" 8.00-8.07") : QStringLiteral(" 8.08-8.12")),
                mtWarning, mbOK, 0);
        }
        return false;
    }
    return true;
}

// Brings the records and the class's count into line with n. Only numbers above TeamsCreated are
// added: with 30 created, setting 20 adds nothing, and setting 35 later adds 31 to 35. The class
// is saved through the caller's object, which therefore holds the new count on return.
void SetClassTeamCount(TKategorie &cls, int n)
{
    const int32_t classId = cls.Rec.Header.Id;
    const int created = cls.Rec.TeamsCreated;
    const int wanted = qMin(n, MaxVariantTeams);
    if (created < wanted) {
        GaugeStart(LangText("vytvoření nové štafety...", "creating a new team...")
                + QLatin1Char(' ') + cls.Rec.Name,
            wanted - created + 1);
        int made = created;
        for (int t = created + 1; t <= wanted; ++t) {
            GaugeStep(t - created);
            InitTeamVariantBuffer();
            TeamVariantBuf.ClassId = int16_t(classId);
            TeamVariantBuf.TeamNo = int16_t(t);
            // Stops at the first failed append. Then `made` is the last number that has a record,
            // and TeamsCreated tells of no record that is missing.
            if (!AppendCurrentRecord(rkTeamVariant)) break;
            made = t;
        }
        cls.Rec.TeamsCreated = uint16_t(made);
        GaugeStop();
    }
    if (n > MaxVariantTeams) {
        MyMessageDlg(QString(),
            FormatS(LangText("Kategorie %s: varianty lze přidělit nejvýše %s štafetám",
                        "Class %s: variants can be given to %s teams at most"),
                {cls.Rec.Name, QString::number(MaxVariantTeams)}),
            mtWarning, mbOK, 0);
    }
    // The count is brought into the range of its 16-bit field: -1 becomes 0 and 40000 becomes
    // 32767.
    cls.Rec.EntryCount = int16_t(qBound(0, n, 32767));
    if (IsValidStage(CurrentStage)) cls.Rec.Drawn[CurrentStage] = 0;
    cls.Save();
}

// Works in two passes: the runs give the order of the teams, then the team records are rewritten
// from it. RunBuf, TeamBuf and ClassBuf are overwritten on the way. The result counts runs, not
// teams, so it can differ from the number of records renumbered.
int NumberTeams(int32_t classId)
{
    GaugeStart(
        LangText("Čísluji štafety", "Count teams"), RecordCount(rkRun) + RecordCount(rkTeam));
    int step = 0;
    // One entry per distinct start time and team, in start order.
    std::set<std::pair<int64_t, int32_t>> starts;
    int count = 0;
    visitLive(rkRun, [&] {
        GaugeStep(++step);
        if (RunBuf.StageNo != CurrentStage || RunBuf.Id_Categ != classId || RunBuf.Leg > 1) return;
        ++count;
        // The set sorts by time first and team id second, so of two teams starting together the
        // lower id comes first. Two runs of one team at the same time fall into one entry.
        starts.insert({MinSecToHundredths(PackedToMinSec(RunBuf.StartTime)), RunBuf.Id_Team});
    });
    // A team's place is that of its earliest entry.
    QList<int32_t> order;
    for (const auto &entry : starts) {
        // Entries (600, team 7), (660, team 3) and (720, team 7) give the order 7, 3: the later
        // entry of team 7 is passed over.
        if (!order.contains(entry.second)) order.append(entry.second);
    }

    // Teams of other stages keep their numbers: each stage enters its own teams.
    QList<int32_t> teamIds;
    // The ids are gathered first and the records written afterwards, because visitLive must not be
    // interrupted by writes to the kind it walks.
    visitLive(rkTeam, [&] {
        GaugeStep(++step);
        if (TeamBuf.Id_Categ == classId && TeamBuf.StageNo == CurrentStage)
            teamIds.append(TeamBuf.Header.Id);
    });
    const int base = ReadRecordById(rkClass, classId) && IsValidStage(CurrentStage)
        ? ClassBuf.FirstStartNo[CurrentStage]
        : 0;
    for (int32_t teamId : teamIds) {
        if (!GetRecordById(rkTeam, teamId)) continue;
        // indexOf gives -1 for a team without a first-leg run, which makes its position 0. With a
        // first start number of 101, positions 1 and 2 become team numbers 101 and 102.
        const int position = int(order.indexOf(teamId)) + 1;
        TeamBuf.NoInCateg = int16_t(position);
        TeamBuf.TeamNo = base + position - 1;
        TeamBuf.VariantNo = 0;
        WriteCurrentRecord(rkTeam);
    }
    GaugeStop();
    return count;
}

// Returns exactly `teams` numbers, each from 1 to the number of variants, which is taken as 1 when
// lower. DrawClassVariants relies on that length when it indexes the list by team.
QList<int32_t> SpreadVariants(int variants, int teams)
{
    const int v = qMax(1, variants);
    QList<int32_t> result;
    if (teams <= 0) return result;
    auto spread = [&result, v](int count) {
        // The step lets the first team get variant 1 and the last one the highest: 10 variants for
        // 4 teams give a step of 3 and the numbers 1, 4, 7, 10. A single team gets variant 1,
        // without a division by zero.
        const double s = count > 1 ? double(v - 1) / double(count - 1) : 0.0;
        for (int i = 1; i <= count; ++i)
            result.append(int32_t(Round((i - 1) * s + 1)));
    };
    if (v >= teams) {
        spread(teams);
        return result;
    }
    // With more teams than variants, full rounds come first and the rest is spread over the range.
    // For 3 variants and 8 teams that is 1, 2, 3, 1, 2, 3 and then 1, 3.
    const int rounds = teams / v;
    for (int g = 1; g <= rounds; ++g) {
        for (int i = 1; i <= v; ++i)
            result.append(i);
    }
    spread(teams % v);
    return result;
}

void SetVariantDrawRandom(TVariantRandom random)
{
    variantRandom = std::move(random);
}

void DrawClassVariants(int position, int mode, bool useEntries)
{
    std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(position));
    if (!cls) return;
    if (!readLegOneCourse(*cls) || CourseBuf.Controls <= 0) return;
    // A course without variants counts as having one, so a whole-class draw gives its teams
    // variant 1.
    const int variants = CourseBuf.Variants > 0 ? CourseBuf.Variants : 1;
    const int32_t classId = cls->Rec.Header.Id;

    const int entered = NumberTeams(classId);
    // Read before SetClassTeamCount replaces it, as it marks where the added teams begin: with 20
    // teams and 3 added to them, teams 21 to 23 are drawn.
    const int before = cls->Rec.EntryCount;
    const int teams = useEntries ? entered : before;
    if (mode == 2) {
        const int added = AskAddedTeams(position);
        if (added <= 0) return;
        SetClassTeamCount(*cls, teams + added);
    } else {
        SetClassTeamCount(*cls, teams);
    }
    const int count = cls->Rec.EntryCount;

    GaugeStart(LangText("Losuji varianty", "Drawing variants"), qMax(1, count));
    if (mode == 2) {
        std::function<int(int)> random = variantRandom;
        if (!random) {
            // One generator serves the whole loop, so successive teams continue one sequence. The
            // shared pointer keeps that state common to all copies of the function; bounded(n)
            // gives 0 to n - 1, hence the 1 added.
            auto generator
                = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
            random = [generator](int n) { return int(generator->bounded(n)) + 1; };
        }
        for (int t = before + 1; t <= count; ++t) {
            GaugeStep(t);
            bool found = false;
            teamVariant(classId, t, found);
            if (!found) continue;
            int32_t variant = 0;
            if (variants > count) {
                // Collected again for each new team, since the one before has just taken a
                // variant. At most `count` different numbers can be held, fewer than there are
                // variants, so a free one is found. If the teams hold 1, 2 and 5, the new one gets
                // 3.
                std::set<int32_t> used;
                for (int other = 1; other <= count; ++other) {
                    bool exists = false;
                    const int32_t held = teamVariant(classId, other, exists);
                    if (exists) used.insert(held);
                }
                for (int candidate = 1; candidate <= variants; ++candidate) {
                    if (!used.count(candidate)) {
                        variant = candidate;
                        break;
                    }
                }
            } else {
                variant = random(variants);
            }
            storeTeamVariant(classId, t, variant);
        }
    } else {
        const QList<int32_t> spread = SpreadVariants(variants, count);
        for (int t = 1; t <= count; ++t) {
            GaugeStep(t);
            storeTeamVariant(classId, t, spread.at(t - 1));
        }
    }
    GaugeStop();
    // SetClassTeamCount has cleared the flag and saved the class, so it is set again only once the
    // variants are stored. A draw broken off earlier leaves the class marked as not drawn.
    if (IsValidStage(CurrentStage)) cls->Rec.Drawn[CurrentStage] = 1;
    cls->Save();
}

void DrawVariantsClass(int mode)
{
    const QString caption = mode == 1
        ? LangText("Losování celé kategorie", "Draw all teams/competitors in the class")
        : LangText("Přidání štafet/závodníků ke kategorii", "Add teams/competitors to class");
    if (!SelectClassDlg(caption)) return;
    const int position = classPosition(SelClassId);
    if (position < 1 || !HasClassVariants(position)) return;
    if (mode == 1) {
        std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(position));
        if (!cls) return;
        // Only the whole-class draw asks, because it replaces variants already given; adding teams
        // starts after the existing ones.
        if (IsValidStage(CurrentStage) && cls->Rec.Drawn[CurrentStage] != 0
            && MyMessageDlg(QString(),
                   FormatS(LangText("Kategorie %s byla losována. Přelosovat ?!",
                               "%s has already been drawn. Draw again?!"),
                       {cls->Rec.Name}),
                   mtWarning, mbYesNo, 0)
                != mrYes)
            return;
    }
    DrawClassVariants(position, mode, AskUseEntryCounts());
}

void DrawVariantsAllClasses()
{
    if (MyMessageDlg(QString(),
            LangText("Nalosovat všechny kategorie ?", "Draw variants for all classes ?"),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return;
    // Asked once for all classes. Classes already drawn are drawn again without a question of
    // their own.
    const bool useEntries = AskUseEntryCounts();
    const int count = RecordCount(rkClass);
    for (int p = 1; p <= count; ++p)
        DrawClassVariants(p, 1, useEntries);
}

int AskAddedTeams(int position)
{
    std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(position));
    if (!cls) return 0;
    QString value = QStringLiteral("0");
    if (!MyInputQuery(cls->Rec.Name + QLatin1Char(' ') + QString::number(cls->Rec.EntryCount),
            LangText("Přidat", "Add"), value))
        return 0;
    return qMax(0, StrToIntRound(value));
}

bool AskUseEntryCounts()
{
    return MyMessageDlg(QString(),
               LangText("Použít počty závodníků/týmů dle přihlášek ?",
                   "Do you want to use count of competitors/teams from entries?"),
               mtConfirmation, mbYesNo, 0)
        == mrYes;
}

// Leaves the course of leg 1 in CourseBuf, from which the message takes its name.
bool HasClassVariants(int position)
{
    std::unique_ptr<TKategorie> cls(TKategorie::CreateNth(position));
    if (!cls || !readLegOneCourse(*cls)) return false;
    if (CourseBuf.Variants > 1) return true;
    MyMessageDlg(QString(),
        FormatS(LangText("Kategorie %s (%s) netvoří varianty.", "Class %s (%s) has no variants."),
            {cls->Rec.Name, CourseBuf.Name}),
        mtError, mbOK, 0);
    return false;
}
