#pragma once
// The open event's life cycle behind the main window: which names may be used, opening (with
// the upgrades of data written by older versions and the repair of broken class and course
// numbering), closing, saving and creating an event. No window is involved: what the window
// adds (caption, map window, menus) comes through the virtual hooks.
//
// The working files stay until the event was saved or deliberately dropped: when a save fails
// they are kept, so the next start offers to recover them.

#include "app/MyMainForm.h"
#include "data/Def_Zav.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// The data version the program writes.
inline constexpr int CurrentDataVersion = 1190;

// ---- The upgrades, each on the open event's working files (own record files, kinds 2..8)

// Every control without a stage set gets its own stage; every class without one, stage 1.
void UpgradeStageSets();
// Every record of kinds 2, 3, 4, 6, 5, 7, 8 gets its position (from 1) as its id.
void UpgradeRecordIds();
// The eight description codes of every control pass through ConvertOldSymbolCode.
void UpgradeDescriptionCodes();
// Every class gets the names of its six report formats.
void UpgradeClassReportNames();
// Applies to EventSettingsBuf and the working files the upgrades that `dataVersion` needs.
void UpgradeEventData(int dataVersion);

// ---- The repairs: ids that are not the record positions

// The 1-based position of the first record of `kind` whose id differs from it, and the
// record's name; 0 when the numbering is sound. Starts after position `from`.
int FindBrokenRecordId(TRecordKind kind, int from, QString &name);
// Every record of `kind` gets its position as its id. For classes each record is logged to
// `log` (opened for appending) after a date line.
void RenumberRecordIds(TRecordKind kind, const QString &log);
// The check and repair of classes, then of courses, asking the user.
void CheckRecordIds();

// The file name of the repair log in the settings folder.
QString ErrDataLogName();

// ---- Network mode: the shared tables are re-read so that what other computers wrote shows

class TDbTable;

// Re-reads the buffers of the table of `tick` (1..7: CLUB, PERSON, RUN, SPLIT, PUNCH, FINISH,
// TEAM) and moves `tick` on, from 7 back to 1. A speaker client needs only runs, split times
// and punches. Returns the table of the tick, nullptr when the tick skips it.
TDbTable *RefreshTablesTick(int &tick, bool speakerClient);

// ---- Timed exports: every period a text export of all classes' results, with the split
// times at one control position, for a results board to pick up

// The result export of the reports the timed exports write through; start-up installs it.
class TTimedExportTarget
{
public:
    virtual ~TTimedExportTarget() = default;
    // The file the text-file output mode (3) writes.
    virtual void ReportFileName(const QString &fileName) = 0;
    // Writes the export of `mode` with the split times at `splitPosition` (0: the stage or
    // total result instead); without a class list, of all classes.
    virtual void ExportResultsCzech(int mode, int splitPosition, const QStringList *classes) = 0;
};
// nullptr removes it; the target stays owned by the caller.
void SetTimedExportTarget(TTimedExportTarget *target);

// "report" + the split position + ".txt" in the export folder: the program folder is read-only
// on Linux.
QString TimedExportFileName(int splitPosition);
// One run of a timed export: the text-file export with the split times at `splitPosition`.
// False when no export is installed.
bool RunTimedExport(int splitPosition);

// ---- The map window's template view, as the frame drives it

// The scanned map picture of the current stage in the map window, and the view onto it.
// Places on the sheet are map millimetres with y upwards; the picture's corner is its
// bottom-left, as the event settings keep it (MapCornerX, MapCornerY).
class TMapTemplateView
{
public:
    virtual ~TMapTemplateView() = default;
    // The full name of the picture shown; empty when none.
    virtual QString PictureFileName() const = 0;
    // Loads the picture with its corner at the place given, or centred on the sheet; false
    // when the file cannot be read.
    virtual bool LoadBitmapFile(
        const QString &name, bool centred, double zoom, double cornerX, double cornerY)
        = 0;
    // Places the picture already loaded with its corner there.
    virtual void SetPicturePosition(double cornerX, double cornerY) = 0;
    // Where the picture's corner lies, once loaded.
    virtual double PictureCornerX() const = 0;
    virtual double PictureCornerY() const = 0;
    virtual void ClearPicture() = 0;
    virtual void SetDimmed(bool on) = 0;
    // Off while the event files open or the picture changes.
    virtual void SetPainting(bool on) = 0;
    // The zoom, then the stored scroll positions or, without keepView, a view centred on the
    // sheet.
    virtual void RestoreView(int scrollX, int scrollY, double zoom, bool keepView) = 0;
    virtual double Zoom() const = 0;
    // The zoom at which the whole sheet fits the window.
    virtual double FitZoom() const = 0;
    // Zooms keeping the centre of the view.
    virtual void SetZoom(double factor) = 0;
    // The user places the enlarged view with a frame that follows the mouse.
    virtual void BeginZoomFrame(double factor) = 0;
    virtual void ClearSelection() = 0;
    virtual void Redraw() = 0;

    // The view commands of the main window; a view without them does nothing.
    // Scroll positions in window pixels from the sheet's top-left corner.
    virtual int ScrollX() const { return 0; }
    virtual int ScrollY() const { return 0; }
    // The scroll positions that centre the sheet at the present zoom.
    virtual int CentredScrollX() const { return 0; }
    virtual int CentredScrollY() const { return 0; }
    // The whole picture in the window.
    virtual void ZoomEntire() { }
    // Back to the view before the last zoom change.
    virtual void UndoView() { }
    // Map point (x, y) mm at the window centre at that zoom.
    virtual void CenterOn(double /*zoom*/, double /*x*/, double /*y*/) { }
    // The picture's name and resolution for the main window's caption.
    virtual QString PictureCaption() const { return QString(); }
    // Map positions of the window's top-left (x0, y0) and bottom-right (x1, y1) pixels; false
    // when the view has no window to measure.
    virtual bool ViewCorners(
        double & /*x0*/, double & /*y0*/, double & /*x1*/, double & /*y1*/) const
    {
        return false;
    }
    // The print window has been set anew: the map shows it selected.
    virtual void SelectPrintWindow() { }
};

// ---- The print window: the rectangle of the map sheet that maps are printed from

struct TPrintWindowRect
{
    double Left = 0; // mm, y upwards: top above bottom
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// The print window that an answer of the print-window question sets, from the map positions of
// the map window's top-left (x0, y0) and bottom-right (x1, y1) pixels. Answer 1: the view less
// a tenth of its width and of its height on each side; answer 2: the printer's page
// (GetpPrinterSizeMM) around the centre of the view. False for any other answer (3: the
// dialog has set the rectangle itself; 0: cancelled).
bool PrintWindowForAnswer(
    int answer, double x0, double y0, double x1, double y1, TPrintWindowRect &rect);

// The runs table back on its primary index, as opening another event expects it.
void ResetRunTableIndex();

// The data hooks of the main window, without the window.
class TMainData : public TMyMainForm
{
public:
    bool TestDataFileName(const QString &name) override;
    bool CanIInitData(const QString &name) override;
    QString GetMainTempFileExt() override;
    bool InitData() override;
    void DoneData(bool saveOld) override;
    bool SaveData(const QString &name) override;
    bool NewData(const QString &name, bool saveOld) override;

    // Whether the window may close: the save question, and for an event that has no name yet
    // the choice of one; cancelling either keeps the window open.
    bool FormCloseQuery();

    // Makes `stage` current; `initial` right after the event was opened. A stage beyond the
    // event's number of stages is refused with a warning and changes nothing.
    virtual bool SwitchStage(int stage, bool initial);
    // Loads the current stage's map template into the map view: the name, else the name's
    // file in the maps folder, else a picture named like the event in the maps folder, the
    // data folder or the event's own folder. The stage keeps what was loaded (or no name when
    // nothing was); true when a picture was loaded.
    bool LoadMapTemplate(const QString &name, bool keepView, bool dimmed);
    // The event file and its backup change places: the open event is closed (saved without
    // making a backup), the backup opens, and the event file as it was becomes the backup.
    // False, with the error shown, when a file could not be renamed or the backup is refused;
    // both files are then back under their names and the event open again as it was. An event
    // that cannot be saved stays open and nothing is renamed.
    bool ReadDataFromBackup();
    // Shows the recent events in the File menu.
    virtual void BuildRecentFilesMenu() { }
    // Checks the View menu's zoom item of `factor`.
    virtual void CheckZoomMenu(double) { }
    virtual void ApplyMenuCaptions() { }
    virtual void UpdateMapToggles() { }

    // The map window's template view; nullptr while there is no map window.
    TMapTemplateView *MapView = nullptr;

protected:
    // The map window's part; nothing while it does not exist.
    virtual void SetMapDrawing(bool on);
    // The current stage keeps the view's zoom and scroll positions.
    virtual void StoreMapView();
    // Every stage's view centred on the sheet (a new event).
    virtual void CenterMapViews();
    // "Entire map" works only while a picture is shown.
    virtual void EnableEntireMap(bool) { }
    // The course-setting bar takes the current stage's courses and the event settings.
    virtual void RefreshCourseBar(bool) { }
};
