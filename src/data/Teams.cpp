/*
 * Creates a relay team with its members and runs, and finds the variant a team runs.
 * CreateRelayTeam settles the class and the number of legs before it appends anything, so a
 * refusal at that point leaves no records behind. Each new record is appended, read back by its
 * new id, filled in its global buffer and written.
 */
#include "data/Teams.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "data/Pickers.h"

namespace {

// The run key gives the leg one digit.
constexpr int MaxRelayLegs = 9;

// Legs of the class in the current stage: its combined legs, else the legs of its course; 0
// without either, so that the user is asked.
int relayLegCount(int classId)
{
    if (!ReadRecordById(rkClass, classId)) return 0;
    if (ClassBuf.CombinedLegs[CurrentStage] != 0) return ClassBuf.CombinedLegs[CurrentStage];
    const int courseId = ClassBuf.Course[CurrentStage];
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return 0;
    return CourseBuf.Legs;
}

int askLegCount(int classId)
{
    const QStringList name {ClassNameById(classId)};
    QString answer;
    // A cancelled question counts as no legs, the same as an answer of 0.
    if (!MyInputQuery(FormatS(LangText("Kategorie %s nemá trať ", "Class %s has not course"), name),
            FormatS(LangText("Počet úseků pro kategorii %s", "Number of legs for class %s"), name),
            answer, 2))
        return 0;
    return StrToIntRound(answer.trimmed().left(2));
}

} // namespace

int32_t CreateRelayTeam(int clubId, int classId, const QString &teamName, TTeamLineSink *sink,
    int lineLength, int keyWidth, bool oneLegDefault, QHash<int, int> *askedLegs)
{
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) {
        classId = 1;
        SelClassId = classId;
    }
    int legs = relayLegCount(classId);
    // A kept answer of 0 is used as well, so a class whose question was cancelled is not asked
    // about again.
    if (legs <= 0 && askedLegs && askedLegs->contains(classId)) {
        legs = askedLegs->value(classId);
    } else if (legs <= 0) {
        legs = askLegCount(classId);
        if (askedLegs) askedLegs->insert(classId, legs);
    }
    // Applied after the answer is kept: the map still holds 0, and each later team of the class
    // gets the default only if its own call allows it.
    if (legs <= 0 && oneLegDefault) legs = 1;
    if (legs <= 0) return -1;
    // In the run key a tenth leg would add 10 x 100000, which is the same as raising the team id
    // by one.
    if (legs > MaxRelayLegs) {
        MyMessageDlg(QString(),
            FormatS(
                LangText("Štafeta může mít nejvýše %s úseků.", "A team can have %s legs at most."),
                {QString::number(MaxRelayLegs)}),
            mtWarning, mbOK, 0);
        return -1;
    }

    // Team ids beyond 9999 would run into the stage digits of the run key: the store refuses
    // them.
    if (!AppendRecord(rkTeam)) return -1;
    const int32_t teamId = GetBufferId(rkTeam);
    if (!GetRecordById(rkTeam, teamId)) return -1;
    TeamBuf.Id_Club = uint16_t(clubId);
    TeamBuf.Id_Categ = uint16_t(classId);
    TeamBuf.TeamName = teamName.left(22);
    WriteCurrentRecord(rkTeam);

    for (int leg = 1; leg <= legs; ++leg) {
        // When a member cannot be added the loop ends, and the team keeps the members made so far.
        if (!AppendRecord(rkPerson)) break;
        const int32_t personId = GetBufferId(rkPerson);
        if (!GetRecordById(rkPerson, personId)) break;
        PersonBuf.Id_Club = uint16_t(clubId);
        WriteCurrentRecord(rkPerson);
        TCasy::StoreRun(CurrentStage, teamId, leg, personId, classId);
        if (sink != nullptr) {
            const QString key = PadLeft(
                QString::number(TCasy::MakeKey(CurrentStage, teamId, personId, leg)), keyWidth);
            sink->AddTeamLine(PadRight(key, lineLength) + key);
        }
    }

    if (clubId != 0) TransferClubFees(clubId, 0, GetTeamEntryFee(teamId), 0);
    // Leaves the new team in TeamBuf for the caller, whatever the calls above have read into it.
    ReadRecordById(rkTeam, teamId);
    return teamId;
}

int32_t GetTeamVariantNo(TTeamRecord team)
{
    TTeam *variant = TTeam::CreateFind(TeamKey(CurrentStage, team.Id_Categ, team.NoInCateg));
    const int32_t variantNo = variant->Found ? variant->Rec.VariantNo : -1;
    TTeam::FreeAndNil(variant);
    return variantNo;
}
