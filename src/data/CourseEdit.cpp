/*
 * Computes the lengths, climbs and control counts of courses and inserts or removes their
 * controls. A course is a grid of positions and branches: the start at 0, the controls up to
 * LastPosition, the finish one further. Common points hold their code in branch 1 and divide the
 * course into sections, inside which the branches run side by side. An edit works on a copy,
 * recalculates it with RecalcCourse, renumbers it and then replaces the caller's course, so a
 * refusal changes nothing. Legs are measured from the points of CurrentStage, under the automatic
 * length and climb settings of EventSettingsBuf.
 */
#include "data/CourseEdit.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ControlRecord.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/LineRecord.h"
#include "data/VariantNumbering.h"
#include "data/WorkCourse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The controls stand at positions 1..70 at most, so the finish at 71 at most.
constexpr int MaxLastPosition = CoursePositions - 2;

bool validPos(int pos)
{
    return pos >= 0 && pos < CoursePositions;
}

// Branches count from 1, unlike positions.
bool validBranch(int b)
{
    return b >= 1 && b <= CourseBranches;
}

// Without a valid stage the scale is 0, and so is every straight leg.
double stageMapScale()
{
    return IsValidStage(CurrentStage) ? EventSettingsBuf.MapScale[CurrentStage] : 0;
}

// The table is indexed by the start's own number, so the kind test also keeps the index within
// 1..10. Any other code adds nothing.
double startDistance(int code)
{
    return PointKindOfNumber(code) == pkStart ? EventSettingsBuf.StartDistance[code] : 0;
}

// The upper limit leaves room for the finish, so lastPosition + 1 is a valid index for callers.
int lastPosition(const TCourseRecord &course)
{
    return std::clamp(int(course.LastPosition), 0, MaxLastPosition);
}

int branchCount(const TCourseRecord &course)
{
    return std::clamp(int(course.Branches), 1, CourseBranches);
}

bool common(const TCourseRecord &course, int pos)
{
    // The flag is read after the bounds test, so callers may ask about a position just past either
    // end.
    return validPos(pos) && course.CommonPoint[size_t(pos)] != 0;
}

int cellCode(const TCourseRecord &course, int pos, int b)
{
    return validPos(pos) && validBranch(b) ? int(course.Code[size_t(pos)][b]) : 0;
}

// Whether branch b has a used cell strictly between the two positions.
bool branchUsed(const TCourseRecord &course, int from, int to, int b)
{
    // Both ends are left out because they are the points that bound the section, not cells of one
    // branch.
    for (int p = std::max(from + 1, 0); p < std::min(to, CoursePositions); ++p) {
        if (course.Code[size_t(p)][b] != 0) return true;
    }
    return false;
}

// The first position from..to (inclusive) whose cell of branch b is empty, -1 when none.
int firstEmptyCell(const TCourseRecord &course, int from, int to, int b)
{
    // Here both ends are searched, unlike in branchUsed. An empty range, with `from` above `to`,
    // gives -1.
    for (int p = std::max(from, 0); p <= std::min(to, CoursePositions - 1); ++p) {
        if (course.Code[size_t(p)][b] == 0) return p;
    }
    return -1;
}

// Saturates instead of wrapping: 40000 becomes 32767.
int16_t toInt16(int value)
{
    return int16_t(std::clamp<int>(
        value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

void refuseFullCourse(const TCourseRecord &course)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Trať %s nemá místo pro další kontrolu.",
                    "Course %s has no room for another control."),
            {course.Name}),
        mtError, mbOK, 0);
}

// The whole position goes: the positions after it move one place down.
void removePosition(TCourseRecord &course, int pos)
{
    const int finish = lastPosition(course) + 1;
    // Runs upwards, so each position is copied before it is overwritten. With LastPosition 5,
    // removing 3 moves 4, 5 and the finish at 6 down to 3, 4 and 5, clears 6 and sets LastPosition
    // to 4.
    for (int k = pos + 1; k <= finish; ++k)
        MoveCoursePosition(course, k - 1, k);
    ClearCoursePosition(course, finish);
    course.LastPosition = int16_t(std::max(finish - 2, 0));
}

// The section's leg mask of branch b lies in the label offset X of position 71 - s.
int16_t &legMaskCell(TCourseRecord &course, int s, int b)
{
    // Section 1 uses position 70, section 2 position 69. The clamp keeps any section number inside
    // the array.
    return course
        .LabelOffsetX[size_t(std::clamp(CoursePositions - 1 - s, 0, CoursePositions - 1))][b];
}

} // namespace

// ---- Lengths

double MapDistance(double x1, double y1, double x2, double y2, double scale)
{
    // Map millimetres times the scale are millimetres on the ground, and 0.001 turns them into
    // metres. From (0, 0) to (30, 40) is 50 mm, which at scale 10000 is 500 m.
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) * scale * 0.001;
}

// A route below 1 means a straight leg. From 1 up it is the id of a drawn line whose own length
// counts; when that line cannot be loaded the result is 0, not the straight distance.
double LegLengthOfPoints(const TKontrola *a, const TKontrola *b, int route, double scale)
{
    if (!a || !b) return 0;
    if (route < 1) return MapDistance(a->Rec.X, a->Rec.Y, b->Rec.X, b->Rec.Y, scale);
    std::unique_ptr<TLinie> line(LoadLineById(route));
    return line ? line->CalcLength() : 0;
}

double LegLength(int fromCode, int toCode, int route, double scale)
{
    if (fromCode == 0 || toCode == 0) return 0;
    // A missing point gives nullptr, which LegLengthOfPoints turns into 0. Both look-ups overwrite
    // ControlBuf.
    const std::unique_ptr<TKontrola> a(TKontrola::FindNumber(fromCode));
    const std::unique_ptr<TKontrola> b(TKontrola::FindNumber(toCode));
    return LegLengthOfPoints(a.get(), b.get(), route, scale);
}

void CalcCourseLength(TCourseRecord &course)
{
    // With automatic length off, the stored length stays as it is.
    if (!EventSettingsBuf.AutoLength) return;
    const double scale = stageMapScale();
    double sum = startDistance(course.Code[0][1]);
    const int n = lastPosition(course);
    // Leg i runs from position i to i + 1 and keeps its route at its first position. With
    // LastPosition 3 there are four legs, the last one to the finish. Branch 1 alone is followed.
    for (int i = 0; i <= n; ++i) {
        sum += LegLength(course.Code[size_t(i)][1], course.Code[size_t(i) + 1][1],
            course.Route[size_t(i)][1], scale);
    }
    course.Length = sum;
}

// The result is false just when the variants are too many to number. Variants then keeps its old
// value while the other figures are still stored, which is why the edits pass a copy.
bool RecalcCourse(TCourseRecord &course, bool length, bool climb)
{
    // The leg codes are read from a copy: the course may be CourseBuf, and the look-ups of the
    // legs must not see it half changed.
    const TCourseRecord copy = course;
    TBranchSections sections;
    AnalyseBranchSections(copy, copy.Legs, sections);
    bool fits = true;
    if (copy.Legs != 1) {
        course.Sections = int16_t(sections.Count);
        const int legs = std::clamp(int(copy.Legs), 1, MaxSectionLegs);
        const qint64 variants = CountBranchVariants(sections.Lists, sections.Count, legs);
        if (VariantCountFits(variants)) {
            course.Variants = int32_t(variants);
        } else {
            fits = false;
            MyMessageDlg(QString(),
                FormatS(LangText("Trať %s má příliš mnoho variant, očíslovat jich lze nejvýše "
                                 "2147483647.",
                            "Course %s has too many variants; at most 2147483647 can be "
                            "numbered."),
                    {copy.Name}),
                mtError, mbOK, 0);
        }
    }

    const bool withLength = length && EventSettingsBuf.AutoLength;
    const bool withClimb = climb && EventSettingsBuf.AutoClimb;
    const double scale = stageMapScale();
    const int finish = lastPosition(copy) + 1;
    double shortest = 0;
    double longest = 0;
    int smallest = 0;
    int largest = 0;
    int fewest = 0;
    int most = 0;
    for (int s = 1; s <= sections.Count; ++s) {
        // A section's legs end at lower + 1 up to upper, so the leg into a bounding point belongs
        // to the section before it and is not counted twice.
        const int lower = sections.Bounds[size_t(s)];
        const int upper = std::min(sections.Bounds[size_t(s) + 1], finish);
        double minL = 0;
        double maxL = 0;
        int minC = 0;
        int maxC = 0;
        int minK = 0;
        int maxK = 0;
        for (int b = 1; b <= sections.Branches[size_t(s)]; ++b) {
            double L = 0;
            int C = 0;
            int K = 0;
            for (int k = lower + 1; k <= upper; ++k) {
                // A leg between two common points exists once, in branch 1; any other leg takes
                // its route from branch b.
                const int e = common(copy, k - 1) && common(copy, k) ? 1 : b;
                int from = 0;
                int to = 0;
                CourseLegCodes(copy, k, e, from, to);
                if (withLength) {
                    // The start distance comes in through the leg that leaves a start, and is 0
                    // for all other legs.
                    L += startDistance(from);
                    L += LegLength(from, to, copy.Route[size_t(k) - 1][e], scale);
                }
                int legClimb = 0;
                if (withClimb && GetLegClimb(CurrentStage, from, to, legClimb)) C += legClimb;
                // A common point is read from branch 1, so a shared control counts for every
                // branch of the section it ends.
                if (PointKindOfNumber(cellCode(copy, k, CourseBranchAt(copy, k, b))) == pkControl)
                    ++K;
            }
            // The first branch sets both limits; starting from 0 would leave every minimum at 0.
            if (b == 1) {
                minL = maxL = L;
                minC = maxC = C;
                minK = maxK = K;
            } else {
                minL = std::min(minL, L);
                maxL = std::max(maxL, L);
                minC = std::min(minC, C);
                maxC = std::max(maxC, C);
                minK = std::min(minK, K);
                maxK = std::max(maxK, K);
            }
        }
        // A runner takes one branch in each section, so the extremes add up. Branches of 800 and
        // 1000 m followed by 500 and 900 m give 1300 as the shortest and 1900 as the longest.
        // Length, climb and control count are compared separately, so their minimums may come from
        // different branches.
        shortest += minL;
        longest += maxL;
        smallest += minC;
        largest += maxC;
        fewest += minK;
        most += maxK;
    }
    if (length) {
        course.MinLength = shortest;
        course.MaxLength = longest;
    }
    if (climb) {
        course.MinClimb = toInt16(smallest);
        course.MaxClimb = toInt16(largest);
    }
    // These counts are stored in one byte each, hence the limit of 255.
    course.MinControls = uint8_t(std::clamp(fewest, 0, 255));
    course.MaxControls = uint8_t(std::clamp(most, 0, 255));
    // For a course with one leg the minimums also serve as the plain length, climb and number of
    // controls.
    if (copy.Legs == 1) {
        if (withLength) course.Length = shortest;
        if (withClimb) course.Climb = toInt16(smallest);
        course.Controls = toInt16(fewest);
    }
    // No leg was measured when automatic length is off, so the zeros stored above give way to the
    // length the course already has. Climb is handled alike below.
    if (length && !EventSettingsBuf.AutoLength) course.MinLength = course.MaxLength = course.Length;
    if (climb && !EventSettingsBuf.AutoClimb) course.MinClimb = course.MaxClimb = course.Climb;
    return fits;
}

// Code 0 recalculates every course of the current stage; another code limits the work to courses
// that contain it, for example after a point was moved.
void CalculateCourseLengths(int code)
{
    const int32_t count = LastRecordNo(rkCourse);
    GaugeStart(LangText("Počítám délky...", "Calculating length..."), count);
    for (int32_t id = 1; id <= count; ++id) {
        GaugeStep(id);
        if (!GetRecordById(rkCourse, id) || CourseBuf.Stage != CurrentStage) continue;
        if (code != 0) {
            bool uses = false;
            const int finish = lastPosition(CourseBuf) + 1;
            // Start and finish are included, as moving them changes the length too.
            for (int pos = 0; pos <= finish && !uses; ++pos) {
                for (int b = 1; b <= branchCount(CourseBuf) && !uses; ++b)
                    uses = CourseBuf.Code[size_t(pos)][b] == code;
            }
            if (!uses) continue;
        }
        // The result is not used: a course with too many variants has been reported by then and is
        // written with its former Variants.
        RecalcCourse(CourseBuf, true, true);
        WriteRecord(rkCourse);
    }
    GaugeStop();
}

// ---- Sections

int CourseBranchAt(const TCourseRecord &course, int pos, int b)
{
    return common(course, pos) ? 1 : b;
}

int NextCourseCode(const TCourseRecord &course, int pos, int limit, int b)
{
    // Searches one position beyond `limit`, so passing the last control's position still finds the
    // finish. The code at pos itself is not considered.
    for (int p = std::max(pos + 1, 0); p <= std::min(limit + 1, CoursePositions - 1); ++p) {
        const int code = cellCode(course, p, CourseBranchAt(course, p, b));
        if (code != 0) return code;
    }
    return -1;
}

int CountCourseSections(const TCourseRecord &course, int pos)
{
    // Counts the common points up to pos. With common points at 3 and 6, position 2 lies in
    // section 1, position 3 in section 2 and position 7 in section 3: a common point belongs to
    // the section it opens.
    int count = 1;
    for (int p = 1; p <= std::min(pos, CoursePositions - 1); ++p) {
        if (common(course, p)) ++count;
    }
    return count;
}

void FindCourseSection(const TCourseRecord &course, int pos, int &first, int &last)
{
    const int finish = lastPosition(course) + 1;
    pos = std::clamp(pos, 0, finish);
    first = pos;
    // The search down includes pos, the one up starts after it. With common points at 3 and 6 and
    // the finish at 9, both 3 and 4 give 3 and 6, while 7 gives 6 and 9. Start and finish bound
    // the outer sections.
    while (first > 0 && !common(course, first))
        --first;
    last = finish;
    for (int p = pos + 1; p <= finish; ++p) {
        if (common(course, p)) {
            last = p;
            break;
        }
    }
}

// With `wantFree` the result is the lowest empty branch. When none is empty, or without
// `wantFree`, it is the number of used branches and at least 1, so a caller looking for a free
// branch must test the result with branchUsed.
int FindSectionBranch(const TCourseRecord &course, int from, int to, bool wantFree)
{
    int used = 0;
    for (int b = 1; b <= branchCount(course); ++b) {
        if (branchUsed(course, from, to, b))
            ++used;
        else if (wantFree)
            return b;
    }
    return std::max(used, 1);
}

// ---- Numbering

void NumberCourseControls(TCourseRecord &course)
{
    // Controls count 1, 2, ... and other points get 0: codes 31, 11, 45 are numbered 1, 0, 2. The
    // map exchange 11 splits the map, so MapParts becomes ExtraMapParts + 2.
    const int n = lastPosition(course);
    int controls = 0;
    int exchanges = 0;
    for (int pos = 1; pos <= n; ++pos) {
        const int code = course.Code[size_t(pos)][1];
        course.ControlNo[size_t(pos)][1]
            = PointKindOfNumber(code) == pkControl ? uint8_t(++controls) : 0;
        if (PointKindOfNumber(code) == pkMapExchange) ++exchanges;
    }
    course.Controls = int16_t(controls);
    course.MapExchanges = int16_t(exchanges);
    course.MapParts = int16_t(course.ExtraMapParts + exchanges + 1);
}

void NumberBranchControls(TCourseRecord &course, int b)
{
    if (!validBranch(b)) return;
    const int n = lastPosition(course);
    int controls = 0;
    int exchanges = 0;
    for (int pos = 1; pos <= n; ++pos) {
        const int code = course.Code[size_t(pos)][b];
        // A point that is not a control gets its position here, where NumberCourseControls gives
        // 0.
        course.ControlNo[size_t(pos)][b]
            = PointKindOfNumber(code) == pkControl ? uint8_t(++controls) : uint8_t(pos);
        if (PointKindOfNumber(code) == pkMapExchange) ++exchanges;
    }
    course.Controls = int16_t(n);
    course.MapExchanges = int16_t(exchanges);
    course.MapParts = int16_t(exchanges + 1);
}

// ---- Cells and positions

void MoveCourseCell(TCourseRecord &course, int to, int from, int b)
{
    if (!validPos(to) || !validPos(from) || !validBranch(b)) return;
    // Copies without emptying the source, so the caller clears the cell left over. ControlNo is
    // left out because the edits renumber the course afterwards.
    course.Code[size_t(to)][b] = course.Code[size_t(from)][b];
    course.Route[size_t(to)][b] = course.Route[size_t(from)][b];
    course.LabelOffsetX[size_t(to)][b] = course.LabelOffsetX[size_t(from)][b];
    course.LabelOffsetY[size_t(to)][b] = course.LabelOffsetY[size_t(from)][b];
}

// Moves all branches at once, along with the common mark and the flags, so that parallel branches
// stay aligned. The source keeps its contents until it is overwritten or cleared.
void MoveCoursePosition(TCourseRecord &course, int to, int from)
{
    if (!validPos(to) || !validPos(from)) return;
    const auto t = size_t(to);
    const auto f = size_t(from);
    course.Code[t] = course.Code[f];
    course.ControlNo[t] = course.ControlNo[f];
    course.Route[t] = course.Route[f];
    course.LabelOffsetX[t] = course.LabelOffsetX[f];
    course.LabelOffsetY[t] = course.LabelOffsetY[f];
    course.PositionFlags[t] = course.PositionFlags[f];
    course.F3376[t] = course.F3376[f];
    course.CommonPoint[t] = course.CommonPoint[f];
}

void ClearCourseCell(TCourseRecord &course, int pos, int b)
{
    if (!validPos(pos) || !validBranch(b)) return;
    course.Code[size_t(pos)][b] = 0;
    course.Route[size_t(pos)][b] = 0;
    course.LabelOffsetX[size_t(pos)][b] = 0;
    course.LabelOffsetY[size_t(pos)][b] = 0;
}

void ClearCoursePosition(TCourseRecord &course, int pos)
{
    if (!validPos(pos)) return;
    const auto p = size_t(pos);
    // An empty initializer zeroes the whole row of branches.
    course.Code[p] = {};
    course.ControlNo[p] = {};
    course.Route[p] = {};
    course.LabelOffsetX[p] = {};
    course.LabelOffsetY[p] = {};
    course.PositionFlags[p] = 0;
    course.F3376[p] = 0;
    course.CommonPoint[p] = 0;
}

// ---- Edits

bool InsertCourseControl(TCourseRecord &course, int code, int pos, bool newBranch, int b)
{
    // The new control goes after pos, so 0 puts it right behind the start and LastPosition right
    // before the finish.
    const int n = lastPosition(course);
    if (pos < 0 || pos > n || !validBranch(b)) return false;
    // In a course with one leg the same control may not follow itself. With 31 and 45 at positions
    // 1 and 2, inserting either of them after 1 is refused without a message.
    if (course.Legs == 1 && pos >= 1
        && (course.Code[size_t(pos)][1] == code || course.Code[size_t(pos) + 1][1] == code))
        return false;

    // Changed on a copy, so a refused edit leaves the course as it was.
    TCourseRecord edited = course;
    int first = 0;
    int last = 0;
    FindCourseSection(edited, pos, first, last);
    if (newBranch && last - first > 1) {
        // When all branches are in use a used one comes back, hence the second test before
        // writing.
        b = FindSectionBranch(edited, first, last, true);
        if (branchUsed(edited, first, last, b)) {
            MyMessageDlg(QString(),
                FormatS(LangText("Všechny větve tohoto úseku trati %s jsou obsazené.",
                            "All branches of this section of course %s are in use."),
                    {edited.Name}),
                mtError, mbOK, 0);
            return false;
        }
        // The new branch begins in the first cell after the point that opens the section.
        edited.Code[size_t(first) + 1][b] = uint16_t(code);
    } else {
        const int t = pos + 1;
        // When the next position is a common point, the cells that may be shifted end at pos.
        const int c = common(edited, t) ? pos : t;
        int e = -1;
        int f = -1;
        if (edited.Code[size_t(t)][b] == 0 && !common(edited, t)) {
            edited.Code[size_t(t)][b] = uint16_t(code);
        } else if ((e = firstEmptyCell(edited, first + 1, c, b)) >= 0) {
            // A gap before the insertion place is closed by moving the cells between them one
            // down. With cells 1 to 3 holding 0, 31, 45 and pos 3, they become 31, 45 and the new
            // code, and the course does not grow.
            for (int k = e + 1; k <= pos; ++k)
                MoveCourseCell(edited, k - 1, k, b);
            ClearCourseCell(edited, pos, b);
            edited.Code[size_t(pos)][b] = uint16_t(code);
        } else if ((f = firstEmptyCell(edited, c + 1, last - 1, b)) >= 0) {
            // A gap further on in the section is filled by moving cells up, highest first so that
            // none is overwritten. With pos 1, 31 in cell 2 and cell 3 empty, 31 goes to 3 and the
            // new code to 2.
            for (int k = f - 1; k >= pos + 1; --k)
                MoveCourseCell(edited, k + 1, k, b);
            ClearCourseCell(edited, pos + 1, b);
            edited.Code[size_t(pos) + 1][b] = uint16_t(code);
        } else {
            if (n >= MaxLastPosition) {
                refuseFullCourse(edited);
                return false;
            }
            // No gap is left in this branch, so a whole position is added, again from the top
            // down. With LastPosition 5 and pos 2, positions 3 to 6 move to 4 to 7. The other
            // branches get an empty cell at 3 and the common points stay in line.
            for (int k = n + 1; k >= pos + 1; --k)
                MoveCoursePosition(edited, k + 1, k);
            ClearCoursePosition(edited, pos + 1);
            edited.LastPosition = int16_t(n + 1);
            edited.Code[size_t(pos) + 1][b] = uint16_t(code);
        }
    }
    // Numbering comes after this, because RecalcCourse also sets Controls in a course with one
    // leg.
    if (!RecalcCourse(edited, true, true)) return false;
    if (edited.Legs < 2)
        NumberCourseControls(edited);
    else
        NumberBranchControls(edited, b);
    course = edited;
    return true;
}

bool RemoveCourseControl(TCourseRecord &course, int code, int pos, int branchCount, int b)
{
    const int n = lastPosition(course);
    // Start and finish lie outside this range, so they cannot be removed here.
    if (pos < 1 || pos > n || !validBranch(b)) return false;
    branchCount = std::clamp(branchCount, 1, CourseBranches);
    // Counts the branches that have a code at the position.
    const auto codesAt = [branchCount](const TCourseRecord &c, int p) {
        int count = 0;
        for (int br = 1; br <= branchCount; ++br) {
            if (c.Code[size_t(p)][br] != 0) ++count;
        }
        return count;
    };

    TCourseRecord edited = course;
    // The whole position goes when no other branch uses it or when it is a common point.
    if (codesAt(edited, pos) < 2 || common(edited, pos)) {
        removePosition(edited, pos);
        if (PointKindOfNumber(code) == pkControl) edited.Controls = int16_t(edited.Controls - 1);
    } else {
        int first = 0;
        int last = 0;
        FindCourseSection(edited, pos, first, last);
        // Other branches still need the position, so just this branch closes up, as far as the end
        // of its section.
        ClearCourseCell(edited, pos, b);
        for (int k = pos + 1; k <= last - 1; ++k)
            MoveCourseCell(edited, k - 1, k, b);
        ClearCourseCell(edited, last - 1, b);
        // If no branch reaches the last place of the section any more, that position goes too.
        // With 31, 45, 50 beside 60, 61, removing 45 empties the third place in both branches. The
        // section's end then lies one lower, which the steps below rely on.
        if (codesAt(edited, last - 1) == 0) {
            removePosition(edited, last - 1);
            --last;
        }
        if (b < branchCount && !branchUsed(edited, first, last, b)) {
            // The branches above close the gap, so the used branches stay 1, 2, ...
            const int s = CountCourseSections(edited, first);
            // With three branches and the first emptied, 2 moves to 1 and 3 to 2, each with its
            // leg mask, and 3 is cleared below.
            for (int br = b; br < branchCount; ++br) {
                for (int p = first + 1; p <= last - 1; ++p)
                    edited.Code[size_t(p)][br] = edited.Code[size_t(p)][br + 1];
                legMaskCell(edited, s, br) = legMaskCell(edited, s, br + 1);
            }
            for (int p = first + 1; p <= last - 1; ++p)
                edited.Code[size_t(p)][branchCount] = 0;
            legMaskCell(edited, s, branchCount) = 0;
        }
    }
    // A single course is recalculated whole too: its climb and control counts change with it.
    if (!RecalcCourse(edited, true, true)) return false;
    if (edited.Legs == 1)
        NumberCourseControls(edited);
    else
        NumberBranchControls(edited, b);
    course = edited;
    return true;
}

// True means go on. The question is put once, at the first match in branch b between start and
// finish; with the setting off and no `force`, nothing is asked.
bool ConfirmDuplicateCode(const TCourseRecord &course, int code, int pos, int b, bool force)
{
    Q_UNUSED(pos);
    if (!(EventSettingsBuf.CheckCodeDuplicity || force) || code == 0 || !validBranch(b))
        return true;
    const int n = lastPosition(course);
    for (int p = 1; p <= n; ++p) {
        if (course.Code[size_t(p)][b] != code) continue;
        return MyMessageDlg(QString(),
                   FormatS(LangText("Kód %s již existuje, zapsat ?",
                               "Code %s already exists, overwrite ?"),
                       {QString::number(code)}),
                   mtConfirmation, mbYesNo, 0)
            == mrYes;
    }
    return true;
}

// Tests the loop marks as if `value` already stood at pos, so a change can be tried before it is
// stored. Both results are set on success alone; a refusal leaves them as they were.
bool CheckCourseLoops(
    const TCoursePositionFlags &flags, int pos, int value, int32_t &variants, int &masterCount)
{
    std::array<int, CoursePositions> marks {};
    for (int p = 0; p < CoursePositions; ++p) {
        if (IsLoopJunction(flags, p)) marks[size_t(p)] = PositionFlagValue(flags, p);
    }
    // Replaces the stored mark with the low four bits of the proposed one; a position outside the
    // course tests the flags unchanged.
    if (validPos(pos)) marks[size_t(pos)] = value & 0x0F;

    std::array<int, 16> passages {};
    int lastSeen = 0;
    int masters = 0;
    for (int p = 1; p <= MaxLastPosition; ++p) {
        const int m = marks[size_t(p)];
        if (m == 0) continue;
        // Unmarked positions do not reset lastSeen, so ordinary controls may stand between two
        // passages of a master point.
        if (m == lastSeen) {
            // A mark that comes back after another one is refused: 1, 1, 2, 1 cuts point 1. The
            // sequence 1, 1, 1, 2, 2 passes with two master points, having 3 and 2 passages.
            ++passages[size_t(m)];
        } else if (passages[size_t(m)] > 0) {
            MyMessageDlg(QString(),
                FormatS(LangText("Uzel %s je rozdělen", "Master point of loops %s is cut"),
                    {QString::number(m)}),
                mtError, mbOK, 0);
            return false;
        } else {
            lastSeen = m;
            ++masters;
            passages[size_t(m)] = 1;
        }
    }

    TLoopCounts loops {};
    for (int m = 1; m < int(passages.size()); ++m) {
        // Each loop lies between two passages, so three passages make two loops.
        if (passages[size_t(m)] - 1 > MaxPermutationSize) {
            MyMessageDlg(QString(),
                FormatS(LangText("Uzel %s má více než 10 smyček.",
                            "Master point of loops %s has more than 10 loops."),
                    {QString::number(m)}),
                mtError, mbOK, 0);
            return false;
        }
        if (m <= MaxLoopMasterPoints) loops[size_t(m)] = std::max(passages[size_t(m)] - 1, 0);
    }
    // A course without master points has 0 orders.
    const qint64 orders = masters == 0 ? 0 : CountLoopVariants(loops);
    if (!VariantCountFits(orders)) {
        MyMessageDlg(QString(),
            LangText(
                "Smyčky trati mají příliš mnoho pořadí, očíslovat jich lze nejvýše 2147483647.",
                "The loops of the course have too many orders; at most 2147483647 can be "
                "numbered."),
            mtError, mbOK, 0);
        return false;
    }
    // The narrowing is covered by the VariantCountFits test above.
    variants = int32_t(orders);
    masterCount = masters;
    return true;
}
