// The map window's mouse and keyboard: hit testing, selection, the drags of points, legs, line
// points and the print window, the moves of the template and of all controls, lines drawn
// freehand, and Delete.
#include "maps/ui/Map_form.h"

#include "common/TrknConfig.h"
#include "courses/ControlOperations.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/UTMCalibration.h"
#include "maps/LineDrawing.h"
#include "maps/MapEditState.h"
#include "maps/MapHitTest.h"
#include "maps/ui/MapPopupMenus.h"
#include "maps/ui/ToolMap.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Each key names one temporary mark in the overlay. The LegRubber key serves both the drag of a
// course leg and the drag of a line point, which cannot run at once because the selection is of
// one kind.
const QString LegRubberKey = QStringLiteral("LegRubber");
const QString LinePathKey = QStringLiteral("LinePath");
const QString LineRubberKey = QStringLiteral("LineRubber");
const QString DraggedLinePointKey = QStringLiteral("DraggedLinePoint");

// Cursor slots of MapCursors.
constexpr int CursorMoveControl = 1;
constexpr int CursorMoveMap = 21;
constexpr int CursorMoveCoordinates = 22;

// Reads through the shared CourseBuf and hands out a copy, so later reads into that buffer leave
// the caller's course as it is. When the record cannot be read, `course` is left untouched.
bool readCourse(qint32 id, TCourseRecord &course)
{
    if (!ReadRecordById(rkCourse, id)) return false;
    course = CourseBuf;
    return true;
}

bool relayStage()
{
    // The stage is checked first because it is the index into TeamStage.
    return IsValidStage(CurrentStage) && EventSettingsBuf.TeamStage[CurrentStage] != 0;
}

bool courseLocked()
{
    // Without a tool bar the course counts as not locked.
    return ToolMap && ToolMap->IsCourseLocked(true);
}

// The direction from (x0, y0) to (x, y) in radians, 0 .. 2 pi.
double direction(double x0, double y0, double x, double y)
{
    // atan2 gives -pi .. pi, and a negative angle is moved up by a full turn. A point straight
    // below gives -pi/2, which becomes 3 pi/2. Callers rely on a value that is not negative to
    // number sectors and to store angles.
    double a = std::atan2(y - y0, x - x0);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

// The line object of the current stage under the mouse: a line without an area near one of its
// segments, any other inside its bounding box; a runner's route only while it is shown.
qint32 lineAt(int mx, int my, double mapX, double mapY, double r)
{
    const int stage = CurrentStage;
    // The first hit in the order of the ids wins where objects overlap. The filter and the loop
    // both work through the shared LineBuf, so each record is read again before it is tested.
    for (const int32_t id : LiveRecordIds(rkLine, [stage] { return LineBuf.Stage == stage; })) {
        if (!ReadRecordById(rkLine, id)) continue;
        if (LineBuf.RunnerId != 0 && LineBuf.DrawFlag == 0) continue;
        // Area style 3 is the one tested segment by segment. For any other the whole bounding box
        // counts, in map units and without the tolerance r.
        if (LineBuf.AreaStyle != 3) {
            if (mapX >= LineBuf.Left && mapX <= LineBuf.Right && mapY >= LineBuf.Bottom
                && mapY <= LineBuf.Top)
                return id;
            continue;
        }
        std::unique_ptr<TLinie> line(TLinie::CreateFromRecord(LineBuf));
        if (!line) continue;
        // Points are numbered from 1, so four points give the segments 1-2, 2-3 and 3-4, and a
        // line of a single point cannot be hit.
        for (int n = 1; n < line->PointCount(); ++n) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            line->GetPoint(n, x1, y1);
            line->GetPoint(n + 1, x2, y2);
            if (SegmentHit(mx, my, ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2), r))
                return id;
        }
    }
    return 0;
}

} // namespace

double TMapForm::clickDistance() const
{
    return TrknConfig.ClickDistance;
}

void TMapForm::mousePressEvent(QMouseEvent *event)
{
    FormMouseDown(event);
}

void TMapForm::mouseMoveEvent(QMouseEvent *event)
{
    FormMouseMove(event);
}

void TMapForm::mouseReleaseEvent(QMouseEvent *event)
{
    FormMouseUp(event);
}

void TMapForm::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
}

void TMapForm::keyReleaseEvent(QKeyEvent *event)
{
    FormKeyUp(event);
}

void TMapForm::FormMouseDown(QMouseEvent *event)
{
    ButtonDown = true;
    // The tool may have been changed in the middle of a stroke; the unfinished points must go
    // before the press is taken by another tool.
    if (LineDrawing && CurrentToolMode != tmAddLine) DropLineDrawing();
    if (ZoomFrameActive) {
        TBMPViewForm::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    const int y = event->position().toPoint().y();
    const bool right = event->button() == Qt::RightButton;
    // A right press ends the current tool and does nothing else. Past this block a right press
    // therefore means edit mode. Without a tool bar the mode is switched here, and the old one is
    // kept in PreviousToolMode.
    if (right && CurrentToolMode != tmEdit) {
        if (ToolMap) {
            ToolMap->sbEditClick();
            return;
        }
        PreviousToolMode = CurrentToolMode;
        CurrentToolMode = tmEdit;
        SetMapCursor(0);
        return;
    }
    ++PressCount;
    // The drag flags start clear at each press, so a click without a move is not taken for a drag
    // at the release.
    PointDragged = false;
    LegRubberDrawn = false;
    PrintWindowDragged = false;
    LinePointDragged = false;
    const double mapX = ScreenToMapX(x);
    const double mapY = ScreenToMapY(y);

    switch (CurrentToolMode) {
    case tmAddPoint:
        AddMapPoint(CurrentPointKind, true, mapX, mapY);
        ClearSelection(0);
        RedrawMap();
        return;
    case tmPlaceCode:
    case tmRotate:
        if (SelectionKind == skPoint && SeekControl(CurrentStage, SelectionId)) {
            if (CurrentToolMode == tmPlaceCode) {
                // The offset from the control is rounded to whole map units and kept times ten:
                // 12.6 units become 13 and are stored as 130. A qint16 holds offsets up to 3276
                // units this way.
                ControlBuf.LabelOffsetX = qint16(std::lround(mapX - ControlBuf.X) * 10);
                ControlBuf.LabelOffsetY = qint16(std::lround(mapY - ControlBuf.Y) * 10);
                ControlBuf.LabelMode = 5;
            } else {
                // Kept in hundredths of a radian: a quarter turn, 1.5708, is stored as 157, and a
                // full turn stays below 630.
                ControlBuf.CrossingAngle
                    = qint16(std::lround(100 * direction(ControlBuf.X, ControlBuf.Y, mapX, mapY)));
            }
            PropagateControl();
            InvalidateBacking();
        }
        // The tool works for one press. Edit mode comes back even when no point was selected and
        // nothing was stored.
        SetMapCursor(0);
        CurrentToolMode = tmEdit;
        return;
    case tmPlaceNumber: {
        TCourseRecord course;
        const int pos = SelectionDetail3;
        const int cell = SelectionDetail4;
        // The order of the conditions matters. The position (from 0) and branch (from 1) are
        // checked before they index Code, SeekControl brings the control's coordinates into
        // ControlBuf, and the course is loaded last, so that CourseBuf holds the record that is
        // changed and written below.
        if (SelectionKind == skCourseElement && SelectionDetail1 == ceControl
            && readCourse(SelectionId, course) && pos >= 0 && pos < CoursePositions && cell >= 1
            && cell <= CourseBranches && SeekControl(CurrentStage, course.Code[size_t(pos)][cell])
            && GetRecordById(rkCourse, SelectionId)) {
            CourseBuf.LabelOffsetX[size_t(pos)][cell]
                = qint16(std::lround(mapX - ControlBuf.X) * 10);
            CourseBuf.LabelOffsetY[size_t(pos)][cell]
                = qint16(std::lround(mapY - ControlBuf.Y) * 10);
            WriteRecord(rkCourse);
            InvalidateBacking();
        }
        SetMapCursor(0);
        CurrentToolMode = tmEdit;
        return;
    }
    case tmMoveTemplate:
    case tmMoveControls:
        // Only the start is noted here. FormMouseUp takes the distance to the release point and
        // does the move.
        PressMapX = mapX;
        PressMapY = mapY;
        SetMapCursor(CurrentToolMode == tmMoveTemplate ? CursorMoveMap : CursorMoveCoordinates);
        return;
    case tmAddLine:
        if (event->button() == Qt::LeftButton) startLine(x, y);
        return;
    case tmPickMarkedRoute: {
        const qint32 line = lineAt(x, y, mapX, mapY, clickDistance());
        // The pick lasts for one press; a miss goes back to edit mode and keeps the selection.
        CurrentToolMode = tmEdit;
        if (line > 0) {
            ClearSelection(0);
            popupMenus->SetLegRouteKind(line);
        }
        return;
    }
    default:
        break;
    }

    // The selection chain: the first step that takes the press ends it.
    if (CurrentToolMode == tmEdit && pressPrintWindow(x, y)) return;
    // A selected course comes before the points, so a press on one of its controls selects the
    // control as a part of the course and not as a point of the map.
    if (CurrentToolMode == tmEdit && SelectionKind == skCourseElement
        && pressSelectedCourse(event, x, y))
        return;
    if (pressPoint(event, x, y)) return;
    // A press that hits no control circle ends here, so cutting circles cannot select a course or
    // a line by accident.
    if (CurrentToolMode == tmCutCircle) return;
    if (pressShownCourses(x, y)) return;
    if (pressLine(event, x, y)) return;

    // A right press on empty map, after points were being added, clicks the bar's button for the
    // current point kind again, so adding goes on with that kind. Holding Ctrl skips this.
    if (right && !(event->modifiers() & Qt::ControlModifier) && PreviousToolMode == tmAddPoint
        && ToolMap) {
        // Indexed by the point kind, 0 to 15. Kinds 0 and 11 have no button, and the null entries
        // are tested before the click.
        QToolButton *const buttons[] = {nullptr, ToolMap->sbContAdd, ToolMap->sbStart,
            ToolMap->sbFinish, ToolMap->sbAuxPoint, ToolMap->sbRefresh, ToolMap->sbFirstAid,
            ToolMap->sbText, ToolMap->sbTitle, ToolMap->sbMarkCross, ToolMap->sbMapExchange,
            nullptr, ToolMap->sbCrossingPoint, ToolMap->sbPikto, ToolMap->sbPlotr, ToolMap->sbGPS};
        const int kind = int(CurrentPointKind);
        if (kind >= 1 && kind <= 15 && buttons[kind]) {
            buttons[kind]->click();
            return;
        }
    }
    // Nothing was hit: the base view takes the press, and FormMouseMove and FormMouseUp pass on
    // the rest of the drag when nothing is selected.
    TBMPViewForm::mousePressEvent(event);
    ClearSelection(0);
}

bool TMapForm::pressPrintWindow(int x, int y)
{
    // Cleared before the test, so after a miss a later mouse move does not go on dragging the
    // handle of an earlier press.
    PrintWindowHandle = 0;
    const TRealRect &w = EventSettingsBuf.PrintWindowRect;
    // The pixel frame is worked out anew from the stored map rectangle at each press, because zoom
    // and scrolling change where it lies.
    PrintWindowPx.setCoords(
        MapToScreenX(w.Left), MapToScreenY(w.Top), MapToScreenX(w.Right), MapToScreenY(w.Bottom));
    PrintWindowHandle = PrintWindowHandleAt(PrintWindowPx, x, y, clickDistance());
    if (PrintWindowHandle == 0) return false;
    static const Qt::CursorShape shapes[]
        = {Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor};
    // Qt stacks override cursors. Taking the previous one off first keeps at most one on the
    // stack, which the single restore in FormMouseUp then removes.
    if (printWindowCursor) QApplication::restoreOverrideCursor();
    // Handles four apart share a cursor: handle 6 gives (6 - 1) % 4 = 1, the same diagonal as
    // handle 2.
    QApplication::setOverrideCursor(shapes[(PrintWindowHandle - 1) % 4]);
    printWindowCursor = true;
    if (SelectionKind != skPrintWindow) {
        ClearSelection(0);
        DrawPrintWindow(false, 0, 0, 0, 0);
        DrawPrintWindow(true, PrintWindowPx.left(), PrintWindowPx.top(), PrintWindowPx.right(),
            PrintWindowPx.bottom());
        SetSelection(skPrintWindow, 0);
    }
    return true;
}

void TMapForm::SelectPrintWindow()
{
    // Selects the frame without a press. No handle is chosen here; a drag needs one from
    // pressPrintWindow.
    ClearSelection(0);
    const TRealRect &w = EventSettingsBuf.PrintWindowRect;
    PrintWindowPx.setCoords(
        MapToScreenX(w.Left), MapToScreenY(w.Top), MapToScreenX(w.Right), MapToScreenY(w.Bottom));
    SetSelection(skPrintWindow, 0);
    RedrawMap();
}

bool TMapForm::pressSelectedCourse(QMouseEvent *event, int x, int y)
{
    // Tries the controls of each branch first and the legs after them, since a leg ends at its
    // controls and would otherwise take their presses. The id is kept in a local because the
    // selection is cleared on the way. False passes the press on to the next step of
    // FormMouseDown.
    const qint32 courseId = SelectionId;
    TCourseRecord course;
    if (!readCourse(courseId, course)) return false;
    // A course stored with no branches is treated as having one.
    const int branches = std::max(1, int(course.Branches));
    const double mapX = ScreenToMapX(x);
    const double mapY = ScreenToMapY(y);
    const bool right = event->button() == Qt::RightButton;
    const int afterPos = SelectionDetail1 == ceControl ? SelectionDetail3 : 0;
    for (int k = 1; k <= branches; ++k) {
        // Starts with the branch after the one hit last and comes to that one at the end, so
        // repeated presses on a shared control go round the branches. With three branches and
        // LastCoursePart 2 the order is 3, 1, 2.
        const int cell = (LastCoursePart + k - 1) % branches + 1;
        const int pos = FindCourseControlAt(course, cell, mapX, mapY, afterPos);
        if (pos < 0) continue;
        LastCoursePart = cell;
        ClearSelection(courseId);
        SetSelection(skCourseElement, courseId, ceControl, course.Code[size_t(pos)][cell], pos,
            cell, courseId);
        InvalidateBacking();
        if (right) popupMenus->Popup(TMapPopupMenus::pmCourseControl, mapToGlobal(QPoint(x, y)));
        return true;
    }
    for (int cell = 1; cell <= branches; ++cell) {
        const TLegHit hit = FindLegAt(course, cell, x, y, clickDistance());
        if (hit.Pos < 0) continue;
        // The codes and pixel places of the leg's two ends are kept for the drag that may follow;
        // legRubberMark draws from these places to the mouse.
        RubberEndCodes = hit.Codes;
        RubberEndPx = hit.Px;
        CurrentCoursePart = cell;
        const bool sameLeg
            = SelectionDetail1 == ceLeg && SelectionDetail3 == hit.Pos && SelectionDetail4 == cell;
        ClearSelection(courseId);
        int first = 0, last = 0;
        FindCourseSection(course, hit.Pos, first, last);
        if (sameLeg && relayStage()
            && FindSectionBranch(course, first, last, false) < course.Branches) {
            SetSelection(skCourseElement, courseId, ceSection, hit.Pos, 0, cell, courseId);
            RubberEndCodes = {course.Code[size_t(first)][1], course.Code[size_t(last)][1]};
            for (int end = 0; end < 2; ++end) {
                // An end whose control is not found stays a null point, and the rubber band leaves
                // it out.
                RubberEndPx[size_t(end)] = QPoint();
                if (SeekControl(CurrentStage, RubberEndCodes[size_t(end)]))
                    RubberEndPx[size_t(end)]
                        = QPoint(MapToScreenX(ControlBuf.X), MapToScreenY(ControlBuf.Y));
            }
        } else {
            SetSelection(skCourseElement, courseId, ceLeg, hit.Pos, 0, cell, courseId);
        }
        InvalidateBacking();
        if (right) popupMenus->Popup(TMapPopupMenus::pmLeg, mapToGlobal(QPoint(x, y)));
        return true;
    }
    return false;
}

bool TMapForm::pressPoint(QMouseEvent *event, int x, int y)
{
    // While a line is selected the press belongs to its points and segments, and controls that are
    // not all shown cannot be picked as points.
    if (SelectionKind == skLine || !EventSettingsBuf.ShowAllControls) return false;
    // The record id of the selected point goes into the search, so that points lying on each other
    // can be told apart.
    const qint32 after = SelectionKind == skPoint ? SelectionDetail5 : 0;
    qint32 recordId = 0;
    const int number = FindPointAt(ScreenToMapX(x), ScreenToMapY(y), after, recordId);
    if (number < 0) return false;
    const TPointKind kind = PointKindOfNumber(number);
    if (CurrentToolMode == tmCutCircle && kind != pkControl) return false;
    ClearSelection(number);
    SetSelection(skPoint, number, 0, 0, 0, 0, recordId);
    InvalidateBacking();
    if (event->button() == Qt::RightButton) {
        // The kind is remembered as the current one, which is also the kind the right press on
        // empty map goes on adding.
        CurrentPointKind = kind;
        popupMenus->Popup(TMapPopupMenus::pmPoint, mapToGlobal(QPoint(x, y)));
    } else if (CurrentToolMode == tmEdit) {
        // Until the release.
        SetMapCursor(CursorMoveControl);
    } else if (CurrentToolMode == tmCutCircle && SeekControl(CurrentStage, number)) {
        const double a = direction(ControlBuf.X, ControlBuf.Y, ScreenToMapX(x), ScreenToMapY(y));
        // The circle is cut into 16 sectors of 22.5 degrees, numbered from 1 in the direction of
        // growing x. A quarter turn gives 0.25 * 16 + 1 = 5. The clamp catches an angle that
        // rounds to a full turn and would give 17.
        const int sector = std::clamp(int(a / (2 * std::numbers::pi) * 16) + 1, 1, 16);
        // Sector 5 flips bit 4 of the mask. A second press in the same sector flips it back and
        // closes the gap.
        ControlBuf.CircleGapMask ^= 1u << (sector - 1);
        PropagateControl();
    }
    return true;
}

bool TMapForm::pressShownCourses(int x, int y)
{
    if (SelectionKind == skLine) return false;
    LastCoursePart = 1;
    const int stage = CurrentStage;
    const QList<int32_t> ids = LiveRecordIds(
        rkCourse, [stage] { return CourseBuf.Stage == stage && CourseBuf.ShownOnMap; });
    // Only legs are tested, so a course is first selected by a leg; its controls answer from the
    // next press on, through pressSelectedCourse. The first course hit in the order of the ids is
    // taken.
    for (const int32_t id : ids) {
        TCourseRecord course;
        if (!readCourse(id, course)) continue;
        const int branches = std::max(1, int(course.Branches));
        for (int cell = 1; cell <= branches; ++cell) {
            const TLegHit hit = FindLegAt(course, cell, x, y, clickDistance());
            if (hit.Pos < 0) continue;
            RubberEndCodes = hit.Codes;
            RubberEndPx = hit.Px;
            TTrate info;
            // LoadFromBuffer takes its data from CourseBuf, so the copy is put back there first.
            CourseBuf = course;
            info.LoadFromBuffer();
            ShowCourseInfo(info);
            if (ToolMap) ToolMap->MarkCourseInList(course.Name);
            ClearSelection(id);
            SetSelection(skCourseElement, id, ceLeg, hit.Pos, 0, cell, id);
            InvalidateBacking();
            return true;
        }
    }
    return false;
}

bool TMapForm::pressLine(QMouseEvent *event, int x, int y)
{
    if (SelectionKind == skLine) {
        // With a line selected, a right press that gets here opens its menu wherever it falls,
        // even away from the line.
        if (event->button() == Qt::RightButton) {
            popupMenus->Popup(TMapPopupMenus::pmLine, mapToGlobal(QPoint(x, y)));
            return true;
        }
        if (pressSelectedLine(SelectionId, x, y)) return true;
    }
    const qint32 id = lineAt(x, y, ScreenToMapX(x), ScreenToMapY(y), clickDistance());
    if (id <= 0) return false;
    // A line already selected as a whole is left as it is, so its handles are not drawn a second
    // time.
    if (!(SelectionKind == skLine && SelectionId == id && SelectionDetail1 == 0)) {
        ClearSelection(0);
        SetSelection(skLine, id, 0, 0, 0, 0, id);
        DrawLineVertexHandles(id);
        InvalidateBacking();
    }
    if (event->button() == Qt::RightButton)
        popupMenus->Popup(TMapPopupMenus::pmLine, mapToGlobal(QPoint(x, y)));
    return true;
}

bool TMapForm::pressSelectedLine(qint32 lineId, int x, int y)
{
    const std::unique_ptr<TLinie> line(LoadLineById(lineId));
    if (!line) return false;
    const int count = line->PointCount();
    const auto px = [&line, this](int n) {
        double mx = 0, my = 0;
        line->GetPoint(n, mx, my);
        return QPoint(MapToScreenX(mx), MapToScreenY(my));
    };
    QPoint old;
    // The place of the old point must be taken before SetSelection overwrites its number; its
    // handle is then switched back to the plain look.
    const bool pointWasSelected
        = SelectionDetail1 == 2 && linePointPx(lineId, SelectionDetail2, old);
    // Points go before segments, because a press on a point is also near the segments that meet
    // there.
    if (const int n = LinePointAt(*line, x, y, clickDistance())) {
        if (pointWasSelected) ToggleVertexHandle(old.x(), old.y(), false);
        const QPoint at = px(n);
        ToggleVertexHandle(at.x(), at.y(), true);
        SelectedLinePointPx = at;
        SetSelection(skLine, lineId, 2, n, 0, 0, -1);
        // The neighbours are the fixed ends of the rubber band. The first and last point have only
        // one, and the null point stands for the other.
        RubberEndPx = {n > 1 ? px(n - 1) : QPoint(), n < count ? px(n + 1) : QPoint()};
        return true;
    }
    if (const int n = LineSegmentAt(*line, x, y, clickDistance())) {
        if (pointWasSelected) ToggleVertexHandle(old.x(), old.y(), false);
        // Detail 13 marks a segment by the number of its first point: n stands for the piece from
        // n to n + 1. Dragging it puts a new point between the two.
        SetSelection(skLine, lineId, 13, n, 0, 0, -1);
        RubberEndPx = {px(n), px(n + 1)};
        return true;
    }
    return false;
}

TOverlayMark TMapForm::legRubberMark(const QPoint &mouse) const
{
    TOverlayMark mark;
    // One straight line from each known end to the mouse; null ends are skipped, so the end of a
    // line draws one and an inner point two.
    for (const QPoint &end : RubberEndPx)
        if (!end.isNull()) addPixelLine(mark, end.x(), end.y(), mouse.x(), mouse.y());
    return mark;
}

void TMapForm::drawLegRubberBand(const QPoint &mouse)
{
    // Drawing the same band twice takes it away. Callers must therefore pass the last drawn
    // position to remove it before they draw the next one.
    overlay.Toggle(LegRubberKey, legRubberMark(mouse));
    viewport()->update();
}

// Puts the marks of a running drag or stroke back on the overlay from the kept state: the leg band
// from LegRubberMouse, the dragged line point from SelectedLinePointPx, and the freehand path from
// its point list.
void TMapForm::restoreDragMarks()
{
    if (LegRubberDrawn) overlay.Show(LegRubberKey, legRubberMark(LegRubberMouse));
    if (LinePointDragged && SelectionKind == skLine) {
        QPoint at;
        if (SelectionDetail1 == 2 && linePointPx(SelectionId, SelectionDetail2, at)) {
            DrawVertexHandle(at.x(), at.y(), true);
            overlay.Show(DraggedLinePointKey,
                vertexMark(SelectedLinePointPx.x(), SelectedLinePointPx.y(), true));
        }
        overlay.Show(LegRubberKey, legRubberMark(SelectedLinePointPx));
    }
    if (LineDrawing) {
        overlay.Show(LinePathKey, linePathMark());
        // The straight rubber line belongs to a piece being pulled with the button down; between
        // presses the path alone is shown.
        if (ButtonDown && LineMoved) {
            TOverlayMark rubber;
            addPixelLine(rubber, LinePressPx.x(), LinePressPx.y(), LineLastPx.x(), LineLastPx.y());
            overlay.Show(LineRubberKey, rubber);
        }
    }
}

// ---- Line points dragged, put in and deleted

void TMapForm::moveLinePointDrag(const QPoint &mouse)
{
    if (SelectionDetail1 == 2) {
        // The selected handle leaves the point's place and follows the mouse.
        if (!LinePointDragged)
            DrawVertexHandle(SelectedLinePointPx.x(), SelectedLinePointPx.y(), true);
        overlay.Show(DraggedLinePointKey, vertexMark(mouse.x(), mouse.y(), true));
    }
    // Set after the handle is handled above, since the first move still needs the point's old
    // place.
    SelectedLinePointPx = mouse;
    overlay.Show(LegRubberKey, legRubberMark(mouse));
    LinePointDragged = true;
    viewport()->update();
}

void TMapForm::dropLinePoint(int x, int y)
{
    // The band and the dragged handle are taken away first, whatever comes of the drop.
    overlay.Hide(LegRubberKey);
    overlay.Hide(DraggedLinePointKey);
    const double mapX = ScreenToMapX(x);
    const double mapY = ScreenToMapY(y);
    if (SelectionDetail1 == 2) {
        MoveLinePoint(SelectionId, SelectionDetail2, mapX, mapY);
    } else if (const int n = InsertLinePointAfter(SelectionId, SelectionDetail2, mapX, mapY)) {
        // The new point becomes the selected one, so it can be dragged on at once. When no point
        // was put in, the number is 0 and the segment stays selected.
        SetSelection(skLine, SelectionId, 2, n, 0, 0, -1);
    }
    SelectedLinePointPx = QPoint();
    LinePointDragged = false;
    InvalidateBacking();
}

void TMapForm::deleteLinePoint()
{
    // For a segment the stored number is its first point, so that point is the one deleted.
    if (SelectionDetail1 == 2 || SelectionDetail1 == 13) {
        DeleteLinePoint(SelectionId, SelectionDetail2);
        // The numbers of the points behind it have changed, so the selection falls back to the
        // whole line. A further Delete then removes the whole object.
        SetSelection(skLine, SelectionId, 0, 0, 0, 0, -1);
    } else {
        DeleteLineObject(SelectionId);
        SetSelection(skNone, 0);
    }
    InvalidateBacking();
}

// ---- Lines drawn freehand (tool mode 8)

TOverlayMark TMapForm::linePathMark() const
{
    TOverlayMark mark;
    // Joins each entry to the one before it, so a single point gives an empty mark. The entries
    // are in screen pixels.
    for (qsizetype k = 1; k < LinePointList.size(); ++k) {
        const TLinePointEntry &a = LinePointList[k - 1];
        const TLinePointEntry &b = LinePointList[k];
        addPixelLine(mark, a.X, a.Y, b.X, b.Y);
    }
    return mark;
}

void TMapForm::startLine(int x, int y)
{
    if (!LineDrawing) {
        AddLinePoint(LinePointList, x, y, true);
    } else if (!LinePointList.isEmpty() && LinePointList.last().X == x
        && LinePointList.last().Y == y) {
        // The last freehand move already put a point here. It is made a vertex instead of being
        // added twice.
        LinePointList.last().Vertex = true;
    } else {
        // A straight piece starts where it is pressed, so its start stays in the line.
        AddLinePoint(LinePointList, x, y, true);
    }
    LinePressPx = LineLastPx = QPoint(x, y);
    LineDrawing = true;
    LineMoved = false;
    overlay.Show(LinePathKey, linePathMark());
    viewport()->update();
}

void TMapForm::lineMouseMove(QMouseEvent *event, int x, int y)
{
    const QPoint at(x, y);
    // Moves count only once the mouse has left the pixel of the press; after that coming back to
    // it counts as well.
    if (!LineDrawing || (!LineMoved && at == LinePressPx)) return;
    // With the button down a straight piece is pulled and no points are stored; with the button up
    // each move adds a freehand point.
    if (event->buttons() & Qt::LeftButton) {
        TOverlayMark rubber;
        addPixelLine(rubber, LinePressPx.x(), LinePressPx.y(), x, y);
        overlay.Show(LineRubberKey, rubber);
    } else {
        // The release has already handled this pixel, so the move event that may follow at the
        // same place adds nothing.
        if (at != LineReleasePx) AddLinePoint(LinePointList, x, y, false);
        overlay.Show(LinePathKey, linePathMark());
    }
    LineMoved = true;
    LineLastPx = at;
    viewport()->update();
}

void TMapForm::lineRelease(int x, int y)
{
    const QPoint at(x, y);
    if (LineDrawing) {
        overlay.Hide(LineRubberKey);
        // A release away from the press ends a straight piece, and the line goes on. A release at
        // the same pixel ends the whole line, unless it is the first click, when the list holds
        // just one point.
        if (at != LinePressPx) {
            AddLinePoint(LinePointList, x, y, true);
            overlay.Show(LinePathKey, linePathMark());
        } else if (LinePointList.size() > 1) {
            finishLine(x, y);
        }
        viewport()->update();
    }
    LineMoved = false;
    LineReleasePx = at;
}

void TMapForm::finishLine(int x, int y)
{
    overlay.Hide(LinePathKey);
    overlay.Hide(LineRubberKey);
    // Smoothing works on the pixel points and may leave some of them unused; only the used ones
    // are turned into map coordinates, by the view as it stands at this moment.
    SmoothLinePoints(LinePointList, TrknConfig.Smooth);
    QList<QPointF> points;
    for (const TLinePointEntry &e : std::as_const(LinePointList))
        if (e.Used()) points << QPointF(ScreenToMapX(e.X), ScreenToMapY(e.Y));
    LinePointList.clear();
    LineDrawing = false;
    // Line mode 1 means a new line. In any other mode the stroke replaces a part of the selected
    // line, once: the mode returns to 1 and the tool to editing.
    if (LineMode == 1 || SelectionKind != skLine) {
        // Without a line selected to change, the stroke is kept as a line of its own.
        StoreNewLine(points, ScreenToMapX(x), ScreenToMapY(y));
    } else {
        ReplaceLinePart(SelectionId, points);
        SetSelection(skLine, SelectionId, 0, 0, 0, 0, SelectionId);
        LineMode = 1;
        CurrentToolMode = tmEdit;
        SetMapCursor(0);
    }
    InvalidateBacking();
}

void TMapForm::DropLineDrawing()
{
    // Throws the stroke away without storing it. Called when the tool changes before the line is
    // finished.
    LinePointList.clear();
    LineDrawing = false;
    LineMoved = false;
    overlay.Hide(LinePathKey);
    overlay.Hide(LineRubberKey);
    viewport()->update();
}

void TMapForm::FormMouseMove(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (TrknConfig.ShowCoordinates && CoordinatesSink)
        CoordinatesSink(MouseCoordinateText(
            ScreenToMapX(at.x()), ScreenToMapY(at.y()), event->modifiers() & Qt::ShiftModifier));
    if (LineDrawing && CurrentToolMode != tmAddLine) DropLineDrawing();
    // Nothing follows the mouse in these modes; the shift is worked out at the release from the
    // press position.
    if (CurrentToolMode == tmMoveTemplate || CurrentToolMode == tmMoveControls) return;
    if (CurrentToolMode == tmAddLine && !ZoomFrameActive) {
        lineMouseMove(event, at.x(), at.y());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || ZoomFrameActive) {
        TBMPViewForm::mouseMoveEvent(event);
        return;
    }
    if (CurrentToolMode == tmCutCircle) return;
    if (SelectionKind == skPoint) {
        // Only a note that the mouse moved: the point is written once, in releasePoint.
        PointDragged = true;
    } else if (SelectionKind == skCourseElement && SelectionDetail1 != ceControl) {
        // The old band has to go before LegRubberMouse changes, because it is removed by drawing
        // it again at the same place.
        if (LegRubberDrawn) drawLegRubberBand(LegRubberMouse);
        LegRubberMouse = at;
        drawLegRubberBand(at);
        LegRubberDrawn = true;
    } else if (SelectionKind == skPrintWindow && PrintWindowHandle != 0) {
        DrawPrintWindow(true, PrintWindowPx.left(), PrintWindowPx.top(), PrintWindowPx.right(),
            PrintWindowPx.bottom());
        PrintWindowPx = DragPrintWindow(PrintWindowPx, PrintWindowHandle, at.x(), at.y(),
            event->modifiers() & Qt::ShiftModifier);
        DrawPrintWindow(true, PrintWindowPx.left(), PrintWindowPx.top(), PrintWindowPx.right(),
            PrintWindowPx.bottom());
        PrintWindowDragged = true;
    } else if (SelectionKind == skLine && (SelectionDetail1 == 2 || SelectionDetail1 == 13)) {
        moveLinePointDrag(at);
    } else {
        TBMPViewForm::mouseMoveEvent(event);
    }
}

void TMapForm::FormMouseUp(QMouseEvent *event)
{
    ButtonDown = false;
    const QPoint at = event->position().toPoint();
    if (LineDrawing && CurrentToolMode != tmAddLine) DropLineDrawing();
    if (CurrentToolMode == tmMoveTemplate || CurrentToolMode == tmMoveControls) {
        // The shift in map units: a press at 1000 and a release at 1250 moves by 250. For the
        // template it is added to the corner kept for the current stage.
        const double dx = ScreenToMapX(at.x()) - PressMapX;
        const double dy = ScreenToMapY(at.y()) - PressMapY;
        const int stage = CurrentStage;
        if (CurrentToolMode == tmMoveTemplate && IsValidStage(stage)) {
            EventSettingsBuf.MapCornerX[stage] += dx;
            EventSettingsBuf.MapCornerY[stage] += dy;
            MovePicture(EventSettingsBuf.MapCornerX[stage], EventSettingsBuf.MapCornerY[stage]);
        } else if (CurrentToolMode == tmMoveControls) {
            TransformControls(1, dx, dy);
        }
        RedrawMap();
        SetMapCursor(0);
        // The move is done once, and the tool goes back to what RestoreToolMode sets.
        RestoreToolMode();
        return;
    }
    if (CurrentToolMode == tmAddLine) {
        if (event->button() == Qt::LeftButton) lineRelease(at.x(), at.y());
        return;
    }
    if (CurrentToolMode == tmCutCircle) return;
    if (CurrentToolMode == tmEdit) SetMapCursor(0);
    // The size cursor of a print-window handle lasts for the drag.
    if (printWindowCursor) {
        QApplication::restoreOverrideCursor();
        printWindowCursor = false;
    }
    if (SelectionKind == skPrintWindow) {
        // A click on a handle without a drag stores nothing, so rounding to pixels and back cannot
        // shift the stored window.
        if (PrintWindowDragged) {
            StorePrintWindow(ScreenToMapX(PrintWindowPx.left()), ScreenToMapY(PrintWindowPx.top()),
                ScreenToMapX(PrintWindowPx.right()), ScreenToMapY(PrintWindowPx.bottom()));
            PrintWindowDragged = false;
        }
        return;
    }
    if (SelectionKind == skPoint && PointDragged) {
        releasePoint(at.x(), at.y());
        return;
    }
    if (SelectionKind == skCourseElement && SelectionDetail1 != ceControl && LegRubberDrawn) {
        releaseLeg(at.x(), at.y());
        return;
    }
    if (SelectionKind == skLine && LinePointDragged) {
        dropLinePoint(at.x(), at.y());
        return;
    }
    TBMPViewForm::mouseReleaseEvent(event);
}

void TMapForm::releasePoint(int x, int y)
{
    PointDragged = false;
    const int number = SelectionId;
    // A refused move ends here, before the calibration and the redraw.
    if (!MovePointTo(number, ScreenToMapX(x), ScreenToMapY(y))) return;
    // A calibration point ties a map place to UTM coordinates, so after its move these are edited
    // and the calibration is worked out again.
    if (PointKindOfNumber(number) == pkGpsCalibration) {
        EditControlUTM(number);
        UpdateUTMCalibration();
    }
    InvalidateBacking();
    if (ToolMap) ToolMap->RefreshCourseInfo();
}

void TMapForm::releaseLeg(int x, int y)
{
    // Removes the band before the checks below, so that no early return can leave it on the map.
    drawLegRubberBand(LegRubberMouse);
    LegRubberDrawn = false;
    if (courseLocked()) return;
    const double mapX = ScreenToMapX(x);
    const double mapY = ScreenToMapY(y);
    qint32 recordId = 0;
    int number = FindPointAt(mapX, mapY, 0, recordId);
    // A release on empty map does nothing unless Shift is held, when a new control is made there
    // for the leg. The flag is used because this method gets only the position, not the event.
    if (number < 0 && ShiftHeld) number = AddMapPoint(pkControl, false, mapX, mapY);
    if (number <= 0) return;
    const qint32 courseId = SelectionId;
    int cell = SelectionDetail4;
    const bool section = SelectionDetail1 == ceSection && relayStage();
    // For legs and sections the position in the course is kept in detail 2, unlike controls, which
    // keep it in detail 3.
    const int pos = SelectionDetail2;
    if (!DropPointOnLeg(courseId, pos, cell, section, number)) return;
    TTrate info;
    info.LoadFromBuffer();
    ShowCourseInfo(info);
    CurrentCoursePart = cell;
    SelectionDetail4 = cell;
    InvalidateBacking();
}

void TMapForm::FormKeyDown(QKeyEvent *event)
{
    TBMPViewForm::keyPressEvent(event);
    if (event->key() == Qt::Key_Shift) ShiftHeld = true;
    if (event->key() != Qt::Key_Delete) return;
    if (SelectionKind == skPoint) {
        // Goes through the menu item, so the key and the menu do the same work.
        popupMenus->Item(QStringLiteral("Remove1"))->trigger();
    } else if (SelectionKind == skCourseElement && SelectionDetail1 == ceControl) {
        // The lock is asked about here because the control is taken out of the course; a selected
        // leg or section has no action on Delete.
        if (!courseLocked())
            popupMenus->Item(QStringLiteral("Removecontrolfromcourse1"))->trigger();
    } else if (SelectionKind == skLine) {
        deleteLinePoint();
    }
}

void TMapForm::FormKeyUp(QKeyEvent *event)
{
    ShiftHeld = false;
    TBMPViewForm::keyReleaseEvent(event);
}
