#pragma once
// The output layer: everything the course setting draws in map millimetres (x to the right, y
// upwards on the 600 mm sheet) goes through these calls, which turn it into the actions of the
// current device: the map window, an HP-GL plotter, a DXF file, a printer, an output bitmap or
// the print preview. Every device but the screen is clipped to the print window.
//
// The layer has one global state, so one drawing runs at a time: a print, export or preview run
// holds TOutputRun for its whole length, and the map window and the preview draw nothing while
// another run holds it (their repaints can arrive while the plotter waits). The devices are
// installed by their owners (the map window, the print loop, the preview); the layer only calls
// them, and a type without a device keeps its bookkeeping but sends nothing.

#include "common/SubUtil.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QPainter;

struct TOverlayMark;

enum TPrintOutputType : int16_t {
    otScreen = 1,
    otPlotter = 2,
    otDxf = 3,
    otPrinter = 4,
    otBmp = 5,
    otPreview = 6,
};

// Pen and font of a canvas device. Colours are 0x00BBGGRR; sizes are device pixels, the font
// size a point size as the device takes it. An empty font name is the device's default.
struct TCanvasStyle
{
    uint32_t PenColour = 0;
    int PenWidth = 1;
    QString FontName;
    uint32_t FontColour = 0;
    int FontSize = 0;
};

// One output device. Canvas devices (screen, printer, bitmap, preview) take device pixels; the
// plotter takes HP-GL commands; the DXF file takes map millimetres. A device implements the
// calls of its kind and leaves the others alone.
class TOutputDevice
{
public:
    virtual ~TOutputDevice();

    // Opens the device for a drawing (mode 0 normal, 1 taking coordinates with the plotter);
    // false when it cannot start, and nothing is drawn.
    virtual bool Begin(int mode);
    // Ends a document that Begin started on its own (the registration crosses on the printer).
    virtual void End();

    virtual void SetStyle(const TCanvasStyle &style);
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    // Counter-clockwise as seen, from the ray through `start` to the ray through `end`, on the
    // ellipse in `box`; equal rays make a full circle.
    virtual void Arc(const QRect &box, QPoint start, QPoint end);
    // The text's bottom-left corner at (x, y).
    virtual void TextOut(int x, int y, const QString &text);
    // Pixels per inch at which the device turns a font's point size into pixels.
    virtual int FontPixelsPerInch() const;
    // The painter of a canvas device, for drawings made by other means (the description boxes
    // on a printed map); nullptr when the device has none.
    virtual QPainter *Painter();

    virtual void PlotterCommand(const QByteArray &command);
    // The stroke-font text from the pen's position, characters `charSize` mm wide.
    virtual void PlotterText(const QString &text, double charSize);

    virtual void DxfPolylineBegin(double symbol, double x, double y);
    virtual void DxfSegment(double symbol, double x1, double y1, double x2, double y2);
    virtual void DxfPolylineEnd();
    virtual void DxfText(const QString &text, double symbol, double x, double y, double angle);
    // One insertion of the block `symbol` at (x, y), turned by `angle` degrees.
    virtual void DxfInsert(double symbol, double x, double y, double angle);
};

// What the screen transform takes from the map view: filled by the map window before it draws.
struct TScreenGeometry
{
    double MmPerPixel = 25.4 / 180;
    double Zoom = 1.0;
    int ScrollX = 0;
    int ScrollY = 0;
};

// The layer's state (one instance, OutputLayer()).
struct TOutputLayerState
{
    int16_t OutputType = otScreen;
    TOutputDevice *Devices[7] = {}; // by TPrintOutputType; [0] unused
    TOutputDevice *OutputCanvas = nullptr; // the canvas the last style went to
    TCanvasStyle CanvasStyle; // the last style set on a canvas
    TScreenGeometry Screen;
    TRealRect ClipRect;
    double PrintZoom = 1.0;
    double OutputOffsetX = 0;
    double OutputOffsetY = 0;
    double PrinterMMPerDotX = 25.4 / 600;
    double PrinterMMPerDotY = 25.4 / 600;
    double BitmapMMPerPixelX = 25.4 / 300;
    double BitmapMMPerPixelY = 25.4 / 300;
    double PreviewMMPerPixelX = 25.4 / 96;
    double PreviewMMPerPixelY = 25.4 / 96;
    double CurrentPointX = 0;
    double CurrentPointY = 0;
    bool InsideWindow = true;
    bool PenDownRequested = false;
    bool DevicePenIsDown = false;
    int32_t PlotterPosX = 0;
    int32_t PlotterPosY = 0;
    double LastPlotX = 0;
    double LastPlotY = 0;
    int16_t CurrentPen = 0;
    double PlotterCharSize = 0;
    int16_t DxfPolylineMode = 0;
    bool DxfPolylineOpen = false;
    bool OutputFileOpen = false;
    bool PrintAborted = false;
    bool TemplateAvailable = false;
    double DxfStartSymbol = 601.0;
    double DxfControlSymbol = 602.0;
    double DxfFinishSymbol = 604.0;
    bool RunActive = false;
    TOverlayMark *OverlayCapture = nullptr; // screen lines go here while a mark is made
};

TOutputLayerState &OutputLayer();
// A fresh state with no devices (for tests).
void ResetOutputLayer();

// The device of an output type; nullptr removes it. The owner removes it before it goes away.
void InstallOutputDevice(int type, TOutputDevice *device);

inline constexpr double MapSheetMM = 600.0;
// The colour of the course overprint in the map window and of the shown courses on a bitmap.
inline constexpr uint32_t MapOverprintColour = 0xFF00FF;
// The screen's pixels per inch for the printer's font sizes.
inline constexpr int ScreenPixelsPerInch = 96;

// Rounds to the nearest whole number, a half to the even neighbour; clamped to the int range.
int RoundEven(double value);

// ---- Transforms: map mm to device pixels
int ScreenX(double x);
int ScreenY(double y);
int PrinterX(double x);
int PrinterY(double y);
int BitmapX(double x);
int BitmapY(double y);
int PreviewX(double x);
int PreviewY(double y);
// The device point of the current output type (the screen's for plotter and DXF).
QPoint DevicePoint(double x, double y);

// ---- Clipping to ClipRect
// 0 inside, the edges included; otherwise where the point lies: 1 above, 2 right, 3 below,
// 4 left, 5 above right, 6 below right, 7 below left, 8 above left.
int ClipRegionCode(double x, double y);
// The map area that can show on the current device: the print window, or on the screen what
// any window of the view can show at its zoom and scroll (a margin past the largest window).
TRealRect DrawnArea();
// Clips the segment from the current point to (x, y). `kind`: 0 both inside, 1 entering,
// 2 leaving, -2 crossing, -1 nothing inside; the entry and exit points as they apply.
bool ClipSegment(
    double x, double y, int &kind, double &entryX, double &entryY, double &exitX, double &exitY);

// ---- Drawing operations
bool IsOutputAborted();
void SetDrawStyle(uint32_t colour, double penWidth, double fontHeight);
void SetScreenPenWidth(double width);
void PenDown();
void PenUp();
void DevicePenDown();
void DevicePenUp();
void SetCurrentPoint(double x, double y);
void GoTo(double x, double y);
void GoRel(double dx, double dy);
void PlotTo(double x, double y);
void DrawDot();
void DrawArc(bool fullCircle, double cx, double cy, double r, double a1, double a2);
void DrawCircle(uint16_t gapMask, double diameter);
void OutText(const QString &text);
void SelectPen(int n);
// A block insertion in DXF output; nothing on other devices or outside the print window.
void DxfInsert(double symbol, double x, double y, double angle);
void SetPlotterCharSize(double width, double height);
void SetPlotterCharHeight(double height);
void SetPreviewGeometry(double offsetX, double offsetY, double mmPerPixelX, double mmPerPixelY);
void ResetOutputState();
bool BeginOutput(int mode);
void ReturnToScreenOutput();

// Waits while the plotter works, letting the program run; tests replace it.
void SetOutputWaitHook(std::function<void(double seconds)> hook);

// One print, export or preview run: sets the output type and holds the layer until it ends,
// when the output returns to the screen. A run that starts while another holds the layer does
// not start (Started() false) and changes nothing.
class TOutputRun
{
public:
    explicit TOutputRun(int type);
    ~TOutputRun();
    TOutputRun(const TOutputRun &) = delete;
    TOutputRun &operator=(const TOutputRun &) = delete;
    bool Started() const { return started; }

private:
    bool started = false;
};

// True while a run holds the layer: the map window then paints nothing of its own.
bool OutputRunActive();
// Calls `fn` once when the run that holds the layer ends (at once when none does): a window
// whose repaint was held back repaints then.
void CallAfterOutputRun(std::function<void()> fn);
