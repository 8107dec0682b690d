#pragma once
// What the pen-moving dialog does, without its window: a step moves the device and the shown
// position, the registration crosses are drawn for checking, and a control is stored where the
// pen stands. The dialog's Up and Down move the device along its x axis and change the position's
// Y, Right and Left the other way round, as the paper lies turned under the plotter.

#include <QtCore/QString>
#include <array>

// The step lengths of Small, Middle and Large in mm; kept while the program runs, not saved.
extern std::array<double, 3> PenMoveSteps;
void ResetPenMoveSteps();

enum TPenStepDirection { psUp, psDown, psRight, psLeft };

struct TPlotterMoveState
{
    bool OffsetOnly = false; // only an offset is collected; the device does not move
    bool TakeCoordinates = false;
    double X = 0;
    double Y = 0;
    double CrossSize = 4; // of the next registration crosses drawn
};

// The dialog's state as it opens: in take-coordinates mode at registration cross 1 of the
// current stage when it exists.
TPlotterMoveState OpenPlotterMove(bool offsetOnly, bool takeCoordinates);
// One step of `length` mm.
void MovePlotterPen(TPlotterMoveState &state, TPenStepDirection direction, double length);
// "[" X "," Y "]", each with 2 decimals in at least 5 characters.
QString PlotterPositionText(double x, double y);
// The registration crosses of the stage, shifted by the position; the next ones come larger.
void DrawPlotterMoveCrosses(TPlotterMoveState &state);

enum TSetControlResult { scIgnored, scAdded, scOverwritten, scKept };
// Stores the point numbered by `codeText` at the position: a new point is added, an existing one
// moved there when the user confirms. A number that is no point of the kinds taken is ignored.
TSetControlResult SetControlAtPen(const QString &codeText, double x, double y);
