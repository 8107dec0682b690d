/*
 * Imports the course variants of relay teams from a semicolon-separated text file with one line
 * per leg. Lines are gathered into a team until the next leg 1; the team is then compared with
 * each variant of its class's course, and the number that fits is saved in its record. Every
 * comparison goes through the shared WorkCourse, which is loaded for one variant and leg at a
 * time. Each team handled adds one line to the protocol, which is shown once the whole file is
 * read.
 */
#include "entries/TeamVariantsOcad.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "entries/Protocol.h"
#include "entries/VariantDraw.h"
#include "platform/CodePage.h"

#include <QtCore/QFile>
#include <algorithm>
#include <memory>

namespace {

// The highest team number a class can give: its first start number (16 bits) and its places.
constexpr int MaxVariantTeamNo = 65535 + MaxVariantTeams - 1;

// Empty text or text such as "3.5" gives 0, so a damaged field never stops the import by itself.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Fills the "%s" and "%d" places of a protocol text in turn.
QString fill(QString text, const QStringList &args)
{
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype s = text.indexOf(QLatin1String("%s"), from);
        const qsizetype d = text.indexOf(QLatin1String("%d"), from);
        // The nearer of the two marks is filled, whichever kind it is; arguments left over when no
        // mark remains are dropped.
        const qsizetype at = s < 0 ? d : (d < 0 ? s : qMin(s, d));
        if (at < 0) break;
        text.replace(at, 2, arg);
        // The search goes on behind the inserted text, so a "%d" inside a class name is not taken
        // for a mark.
        from = at + arg.size();
    }
    return text;
}

// The team's number within its class in the current stage: its position from the class's
// first start number.
int teamPlace(const TClassRecord &cls, int teamNo)
{
    // Counted in 64 bits: a number far outside the class gives a place no class holds.
    const int64_t place = int64_t(teamNo) - cls.FirstStartNo[CurrentStage] + 1;
    // With first start number 101, team 103 has place 3 and team 100 has place 0. Both limits lie
    // outside 1..MaxVariantTeams, so a clamped number cannot pass for a real place.
    return int(std::clamp<int64_t>(place, -1, MaxVariantTeams + 1));
}

// Passes the class id from the match on to the result, which uses it to tell an unknown class from
// a variant not found.
void handleTeam(const CTeam &team, QStringList &protocol)
{
    int32_t classId = -1;
    const int variant = MatchTeamVariant(team, classId);
    ApplyTeamVariant(team, variant, classId, protocol);
}

QString chopLineEnd(QByteArray bytes)
{
    // Takes off both characters of a CR LF ending, before the bytes are decoded.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return FromAnsi(bytes);
}

} // namespace

// Fields count from 1: 2 is the class, 3 the team and leg as in "12.3", 6 the start and the last
// one the finish. A blank line gives nothing. SplitFields still holds the line afterwards, and the
// import quotes field 3 from it in its error message.
std::optional<CLeg> ParseVariantLine(const QString &line, QString &className, int &teamNo)
{
    if (line.trimmed().isEmpty()) return std::nullopt;
    const int n = qMin(SplitLine(line, QLatin1Char(';')), MaxSplitFields);
    CLeg leg;
    className = SplitFields[2];
    // The first character of the start field, and of the finish field below, is skipped and the
    // rest read as a number.
    leg.StartNo = wholeNumber(SplitFields[6].mid(1));
    leg.FinishNo = n >= 1 ? wholeNumber(SplitFields[n].mid(1)) : 0;
    // Controls stand in every second field from 8 on: with 12 fields they are 8 and 10, and 12 is
    // the finish.
    for (int j = 8; j <= n - 2; j += 2)
        leg.AddCode(wholeNumber(SplitFields[j]));
    const QString teamLeg = SplitFields[3];
    const qsizetype dot = teamLeg.indexOf(QLatin1Char('.'));
    teamNo = wholeNumber(dot < 0 ? teamLeg : teamLeg.left(dot));
    // Without a dot the leg is 0, so such a line cannot begin a team.
    leg.LegNo = dot < 0 ? 0 : wholeNumber(teamLeg.mid(dot + 1));
    return leg;
}

// Compares with the WorkCourse loaded last, so LoadWorkCourse must have succeeded just before.
// Codes the leg has beyond the course's controls are not compared.
bool LegMatchesWorkCourse(const CLeg &leg)
{
    const int controls = qBound(0, int(WorkCourse.ControlCount), SequenceLastPosition);
    if (leg.Codes.size() < controls) return false;
    for (int k = 1; k <= controls; ++k) {
        if (leg.Code(k) != WorkCourse.CodesByNumber[size_t(k)]) return false;
    }
    // Index 0 holds the start and the index after the last control the finish, which is stored 20
    // higher than in the file: 21 there matches finish 1.
    return leg.StartNo == WorkCourse.CodesByNumber[0]
        && leg.FinishNo == WorkCourse.CodesByNumber[size_t(controls) + 1] - 20;
}

// Returns the variant whose controls fit all legs of the team, or -1. The class id is set in
// either case, negative when the class name is unknown.
int MatchTeamVariant(const CTeam &team, int32_t &classId)
{
    classId = FindClassId(team.ClassName);
    if (classId < 0 || !IsValidStage(CurrentStage)) return -1;
    std::unique_ptr<TKategorie> cls(TKategorie::CreateById(classId));
    if (!cls) return -1;
    const int stage = CurrentStage;
    int courseId = cls->Rec.Course[stage];
    // A class without a course of its own takes the number of variants from the course of leg 1.
    if (courseId <= 0) courseId = cls->Rec.LegCourse[stage][1];
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return -1;
    const int variants = CourseBuf.Variants;
    const int place = teamPlace(cls->Rec, team.TeamNo);
    int matched = -1;
    // All legs must fit the same variant, and a team without legs fits none. The search does not
    // stop at a match, so the highest fitting number is returned.
    for (int v = 1; v <= variants; ++v) {
        bool all = !team.Legs.isEmpty();
        for (int j = 1; all && j <= team.Legs.size(); ++j)
            all = LoadWorkCourse(false, false, classId, place, j, 0, v, 0)
                && LegMatchesWorkCourse(team.Leg(j));
        if (all) matched = v;
    }
    return matched;
}

// Adds exactly one protocol line on each path, and writes the team record only when a variant, a
// place within the class and an existing team are all there.
void ApplyTeamVariant(const CTeam &team, int variant, int32_t classId, QStringList &protocol)
{
    const QString teamNo = QString::number(team.TeamNo);
    if (variant <= 0) {
        if (classId < 0)
            protocol.append(fill(LangText("CHYBA: Kategorie %s pro team %d nenalezena",
                                     "ERROR: Category %s for team %d not found"),
                {team.ClassName, teamNo}));
        else
            protocol.append(fill(
                LangText("CHYBA: %s %d  Varianta nenalezena", "ERROR: %s %d  Variant not found"),
                {team.ClassName, teamNo}));
        return;
    }
    std::unique_ptr<TKategorie> cls(TKategorie::CreateById(classId));
    const int place = cls ? teamPlace(cls->Rec, team.TeamNo) : 0;
    // A place outside the class would reach the keys of a neighbouring class.
    std::unique_ptr<TTeam> record;
    if (place >= 1 && place <= MaxVariantTeams)
        record.reset(TTeam::CreateFind(TeamKey(CurrentStage, classId, place)));
    if (!record || !record->Found) {
        protocol.append(fill(LangText("CHYBA: Kategorie %s neobsahuje štafetu %d",
                                 "ERROR: Category %s does not contain team %d"),
            {team.ClassName, teamNo}));
        return;
    }
    record->Rec.VariantNo = variant;
    record->Save();
    protocol.append(fill(LangText("OK: %s %d varianta %d", "OK: %s %d variant %d"),
        {team.ClassName, teamNo, QString::number(variant)}));
}

// The team being gathered is handled when the next leg 1 arrives. A file that cannot be opened
// gives a message and an empty list; a line with a bad team number is reported and skipped, and
// the import goes on.
QStringList ImportTeamVariantsOcad(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MyMessageDlg(QString(),
            LangText("Soubor nelze otevřít", "The file cannot be opened") + QStringLiteral(": ")
                + fileName,
            mtError, mbOK, 0);
        return {};
    }
    GaugeStart(LangText("Importuji varianty", "Importing variants") + QStringLiteral("..."),
        EstimateLineCount(fileName));
    QStringList protocol;
    // Lines before the first leg 1 gather here and are dropped with it.
    std::optional<CTeam> team;
    int lines = 0;
    while (!file.atEnd()) {
        const QString line = chopLineEnd(file.readLine());
        GaugeStep(++lines);
        QString className;
        int teamNo = 0;
        const std::optional<CLeg> leg = ParseVariantLine(line, className, teamNo);
        if (!leg) continue;
        // Checked before the leg is used, so a misread number neither starts a team nor adds a leg
        // to the current one.
        if (teamNo < 1 || teamNo > MaxVariantTeamNo) {
            protocol.append(fill(LangText("CHYBA: řádek %d: číslo štafety %s je mimo rozsah závodu",
                                     "ERROR: line %d: team number %s is outside the event's range"),
                {QString::number(lines), SplitFields[3].trimmed().left(20)}));
            continue;
        }
        if (leg->LegNo == 1) {
            if (team) handleTeam(*team, protocol);
            // Class and team number come from the leg 1 line; the lines that follow join the team
            // without theirs being compared.
            team = CTeam {className, teamNo, {}};
        }
        if (team) team->AddLeg(*leg);
    }
    // No further leg 1 follows the last team, so it is handled here.
    if (team) handleTeam(*team, protocol);
    file.close();
    GaugeStop();
    ShowProtocol(
        protocol, LangText("Import variant štafet z OCADU", "Import of team variants from OCAD"));
    return protocol;
}
