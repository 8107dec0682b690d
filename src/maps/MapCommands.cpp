/*
 * Carries out the map's menu commands on the points of a stage and on the positions and legs of a
 * course, and works out which menu items apply. A course command reads the stored course into a
 * local copy, checks and changes that copy, and writes it back only when nothing objects. A
 * refusal reloads CourseBuf and returns false, so a half-made change never reaches the store.
 * Point commands work through ControlBuf and CurrentStage instead, which makes the order of seeks
 * and copies matter.
 */
#include "maps/MapCommands.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"

#include <QtCore/QList>

#include <algorithm>

namespace {

constexpr int HelpJunctions = 80;

void warn(const QString &message, TMsgDlgButtons buttons = mbOK, int help = 0)
{
    MyMessageDlg(QString(), message, mtWarning, buttons, help);
}

// Fills the "%d" places in turn, as FormatS fills "%s".
QString formatD(QString text, std::initializer_list<int> args)
{
    qsizetype from = 0;
    for (int arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0) break;
        const QString value = QString::number(arg);
        text.replace(at, 2, value);
        // The search resumes behind the inserted value, so the next number goes to the next place.
        // Spare numbers are dropped, and places without a number stay as they are.
        from = at + value.size();
    }
    return text;
}

bool validPos(int pos)
{
    return pos >= 0 && pos < CoursePositions;
}

bool validCell(int cell)
{
    // Branches are counted from 1; column 0 of a position's row is not a branch.
    return cell >= 1 && cell <= CourseBranches;
}

// The stored course; CourseBuf holds it (a new course when there is none).
bool readCourse(qint32 id, TCourseRecord &course)
{
    if (!ReadRecordById(rkCourse, id)) return false;
    course = CourseBuf;
    return true;
}

void writeCourse(qint32 id, const TCourseRecord &course)
{
    if (!GetRecordById(rkCourse, id)) return;
    // The stored header is kept and only the contents are replaced, because the local copy's
    // header dates from when the course was first read.
    const TRecordHeader header = CourseBuf.Header;
    CourseBuf = course;
    CourseBuf.Header = header;
    WriteRecord(rkCourse);
}

// Keeps CourseBuf on the stored course after a refusal.
bool refuse(qint32 id)
{
    ReadRecordById(rkCourse, id);
    return false;
}

int16_t &legMask(TCourseRecord &course, int section, int b)
{
    // The hard leg marks lie at the far end of LabelOffsetX and grow towards its start: section 1
    // is in row CoursePositions - 2, section 2 in the row before it. Within a row, column b is the
    // branch, and bit n - 1 of the value stands for leg n. The clamp keeps an odd section number
    // inside the array.
    return course
        .LabelOffsetX[size_t(std::clamp(CoursePositions - 1 - section, 0, CoursePositions - 1))][b];
}

bool refuseRelay(const TCourseRecord &course)
{
    // True means the command must stop; the user has then already been told why.
    if (course.Legs <= 1) return false;
    warn(LangText("Trať má více než 1.úsek", "The couse has more than 1 leg"));
    return true;
}

bool hasFlag(const TCourseRecord &course, int kind)
{
    // CourseHasPositionFlag takes no course and looks at CourseBuf, so the local copy is swapped
    // in for the call and the buffer restored afterwards. The kinds used here are 1 for loops, 2
    // for group marks, 3 for the butterfly and 4 for free order.
    const TCourseRecord saved = CourseBuf;
    CourseBuf = course;
    const bool has = CourseHasPositionFlag(kind);
    CourseBuf = saved;
    return has;
}

int lastControl(const TCourseRecord &course)
{
    // Stopping at CoursePositions - 2 leaves one valid position behind the last control.
    return std::clamp(int(course.LastPosition), 0, CoursePositions - 2);
}

int commonPointCount(const TCourseRecord &course)
{
    int count = 0;
    for (int p = 1; p <= lastControl(course); ++p) {
        if (course.CommonPoint[size_t(p)]) ++count;
    }
    return count;
}

} // namespace

// ---- Points of the stage

TPointMenuState PointMenuState(int number)
{
    TPointMenuState state;
    // The seek also loads the point into ControlBuf, which the rest of the function reads. An
    // unknown number returns the default state.
    if (!SeekControl(CurrentStage, number)) return state;
    state.Exists = true;
    const TPointKind kind = PointKindOfNumber(number);
    state.Descriptions
        = kind == pkControl || kind == pkStart || kind == pkFinish || kind == pkMapExchange;
    state.Rotate = kind == pkCrossing;
    state.StageItems = std::clamp(int(EventSettingsBuf.StageCount), 0, 10);
    const uint16_t stages = ControlBuf.StageSet;
    // StageSet has bit s - 1 set for stage s. With CurrentStage 2, the value 2 means this stage
    // alone and gives false, while 3 also includes stage 1 and gives true.
    const bool shared = (stages & ~(1u << (CurrentStage - 1))) != 0;
    for (int s = 1; s <= state.StageItems; ++s) {
        state.StageTicked[size_t(s)] = stages & (1u << (s - 1));
        // The current stage can be switched off only while another stage still holds the point, so
        // that it cannot lose its last link here.
        state.StageEnabled[size_t(s)] = s != CurrentStage || shared;
    }
    return state;
}

bool ToggleStageLink(int number, int stage, bool ticked)
{
    if (stage < 1 || stage > 10 || !SeekControl(CurrentStage, number)) return false;
    const QString numberText = QString::number(number);
    const QString stageText = QString::number(stage);
    // `ticked` is the state before the click, so a ticked stage is unlinked and an unticked one
    // gets linked.
    if (ticked) {
        const TModalResult keep = MyMessageDlg(QString(),
            FormatS(LangText("Ponechat kontrolu č. %s pro etapu %s",
                        "Let the control No. %s for stage %s"),
                {numberText, stageText}),
            mtConfirmation, mbYesNo, 0);
        // The link is removed whatever the answer. The question only decides whether the other
        // stage keeps its own copy of the point, and only an explicit No deletes that copy.
        UnlinkControlFromStage(number, stage);
        if (keep == mrNo) {
            const int32_t saved = CurrentStage;
            // DeleteMapPoint takes no stage and works on CurrentStage, so the stage is switched
            // for the call and put back right after it.
            CurrentStage = stage;
            DeleteMapPoint(number, PointKindOfNumber(number), true);
            CurrentStage = saved;
        }
        return true;
    }

    // The copy has to be taken now, since the seek in the target stage overwrites ControlBuf.
    const TControlRecord point = ControlBuf;
    if (SeekControl(stage, number)) {
        if (MyMessageDlg(QString(),
                FormatS(LangText("Přepsat existující kontrolu č. %s z etapy %s ?",
                            "Overwrite existing control No. %s from stage %s ?"),
                    {numberText, stageText}),
                mtConfirmation, mbYesNo, 0)
            != mrYes)
            return false;
        // The copy keeps its place in the store: only what it holds is replaced.
        const TRecordHeader header = ControlBuf.Header;
        ControlBuf = point;
        ControlBuf.Header = header;
        ControlBuf.Stage = uint16_t(stage);
        WriteRecord(rkControl);
    } else {
        ControlBuf = point;
        ControlBuf.Stage = uint16_t(stage);
        if (!AppendCurrentRecord(rkControl)) return false;
    }
    // The link is made only once the target stage has its copy; a declined overwrite or a failed
    // append returns earlier.
    LinkControlToStage(number, stage);
    return true;
}

bool RemoveMapPoint(int number)
{
    return DeleteMapPoint(number, PointKindOfNumber(number), true);
}

// ---- Course positions

TControlMenuState ControlMenuState(const TCourseRecord &course, int pos)
{
    TControlMenuState state;
    if (!validPos(pos)) return state;
    state.Relay = course.Legs > 1;
    // The code in branch 1 decides the kind of the whole position.
    state.ControlCode = PointKindOfNumber(course.Code[size_t(pos)][1]) == pkControl;
    state.CommonPoint = course.CommonPoint[size_t(pos)] == 1;
    state.LoopJunction = IsLoopJunction(course.PositionFlags, pos);
    state.GroupMark = IsGroupMark(course.PositionFlags, pos);
    state.ButterflyPoint = IsButterflyPoint(course.PositionFlags, pos);
    state.FreeOrder = IsFreeOrderControl(course.PositionFlags, pos);
    return state;
}

int HardLegMark(const TCourseRecord &course, int section, int b)
{
    // Reads the mark from the same row as legMask does, but for a const course; the two row
    // formulas must stay alike. A branch out of range counts as unmarked.
    if (!validCell(b)) return 0;
    return course
        .LabelOffsetX[size_t(std::clamp(CoursePositions - 1 - section, 0, CoursePositions - 1))][b];
}

bool ToggleJunctionPoint(qint32 courseId, int pos)
{
    TCourseRecord course;
    if (!readCourse(courseId, course)) return false;
    // The start and the finish are junctions of every course; only controls can change.
    if (pos < 1 || pos > lastControl(course)) return refuse(courseId);
    const bool common = course.CommonPoint[size_t(pos)] == 1;
    int first = 0;
    int last = 0;
    FindCourseSection(course, pos, first, last);
    // Splitting or merging is allowed only where the section around `pos` has a single branch.
    if (FindSectionBranch(course, first, last, false) > 1) {
        warn(common ? LangText("Uzel lze zrušit pouze v části, kde není větvení",
                 "Junction point can be removed in part of course without branches only")
                    : LangText("Uzel lze vytvořit pouze v části, kde není větvení",
                        "Junction point can be created in part of course without branches only"),
            mbOK | mbHelp, HelpJunctions);
        return refuse(courseId);
    }
    // The limit matters only when a junction is added; removing one is possible even at the
    // maximum.
    if (!common && commonPointCount(course) >= MaxCourseJunctions) {
        warn(LangText("Počet uzlů vyčerpán", "Number of junction points exceeded"), mbOK,
            HelpJunctions);
        return refuse(courseId);
    }

    // Sections are counted before CommonPoint changes, as the shifts below rely on the old
    // numbering.
    const int sections = CountCourseSections(course, lastControl(course));
    if (common) {
        // The junction ends section s: s and s + 1 merge, later sections move down.
        const int s = CountCourseSections(course, pos) - 1;
        // Removing the junction after section 2 of 4 copies row 3 to 2 and row 4 to 3, then clears
        // row 4. The merged section thus keeps the marks of its later part. Going upwards reads
        // each row before it is overwritten.
        for (int b = 1; b <= CourseBranches; ++b) {
            for (int t = s; t < sections; ++t)
                legMask(course, t, b) = legMask(course, t + 1, b);
            legMask(course, sections, b) = 0;
        }
        course.CommonPoint[size_t(pos)] = 0;
    } else {
        // Section s splits: its marks go with the part after the new junction.
        const int s = CountCourseSections(course, pos);
        // Splitting section 2 of 3 copies row 3 to 4 and row 2 to 3, then clears row 2. This has
        // to run downwards, or the first copy would overwrite marks not yet moved.
        for (int b = 1; b <= CourseBranches; ++b) {
            for (int t = sections; t >= s; --t)
                legMask(course, t + 1, b) = legMask(course, t, b);
            legMask(course, s, b) = 0;
        }
        course.CommonPoint[size_t(pos)] = 1;
    }
    // Nothing has been written so far, so a failed recalculation leaves the stored course as it
    // was.
    if (!RecalcCourse(course, true, true)) return refuse(courseId);
    writeCourse(courseId, course);
    return true;
}

bool ToggleLoopJunction(qint32 courseId, int pos)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos)) return false;
    if (refuseRelay(course)) return refuse(courseId);
    // Loops and a butterfly exclude each other in one course; SetButterflyPoint makes the opposite
    // check.
    if (hasFlag(course, 3)) {
        warn(LangText("Trať již obsahuje motýlka", "The course contains already butterfly"));
        return refuse(courseId);
    }
    // Stays 0 when the mark is being removed, which tells the check below that no loop number is
    // wanted here.
    int number = 0;
    if (IsLoopJunction(course.PositionFlags, pos)) {
        SetPositionFlag(course.PositionFlags, pos, 0, 0);
    } else {
        QString value = QString::number(PositionFlagValue(course.PositionFlags, pos));
        if (!MyInputQuery(LangText("Kontrola", "Control") + QLatin1Char(' ') + QString::number(pos),
                LangText("Číslo uzlu smyček", "Number of loop point"), value, 2))
            return refuse(courseId);
        bool ok = false;
        number = value.trimmed().toInt(&ok);
        if (!ok) number = 0;
        // The number shares its byte with the mark: more than four bits would turn it into
        // another mark.
        if (number < 0 || number > 15) {
            warn(LangText("Číslo uzlu smyček musí být 1 až 15",
                "The number of a loop point must be 1 to 15"));
            return refuse(courseId);
        }
    }
    int32_t variants = course.Variants;
    int masters = course.Sections;
    // The new mark is not in the flags yet, so its number is passed separately. The check works on
    // local variants and masters, which go into the course only when it succeeds.
    if (!CheckCourseLoops(course.PositionFlags, pos, number, variants, masters))
        return refuse(courseId);
    if (number > 0) SetPositionFlag(course.PositionFlags, pos, 1, number);
    course.Variants = variants;
    course.Sections = int16_t(masters);
    writeCourse(courseId, course);
    return true;
}

bool ToggleGroupMark(qint32 courseId, int pos)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos)) return false;
    if (refuseRelay(course)) return refuse(courseId);
    if (IsGroupMark(course.PositionFlags, pos))
        SetPositionFlag(course.PositionFlags, pos, 0, 0);
    else
        SetPositionFlag(course.PositionFlags, pos, 2, 1);
    writeCourse(courseId, course);
    return true;
}

bool SetButterflyPoint(qint32 courseId, int pos, int flagType, int value)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos)) return false;
    if (refuseRelay(course)) return refuse(courseId);
    if (hasFlag(course, 1)) {
        warn(LangText("Trať již obsahuje smyčky", "The course contains already loops"));
        return refuse(courseId);
    }
    const int n = lastControl(course);
    const int code = course.Code[size_t(pos)][1];
    QList<int> places;
    for (int p = 1; p <= n; ++p) {
        if (course.Code[size_t(p)][1] == code) places.append(p);
    }
    // Setting a mark needs exactly two visits to the control, whereas clearing (type 0) is allowed
    // for any number of them.
    if (flagType != 0 && places.size() != 2) {
        warn(formatD(LangText("Řídící kontrola motýlku musí být obsažena v trati právě 2 krát. "
                              "Kód %d je obsažen %d krát.",
                         "Butterfly control point has to be present in the course 2 times. Code "
                         "%d is present %d times(s)"),
            {code, int(places.size())}));
        return refuse(courseId);
    }
    // The loop above covers only positions 1 to n, so a selected position outside that range is
    // added by hand.
    if (!places.contains(pos)) places.append(pos);
    for (int p : places)
        SetPositionFlag(course.PositionFlags, p, flagType, value);

    int entries = 0;
    int exits = 0;
    int firstEntry = -1;
    int firstExit = -1;
    // Value 1 marks an entry and value 2 an exit. Since both visits of a control are marked
    // together, a complete butterfly has two of each.
    for (int p = 0; p <= n; ++p) {
        if (!IsButterflyPoint(course.PositionFlags, p)) continue;
        const int v = PositionFlagValue(course.PositionFlags, p);
        if (v == 1) {
            if (entries++ == 0) firstEntry = p;
        } else if (v == 2) {
            if (exits++ == 0) firstExit = p;
        }
    }
    if (entries != 2 || exits != 2) {
        // An incomplete butterfly is still stored, with no variants, so that the entry and exit
        // controls can be marked one after the other. Only more than two of a kind is refused.
        course.Variants = 0;
        if (entries > 2 || exits > 2) {
            warn(LangText("Trať může obsahovat jen jednoho motýlka",
                "A course can contain only one butterfly"));
            return refuse(courseId);
        }
    } else if (firstEntry < firstExit) {
        // With entries at 3 and 7 and exits at 5 and 9, the first entry (3) precedes the first
        // exit (5), and the course gets two variants.
        course.Variants = 2;
    } else {
        warn(LangText(
            "Vstupní bod musí předcházet výstupnímu", "Entry point has to preceed the exit point"));
        return refuse(courseId);
    }
    writeCourse(courseId, course);
    return true;
}

bool ToggleFreeOrderControl(qint32 courseId, int pos)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos)) return false;
    if (refuseRelay(course)) return refuse(courseId);
    if (hasFlag(course, 1)) {
        warn(LangText("Trať již obsahuje smyčky", "The course contains already loops"));
        return refuse(courseId);
    }
    if (hasFlag(course, 3)) {
        warn(LangText("Trať již obsahuje motýlka", "The course already contains a butterfly"));
        return refuse(courseId);
    }
    if (IsFreeOrderControl(course.PositionFlags, pos))
        SetPositionFlag(course.PositionFlags, pos, 0, 0);
    else
        SetPositionFlag(course.PositionFlags, pos, 4, 1);
    writeCourse(courseId, course);
    return true;
}

bool RemoveControlFromCourse(qint32 courseId, int pos, int &cell)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos) || !validCell(cell)) return false;
    if (course.Legs > 1 && course.CommonPoint[size_t(pos)] == 1) {
        warn(LangText("Uzel nelze odstranit. Změnte nejprve typ kontroly.",
            "Junction point can not be deleted. Change control type first."));
        return refuse(courseId);
    }
    int first = 0;
    int last = 0;
    FindCourseSection(course, pos, first, last);
    // The branch count before the removal is needed twice: by the removal itself and to see
    // afterwards whether a branch has disappeared.
    const int before = FindSectionBranch(course, first, last, false);
    const int code = course.Code[size_t(pos)][cell];
    if (!RemoveCourseControl(course, code, pos, before, cell)) return refuse(courseId);
    // The section's first position stays where it was: only later ones move.
    FindCourseSection(course, first, first, last);
    const int after = FindSectionBranch(course, first, last, false);
    // Keeps the caller's selection on an existing branch: when three branches become two, cell 3
    // turns into 2, while cells 1 and 2 stay.
    if (after < before && cell > after) cell = after;
    writeCourse(courseId, course);
    return true;
}

// ---- Legs

void SelectedLegCodes(const TCourseRecord &course, int pos, int cell, int &from, int &to)
{
    // Zero stands for no code, so callers can tell a missing leg from either value.
    from = 0;
    to = 0;
    if (!validPos(pos) || !validCell(cell)) return;
    if (course.Legs > 1) {
        LegEndCodes(course, pos, cell, from, to);
        return;
    }
    // Outside a relay the leg runs to the next position in the same branch; from the very last
    // position `to` stays 0.
    from = course.Code[size_t(pos)][cell];
    if (pos + 1 < CoursePositions) to = course.Code[size_t(pos) + 1][cell];
}

bool EditLegClimbOfCourse(qint32 courseId, int pos, int cell)
{
    TCourseRecord course;
    if (!readCourse(courseId, course)) return false;
    int from = 0;
    int to = 0;
    SelectedLegCodes(course, pos, cell, from, to);
    if (from == 0 || to == 0) return refuse(courseId);
    int climb = 0;
    // A known climb is offered for editing, otherwise the field starts empty. Leaving it empty
    // does not count as 0: the conversion fails and the command is refused.
    QString value = GetLegClimb(CurrentStage, from, to, climb) ? QString::number(climb) : QString();
    if (!MyInputQuery(QString::number(from) + QLatin1String("->") + QString::number(to),
            LangText("Zadej stoupání", "Enter climbing"), value, 3))
        return refuse(courseId);
    bool ok = false;
    climb = value.trimmed().toInt(&ok);
    if (!ok) return refuse(courseId);
    // The climb is kept under the stage and the two codes, not in the course record, so it must be
    // set before the course is recalculated.
    SetLegClimb(CurrentStage, from, to, climb);
    RecalcCourse(course, true, true);
    writeCourse(courseId, course);
    return true;
}

bool SetLegRouteKind(qint32 courseId, int pos, int cell, int value)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos) || !validCell(cell)) return false;
    // Going through int16_t keeps the bits of a negative value: -1 is stored as 65535.
    course.Route[size_t(pos)][cell] = uint16_t(int16_t(value));
    RecalcCourse(course, true, true);
    writeCourse(courseId, course);
    return true;
}

bool ToggleHardLeg(qint32 courseId, int pos, int cell, int n)
{
    TCourseRecord course;
    if (!readCourse(courseId, course) || !validPos(pos) || !validCell(cell) || n < 1
        || n > MaxCourseLegs)
        return false;
    const int section = CountCourseSections(course, pos);
    const int bit = 1 << (n - 1);
    // Within a section a leg may be marked in one branch only, so the other branches are searched
    // for the same bit first.
    int taken = 0;
    for (int b = 1; b <= std::min(int(course.Branches), CourseBranches); ++b) {
        if (b != cell && (legMask(course, section, b) & bit)) taken = b;
    }
    if (taken > 0) {
        warn(formatD(
            LangText("Úsek %d je označen ve větvi %d", "Leg %d is already set in branch %d"),
            {n, taken}));
        return refuse(courseId);
    }
    // The XOR flips just this leg: for leg 3 the bit is 4, so a mask of 1 becomes 5, and a second
    // call makes it 1 again.
    legMask(course, section, cell) = int16_t(legMask(course, section, cell) ^ bit);
    // The first write puts the new mark into CourseBuf and the store before the recalculation
    // runs; the second one saves what the recalculation changed.
    writeCourse(courseId, course);
    RecalcCourse(course, true, true);
    writeCourse(courseId, course);
    return true;
}
