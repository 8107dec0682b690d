#pragma once
// Courses on maps: the print list of the print selection (courses "<name>@", classes with their
// teams, legs and map parts, control groups, single controls, all controls) put out entry by
// entry on the plotter, into DXF or BMP files or on the printer, with the map print dialog's
// settings kept in the event settings.
//
// A run expands the list into the maps it prints first (a course's legs, a class's teams or a
// team's legs), so the first and last map of a run are known before anything is drawn: with all
// items on one sheet they share one file or one sheet. One run at a time: a run asked for while
// one is busy (the abort dialog lets events through) is refused.
//
// File names made from entries are kept inside their folder: every character a file name cannot
// hold becomes "-", and a map of an entry that gives several maps carries its team, leg and part
// in the name, so no map overwrites another.

#include "common/SubUtil.h"
#include "maps/PrintOutput.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

// The print context read while a map is drawn: the map part of a class entry (0 the whole
// course) and the team of a class entry (0 when the class has at most one).
extern int32_t CurrentPart;
extern int32_t CurrentTeam;

// ---- Settings of the map print dialog (event settings)

double PrintZoomSetting();
void SetPrintZoomSetting(double zoom);
int BitmapDpiSetting();
void SetBitmapDpiSetting(int dpi);
bool PrintTemplateSetting();
void SetPrintTemplateSetting(bool on);
// The template's extent on the sheet, written by "To bitmap size".
TRealRect TemplateRectSetting();
void SetTemplateRectSetting(const TRealRect &rect);

// The current stage's map scale in thousands (15 for 1:15 000).
double StageMapScale();
// The zoom for a chosen print scale: false when the scale is not a positive number or the zoom
// falls outside 0.1..100.
bool ZoomForScale(double mapScale, int printScale, double &zoom);
// The print scale shown for a zoom (map scale x 1000 / zoom, whole).
int ScaleForZoom(double mapScale, double zoom);

// ---- Sheets

// Everything printed lies on the map sheet: a print window higher or wider than the sheet holds
// nothing more and would be tiled into millions of pages.
bool PrintWindowFitsMapSheet(double width, double height);
// Says in a box that the print window is too large.
void SayPrintWindowTooLarge();

// Sheets across and down for a print window of width x height paper mm on pages of
// pageWidth x pageHeight mm overlapping by overlapX and overlapY mm.
void CountPrintSheets(double width, double height, double pageWidth, double pageHeight,
    double overlapX, double overlapY, int &columns, int &rows);

// The dialog's layout for the print window at `zoom`: the sheets, the area they cover on the map
// (centred on the window) and the rectangle that holds the window, the sheets and the template.
struct TSheetLayout
{
    int Columns = 1;
    int Rows = 1;
    TRealRect Sheets;
    TRealRect Bounds;
};
TSheetLayout ComputeSheetLayout(const TRealRect &window, const TRealRect *templateRect, double zoom,
    double pageWidth, double pageHeight, double overlapX, double overlapY);

// Kilobytes of a bitmap of the print window at `dpi` and `zoom` with `bits` per pixel.
int BitmapSizeKB(const TRealRect &window, double zoom, int dpi, int bits);
// Bits per pixel of the bitmaps that a BMP export writes.
int OutputBitmapBitCount();

// ---- The print list

enum TMapPrintKind : int {
    mpAllControls = 1,
    mpGroup = 2,
    mpCourse = 3,
    mpControl = 4,
};

// One map of a run.
struct TMapPrintItem
{
    int Entry = 0; // 1-based index of its entry in the list
    TMapPrintKind Kind = mpAllControls;
    int Number = 0; // the group or control number
    QString Name; // the course or class name
    bool ByCourse = false; // a course entry ("@")
    bool Forked = false;
    int Team = 0; // the order in class that finds the variant (0 none)
    int Leg = 1;
    int Part = 0;
    int ShownTeam = 0; // CurrentTeam while it is drawn
    // The entry's file stem and, for an entry that gives several maps, this map's suffix.
    QString FileStem;
    QString FileSuffix;
};

// Teams and legs of a class for printing: teams only when its course has variants, legs of the
// relay or of its course, at least 1.
void GetCoursePrintCounts(const QString &className, int &teams, int &legs);

// The maps of a print list in order; a "Control " entry whose point is gone gives none.
QList<TMapPrintItem> ExpandPrintList(const QStringList &entries);

// The file stem of entry `index` (1-based): an entry longer than 8 characters shortened to its
// first 4 + "_" + index, then every character a file name cannot hold made "-".
QString PrintEntryFileStem(const QString &entry, int index);
// `fileName` with the map's suffix put before its extension.
QString WithItemSuffix(const QString &fileName, const QString &suffix);

// The courses of the list that the print window leaves out in part, each as "name: points"
// (the numbers of the points whose circle does not lie wholly inside it); empty when every
// course fits or no print window is set.
QStringList CoursesCutByPrintWindow(const QStringList &entries);
// Says in a box which courses the print window cuts, before a preview or a print.
void WarnIfPrintWindowCutsCourses(const QStringList &entries);

// ---- A run

struct TMapPrintOptions
{
    int Columns = 1;
    int Rows = 1;
    bool OneSheet = false;
    bool PrintTemplate = false;
    int OutputKind = 3; // the print output kind: 1 plotter, 2 DXF, 3 printer, 4 BMP
    int Dpi = 150;
    double Zoom = 1.0;
    // The printer (kind 3) and the sheets chosen in its print dialog.
    TPrintSheetJobs *Printer = nullptr;
    TSheetRange Range;
    // Aborts the printer's current job when Abort is pressed.
    std::function<void()> AbortPrinterJob;
};

// Puts the list out; false when the run did not start (busy, nothing to print, file choice or
// bitmap refused) or was aborted.
bool PrintItemList(const QStringList &entries, const TMapPrintOptions &options);
// True while a run is going.
bool MapPrintBusy();
// Lets events through between maps so that the abort dialog can be pressed; tests replace it.
void SetMapPrintEventHook(std::function<void()> hook);
// The file names written by the last DXF or BMP run (for tests and the final message).
QStringList LastPrintedFiles();
// Draws every map of the list, one over the other, on the device of the output type the
// caller's run has set (the preview's page); nothing while a print run is going.
void DrawPrintListOnPage(const QStringList &entries);

// ---- The abort dialog

// The window, installed by the ui; Show and Close only show and hide it, the state is here.
class TPrintAbortUi
{
public:
    virtual ~TPrintAbortUi() = default;
    virtual void Show() = 0;
    virtual void Close() = 0;
};
void SetPrintAbortUi(TPrintAbortUi *ui);
// Aborts the printer's current job; set by the run that prints (PrintItemList sets it).
void SetPrinterJobAbort(std::function<void()> abort);

void ShowPrintAbortDialog(bool printerJob);
void AbortPrinting();
void ClosePrintAbortDialog();
bool PrintAbortDialogOpen();
