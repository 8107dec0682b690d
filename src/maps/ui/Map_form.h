#pragma once
// The course setter's map window: the template of the current stage with the course overprint
// over it, the print window and the selection. The overprint is drawn into the view's backing
// image whenever that is drawn anew; the selection's highlight is part of that drawing, so a
// repaint never loses it. The print-window frame and the handles of line points are overlay
// marks over the backing: showing or hiding one repaints from the backing, and a mark shown a
// second time goes away, as the same frame drawn twice with an inverting pen did.
//
// One window in the program, MapForm; the tool bar, the main window and the map's own editing
// reach it there.

#include "maps/LineDrawing.h"
#include "maps/MapOverlay.h"
#include "maps/ui/BMPViewForm.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <array>
#include <functional>

class TTrate;
class TMapPopupMenus;
class QKeyEvent;
class QMouseEvent;

// Names of the cursor pictures of slots 1..22 (SetMapCursor).
inline constexpr std::array<const char *, 22> MapCursors {"MOVECONT", "ADDCONT", "ADDLINE",
    "CONTNUMB", "CONTCODE", "PRINTWIN", "START", "FINISH", "REFRESH", "FIRSTAID", "MAPEXCH",
    "CROSSPOI", "AUXPOINT", "CRTEXT__", "CRTITLE_", "REGCROSS", "PLOTTER_", "ROTATE__", "CUTCONT_",
    "PIKTCORN", "MOVEMAP_", "MOVECOOR"};

class TMapForm : public TBMPViewForm
{
    Q_OBJECT
public:
    explicit TMapForm(QWidget *parent = nullptr);
    ~TMapForm() override;

    // Stores the selection; draws nothing.
    void SetSelection(qint32 kind, qint32 id, qint32 d1 = 0, qint32 d2 = 0, qint32 d3 = 0,
        qint32 d4 = 0, qint32 d5 = 0);
    // The selected object gets its ordinary look back, except a point or course element whose
    // id is `except` (0 keeps nothing: record ids start at 1); then nothing is selected.
    void ClearSelection(qint32 except = 0);
    // The tool mode of the button down on the tool bar: edit, line, or adding points.
    void RestoreToolMode();
    // The current stage keeps the zoom and the scroll positions.
    void StoreMapView();
    // The tool bar's course fields show the course.
    void ShowCourseInfo(const TTrate &course);
    // The print window with or without its corner handles; without handles or with all four
    // coordinates 0, the event's print window. Shown a second time, the same frame goes away.
    void DrawPrintWindow(bool handles, int left, int top, int right, int bottom);
    // The handle of a line point at window pixels (x, y), plain or selected; the same handle
    // shown a second time goes away.
    void DrawVertexHandle(int x, int y, bool selected);
    // A plain handle becomes a selected one (selected true) or back.
    void ToggleVertexHandle(int x, int y, bool selected);
    void DrawLineVertexHandles(qint32 lineId);
    // The UTM grid over the window, into `painter`.
    void DrawCoordinateGrid(QPainter &painter);
    // The main window's layout hook: the window fills its parent, so nothing moves.
    void ArrangeControls() { }
    // Slot 1..22 of MapCursors; 0 the plain cross.
    void SetMapCursor(int slot);
    // Template and overprint drawn anew.
    void RedrawMap();
    // The overlay marks, for tests and the map's editing.
    const TMapOverlay &Overlay() const { return overlay; }

    // The mouse and key handling of the map's editing (MapFormEditing.cpp): what a press, a
    // drag and a release do in each tool mode, and the Delete key.
    virtual void FormMouseDown(QMouseEvent *event);
    virtual void FormMouseMove(QMouseEvent *event);
    virtual void FormMouseUp(QMouseEvent *event);
    virtual void FormKeyDown(QKeyEvent *event);
    virtual void FormKeyUp(QKeyEvent *event);
    // The line being drawn is dropped, its marks with it.
    void DropLineDrawing();
    // The print window selected with its handles, as a press on it would.
    void SelectPrintWindow();
    // The window's pop-up menus; app installs their hooks.
    TMapPopupMenus *PopupMenus() const { return popupMenus; }

    // What the current drag has done.
    bool PointDragged = false;
    bool LegRubberDrawn = false;
    bool PrintWindowDragged = false;
    // Shift alone is held: a leg dropped on empty map makes a new control there.
    bool ShiftHeld = false;
    // 1: the next finished line is a new line object; else it replaces part of the selected one.
    quint8 LineMode = 1;
    // The line being drawn (tool mode 8): its points in window pixels as the mouse left them.
    TLinePointList LinePointList;
    bool LineDrawing = false;
    // The mouse moved since the last press or release of the line being drawn.
    bool LineMoved = false;
    // The last press, the last release and the last drawn point of the line being drawn.
    QPoint LinePressPx;
    QPoint LineReleasePx;
    QPoint LineLastPx;
    // A selected line point or segment was dragged; where the dragged point is now.
    bool LinePointDragged = false;
    QPoint SelectedLinePointPx;
    // The map point of the press that moves the template or the controls.
    double PressMapX = 0;
    double PressMapY = 0;
    // The controls at the ends of the selected leg or section, and their window pixels.
    std::array<int, 2> RubberEndCodes {};
    std::array<QPoint, 2> RubberEndPx {};
    QPoint LegRubberMouse;
    // The branch cell of the last selected leg.
    qint32 CurrentCoursePart = 1;

    // Off, the window paints nothing at all (printing, opening the event's data).
    bool MapPaintEnabled = true;
    qint32 SelectionKind = 0;
    qint32 SelectionId = 0;
    qint32 SelectionDetail1 = 0;
    qint32 SelectionDetail2 = 0;
    qint32 SelectionDetail3 = 0;
    qint32 SelectionDetail4 = 0;
    qint32 SelectionDetail5 = 0;
    // The print window at the last press in edit mode, window pixels.
    QRect PrintWindowPx;
    // The branch cell (1..5) in which the last course control was found.
    qint32 LastCoursePart = 1;
    // The part of the print window being dragged: 0 none, 1..8.
    qint32 PrintWindowHandle = 0;

    // Installed by the tool bar: fills its course fields.
    std::function<void(const TTrate &)> CourseInfoSink;
    // Marks an editor shows on the map (the leg of the climb editor): drawn through the
    // output layer over the overprint at every repaint, until the selection is cleared.
    std::function<void()> PaintEditorMarks;
    // Installed by the runner animation while it shows runners: draws them through the output
    // layer over the backing at every paint, so a frame never redraws template and overprint.
    std::function<void()> PaintAnimation;
    // Installed by the tool bar: whether its button of that name is down.
    std::function<bool(const QString &buttonName)> ToolButtonDown;
    // Installed by the main window: its zoom menu follows the view.
    std::function<void()> OnZoomChanged;
    // Installed by the main window: its coordinate label shows the mouse's map point.
    std::function<void(const QString &)> CoordinatesSink;

Q_SIGNALS:
    void MapRedrawn();
    // Template and overprint were drawn anew into the backing (a redraw, a scroll, a zoom, a
    // resize): what was painted over the old backing is gone.
    void BackingDrawn();

protected:
    void ZoomChanged() override;
    // With a UTM calibration the grid covers the whole window at every paint.
    bool FullRepaint() override;
    void PaintOverprint(QPainter &painter) override;
    void PaintMarks(QPainter &painter) override;
    void ViewChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // The steps of a press in edit mode (MapFormEditing.cpp); true when one took the press.
    bool pressPrintWindow(int x, int y);
    bool pressSelectedCourse(QMouseEvent *event, int x, int y);
    bool pressPoint(QMouseEvent *event, int x, int y);
    bool pressShownCourses(int x, int y);
    bool pressLine(QMouseEvent *event, int x, int y);
    // A point or segment of the selected line object under the mouse becomes the selection.
    bool pressSelectedLine(qint32 lineId, int x, int y);
    // Freehand line drawing: a press, a move and a release in tool mode 8.
    void startLine(int x, int y);
    void lineMouseMove(QMouseEvent *event, int x, int y);
    void lineRelease(int x, int y);
    void finishLine(int x, int y);
    TOverlayMark linePathMark() const;
    void moveLinePointDrag(const QPoint &mouse);
    void dropLinePoint(int x, int y);
    void deleteLinePoint();
    void drawLegRubberBand(const QPoint &mouse);
    TOverlayMark legRubberMark(const QPoint &mouse) const;
    // The marks of a drag under way survive the backing drawn anew.
    void restoreDragMarks();
    void releaseLeg(int x, int y);
    void releasePoint(int x, int y);
    double clickDistance() const;

    // The screen transform of the output layer follows the view.
    void updateScreenGeometry();
    // The marks of the selection as a full paint shows them.
    void rebuildMarks();
    TOverlayMark printWindowMark(bool handles, int left, int top, int right, int bottom) const;
    TOverlayMark vertexMark(int x, int y, bool selected) const;
    QPointF pixelToMap(double x, double y) const;
    void addPixelLine(TOverlayMark &mark, double x1, double y1, double x2, double y2) const;
    void addPixelSquare(TOverlayMark &mark, int x, int y, int half) const;
    // The window pixel of line point n of the line object; false when there is none.
    bool linePointPx(qint32 lineId, int n, QPoint &at) const;

    TMapOverlay overlay;
    // A paint was skipped or drawn without the overprint: the next one draws the backing anew.
    bool staleBacking = false;
    bool rebuildingMarks = false;
    TMapPopupMenus *popupMenus = nullptr;
    bool printWindowCursor = false;
};

// The map window; nullptr while there is none.
extern TMapForm *MapForm;
