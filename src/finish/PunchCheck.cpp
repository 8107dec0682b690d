#include "finish/PunchCheck.h"

#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Index.h"
#include "data/WorkCourse.h"

#include <QtCore/QHash>

#include <algorithm>
#include <utility>
#include <vector>

TPunchWorkspace PunchWorkspace;

namespace {

constexpr int MaxPunches = MaxECardPunches;

// Per control number 1..70 (index 0 unused).
template<class T> using PerControl = std::array<T, SequenceLastPosition + 1>;

int courseControlCount()
{
    return std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
}

int boundedPunchCount(int punchCount)
{
    return std::clamp(punchCount, 0, MaxPunches);
}

bool isControlNumber(int number)
{
    return number >= 31 && number <= 599;
}

// Free-order mark of each control of the work course, by control number.
PerControl<uint8_t> freeOrderFlags()
{
    TFreeOrderFlags flags {};
    GetFreeOrderFlags(flags);
    return flags;
}

// The map points as the check reads them, made once from the control file and again only
// after the file changed or the stage did, so a card costs no search of the store: for each
// point key what SeekControl finds there, and the controls of the current stage punched with a
// code of their own, (code, number), the first in storage order for each code.
struct TPointTable
{
    struct Point
    {
        uint16_t ECode = 0;
        uint8_t SameECode = 1;
        uint8_t OutOfOrder = 0;
        uint8_t ScorePoints = 0;
    };

    uint64_t changes = 0;
    int stage = 0;
    bool made = false;
    QHash<int32_t, Point> points; // by TKontrola::MakeKey
    QHash<int, int> controlOfCode;

    const Point *point(int number) const
    {
        const auto it = points.constFind(TKontrola::MakeKey(stage, 0, number));
        return it == points.constEnd() ? nullptr : &*it;
    }

    // The control number punched with the code: the control whose own code it is, else the
    // code itself.
    int controlOf(int code) const { return controlOfCode.value(code, code); }
};

const TPointTable &pointTable()
{
    static TPointTable table;
    const uint64_t changes = RecordFileChanges(rkControl);
    if (table.made && table.changes == changes && table.stage == CurrentStage) return table;
    table = TPointTable();
    table.changes = changes;
    table.stage = CurrentStage;
    table.made = true;
    if (!RecordFileOpen(rkControl)) return table;
    const int stageBit
        = CurrentStage >= 1 && CurrentStage <= MaxStages ? 1 << (CurrentStage - 1) : 0;
    const TControlRecord saved = ControlBuf;
    const int32_t position = CurrentRecordPos(rkControl);
    const bool indexed = OpenIndexCount(rkControl) > 0;
    const int32_t count = PhysicalRecordCount(rkControl);
    RewindRecords(rkControl);
    for (int32_t id = 1; id <= count; ++id) {
        ReadRecord(rkControl);
        const TControlRecord &point = ControlBuf;
        if (IsRecordDeleted(rkControl)) continue;
        // Equal keys: the index finds the one filed last.
        if (indexed)
            table.points.insert(TKontrola::MakeKey(point.Stage, point.Kind, point.Number),
                {point.ECode, point.SameECode, point.OutOfOrder, point.ScorePoints});
        if (point.SameECode != 0) continue;
        if (point.Stage != CurrentStage && (point.StageSet & stageBit) == 0) continue;
        if (!table.controlOfCode.contains(point.ECode))
            table.controlOfCode.insert(point.ECode, point.Number);
    }
    ControlBuf = saved;
    GotoRecord(rkControl, position);
    return table;
}

// Finds each free-order control among the punches' control numbers. False when one is missing.
template<class ControlOfPunch> bool findFreeOrderControls(int punches, ControlOfPunch controlOf)
{
    TPunchWorkspace &w = PunchWorkspace;
    const PerControl<uint8_t> flags = freeOrderFlags();
    const int n = courseControlCount();
    bool all = true;
    for (int k = 1; k <= n; ++k) {
        if (flags[size_t(k)] == 0) continue;
        const int code = WorkCourse.CodesByNumber[size_t(k)];
        bool found = false;
        for (int i = 1; i <= punches && !found; ++i)
            found = controlOf(i) == code;
        if (found)
            ++w.FreeOrderHits[size_t(k)];
        else
            all = false;
    }
    return all;
}

// Rewrites ExpectedCodes[1..n] so that every group section (and a "Free seq." course as a
// whole) follows the order in which its controls were punched; unpunched controls of a section
// keep their order at its end.
void reorderSections(int n, int punches)
{
    TPunchWorkspace &w = PunchWorkspace;
    PerControl<int32_t> output {};
    PerControl<int32_t> list {};
    int listCount = 0;
    int outCount = 0;
    const auto takeRange = [&](int from, int to) {
        listCount = 0;
        for (int k = from; k <= to; ++k)
            list[size_t(listCount++)] = w.ExpectedCodes[size_t(k)];
    };

    int sectionEnd = 0;
    if (WorkCourse.FreeSequence) {
        takeRange(1, n);
        sectionEnd = n + 1;
    } else {
        takeRange(1, 1);
    }
    int next = 1; // the next punch to scan
    while (outCount < n) {
        for (int p = next; p <= punches && listCount > 0; ++p) {
            const int32_t code = w.PunchCodes[size_t(p)];
            const auto it = std::find(list.begin(), list.begin() + listCount, code);
            if (it == list.begin() + listCount) continue;
            output[size_t(++outCount)] = code;
            std::copy(it + 1, list.begin() + listCount, it);
            --listCount;
            next = p + 1;
        }
        for (int j = 0; j < listCount && outCount < n; ++j)
            output[size_t(++outCount)] = list[size_t(j)];
        const int last = outCount;
        if (last >= n) break;
        if (WorkCourse.GroupMarks[size_t(last)] == 0 || last == sectionEnd) {
            takeRange(last + 1, last + 1);
            continue;
        }
        // `last` opens a section up to the next group mark (or the last control).
        sectionEnd = n;
        for (int k = last + 1; k <= n; ++k) {
            if (WorkCourse.GroupMarks[size_t(k)] != 0) {
                sectionEnd = k;
                break;
            }
        }
        // A section without members (adjacent marks) is passed like an ordinary control.
        takeRange(last + 1, std::max(last + 1, sectionEnd - 1));
    }
    for (int k = 1; k <= n; ++k)
        w.ExpectedCodes[size_t(k)] = output[size_t(k)];
}

} // namespace

int ControlNumberOfCode(int code)
{
    return pointTable().controlOf(code);
}

void ClearPunchWorkspace()
{
    PunchWorkspace = TPunchWorkspace {};
}

bool CheckPunchesAgainstCourse(int punchCount, int earlyEnd, const TOmittedControls &omitted,
    int &missing, int &shortfall, bool keepFreeOrder, bool requireFreeOrder)
{
    TPunchWorkspace &w = PunchWorkspace;
    const int punches = boundedPunchCount(punchCount);
    const int n = courseControlCount();
    w.PunchCount = punches;
    // What a check computes starts afresh, so a second check never adds to the first.
    w.PunchControls.fill(0);
    w.ExpectedCodes.fill(0);
    w.MatchedPositions.fill(0);
    w.PositionHits.fill(0);
    w.FreeOrderHits.fill(0);
    w.PunchMarks.fill(pmOk);
    w.PositionNotRequired.fill(0);

    // Expected punching codes and controls left out of the course for everyone.
    const TPointTable &points = pointTable();
    for (int k = 1; k <= n; ++k) {
        const int code = WorkCourse.CodesByNumber[size_t(k)];
        w.ExpectedCodes[size_t(k)] = code;
        const TPointTable::Point *point = points.point(code);
        if (!point) continue;
        if (point->SameECode == 0) w.ExpectedCodes[size_t(k)] = point->ECode;
        if (point->OutOfOrder != 0) w.PositionNotRequired[size_t(k)] = 1;
    }
    if (earlyEnd > 0) {
        for (int k = earlyEnd + 1; k <= n; ++k)
            w.PositionNotRequired[size_t(k)] = 1;
    }
    for (int j = 1; j <= TOmittedControls::Count && omitted[j] != 0; ++j) {
        if (omitted[j] <= n) w.PositionNotRequired[omitted[j]] = 1;
    }

    bool grouped = WorkCourse.FreeSequence != 0;
    for (int k = 1; k <= n && !grouped; ++k)
        grouped = WorkCourse.GroupMarks[size_t(k)] != 0;
    if (grouped) reorderSections(n, punches);

    // The control numbers the ordered matching walks: all of them, or only the fixed ones when
    // the free-order controls are checked apart.
    const bool freeOrderApart = WorkCourse.FreeOrderPresent != 0 && !keepFreeOrder;
    PerControl<int32_t> order {};
    int count = 0;
    {
        const PerControl<uint8_t> flags
            = freeOrderApart ? freeOrderFlags() : PerControl<uint8_t> {};
        for (int k = 1; k <= n; ++k) {
            if (flags[size_t(k)] == 0) order[size_t(++count)] = k;
        }
    }
    const auto expected = [&](int u) { return w.ExpectedCodes[size_t(order[size_t(u)])]; };
    const auto skipNotRequired = [&](int &m) {
        while (m <= count && w.PositionNotRequired[size_t(order[size_t(m)])] == 1)
            ++m;
    };

    // Ordered matching: each punch takes the next course position with its code, else an
    // earlier one.
    int m = 1;
    for (int i = 1; i <= punches; ++i) {
        const int32_t code = w.PunchCodes[size_t(i)];
        int found = 0;
        for (int u = m; u <= count && !found; ++u) {
            if (expected(u) == code) found = u;
        }
        for (int u = 1; u < m && u <= count && !found; ++u) {
            if (expected(u) == code) found = u;
        }
        w.MatchedPositions[size_t(i)] = found ? order[size_t(found)] : 0;
        skipNotRequired(m);
        if (m <= count && expected(m) == code) ++m;
    }

    // Marks and hits.
    m = 1;
    for (int i = 1; i <= punches; ++i) {
        const int k = w.MatchedPositions[size_t(i)];
        skipNotRequired(m);
        if (m <= count && k == order[size_t(m)]) {
            ++w.PositionHits[size_t(k)];
            ++m;
        } else if (k == 0) {
            w.PunchMarks[size_t(i)] = pmNotOnCourse;
        } else {
            ++w.PositionHits[size_t(k)];
            w.PunchMarks[size_t(i)]
                = m <= count && k > order[size_t(m)] ? pmOrderAhead : pmOrderBehind;
        }
    }
    skipNotRequired(m);
    bool ok = m == count + 1;

    missing = 0;
    for (int u = 1; u <= count; ++u) {
        const size_t k = size_t(order[size_t(u)]);
        if (w.PositionHits[k] == 0 && w.PositionNotRequired[k] == 0) ++missing;
    }
    for (int i = 1; i <= punches; ++i)
        w.PunchControls[size_t(i)] = points.controlOf(w.PunchCodes[size_t(i)]);
    shortfall = std::max(0, count - punches);

    if (freeOrderApart) {
        const bool present
            = findFreeOrderControls(punches, [&](int i) { return w.PunchControls[size_t(i)]; });
        if (requireFreeOrder && !present) ok = false;
    }
    if (WorkCourse.FreeOrderPresent != 0) {
        if (ok && RunBuf.Id_Team != 0) ok = CheckTeamFreeOrderPlacement();
        for (int i = 1; i <= punches; ++i) {
            if (w.PunchMarks[size_t(i)] != pmNotOnCourse) continue;
            const int control = w.PunchControls[size_t(i)];
            for (int k = 1; k <= n; ++k) {
                if (WorkCourse.CodesByNumber[size_t(k)] == control) {
                    w.PunchMarks[size_t(i)] = pmFreeOrderControl;
                    break;
                }
            }
        }
    }
    return ok;
}

bool CheckFreeOrderPresence(int punchCount)
{
    const TPunchWorkspace &w = PunchWorkspace;
    const TPointTable &points = pointTable();
    return findFreeOrderControls(boundedPunchCount(punchCount),
        [&](int i) { return points.controlOf(w.PunchCodes[size_t(i)]); });
}

bool IsFreeOrderCode(int code)
{
    const int positions = std::clamp(int(WorkCourse.PositionCount), 0, SequenceLastPosition);
    for (int pos = 1; pos <= positions; ++pos) {
        if (WorkCourse.Codes[size_t(pos)] == code)
            return WorkCourse.FreeOrderMarks[size_t(pos)] == 1;
    }
    return false;
}

bool CheckTeamFreeOrderPlacement()
{
    const TPunchWorkspace &w = PunchWorkspace;
    const int punches = boundedPunchCount(w.PunchCount);
    const int n = courseControlCount();
    const PerControl<uint8_t> flags = freeOrderFlags();
    const auto isFreeOrderPunch = [&](int i) {
        const int control = w.PunchControls[size_t(i)];
        return isControlNumber(control) && IsFreeOrderCode(control);
    };
    const auto firstPunchOf = [&](int k) {
        for (int i = 1; k > 0 && i <= punches; ++i) {
            if (w.MatchedPositions[size_t(i)] == k) return i;
        }
        return 0;
    };
    const auto lastPunchOf = [&](int k) {
        for (int i = punches; k > 0 && i >= 1; --i) {
            if (w.MatchedPositions[size_t(i)] == k) return i;
        }
        return 0;
    };

    int firstFree = 0;
    for (int i = 1; i <= punches && !firstFree; ++i) {
        if (isFreeOrderPunch(i)) firstFree = i;
    }
    int lastFree = 0;
    for (int i = punches; i >= 1 && !lastFree; --i) {
        if (isFreeOrderPunch(i)) lastFree = i;
    }
    int firstFixed = 0;
    int lastFixed = 0;
    for (int k = 1; k <= n; ++k) {
        if (flags[size_t(k)] != 0) continue;
        if (!firstFixed) firstFixed = k;
        lastFixed = k;
    }
    const int p = firstPunchOf(firstFixed);
    if (firstFree > 0 && p > 0 && firstFree < p) return false;
    const int q = lastPunchOf(lastFixed);
    if (lastFree > 0 && q > 0 && q < lastFree) return false;
    return true;
}

int SumScorePoints()
{
    const TPunchWorkspace &w = PunchWorkspace;
    const TPointTable &points = pointTable();
    PerControl<int> counters {};
    int sum = 0;
    for (int q = 1; q <= boundedPunchCount(w.PunchCount); ++q) {
        const int k = w.MatchedPositions[size_t(q)];
        // A punch that matched no course position scores nothing.
        if (k < 1 || k > SequenceLastPosition) continue;
        const TPointTable::Point *point = points.point(w.PunchControls[size_t(q)]);
        if (!point) continue;
        if (++counters[size_t(k)] == 1) sum += point->ScorePoints;
    }
    return sum;
}
