#pragma once
// The two text devices of the output layer and their shared channel: the internal HP-GL
// plotter driver, which sends its commands to the plotter port (LPT1, COM1, COM2) or appends
// them without line ends to a ".TXP" file, and the DXF export, one group code or value a line
// (CR LF). Text goes out in the 8-bit code page; plotter commands are device bytes as they are.
//
// One output file is open at a time; it stays open across the items of one sheet. When the file
// cannot be created or written, the output ends: the file is closed at once, the rest of the
// drawing goes nowhere, the user is told once, and the item functions below return the layer to
// the screen and answer false. A file that fails is never reported as written.
//
// The plotter synchronises at the plotter adjust point (point 620 of the stage) or, with
// "plotter adjust with pen", at registration cross 1 (point 621): the pen-moving dialog, which
// the ui installs, lets the user bring the pen onto it before anything is drawn.

#include "maps/OutputLayer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>

class THpglDevice : public TOutputDevice
{
public:
    bool Begin(int mode) override;
    void PlotterCommand(const QByteArray &command) override;
    void PlotterText(const QString &text, double charSize) override;
};

class TDxfDevice : public TOutputDevice
{
public:
    void DxfPolylineBegin(double symbol, double x, double y) override;
    void DxfSegment(double symbol, double x1, double y1, double x2, double y2) override;
    void DxfPolylineEnd() override;
    void DxfText(const QString &text, double symbol, double x, double y, double angle) override;
    void DxfInsert(double symbol, double x, double y, double angle) override;
};

// Installs the plotter and DXF devices of this module in the layer (done by every function
// below that starts an output; tests that reset the layer call it again).
void InstallTextOutputDevices();
// No file open, the init command not yet sent, no pen offset, no failure (for tests).
void ResetPlotterOutput();

// ---- Output channel

// Plotter: to the port, or appended to the open file and flushed. DXF: one line of the open
// file. Nothing on other devices or when no file is open.
void WriteOutputText(const QByteArray &bytes);
void WriteOutputText(const QString &text);
// Opens the plotter port or the output file (the plotter file: the definition's external driver
// name inside the export folder when it is set; else `name`; an empty name is asked for with a
// save dialog). False when no file could be chosen or created.
bool OpenOutput(const QString &name);
void CloseOutput();
// True once the output file failed since it was opened.
bool OutputFileFailed();
// The file name in use, or last used.
QString OutputFileName();

// ---- Plotter

void PlotterInit();
void PlotterStart();
// Point 620 + n of the current stage (n 0 the adjust point, 1..10 the registration crosses).
bool FindRegistrationCross(int n, double &x, double &y);
// `which` 1: registration cross 1, else the pen position. False with a message when outside.
bool CheckPointInPrintWindow(int which, double x, double y);
// A relative pen move outside the position bookkeeping (mm).
void PlotterRawMove(double dx, double dy);
// On the printer a line on its canvas in plotter steps, elsewhere PlotterRawMove.
void RawDeviceMove(double dx, double dy);
// The pen moved away, pen 0, the done command, pen up, the channel closed.
void EndPlotterOutput();
// Registration crosses 1..count of `size` mm on the plotter or the printer, the printer's
// output shifted by (dx, dy) mm.
void DrawRegistrationCrosses(int count, double size, double dx, double dy);
// The main window's command: controls stored where the user brings the plotter pen.
void TakeCoordinatesByPlotter();
// The stroke-font text from the current point, characters PlotterCharSize wide.
void PlotterText(const QString &text);
void PlotterStroke(int code);
// The stroke codes of a character 32..92; empty for any other.
QByteArray StrokeGlyph(QChar c);

// The pen-moving dialog, installed by the ui: `offsetOnly` collects an offset without moving
// the device, `takeCoordinates` stores controls at the pen. X and Y receive the position the
// dialog reached; true when it was closed with OK. Without a dialog it counts as cancelled.
using TPlotterMoveDialog
    = std::function<bool(bool offsetOnly, bool takeCoordinates, double &x, double &y)>;
void SetPlotterMoveDialog(TPlotterMoveDialog dialog);
bool ShowPlotterMoveDialog(bool offsetOnly, bool takeCoordinates, double &x, double &y);

// ---- DXF

void DxfText(const QString &text, double symbol, double x, double y, double angle);
void DxfVertex(double symbol, double x, double y);
void DxfPolylineBegin(double symbol, double x, double y);
void DxfSeqEnd();
void DxfSegment(double symbol, double x1, double y1, double x2, double y2);

// ---- One print item on the plotter or into a DXF file
// `first`: not all items on one sheet, or the first item; `last`: not all on one sheet, or the
// last item. `draw` draws the item through the layer. Both end with the layer on the screen and
// answer false when nothing (more) could be output.

// Plots the item; after the last item the plotter is ended and the item may be plotted again
// (asked with "plotter adjust with pen", else at once, ended by cancelling the pen dialog).
bool PlotterPrintItem(const std::function<void()> &draw, bool first, bool last);
// The file of one item when every item goes into a file of its own: the item's name in the
// export folder, its slashes made underscores.
QString DxfItemFileName(const QString &itemName);
// Exports the item into `fileName` (empty: asked for); the first item writes the header, the last
// the trailer and closes the file.
bool DxfPrintItem(
    const QString &fileName, const std::function<void()> &draw, bool first, bool last);
