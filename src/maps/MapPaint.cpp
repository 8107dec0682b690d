/*
 * Draws the overprint by changing the global state its drawing calls work with: the current stage
 * and the record buffers. The walk over the courses is finished before the first one is drawn, so
 * drawing cannot disturb it. TStageSwitch puts the stage back, but DrawMapOverprint does not
 * restore the buffers itself; a TPaintBuffersGuard held around the call does that.
 */
#include "maps/MapPaint.h"

#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/LineObjects.h"
#include "maps/MapEditState.h"
#include "maps/OutputLayer.h"

#include <QtCore/QList>

namespace {

constexpr int MaskStages = 10;

// Stage 1 is bit 0, so a mask of 5 holds stages 1 and 3. The range test comes first and keeps the
// shift count from going negative.
bool inMask(int stage)
{
    return stage >= 1 && stage <= MaskStages
        && (EventSettingsBuf.BackgroundStageMask & (1u << (stage - 1))) != 0;
}

// Drawing another stage switches the current stage; it comes back however the drawing ends.
class TStageSwitch
{
public:
    TStageSwitch() : saved(CurrentStage) { }
    ~TStageSwitch() { CurrentStage = saved; }
    TStageSwitch(const TStageSwitch &) = delete;
    TStageSwitch &operator=(const TStageSwitch &) = delete;
    void To(int stage) { CurrentStage = decltype(CurrentStage)(stage); }
    int Saved() const { return saved; }

private:
    int saved;
};

void drawPoints()
{
    const TEventSettings &s = EventSettingsBuf;
    if (s.ShowAllControls == 0) {
        DrawAllLines(OverprintColor, false);
        return;
    }
    TStageSwitch stage;
    // Background stages come first so that the current stage covers them. Each is made current for
    // its own drawing, while the stage passed along stays the one found at the start.
    for (int st = 1; st <= MaskStages; ++st) {
        if (st == stage.Saved() || !inMask(st)) continue;
        stage.To(st);
        DrawAllControls(false, BackgroundStageColor, stage.Saved());
    }
    // The loop may have left a background stage current. Waiting for the destructor would draw the
    // current stage's points under the wrong stage.
    stage.To(stage.Saved());
    DrawAllControls(false, OverprintColor, stage.Saved());
}

struct TShownCourse
{
    int32_t Id;
    int Stage;
};

void drawCourse(const TShownCourse &course, uint32_t colour)
{
    TStageSwitch stage;
    stage.To(course.Stage);
    DrawCourse(course.Id, 0, colour, false);
}

void drawCourses(const TMapSelection &selection)
{
    const int current = CurrentStage;
    QList<TShownCourse> shown;
    for (int32_t id = FirstRecord(rkCourse); id > 0; id = NextRecord(rkCourse)) {
        // Reading by id moves the walk: it goes on from where it was.
        const int32_t at = CurrentRecordPos(rkCourse);
        // Only id and stage are kept, by value, because the next read overwrites CourseBuf.
        if (ReadRecordById(rkCourse, id) && CourseBuf.ShownOnMap != 0
            && (CourseBuf.Stage == current || inMask(CourseBuf.Stage)))
            shown.append({id, int(CourseBuf.Stage)});
        GotoRecord(rkCourse, at);
    }
    const bool selectedCourse = selection.Kind == skCourseElement;
    const int32_t selectedId = selection.Detail[4];
    const TShownCourse *onTop = nullptr;
    const bool twoPasses = HasBackgroundCoursePass();
    // Pass 1 draws the background courses and pass 2 the current stage's. With a single pass the
    // filter is off: a ticked course of stage 4, in the mask while StageCount is 2, is then drawn
    // in the background colour in list order.
    for (int pass = twoPasses ? 1 : 2; pass <= 2; ++pass) {
        for (const TShownCourse &c : shown) {
            const bool background = c.Stage != current;
            if (twoPasses && background != (pass == 1)) continue;
            if (background) {
                drawCourse(c, BackgroundStageColor);
            } else if (selectedCourse && c.Id == selectedId) {
                // Held back until the passes are over. The pointer stays good because the list no
                // longer changes after the walk.
                onTop = &c;
            } else {
                drawCourse(c, ShownCourseColor);
            }
        }
    }
    if (onTop) drawCourse(*onTop, SelectedCourseColor);
}

// The selected control, leg or section of the selected course in the highlight colour.
void drawCourseElement(const TMapSelection &selection)
{
    if (!ReadRecordById(rkCourse, selection.Detail[4])) return;
    // The copy keeps the fields steady if a later call reads another course into CourseBuf.
    const TCourseRecord course = CourseBuf;
    if (course.Stage != CurrentStage) return;
    const int element = selection.Detail[0];
    // A control keeps its position in Detail[2], a leg or a section in Detail[1].
    const int pos = selection.Detail[element == ceControl ? 2 : 1];
    const int cell = selection.Detail[3];
    // These values index the course's arrays directly, so a selection that does not fit is dropped
    // here. Positions count from 0, cells from 1.
    if (pos < 0 || pos >= CoursePositions || cell < 1 || cell > CourseBranches) return;
    const size_t i = size_t(pos);
    const TEventSettings &s = EventSettingsBuf;
    SetOverprintStyle(HighlightColor, s.LineWidth, s.CourseFontHeight);
    if (element == ceControl) {
        DrawCourseControl(course.Code[i][cell], course.ControlNo[i][cell], pos, s.CourseCircle, 1,
            course.LabelOffsetX[i][cell], course.LabelOffsetY[i][cell], HighlightColor);
    } else if (element == ceLeg) {
        const int to = NextCourseCode(course, pos, course.LastPosition, cell);
        // No leg is drawn from an empty cell or when no following code is found.
        if (course.Code[i][cell] != 0 && to > 0)
            DrawLeg(course.Code[i][cell], to, int16_t(course.Route[i][cell]), HighlightColor);
    } else if (element == ceSection) {
        DrawCourseSection(course, pos, cell, HighlightColor);
    }
}

} // namespace

bool HasBackgroundCoursePass()
{
    const int count = EventSettingsBuf.StageCount;
    // Stages above StageCount do not count: with three stages and only stage 5 in the mask the
    // answer is false.
    for (int st = 1; st <= MaskStages && st <= count; ++st)
        if (st != CurrentStage && inMask(st)) return true;
    return false;
}

void DrawMapOverprint(const TMapSelection &selection)
{
    const TEventSettings &s = EventSettingsBuf;
    SetDrawStyle(OverprintColor, s.LineWidth, s.CourseFontHeight);
    drawPoints();
    drawCourses(selection);
    // The highlight is part of the drawing, so a repaint keeps it.
    if (selection.Kind == skPoint)
        DrawControlPoint(selection.Id, true, FoundPointColor, false);
    else if (selection.Kind == skCourseElement)
        drawCourseElement(selection);
    else if (selection.Kind == skLine)
        DrawLineById(selection.Id, SelectedCourseColor);
}

// The member initialisers take the snapshot, so making the object is all the saving there is.
struct TPaintBuffersGuard::TSaved
{
    TControlRecord Control = ControlBuf;
    TLegClimbRecord LegClimb = LegClimbBuf;
    TCourseRecord Course = CourseBuf;
    TLineRecord Line = LineBuf;
    TLinePointRecord LinePoint = LinePointBuf;
    TCourseSequence Work = WorkCourse;
    int32_t PartNumber = CurrentPartNumber;
    int32_t ControlPos = CurrentRecordPos(rkControl);
    int32_t CoursePos = CurrentRecordPos(rkCourse);
    int32_t LinePos = CurrentRecordPos(rkLine);
};

TPaintBuffersGuard::TPaintBuffersGuard() : saved(std::make_unique<TSaved>()) { }

// Defined here because unique_ptr needs the complete TSaved to delete it.
TPaintBuffersGuard::~TPaintBuffersGuard()
{
    ControlBuf = saved->Control;
    LegClimbBuf = saved->LegClimb;
    CourseBuf = saved->Course;
    LineBuf = saved->Line;
    LinePointBuf = saved->LinePoint;
    WorkCourse = saved->Work;
    CurrentPartNumber = saved->PartNumber;
    GotoRecord(rkControl, saved->ControlPos);
    GotoRecord(rkCourse, saved->CoursePos);
    GotoRecord(rkLine, saved->LinePos);
}
