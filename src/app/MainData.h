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

// "report" + the split position + ".txt" in the export folder. The program folder, where the
// Windows program wrote it, is read-only on Linux.
QString TimedExportFileName(int splitPosition);
// One run of a timed export: the text-file export with the split times at `splitPosition`.
// False when no export is installed.
bool RunTimedExport(int splitPosition);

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

    // The stage switch: the base sets the current stage and the caption.
    virtual void SwitchStage(int stage, bool force);
    virtual void BuildRecentFilesMenu() { }

protected:
    // The map window's part; nothing while it does not exist.
    virtual void SetMapDrawing(bool) { }
    virtual void StoreMapView() { }
    virtual void CenterMapViews() { }
};
