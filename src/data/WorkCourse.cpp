/*
 * Builds the global WorkCourse, the sequence of points a runner or team takes, from a stored
 * course. The three loaders find an id and hand it to buildWorkCourse, which clears WorkCourse,
 * resolves course, leg and variant, and lets buildSingle or buildForked fill the positions before
 * it finishes the name and CodesByNumber. Index 0 holds the start, the points follow from 1 and
 * the finish comes after them. Control numbers and counts are derived from the positions, so code
 * that moves positions has to count again afterwards. AnalyseBranchSections splits a forked course
 * into the sections whose branch lists the variant numbering permutes.
 */
#include "data/WorkCourse.h"

#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"

#include <algorithm>
#include <memory>

TCourseSequence WorkCourse;
int32_t CurrentPartNumber = 0;

void ResetWorkCourse()
{
    WorkCourse = TCourseSequence {};
    CurrentPartNumber = 0;
}

namespace {

constexpr int LastSequenceIndex = SequencePositions - 1; // 71, room for the finish only

// Where each position of a built sequence came from in the course, -1 for none.
using TSourcePositions = std::array<int, SequencePositions>;

bool validSeqPos(int pos)
{
    return pos >= 0 && pos < SequencePositions;
}

int courseLegs(const TCourseRecord &course)
{
    return std::clamp(int(course.Legs), 1, MaxSectionLegs);
}

// The index of the finish, one past the course's last position; the clamp keeps it from 1 to
// SequenceLastPosition + 1 whatever the record holds.
int courseFinish(const TCourseRecord &course)
{
    return std::clamp(int(course.LastPosition), 0, SequenceLastPosition) + 1;
}

// A position of the course as one branch runs it: code, control number, route and label place.
void takeBranch(TCourseSequence &w, const TCourseRecord &course, size_t p, int branch)
{
    w.Codes[p] = course.Code[p][branch];
    w.ControlNumbers[p] = course.ControlNo[p][branch];
    w.Routes[p] = course.Route[p][branch];
    w.LabelOffsetX[p] = course.LabelOffsetX[p][branch];
    w.LabelOffsetY[p] = course.LabelOffsetY[p][branch];
}

void logCut()
{
    WriteLog(QStringLiteral("Work course %1 cut at position %2")
                 .arg(WorkCourse.Name)
                 .arg(SequenceLastPosition),
        1);
}

// The forking variant of the team with that number within the class; 1 without a record.
int32_t teamVariant(int32_t classId, int orderInClass)
{
    std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(CurrentStage, classId, orderInClass)));
    return team->Found ? team->Rec.VariantNo : 1;
}

// Numbers everything afresh in running order; the counters go to zero first because
// CountSequencePosition only adds to them.
void countAll(TCourseSequence &seq, int countDoubled)
{
    seq.ControlCount = 0;
    seq.PositionCount = 0;
    seq.PunchCount = 0;
    for (int pos = 0; pos < SequencePositions; ++pos)
        CountSequencePosition(seq, pos, countDoubled);
}

// A map exchange right after position `pos`; the positions after it move one place up.
void insertLoopMapExchange(TCourseSequence &seq, int pos, int code)
{
    // The shift pushes the last index out of the sequence and moves the point at
    // SequenceLastPosition into the place kept for the finish, so a cut is logged unless that
    // point is the finish.
    const int dropped = seq.Codes[LastSequenceIndex];
    const int pushed = seq.Codes[SequenceLastPosition];
    if (dropped != 0 || (pushed != 0 && PointKindOfNumber(pushed) != pkFinish)) logCut();
    // From the top down, so no position is overwritten before it has moved.
    for (int k = SequenceLastPosition; k >= pos + 1; --k)
        CopySequencePosition(seq, k + 1, seq, k);
    SetSequencePosition(seq, pos + 1, code, 0, 0, 0, 0, 0);
}

// The loops of each master point in the order of the variant, then the map exchanges the
// course marks after passages.
void applyLoopVariant(TCourseSequence &seq, const TCourseRecord &course, int32_t variant)
{
    const auto marks = seq.LoopMarks;
    // Passages of each master point in running order, counted from 1; n passages enclose n - 1
    // loops.
    std::array<std::array<int, SequencePositions + 1>, MaxLoopMasterPoints + 1> passages {};
    std::array<int, MaxLoopMasterPoints + 1> passageCount {};
    int highest = 0;
    for (int pos = 0; pos < SequencePositions; ++pos) {
        const int m = marks[size_t(pos)];
        if (m < 1 || m > MaxLoopMasterPoints) continue;
        passages[size_t(m)][size_t(++passageCount[size_t(m)])] = pos;
        highest = std::max(highest, m);
    }
    TLoopCounts loops {};
    for (int m = 1; m <= MaxLoopMasterPoints; ++m)
        loops[size_t(m)] = std::max(passageCount[size_t(m)] - 1, 0);
    const qint64 orders = std::max<qint64>(CountLoopVariants(loops), 1);
    // Variants beyond the number of orders start over: with 6 orders, variant 7 runs order 1.
    const auto v = qint32((qint64(std::max(variant, 1)) - 1) % orders + 1);

    // The reordering writes over the same stretch of seq that it reads, so it reads from this
    // copy.
    const TCourseSequence copy = seq;
    for (int m = 1; m <= highest; ++m) {
        const int count = loops[size_t(m)];
        if (count < 1) continue;
        TPermutationList order {};
        NthPermutation(count, LoopOrderRank(loops, m, v), order);
        if (order[1] == 0) continue; // more loops than can be ordered: kept as stored
        const auto &p = passages[size_t(m)];
        // Loop k runs from just after passage k up to and including passage k + 1, so each loop
        // takes its closing passage along. Passages at 3, 6 and 10 in the order 2 1 put 7..10 at
        // 4..7, then 4..6 at 8..10.
        int at = p[1] + 1;
        for (int j = 1; j <= count; ++j) {
            const int k = order[size_t(j)];
            for (int q = p[size_t(k)] + 1; q <= p[size_t(k) + 1]; ++q)
                CopySequencePosition(seq, at++, copy, q);
        }
    }

    int lastMark = 0;
    int passage = 0;
    // Counts consecutive passages of the same master point in the reordered sequence; a mark of
    // another master point restarts the count at 1. Positions shifted up by an insertion are met
    // later in this scan, while the inserted exchange itself has no mark and is passed over.
    for (int pos = 1; pos < SequenceLastPosition; ++pos) {
        const int m = seq.LoopMarks[size_t(pos)];
        if (m == 0) continue;
        passage = m == lastMark ? passage + 1 : 1;
        lastMark = m;
        if (m > MaxLoopMasterPoints || passage > 5) continue;
        const int code = course.LoopExchangeCode[m];
        if (course.LoopExchangeMark[m][passage] != 0 && PointKindOfNumber(code) == pkMapExchange)
            insertLoopMapExchange(seq, pos, code);
    }
    seq.LoopMarks = marks;
}

// Variant 2 runs the second wing first; any other variant runs the course as stored.
void applyButterflyVariant(TCourseSequence &seq, int32_t variant)
{
    if (variant != 2) return;
    int entries[2] = {-1, -1};
    int exits[2] = {-1, -1};
    int entryCount = 0;
    int exitCount = 0;
    // Only the first two entries and the first two exits are noted; further marks are ignored.
    for (int pos = 0; pos < SequencePositions; ++pos) {
        if (seq.ButterflyMarks[size_t(pos)] == 1 && entryCount < 2) entries[entryCount++] = pos;
        if (seq.ButterflyMarks[size_t(pos)] == 2 && exitCount < 2) exits[exitCount++] = pos;
    }
    const int e1 = entries[0];
    const int e2 = entries[1];
    const int x2 = exits[1];
    if (e1 < 0 || e2 < 0 || x2 < 0 || !(e1 < e2 && e2 < x2)) return;
    const TCourseSequence copy = seq;
    // The wings are e1+1..e2 and e2+1..x2-1, and together they refill the same stretch. With
    // entries at 2 and 5 and the second exit at 9, positions 6..8 move to 3..5 and 3..5 to 6..8,
    // so the second entry lands just before that exit.
    int at = e1 + 1;
    for (int q = e2 + 1; q <= x2 - 1; ++q)
        CopySequencePosition(seq, at++, copy, q);
    for (int q = e1 + 1; q <= e2; ++q)
        CopySequencePosition(seq, at++, copy, q);
}

// Whether some leg is fixed to a branch of a section that has more than one.
bool fixesLegs(const TCourseRecord &course)
{
    TBranchSections sections;
    AnalyseBranchSections(course, course.Legs, sections);
    for (int s = 1; s <= sections.Count; ++s) {
        if (sections.Branches[size_t(s)] < 2) continue;
        const TSectionRow &fixed = sections.Fixed[size_t(s)];
        if (std::any_of(fixed.begin() + 1, fixed.end(), [](qint16 b) { return b != 0; }))
            return true;
    }
    return false;
}

// The positions leg `leg` runs in the variant, packed from index 0 into seq.
void buildForkedVariant(int32_t variant, int leg, const TCourseRecord &course, TCourseSequence &seq,
    TSourcePositions &source)
{
    TBranchSections sections;
    AnalyseBranchSections(course, course.Legs, sections);
    const int legs = courseLegs(course);
    const int S = sections.Count;
    // Wrapped into 1..count, so a variant larger than the course's present count still yields an
    // order.
    const qint64 count = std::max<qint64>(CountBranchVariants(sections.Lists, S, legs), 1);
    const auto v = qint32((qint64(std::max(variant, 1)) - 1) % count + 1);
    TSectionTable order {};
    BranchVariantOrder(sections.Lists, S, legs, v, order);
    // The permuted lists leave out the fixed legs, which are put back here. A row 1 2 1 0 with leg
    // 2 fixed to branch 3 becomes 1 3 2 1. Legs are taken in ascending order, so a later insertion
    // never shifts an earlier fixed leg.
    for (int s = 1; s <= S; ++s) {
        TSectionRow &row = order[size_t(s)];
        for (int n = 1; n <= legs; ++n) {
            const qint16 fixed = sections.Fixed[size_t(s)][size_t(n)];
            if (fixed == 0) continue;
            for (int j = legs; j > n; --j)
                row[size_t(j)] = row[size_t(j) - 1];
            row[size_t(n)] = fixed;
        }
    }

    TCourseSequence work;
    const int finish = courseFinish(course);
    for (int s = 1; s <= S; ++s) {
        const int upper = std::min(sections.Bounds[size_t(s) + 1] - 1, finish);
        int legBranch = leg >= 1 && leg <= legs ? order[size_t(s)][size_t(leg)] : 1;
        if (legBranch < 1 || legBranch > CourseBranches) legBranch = 1;
        for (int pos = sections.Bounds[size_t(s)]; pos <= upper; ++pos) {
            const auto p = size_t(pos);
            const bool common = course.CommonPoint[p] != 0;
            takeBranch(work, course, p, common ? 1 : legBranch);
            work.LoopMarks[p] = common ? 1 : 0;
            // The route belongs to the leg that leaves this position, so even a common point takes
            // it from the branch run next.
            work.Routes[p] = course.Route[p][legBranch];
        }
    }

    ClearCourseSequence(seq);
    source.fill(-1);
    int i = 0;
    // Closes the gaps a branch leaves, because PositionCount + 1 is later taken as the finish. The
    // source array keeps the old index, under which markFromCourse finds the position's flags.
    for (int pos = 0; pos < SequencePositions; ++pos) {
        if (work.Codes[size_t(pos)] == 0) continue;
        CopySequencePosition(seq, i, work, pos);
        source[size_t(i++)] = pos;
    }
}

void buildSingle(const TCourseRecord &course, const TClassRecord *cls, int orderInClass,
    int32_t variant, int countDoubled)
{
    TCourseSequence &w = WorkCourse;
    w.Name = (cls ? cls->Name : course.Name).left(15);
    w.Length = course.Length;
    bool loopSeen = false;
    bool butterflySeen = false;
    for (int pos = 0; pos <= courseFinish(course); ++pos) {
        const auto p = size_t(pos);
        takeBranch(w, course, p, 1);
        const uint8_t flags = course.PositionFlags[p];
        const uint8_t value = flags & 0x0F;
        if (flags & cpLoopMaster) {
            w.LoopMarks[p] = value;
            loopSeen = true;
        } else if (flags & cpGroup) {
            w.GroupMarks[p] = value;
            w.GroupPresent = 1;
        } else if (flags & cpButterfly) {
            w.ButterflyMarks[p] = value;
            butterflySeen = true;
        } else if (flags & cpFreeOrder) {
            w.FreeOrderMarks[p] = 1;
            w.FreeOrderPresent = 1;
        }
        CountSequencePosition(w, pos, countDoubled);
    }
    if (variant > 0 && course.Variants > 0) {
        if (loopSeen) applyLoopVariant(w, course, variant);
        if (butterflySeen) applyButterflyVariant(w, variant);
        if (cls) {
            w.Name = (w.Name + QLatin1Char(' ')
                + QString::number(cls->FirstStartNo[CurrentStage] + orderInClass - 1))
                         .left(15);
        }
        // Reordering moved the numbers along with their points and may have added map exchanges,
        // so everything is numbered again.
        countAll(w, countDoubled);
    }
}

// The group and free-order marks of the course positions the sequence was built from.
void markFromCourse(
    TCourseSequence &seq, const TCourseRecord &course, const TSourcePositions &source)
{
    for (int i = 0; i < SequencePositions; ++i) {
        const int pos = source[size_t(i)];
        if (pos < 0) continue;
        const uint8_t flags = course.PositionFlags[size_t(pos)];
        // The low bits of a loop master position are its loop mark, so they must not be read as a
        // group number.
        if (flags & cpLoopMaster) continue;
        if (flags & cpGroup) {
            seq.GroupMarks[size_t(i)] = flags & 0x0F;
            seq.GroupPresent = 1;
        } else if (flags & cpFreeOrder) {
            seq.FreeOrderMarks[size_t(i)] = 1;
            seq.FreeOrderPresent = 1;
        }
    }
}

void buildForked(const TCourseRecord &course, const TClassRecord *cls, int orderInClass,
    int callerLeg, int leg, int part, int32_t variant, int countDoubled)
{
    TCourseSequence &w = WorkCourse;
    CurrentPartNumber = part;
    // The title takes the leg the caller asked for, which can differ from the leg of the course
    // being built.
    w.Name = cls ? TeamLegTitleById(cls->Header.Id, orderInClass, callerLeg)
                 : course.Name + QStringLiteral("//") + QString::number(callerLeg);
    const int32_t v = std::max(variant, 1);

    if (leg > 0) {
        TSourcePositions source;
        source.fill(-1);
        // A course without variants whose legs a leg mask still tells apart is built by
        // variant too, so a leg fixed to a branch runs that branch.
        if (course.Variants > 1 || fixesLegs(course)) {
            buildForkedVariant(v, leg, course, w, source);
        } else {
            for (int pos = 0; pos <= courseFinish(course); ++pos) {
                const auto p = size_t(pos);
                takeBranch(w, course, p, 1);
                const uint8_t flags = course.PositionFlags[p];
                if (flags & cpLoopMaster) w.LoopMarks[p] = flags & 0x0F;
                source[p] = pos;
            }
        }
        markFromCourse(w, course, source);
        countAll(w, countDoubled);
    } else {
        // Every leg of the team one after the other, between the first start and the last
        // finish.
        TCourseSequence joined;
        TCourseSequence one;
        TSourcePositions source;
        int next = 1;
        bool cut = false;
        for (int l = 1; l <= courseLegs(course); ++l) {
            buildForkedVariant(v, l, course, one, source);
            // The count yields PositionCount, which bounds the points copied from this leg and
            // locates its finish.
            countAll(one, countDoubled);
            if (l == 1) CopySequencePosition(joined, 0, one, 0);
            for (int p = 1; p <= one.PositionCount; ++p) {
                if (next <= SequenceLastPosition)
                    CopySequencePosition(joined, next++, one, p);
                else
                    cut = true;
            }
        }
        // After the loop this sequence still holds the last leg, so its finish closes the joined
        // course.
        const int finish = std::min(one.PositionCount + 1, LastSequenceIndex);
        if (next <= SequenceLastPosition)
            CopySequencePosition(joined, next, one, finish);
        else if (one.Codes[size_t(finish)] != 0)
            cut = true;
        if (cut) logCut();
        // Only the arrays of the positions are taken over; assigning the joined sequence whole
        // would wipe the name and settings already in w.
        w.Codes = joined.Codes;
        w.ControlNumbers = joined.ControlNumbers;
        w.LoopMarks = joined.LoopMarks;
        w.GroupMarks = joined.GroupMarks;
        w.ButterflyMarks = joined.ButterflyMarks;
        w.FreeOrderMarks = joined.FreeOrderMarks;
        w.LabelOffsetX = joined.LabelOffsetX;
        w.LabelOffsetY = joined.LabelOffsetY;
        w.Routes = joined.Routes;
        countAll(w, countDoubled);
    }
    // Both walk WorkCourse up to its PositionCount, so they have to come after countAll.
    w.Length = CalcWorkCourseLength(course);
    w.Climb = CalcWorkCourseClimb(course);
}

bool buildWorkCourse(bool forked, bool byCourse, int32_t id, int orderInClass, int leg, int part,
    int32_t variant, int countDoubled)
{
    // Cleared before any check, so a failed load leaves an empty WorkCourse rather than the
    // previous one.
    WorkCourse = TCourseSequence {};
    if (!IsValidStage(CurrentStage)) return false;
    const int stage = CurrentStage;

    std::unique_ptr<TKategorie> cls;
    int32_t courseId = id;
    const int callerLeg = leg;
    if (!byCourse) {
        cls.reset(TKategorie::CreateById(id));
        if (!cls) return false;
        const TClassRecord &c = cls->Rec;
        // Without combined legs the class has one course per stage; with them each leg names its
        // own course and, optionally, which leg of that course it runs.
        if (c.CombinedLegs[stage] == 0) {
            courseId = c.Course[stage];
        } else {
            if (leg < 1 || leg > MaxCourseLegs) return false;
            courseId = c.LegCourse[stage][leg];
            // A leg not yet given a leg of its course keeps its own number rather than
            // joining every leg of the course.
            if (c.LegCourseLeg[stage][leg] != 0) leg = c.LegCourseLeg[stage][leg];
        }
        if (courseId <= 0) return false;
    }
    std::unique_ptr<TTrate> course(TTrate::CreateById(courseId));
    if (!course) return false;
    const TCourseRecord &rec = course->Rec;

    // A variant of 0 asks for the one stored with the team; any other value is used as given.
    // Without forking the team is looked up only for a class, a positive place in it and a course
    // that has variants.
    if (variant == 0 && (forked || (!byCourse && orderInClass > 0 && rec.Variants > 0)))
        variant = teamVariant(id, orderInClass);

    TCourseSequence &w = WorkCourse;
    w.Climb = rec.Climb;
    w.MarkedRoute = rec.MarkedRouteLine;
    for (int m = 1; m <= LoopMasterPoints; ++m) {
        w.LoopExchangeCodes[size_t(m) - 1] = rec.LoopExchangeCode[m];
        for (int k = 1; k <= 5; ++k)
            w.LoopExchangeMarks[size_t(m) - 1][size_t(k) - 1] = rec.LoopExchangeMark[m][k];
    }
    if (cls) {
        w.Emit = cls->Rec.Emit[stage];
        w.TextDescriptions = cls->Rec.TextDescriptions[stage] == 1 ? 1 : 0;
    }
    w.ShortName = cls ? cls->Rec.Name : rec.Name;
    w.FreeSequence = rec.FreeSequence;
    w.ByCourse = byCourse ? 1 : 0;
    w.FreeOrderPresent = 0;
    w.DescriptionRows = rec.DescriptionRows;

    forked = forked || rec.Legs > 1;
    const TClassRecord *classRec = cls ? &cls->Rec : nullptr;
    if (forked)
        buildForked(rec, classRec, orderInClass, callerLeg, leg, part, variant, countDoubled);
    else
        buildSingle(rec, classRec, orderInClass, variant, countDoubled);

    // The title of a class's relay leg ends with the part already.
    if (!(forked && cls)) w.Name = (w.Name + PartSuffix(part)).left(15);
    w.Name = w.Name.left(15);
    // The counting adds map exchanges to PunchCount as well; without doubled counting it falls
    // back to the controls alone.
    if (countDoubled == 0) w.PunchCount = w.ControlCount;

    const int positions = std::clamp(int(w.PositionCount), 0, SequenceLastPosition);
    // Fills the codes by control number: with two controls, entry 0 is the start, 1 and 2 are the
    // controls and 3 is the finish. Map exchanges have number 0 and are passed over.
    for (int pos = 1; pos <= positions; ++pos) {
        const int k = w.ControlNumbers[size_t(pos)];
        if (k > 0 && k < SequencePositions) w.CodesByNumber[size_t(k)] = w.Codes[size_t(pos)];
    }
    w.CodesByNumber[0] = w.Codes[0];
    const int controls = std::clamp(int(w.ControlCount), 0, SequenceLastPosition);
    w.CodesByNumber[size_t(controls) + 1] = w.Codes[size_t(positions) + 1];
    return true;
}

} // namespace

// ---- Loading

bool LoadWorkCourse(bool forked, bool byCourse, int32_t id, int orderInClass, int leg, int part,
    int32_t variant, int countDoubled)
{
    return buildWorkCourse(forked, byCourse, id, orderInClass, leg, part, variant, countDoubled);
}

bool LoadWorkCourseByName(bool forked, bool byCourse, const QString &name, int orderInClass,
    int leg, int part, int32_t variant, int countDoubled)
{
    const int32_t id
        = byCourse ? FindCourse(CurrentStage, name) : SeekIndex(rkClass, TKategorie::MakeKey(name));
    return buildWorkCourse(forked, byCourse, id, orderInClass, leg, part, variant, countDoubled);
}

bool LoadWorkCourseByIndex(bool forked, bool byCourse, int n, int orderInClass, int leg, int part,
    int32_t variant, int countDoubled)
{
    const int32_t id = byCourse ? CourseIdNth(true, n) : ClassIdNth(n);
    return buildWorkCourse(forked, byCourse, id, orderInClass, leg, part, variant, countDoubled);
}

// ---- Sequence operations

void ClearCourseSequence(TCourseSequence &seq)
{
    // Only the points, marks and counts go; the name, length, label offsets and presence flags
    // stay. CopyWorkCourseWithoutFreeOrder relies on this to keep the heading of the course it has
    // just copied.
    seq.Codes = {};
    seq.ControlNumbers = {};
    seq.CodesByNumber = {};
    seq.Routes = {};
    seq.LoopMarks = {};
    seq.GroupMarks = {};
    seq.ButterflyMarks = {};
    seq.FreeOrderMarks = {};
    seq.ControlCount = 0;
    seq.PositionCount = 0;
    seq.PunchCount = 0;
}

void CopySequencePosition(TCourseSequence &dst, int i, const TCourseSequence &src, int j)
{
    // An index outside the sequence is ignored without notice, so a caller that may run past the
    // end has to log the cut itself.
    if (!validSeqPos(i) || !validSeqPos(j)) return;
    const auto d = size_t(i);
    const auto s = size_t(j);
    dst.Codes[d] = src.Codes[s];
    dst.Routes[d] = src.Routes[s];
    dst.ControlNumbers[d] = src.ControlNumbers[s];
    dst.LoopMarks[d] = src.LoopMarks[s];
    dst.GroupMarks[d] = src.GroupMarks[s];
    dst.ButterflyMarks[d] = src.ButterflyMarks[s];
    dst.FreeOrderMarks[d] = src.FreeOrderMarks[s];
    dst.LabelOffsetX[d] = src.LabelOffsetX[s];
    dst.LabelOffsetY[d] = src.LabelOffsetY[s];
}

void SetSequencePosition(TCourseSequence &seq, int pos, int code, int controlNumber, int loopMark,
    int labelX, int labelY, int route)
{
    if (!validSeqPos(pos)) return;
    const auto p = size_t(pos);
    seq.Codes[p] = uint16_t(code);
    seq.ControlNumbers[p] = uint16_t(controlNumber);
    seq.LoopMarks[p] = uint8_t(loopMark);
    seq.GroupMarks[p] = 0;
    seq.ButterflyMarks[p] = 0;
    seq.FreeOrderMarks[p] = 0;
    seq.LabelOffsetX[p] = labelX;
    seq.LabelOffsetY[p] = labelY;
    seq.Routes[p] = uint16_t(route);
}

// Numbers one position and adds it to the running counts, so a sequence needs one call per
// position, in ascending order, on counters that start at zero. The start at index 0 and anything
// after SequenceLastPosition are not counted.
void CountSequencePosition(TCourseSequence &seq, int pos, int countDoubled)
{
    if (pos < 1 || pos > SequenceLastPosition) return;
    const auto p = size_t(pos);
    const int code = seq.Codes[p];
    // A map exchange counts as a punch but takes no control number.
    if (PointKindOfNumber(code) == pkControl || PointKindOfNumber(code) == pkMapExchange) {
        seq.ControlNumbers[p]
            = PointKindOfNumber(code) == pkControl ? uint16_t(++seq.ControlCount) : 0;
        ++seq.PunchCount;
        // SeekControl puts the control into ControlBuf, whose RouteType decides on the second
        // punch; what the buffer held before is lost.
        if (countDoubled != 0 && SeekControl(CurrentStage, code) && ControlBuf.RouteType != 0)
            ++seq.PunchCount;
    } else {
        seq.ControlNumbers[p] = 0;
    }
    // In a sequence without gaps this ends as the index of the last point before the finish.
    if (code != 0 && PointKindOfNumber(code) != pkFinish) ++seq.PositionCount;
}

void CopyWorkCourseWithoutFreeOrder(TCourseSequence &dst)
{
    dst = WorkCourse;
    ClearCourseSequence(dst);
    const int last = std::clamp(int(WorkCourse.PositionCount) + 1, 0, LastSequenceIndex);
    // The kept positions are closed up and renumbered: of controls 31, 32 (free order) and 33,
    // control 33 becomes number 2.
    int i = 0;
    for (int pos = 0; pos <= last; ++pos) {
        if (WorkCourse.FreeOrderMarks[size_t(pos)] != 0) continue;
        CopySequencePosition(dst, i, WorkCourse, pos);
        CountSequencePosition(dst, i, 0);
        ++i;
    }
}

void GetFreeOrderFlags(TFreeOrderFlags &flags)
{
    flags.fill(0);
    const int positions = std::clamp(int(WorkCourse.PositionCount), 0, SequenceLastPosition);
    // The flags are indexed by control number, so a map exchange takes no place: for a control, an
    // exchange and a free-order control the flag lands at 2.
    int number = 0;
    for (int pos = 1; pos <= positions && number < SequenceLastPosition; ++pos) {
        if (PointKindOfNumber(WorkCourse.Codes[size_t(pos)]) == pkControl)
            flags[size_t(++number)] = WorkCourse.FreeOrderMarks[size_t(pos)];
    }
}

double CalcWorkCourseLength(const TCourseRecord &course)
{
    if (!EventSettingsBuf.AutoLength) return course.Length;
    const double scale = IsValidStage(CurrentStage) ? EventSettingsBuf.MapScale[CurrentStage] : 0;
    const int start = WorkCourse.Codes[0];
    // A start code from 1 to 10 has its own distance in the settings, which is added to the sum of
    // the legs.
    double sum = start >= 1 && start <= 10 ? EventSettingsBuf.StartDistance[start] : 0;
    const int positions = std::clamp(int(WorkCourse.PositionCount), 0, SequenceLastPosition);
    for (int i = 0; i <= positions; ++i) {
        sum += LegLength(WorkCourse.Codes[size_t(i)], WorkCourse.Codes[size_t(i) + 1],
            WorkCourse.Routes[size_t(i)], scale);
    }
    return sum;
}

int32_t CalcWorkCourseClimb(const TCourseRecord &course)
{
    if (!EventSettingsBuf.AutoClimb) return course.Climb;
    int32_t sum = 0;
    const int positions = std::clamp(int(WorkCourse.PositionCount), 0, SequenceLastPosition);
    for (int i = 0; i <= positions; ++i) {
        int climb = 0;
        if (GetLegClimb(
                CurrentStage, WorkCourse.Codes[size_t(i)], WorkCourse.Codes[size_t(i) + 1], climb))
            sum += climb;
    }
    return sum;
}

// ---- Branch sections

int sectionLegMask(const TCourseRecord &course, int s, int b)
{
    if (s < 1 || s > CoursePositions - 1 || b < 1 || b > CourseBranches) return 0;
    // Leg masks share the storage of the label offsets, counted back from the end of the course:
    // section 1 lies at CoursePositions - 2, section 2 just before it. Bit leg - 1 stands for a
    // leg, so a mask of 5 means legs 1 and 3.
    return uint16_t(course.LabelOffsetX[size_t(CoursePositions - 1 - s)][b])
        & ((1 << MaxSectionLegs) - 1);
}

// Each section gets in Lists the branches that the variant numbering permutes and in Fixed the
// branch bound to a leg, 0 for none. Fixed legs are first counted into the list so that the rest
// is shared out evenly, then taken out again, which leaves the list packed from entry 1 as
// CountBranchVariants needs it.
void AnalyseBranchSections(const TCourseRecord &course, int legs, TBranchSections &sections)
{
    sections = TBranchSections {};
    legs = std::clamp(legs, 1, MaxSectionLegs);
    const int n = courseFinish(course) - 1;
    int S = 0;
    for (int pos = 0; pos <= n && S < MaxBranchSections; ++pos) {
        // Index 0 opens a section even when the start is no common point, so every position
        // belongs to one.
        if (pos == 0 || course.CommonPoint[size_t(pos)] != 0) sections.Bounds[size_t(++S)] = pos;
    }
    sections.Count = S;
    // The finish is at n + 1, so n + 2 ends the last section just behind it.
    sections.Bounds[size_t(S) + 1] = n + 2;

    for (int s = 1; s <= S; ++s) {
        const int B = FindSectionBranch(
            course, sections.Bounds[size_t(s)], sections.Bounds[size_t(s) + 1], false);
        sections.Branches[size_t(s)] = B;
        TSectionRow &list = sections.Lists[size_t(s)];
        TSectionRow &fixed = sections.Fixed[size_t(s)];
        std::array<int, CourseBranches + 1> uses {};
        int length = 0;
        for (int b = 1; b <= B; ++b) {
            const int mask = sectionLegMask(course, s, b);
            for (int leg = 1; leg <= legs; ++leg) {
                if (!(mask & (1 << (leg - 1)))) continue;
                fixed[size_t(leg)] = qint16(b); // the highest branch wins
                if (length < MaxSectionLegs) {
                    list[size_t(++length)] = qint16(b);
                    ++uses[size_t(b)];
                }
            }
        }
        // The remaining entries go to the branches used least so far, lower numbers first: four
        // legs and three branches give 1 2 3 1. With leg 2 fixed to branch 3 the list becomes 3 1
        // 2 1.
        for (int u = 0; u <= 9 && length < legs; ++u) {
            for (int b = 1; b <= B && length < legs; ++b) {
                if (uses[size_t(b)] != u) continue;
                list[size_t(++length)] = qint16(b);
                ++uses[size_t(b)];
            }
        }
        // One entry per fixed leg leaves the list, turning 3 1 2 1 into 1 2 1; buildForkedVariant
        // inserts the branch again at its leg.
        for (int leg = 1; leg <= legs; ++leg) {
            const qint16 b = fixed[size_t(leg)];
            if (b == 0) continue;
            const auto at = std::find(list.begin() + 1, list.begin() + 1 + length, b);
            if (at == list.begin() + 1 + length) continue;
            std::copy(at + 1, list.begin() + 1 + length, at);
            list[size_t(length--)] = 0;
        }
    }
}
