/*
 * Supplies the cell texts and takes the edits of two tables, one with the variants of a class's
 * teams and one with the courses of its combined legs. Callers pass a class id, a column and a
 * row; the class is read from the records by each call, and no state is kept here between calls.
 * Text requests answer an unknown class or a row past the end with an empty string, and edits
 * outside the editable cells are ignored. An accepted edit is saved before the call returns. The
 * closing check can also change the class, by dropping its combined legs.
 */
#include "entries/VariantEdit.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "entries/VariantDraw.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <memory>

namespace {

// The result indexes the per-stage arrays of the class record, so an invalid current stage falls
// back to 1.
int stage()
{
    return IsValidStage(CurrentStage) ? CurrentStage : 1;
}

std::unique_ptr<TKategorie> readClass(int32_t classId)
{
    return std::unique_ptr<TKategorie>(classId > 0 ? TKategorie::CreateById(classId) : nullptr);
}

// The team's variant record; none for a team number that has no key of its own in the class.
std::unique_ptr<TTeam> findTeam(int32_t classId, int teamNo)
{
    // The table can have more rows than MaxVariantTeams, since the class's team count is not cut
    // to it. Such rows have no variant to show and take no edit.
    if (teamNo < 1 || teamNo > MaxVariantTeams) return nullptr;
    std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(stage(), classId, teamNo)));
    if (!team->Found) return nullptr;
    return team;
}

// Overwrites CourseBuf, as the name is read through the shared record buffer.
QString courseName(int courseId)
{
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return QString();
    return CourseBuf.Name;
}

} // namespace

// ---- Forking-variant editor

int32_t PickVariantEditClass()
{
    if (RecordCount(rkClass) == 0) return 0;
    if (!SelectClassDlg(LangText("Úprava variant", "Change variants"))) return 0;
    std::unique_ptr<TKategorie> cls = readClass(SelClassId);
    if (!cls) return 0;
    const int courseId = cls->CourseOfLeg(stage(), 1);
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return 0;
    if (CourseBuf.Variants > 1) return cls->Rec.Header.Id;
    MyMessageDlg(QString(),
        FormatS(LangText("Kategorie %s (%s) netvoří varianty.", "Class %s (%s) has no variants."),
            {cls->Rec.Name, CourseBuf.Name}),
        mtWarning, mbOK, 0);
    return 0;
}

int VariantEditRowCount(int32_t classId)
{
    std::unique_ptr<TKategorie> cls = readClass(classId);
    // A negative stored count gives 0 rows.
    return cls ? std::max<int>(cls->Rec.EntryCount, 0) : 0;
}

QString VariantEditCellText(int32_t classId, int col, int row)
{
    if (row == 0) {
        const QStringList headings {QString(), LangText("Název", "Name"),
            LangText("Č. v kat.", "No In class"), LangText("Číslo", "Number"),
            LangText("Varianta", "Variant")};
        return headings.value(col);
    }
    // A class without teams still shows the grid's one data row, empty.
    std::unique_ptr<TKategorie> cls = readClass(classId);
    if (!cls || row > cls->Rec.EntryCount) return QString();
    if (col == 0) return QString::number(row);
    const std::unique_ptr<TTeam> team = findTeam(classId, row);
    switch (col) {
    case 1:
        return cls->Rec.Name;
    case 2:
        return QString::number(team ? team->Rec.TeamNo : 0);
    // Worked out from the row and not read from the team: with a first start number of 101, row 3
    // shows 103. The team's record only decides whether a number is shown.
    case 3:
        return team ? QString::number(cls->Rec.FirstStartNo[stage()] + row - 1) : QString();
    case 4:
        return team ? QString::number(team->Rec.VariantNo) : QString();
    default:
        return QString();
    }
}

void SetVariantEditCell(int32_t classId, int col, int row, const QString &text)
{
    // The row is checked against the class's present count, which may have changed since the grid
    // was drawn.
    if (col != 4 || row < 1 || row > VariantEditRowCount(classId)) return;
    const std::unique_ptr<TTeam> team = findTeam(classId, row);
    if (!team) return;
    team->Rec.VariantNo = StrToIntRound(text);
    team->Save();
}

// ---- Leg-course editor

int LegCourseRowCount(int32_t classId)
{
    std::unique_ptr<TKategorie> cls = readClass(classId);
    // The limit keeps row numbers within the leg arrays, which are indexed by the row itself,
    // starting at 1.
    return cls ? std::min<int>(cls->Rec.CombinedLegs[stage()], MaxCourseLegs) : 0;
}

QString LegCourseCellText(int32_t classId, int col, int row)
{
    if (row == 0) {
        const QStringList headings {QString(), LangText("Kategorie", "Class"),
            LangText("Úsek", "Leg"), LangText("Trať", "Course"), LangText("Úsek", "Leg")};
        return headings.value(col);
    }
    if (row > LegCourseRowCount(classId)) return QString();
    // The leg of the class is the row number, so these two columns need no class record.
    if (col == 0 || col == 2) return QString::number(row);
    std::unique_ptr<TKategorie> cls = readClass(classId);
    if (!cls) return QString();
    switch (col) {
    case 1:
        return cls->Rec.Name;
    case 3:
        return courseName(cls->Rec.LegCourse[stage()][row]);
    case 4:
        return QString::number(cls->Rec.LegCourseLeg[stage()][row]);
    default:
        return QString();
    }
}

// For column 3 the text is not used: the course comes from the picker, and cancelling it leaves
// the class as it was. Column 4 takes the typed number.
void SetLegCourseCell(int32_t classId, int col, int row, const QString &text)
{
    if ((col != 3 && col != 4) || row < 1 || row > LegCourseRowCount(classId)) return;
    std::unique_ptr<TKategorie> cls = readClass(classId);
    if (!cls) return;
    const int s = stage();
    if (col == 3) {
        const QString caption = LangText("Trať pro kategorii ", "Course for class")
            + QLatin1Char(' ') + cls->Rec.Name + QLatin1Char(' ') + LangText("úsek", "leg")
            + QLatin1Char(' ') + QString::number(row);
        if (!SelectCourseDlg(caption)) return;
        // The picker has read records of its own; the class is taken afresh.
        cls = readClass(classId);
        if (!cls || !SetClassLegCourse(cls->Rec, s, row, SelCourseId)) return;
    } else {
        // The field has 8 bits: 300 is stored as 255 and -2 as 0, where a plain conversion would
        // wrap round.
        cls->Rec.LegCourseLeg[s][row] = uint8_t(std::clamp(StrToIntRound(text), 0, 255));
    }
    cls->Rec.Course[s] = 0;
    cls->Save();
}

bool LegCourseEditorCanClose(int32_t classId)
{
    std::unique_ptr<TKategorie> cls = readClass(classId);
    // A class that no longer exists has nothing to correct and does not hold the editor open.
    if (!cls || CheckCombinedRelay(cls->Rec, stage())) return true;
    if (MyMessageDlg(QString(), LangText("Opravit?", "Correct it? "), mtWarning, mbYesNo, 0)
        == mrYes)
        return false;
    // Read again after the question, so that saving does not put back a copy taken before it. Only
    // the number of legs is reset; the courses entered for them are left in place.
    cls = readClass(classId);
    if (!cls) return true;
    cls->Rec.CombinedLegs[stage()] = 0;
    cls->Save();
    return true;
}
