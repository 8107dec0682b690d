/*
 * Draws a course as symbols, labels and legs through the output layer. A course without forks is
 * loaded into the global WorkCourse and walked position by position; a forked one is drawn
 * straight from its record, branch by branch and section by section between common points. Both
 * ways lean on shared state (the last point drawn, the current branch, the section width, the
 * source of label neighbours), which must be set before the controls and legs that use it. A
 * temporary colour is set back before the next leg.
 */
#include "maps/CourseOverprintCourse.h"

#include "courses/DescriptionSheet.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/LineObjects.h"
#include "maps/OutputLayer.h"

#include <algorithm>
#include <optional>

namespace {

// The record is returned by value because the next lookup fills ControlBuf again. Number 0 stands
// for an empty position and never reaches the store.
std::optional<TControlRecord> readPoint(int number)
{
    if (number <= 0 || !SeekControl(CurrentStage, number)) return std::nullopt;
    return ControlBuf;
}

bool placed(const TControlRecord &p)
{
    return !(p.X == 0 && p.Y == 0);
}

bool isControl(int code)
{
    return code >= 31 && code <= 599;
}

int16_t outputType()
{
    return OutputLayer().OutputType;
}

void courseStyle(uint32_t colour)
{
    const TEventSettings &s = EventSettingsBuf;
    SetOverprintStyle(colour, s.LineWidth, s.CourseFontHeight);
}

// The colour that tells a marked control of the selected course apart; nullopt for the course
// colour.
std::optional<uint32_t> markColour(int p, uint32_t colour)
{
    const TCourseSequence &w = WorkCourse;
    const size_t i = size_t(p);
    if (colour != SelectedCourseColor) return std::nullopt;
    if (w.LoopMarks[i] != 1 && w.GroupMarks[i] == 0 && w.ButterflyMarks[i] == 0
        && w.FreeOrderMarks[i] == 0)
        return std::nullopt;
    // Later tests win: an odd butterfly mark turns aqua into navy, and a free-order mark of 1
    // turns either into the selected colour. Butterfly 3 with free order 0 gives navy; butterfly 3
    // with free order 1 gives red.
    uint32_t c = CommonPointColour;
    if (w.ButterflyMarks[i] % 2 == 1) c = ButterflyPointColour;
    if (w.FreeOrderMarks[i] == 1) c = SelectedCourseColor;
    return c;
}

// The next position after p that holds a code, -1 when none.
int nextUsedPosition(int p)
{
    for (int q = p + 1; q < SequencePositions; ++q)
        if (WorkCourse.Codes[size_t(q)] != 0) return q;
    return -1;
}

int cellOf(const TCourseRecord &course, int pos, int branch)
{
    if (pos < 0 || pos >= CoursePositions) return 0;
    return CourseBranchAt(course, pos, branch);
}

int codeAt(const TCourseRecord &course, int pos, int branch)
{
    if (pos < 0 || pos >= CoursePositions) return 0;
    return course.Code[size_t(pos)][cellOf(course, pos, branch)];
}

// The nearest code of the branch before the position, 0 at the start.
int previousBranchCode(const TCourseRecord &course, int pos, int branch)
{
    for (int p = std::min(pos, CoursePositions) - 1; p >= 0; --p) {
        const int code = codeAt(course, p, branch);
        if (code != 0) return code;
    }
    return 0;
}

// While a section is drawn, the labels take their neighbours from its branch.
class TBranchLabels
{
public:
    // The source keeps a reference to the course, so this object must not outlive the record it
    // was given. Copying is forbidden because the copy's destructor would remove the source while
    // the section is still being drawn.
    TBranchLabels(const TCourseRecord &course, int branch)
    {
        SetLabelNeighbourSource([&course, branch](int position, int &previous, int &next) {
            previous = previousBranchCode(course, position, branch);
            next = std::max(0, NextCourseCode(course, position, course.LastPosition, branch));
        });
    }
    ~TBranchLabels() { SetLabelNeighbourSource(nullptr); }
    TBranchLabels(const TBranchLabels &) = delete;
    TBranchLabels &operator=(const TBranchLabels &) = delete;
};

} // namespace

void DrawWorkCourse(int part, uint32_t colour)
{
    const TEventSettings &s = EventSettingsBuf;
    const TCourseSequence &w = WorkCourse;
    SetPlotterCharHeight(s.CourseFontHeight);
    courseStyle(colour);
    int k = 1;
    bool inGroup = false;
    for (int p = 0; p < SequencePositions; ++p) {
        const size_t i = size_t(p);
        const int code = w.Codes[i];
        if (code == 0) continue;
        bool groupStart = false;
        // Group marks work in pairs. With marks on the second and fifth control, the third and
        // fourth are in the group. The second keeps a plain number but gets no leg out, because an
        // opening mark sets inGroup only at the end of the pass; the fifth has a plain number and
        // its leg onward, because a closing mark clears it here.
        if (w.GroupMarks[i] != 0) {
            if (inGroup)
                inGroup = false;
            else
                groupStart = true;
        }
        const std::optional<TControlRecord> point = readPoint(code);
        if (!point || !placed(*point)) continue;
        const double d2 = s.CourseCircle;
        const TPointKind kind = PointKindOfNumber(code);
        // Counted before the part test, so an exchange belongs to the part it opens. The leg
        // leading to it is still drawn with the part before, from the control that precedes it.
        if (kind == pkMapExchange) ++k;
        const bool inPart = part == 0 || part == k;
        const int next = nextUsedPosition(p);
        if (inPart) {
            PenUp();
            GoTo(point->X, point->Y);
            if (kind == pkStart || kind == pkMapExchange) {
                DrawStartSymbol(code, next > 0 ? w.Codes[size_t(next)] : 0, false);
            } else if (kind == pkFinish) {
                DrawFinishSymbol(code, false);
            } else if (isControl(code)) {
                const std::optional<uint32_t> mark = markColour(p, colour);
                if (mark) courseStyle(*mark);
                const int mode = w.FreeOrderMarks[i] != 0 ? lmFreeOrder
                    : inGroup                             ? lmInGroup
                                                          : lmNormal;
                DrawLabelledControl(code, w.ControlNumbers[i], p, s.CourseCircle, 1,
                    w.LabelOffsetX[i], w.LabelOffsetY[i], mode);
                if (mark) courseStyle(colour);
            } else {
                // Other points on a course (a crossing point, a refreshment) keep their own
                // symbols.
                DrawControlPoint(code, false, colour, false);
                courseStyle(colour);
            }
            LastPointX = point->X;
            LastPointY = point->Y;
        }
        // A leg belongs to the part of its first point and needs a later code. A free-order mark
        // at either end suppresses it, as does a group that is open or opens here.
        const bool legDrawn = inPart && !inGroup && !groupStart && w.FreeSequence == 0
            && w.FreeOrderMarks[i] == 0 && next > 0 && w.FreeOrderMarks[size_t(next)] == 0;
        if (legDrawn) {
            const int16_t route = int16_t(w.Routes[i]);
            if (route == 0) {
                DrawLegLine(false, p, next, s.CourseCircle, d2);
            } else if (route == -2) {
                DrawLegCrossing(false, p, next);
            } else if (route >= 1 && route <= 1000) {
                DrawLineByIdCut(route, false, code, colour, w.Codes[size_t(next)]);
                // The line object may have chosen its own pen, so pen 1 and the course style are
                // put back for what follows.
                SelectPen(1);
                courseStyle(colour);
            }
        }
        if (groupStart) inGroup = true;
    }

    // With all points asked for, the route is cut at the starts, controls and finishes of the work
    // course instead of at two given codes.
    if (w.MarkedRoute != 0) {
        DrawLineByIdCut(
            w.MarkedRoute, true, 0, colour == PlainColor ? ShownCourseColor : colour, 0);
        SelectPen(1);
    }
    const int type = outputType();
    if (type == otPrinter || type == otBmp || type == otPreview) {
        if (readPoint(605)) DrawDescriptionBox(1);
        if (readPoint(606)) DrawDescriptionBox(2);
    }
}

void DrawDescriptionBox(int corner)
{
    const std::optional<TControlRecord> point = readPoint(corner == 1 ? 605 : 606);
    if (!point) return;
    const TRealRect &window = EventSettingsBuf.PrintWindowRect;
    if (point->X < window.Left || point->X > window.Right || point->Y < window.Bottom
        || point->Y > window.Top)
        return;
    TOutputLayerState &s = OutputLayer();
    const int type = s.OutputType;
    if (type < otScreen || type > otPreview || !s.Devices[type]) return;
    QPainter *canvas = s.Devices[type]->Painter();
    if (!canvas) return;
    const QPoint at = DevicePoint(point->X, point->Y);
    double zoom = 1, mmX = 1, mmY = 1;
    switch (type) {
    case otPrinter:
        zoom = s.PrintZoom;
        mmX = s.PrinterMMPerDotX;
        mmY = s.PrinterMMPerDotY;
        break;
    case otBmp:
        zoom = s.PrintZoom;
        mmX = s.BitmapMMPerPixelX;
        mmY = s.BitmapMMPerPixelY;
        break;
    case otPreview:
        mmX = s.PreviewMMPerPixelX;
        mmY = s.PreviewMMPerPixelY;
        break;
    default:
        zoom = s.Screen.Zoom;
        mmX = mmY = s.Screen.MmPerPixel;
        break;
    }
    // With a split of 10 the first box takes rows 1 to 11 and the second starts at 12, its end
    // given as 0 for the rest.
    const int split = WorkCourse.DescriptionRows;
    if (corner == 1)
        DrawDescriptionsOnMap(canvas, at.x(), at.y(), zoom, mmX, mmY, 1, split + 1);
    else
        DrawDescriptionsOnMap(canvas, at.x(), at.y(), zoom, mmX, mmY, split + 2, 0);
}

void DrawCourseSection(const TCourseRecord &course, int position, int branch, uint32_t colour)
{
    const double diameter = EventSettingsBuf.CourseCircle;
    int first = 0, last = 0;
    FindCourseSection(course, position, first, last);
    const TBranchLabels labels(course, branch);
    auto drawControl = [&](int p, int cell) {
        const size_t i = size_t(p);
        const int code = course.Code[i][cell];
        DrawCourseControl(code, course.ControlNo[i][cell], p, diameter, 1,
            course.LabelOffsetX[i][cell], course.LabelOffsetY[i][cell], colour);
    };
    // These remember the last used cell of the branch. If position 4 holds a code, 5 and 6 are
    // empty and 7 holds the next one, nothing happens at 5, and at 6 the leg runs from the code of
    // 4 to that of 7 with the route stored at 4.
    int code = 0, cell = 1, at = first;
    for (int p = first; p < last; ++p) {
        const int pCell = cellOf(course, p, branch);
        const int pCode = course.Code[size_t(p)][pCell];
        const int nextCode = codeAt(course, p + 1, branch);
        if (pCode != 0) {
            code = pCode;
            cell = pCell;
            at = p;
        } else if (nextCode == 0) {
            continue;
        }
        // An empty cell before a used one: the leg runs on from the branch's last code.
        if (code == 0) continue;
        if (pCode != 0) drawControl(at, cell);
        if (nextCode != 0) DrawLeg(code, nextCode, int16_t(course.Route[size_t(at)][cell]), colour);
    }
    // The closing point gets its circle but no leg; that leg belongs to the section after it.
    if (last >= 0 && last < CoursePositions) {
        const int lastCell = cellOf(course, last, branch);
        if (course.Code[size_t(last)][lastCell] != 0) drawControl(last, lastCell);
    }
}

void DrawCourse(int32_t courseId, int part, uint32_t colour, bool useShownColour)
{
    if (!ReadRecordById(rkCourse, courseId)) return;
    // A copy, so that nothing read into CourseBuf while drawing can change the course underneath.
    // It also outlives the label source, which refers to it.
    const TCourseRecord course = CourseBuf;
    if (useShownColour && colour == PlainColor && course.ShownOnMap != 0) colour = ShownCourseColor;
    const TEventSettings &s = EventSettingsBuf;
    courseStyle(colour);
    // The plotter's pen stands where its start synchronised it (the adjust point); declaring it
    // at the sheet's corner would shift everything plotted by that point's position.
    TOutputLayerState &layer = OutputLayer();
    const TOutputLayerState pen = layer;
    ResetOutputState();
    if (pen.OutputType == otPlotter) {
        SetCurrentPoint(pen.CurrentPointX, pen.CurrentPointY);
        layer.LastPlotX = pen.LastPlotX;
        layer.LastPlotY = pen.LastPlotY;
        layer.PlotterPosX = pen.PlotterPosX;
        layer.PlotterPosY = pen.PlotterPosY;
    }
    if (course.Branches <= 1) {
        LoadWorkCourse(course.Legs > 1, true, courseId, 0, 1, 0, 1, 0);
        CurrentBranch = 1;
        DrawWorkCourse(part, colour);
        return;
    }
    // Two below the table length, so that lastPosition + 1 in the loop is still a valid index.
    const int lastPosition = std::clamp(int(course.LastPosition), 0, CoursePositions - 2);
    const int branches = std::min(int(course.Branches), CourseBranches);
    for (int b = 1; b <= branches; ++b) {
        CurrentBranch = b;
        int previous = 0;
        int j = 0;
        for (int pos = 1; pos <= lastPosition + 1; ++pos) {
            if (course.CommonPoint[size_t(pos)] == 0) continue;
            ++j;
            // A result of 2 lets branches 1 and 2 draw the section and makes branch 3 skip it. The
            // position handed on is the one just before the closing common point.
            if (FindSectionBranch(course, previous, pos, false) >= b) {
                // The hard-leg flag of a section sits in the label offsets counted back from the
                // end of the table: section 1 uses index CoursePositions - 2, section 2 the one
                // before. Any value but 0 makes the legs wide.
                const int hardLegSlot = CoursePositions - 1 - j;
                ThickSection = hardLegSlot >= 0 && course.LabelOffsetX[size_t(hardLegSlot)][b] != 0;
                DrawCourseSection(course, pos - 1, b, colour);
                ThickSection = false;
            }
            // A section that this branch does not run still ends at its common point.
            previous = pos;
        }
    }
    // Drawn after all branches so that the common colour covers the circles the sections left
    // there.
    for (int pos = 1; pos <= lastPosition; ++pos) {
        if (course.CommonPoint[size_t(pos)] == 0) continue;
        DrawCourseControl(
            course.Code[size_t(pos)][1], 0, 0, s.CourseCircle, 0, 0, 0, CommonPointColour);
    }
    courseStyle(colour);
}
