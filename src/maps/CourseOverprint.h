#pragma once
// The course overprint of the current stage, drawn in map millimetres through the output layer,
// so the same strokes reach the map window, the plotter, a DXF file, a printer, a bitmap and the
// preview: the symbols of the map points, the controls with their numbers beside the circle, the
// legs between them, the map of all controls and the map of one control group.
//
// Points are read from the record store by number in the current stage; a point that is missing
// (or, for courses, starts and finishes, lies at 0, 0) is left out without a message. The module
// keeps a little state between calls (the last course point, the label quadrants), so it draws
// one thing at a time on the GUI thread.

#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <functional>

// The last course point drawn; the next leg starts there.
extern double LastPointX;
extern double LastPointY;
// Label quadrants 1 upper right, 2 upper left, 3 lower left, 4 lower right (index 0..3) taken
// by a leg of the control being labelled; all false outside a label.
extern std::array<bool, 4> LabelQuadrantBlocked;
// The branch section being drawn is a hard leg: legs are drawn twice as wide.
extern bool ThickSection;
// The branch of the course being drawn, 1 for a course without forks.
extern int32_t CurrentBranch;

// The module state as at program start (for tests).
void ResetOverprintState();

// The plotter's end of output, installed by the plotter module; the map of all controls and of
// a control group call it when they started the output themselves. Empty removes it.
void SetEndPlotterOutputHook(std::function<void()> hook);

// ---- Symbols at a point (map mm)

// A start or map exchange pointing at the point `nextNumber` (0: none); with `showLabel` its
// number is written on the screen when codes are shown. Becomes the last point.
void DrawStartSymbol(int number, int nextNumber, bool showLabel);
// One finish, or every finish 21..30 for number 0; the label is the number - 20.
void DrawFinishSymbol(int number, bool showLabel);
void DrawRefreshmentSymbol(double x, double y);
void DrawFirstAidSymbol(double x, double y);
// A cross of `size` mm; the label is written on the screen when codes are shown.
void DrawRegistrationCross(const QString &label, double x, double y, double size);
void DrawPlotterAdjustMark(double x, double y);
// Two arcs turned to `angle` (radians) either side of the point.
void DrawCrossingSymbol(double x, double y, double angle);
// A 2 mm square drawn 0.25 mm wide at the scale of the device drawn on.
void DrawSmallSquare(double x, double y);
// The outline of a description box from corner point 605 or 606 (screen only).
void DrawDescriptionCorner(int number);
// The text at point 601, when the stage has it.
void DrawMapTitle(const QString &text);

// ---- Controls

// Label modes of DrawLabelledControl.
enum TLabelMode : int {
    lmNormal = 0,
    lmInGroup = 2, // the number in square brackets
    lmFreeOrder = 4, // the code in place of the number
};

// The circle of the control `code` with its label. `labelNumber` below 1 writes no number (0
// draws nothing at all); `position` is the control's position in the work course, whose legs
// keep the label off them when `inCourse` is 1 and no offset is stored; `dxs`, `dys` are the
// stored label offsets in tenths of a mm (both 0: placed automatically).
void DrawLabelledControl(int code, int labelNumber, int position, double diameter, int32_t inCourse,
    double dxs, double dys, int mode);
void DrawControlCircle(int code, int labelNumber, int position, double diameter, int32_t inCourse,
    double dxs, double dys);
// The text written beside a control (without its place).
QString ControlLabelText(int code, int labelNumber, int32_t inCourse, int points, int mode);
// The quadrant 1..4 of the label of the control at `position` of the work course.
int LabelQuadrant(int code, int position, int32_t inCourse, double dxs, double dys);

// ---- Legs

// The leg from `LastPointX`, `LastPointY` to the point `to`, left open by the circles (of
// diameters d1, d2) and the connect distance at both ends. `byCodes` false: from and to are
// positions of the work course.
void DrawLegLine(bool byCodes, int from, int to, double d1, double d2);
// The crossing symbol at the middle of the leg, turned along it, and no line.
void DrawLegCrossing(bool byCodes, int from, int to);
// One leg by its route kind: 0 a line, -2 a mandatory crossing, 1..1000 that line object cut at
// the two controls, anything else nothing.
void DrawLeg(int fromCode, int toCode, int16_t routeKind, uint32_t colour);

// ---- Single points and maps

// One point of the current stage with the symbol of its number; `single` takes the sizes of
// single controls, else those of courses. `inverted` draws a transient mark: the map window
// captures such a drawing as an overlay mark, the canvas itself has no inverting pen.
void DrawControlPoint(int32_t number, bool single, uint32_t colour, bool inverted);
// A control of a course with its label; any other point as DrawControlPoint.
void DrawCourseControl(int code, int labelNumber, int position, double diameter, int32_t inCourse,
    double dxs, double dys, uint32_t colour);
// Every start and map exchange of the stage, each with its label.
void DrawAllStarts();
// Every point of the current stage. With `begin` the output is started (and ended) here; false
// when it could not start. `stage` is the stage the map window shows: a control shared with it
// is left to that stage's drawing unless it lies only in background stages.
bool DrawAllControls(bool begin, uint32_t colour, int stage);
// The controls of one control group, in the course colour, with their numbers.
bool DrawControlGroup(int group, bool begin);
// All line objects and the special points (refreshments, first aid, crossings, registration
// crosses, the plotter adjust point, texts, description corners).
void DrawMapObjects(uint32_t colour, bool includeUndrawn);

// ---- Labels of a branch of a forked course

// While one branch of a forked course is drawn, a control's label keeps clear of that branch's
// own legs: the source gives the codes before and after a course position in the branch (0:
// none). Such a label follows no free-order rule, whatever course the work course holds. Empty
// (the default): the neighbours come from the work course.
using TLabelNeighbourSource = std::function<void(int position, int &previous, int &next)>;
void SetLabelNeighbourSource(TLabelNeighbourSource source);
// SetDrawStyle, also taking the font height that labels are measured with.
void SetOverprintStyle(uint32_t colour, double penWidth, double fontHeight);
