/*
 * Opens an event by unpacking its file into working files, upgrading and repairing the records
 * there, and building the indexes before the current stage is shown. The working files carry the
 * event while it is open; saving packs them into the event file again, and closing deletes them
 * unless the save failed or the program runs in network mode. Upgrades and repairs rewrite raw
 * record bytes under the record store, so they run before the indexes are built. CurrentEventName,
 * CurrentStage, DataOpen and the event settings buffer are shared by nearly all steps, which makes
 * the order of calls matter. The rest serves the map picture of each stage, the print window, the
 * periodic table refresh and the timed export.
 */
#include "app/MainData.h"

#include "app/MyApp.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "courses/SymbolCodes.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "data/LineRecord.h"
#include "data/UTMCalibration.h"
#include "finish/PlaceLists.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/InOutError.h"
#include "platform/TableEngine.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <functional>

namespace {

const QString NewEventName = QStringLiteral("NewEvent");

// The record kinds the renumbering of old files covers, in the order they are done.
constexpr TRecordKind RenumberedKinds[]
    = {rkControl, rkCourse, rkClass, rkLegClimb, rkTeamVariant, rkLine, rkLinePoint};

// Record offsets of the upgrades.
constexpr int ControlOwnStageAt = 5;
// A set of stages in 16 bits, where stage n is bit n - 1. Offsets here count from 0 at the
// record's first byte.
constexpr int ControlStageSetAt = 161;
// Each string takes 8 bytes, its length byte and 7 characters, so the eight fill bytes 68 to 131.
constexpr int ControlDescriptionsAt = 68; // eight short strings of 7
constexpr int DescriptionCapacity = 7;
constexpr int ClassStageSetAt = 5;
constexpr int ClassNameAt = 10;
constexpr int CourseNameAt = 17;
constexpr int NameCapacity = 10;
constexpr int ReportNameCapacity = 20;

// Low byte first: bytes 34 12 (hex) give 0x1234. The caller must make sure that the record holds
// byte at + 1.
uint16_t readU16(const QByteArray &rec, int at)
{
    // The casts to uint8_t matter where char is signed: without them a byte from 0x80 up would
    // spread its sign over the other half.
    return uint16_t(uint8_t(rec[at]) | (uint8_t(rec[at + 1]) << 8));
}

void writeU16(QByteArray &rec, int at, uint16_t value)
{
    rec[at] = char(value & 0xff);
    rec[at + 1] = char(value >> 8);
}

// A length byte comes first, the ANSI characters after it.
QString readShortString(const QByteArray &rec, int at, int capacity)
{
    // A damaged length byte must not pull in the neighbouring fields: 200 in a field of capacity 7
    // reads 7 characters.
    const int length = qMin(int(uint8_t(rec[at])), capacity);
    return FromAnsi(rec.mid(at + 1, length));
}

// The tail of the string's room keeps its bytes, as the program always left them.
void writeShortString(QByteArray &rec, int at, int capacity, const QString &text)
{
    // Cut after the conversion, because the capacity counts ANSI bytes and not QString characters.
    const QByteArray bytes = ToAnsi(text).left(capacity);
    rec[at] = char(bytes.size());
    for (int i = 0; i < bytes.size(); ++i)
        rec[at + 1 + i] = bytes[i];
}

int32_t readId(const QByteArray &rec)
{
    return readRecordHeader(
        RecordCodec::ConstBytes(reinterpret_cast<const uint8_t *>(rec.constData()), rec.size()))
        .Id;
}

// The whole header is read and written back with the new id, so its other fields keep their
// values.
void writeId(QByteArray &rec, int32_t id)
{
    RecordCodec::Bytes bytes(reinterpret_cast<uint8_t *>(rec.data()), rec.size());
    TRecordHeader header = readRecordHeader(bytes);
    header.Id = id;
    writeRecordHeader(bytes, header);
}

// The records of a kind's working file, as they lie.
QList<QByteArray> readRawRecords(TRecordKind kind)
{
    // Empty when the kind has no file name. Deleted records are included, so index i holds the
    // record of position i + 1.
    QList<QByteArray> records;
    const QString path = RecordFileName(kind);
    if (path.isEmpty()) return records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(path, file.errorString());
    const int size = KindRecordSize(kind);
    for (;;) {
        const QByteArray rec = file.read(size);
        // A rest shorter than one record ends the list and is left out.
        if (rec.size() < size) break;
        records.append(rec);
    }
    return records;
}

// Passes every record of a kind's working file (deleted ones included, in storage order) to
// `change` with its position from 1 and writes back those it changed. The store's own handle
// is closed meanwhile, so nothing it read ahead goes stale.
void changeRawRecords(TRecordKind kind, const std::function<bool(QByteArray &, int)> &change)
{
    // A kind without an open file is passed over silently. When an error is thrown midway, the
    // records changed before it stay changed and the store's file stays closed; InitData answers
    // such an error by closing the event.
    const QString path = RecordFileName(kind);
    if (path.isEmpty() || !RecordFileOpen(kind)) return;
    CloseRecordFile(kind);
    {
        // The block ends the life of this QFile, which writes out its buffer and closes it before
        // the store opens the same path again.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) throw EInOutError(path, file.errorString());
        const int size = KindRecordSize(kind);
        for (int position = 1;; ++position) {
            const qint64 offset = qint64(position - 1) * size;
            // After a rewrite or a skipped record the place in the file is set anew from the
            // position, so it never depends on what the last pass did.
            file.seek(offset);
            QByteArray rec = file.read(size);
            if (rec.size() < size) break;
            if (!change(rec, position)) continue;
            // `change` must keep the record's length: any other number of bytes written than the
            // record size counts as a failed write.
            if (!file.seek(offset) || file.write(rec) != size)
                throw EInOutError(path, file.errorString());
        }
    }
    if (!OpenRecordFile(kind, path, false))
        throw EInOutError(path, LangText("Soubor nelze otevřít", "The file cannot be opened"));
}

// Only the first record counts. With an empty file the settings buffer stays as it was.
void readEventSettings()
{
    RewindRecords(rkEventSettings);
    if (!RecordsEof(rkEventSettings)) ReadRecord(rkEventSettings);
}

} // namespace

// ---- Upgrades

void UpgradeStageSets()
{
    // A control with no stage set gets the one of its own stage: stage 3 sets bit 2, the value 4.
    // Stages outside 1 to 16 have no bit in the set and are left alone. Sets already filled are
    // kept, so a second run changes nothing.
    changeRawRecords(rkControl, [](QByteArray &rec, int) {
        if (readU16(rec, ControlStageSetAt) != 0) return false;
        const int stage = readU16(rec, ControlOwnStageAt);
        if (stage < 1 || stage > 16) return false;
        writeU16(rec, ControlStageSetAt, uint16_t(1u << (stage - 1)));
        return true;
    });
    GaugeStep(1);
    // Classes have no own stage to go by here; an empty set becomes bit 0, the first stage.
    changeRawRecords(rkClass, [](QByteArray &rec, int) {
        if (readU16(rec, ClassStageSetAt) != 0) return false;
        writeU16(rec, ClassStageSetAt, 1);
        return true;
    });
}

// Makes the id of each record equal to its position from 1, the rule that FindBrokenRecordId
// checks later. Deleted records count as positions too, so a gap never shifts the ids behind it.
void UpgradeRecordIds()
{
    int step = 0;
    for (TRecordKind kind : RenumberedKinds) {
        changeRawRecords(kind, [](QByteArray &rec, int position) {
            if (readId(rec) == position) return false;
            writeId(rec, position);
            return true;
        });
        GaugeStep(++step);
    }
}

// Converts the eight description codes of each control. The gauge moves once per record, which is
// why the caller starts it with the physical record count.
void UpgradeDescriptionCodes()
{
    int step = 0;
    changeRawRecords(rkControl, [&step](QByteArray &rec, int) {
        bool changed = false;
        for (int i = 0; i < 8; ++i) {
            // The third string (i = 2) starts at 68 + 2 * 8 = 84.
            const int at = ControlDescriptionsAt + i * (DescriptionCapacity + 1);
            const QString code = readShortString(rec, at, DescriptionCapacity);
            // Cut to the field before the comparison, so a code that would be stored unchanged
            // does not cause a write.
            const QString converted = ConvertOldSymbolCode(code).left(DescriptionCapacity);
            if (converted == code) continue;
            writeShortString(rec, at, DescriptionCapacity, converted);
            changed = true;
        }
        GaugeStep(++step);
        return changed;
    });
}

// Overwrites the six report names in every class record, whatever they held before.
void UpgradeClassReportNames()
{
    // Byte offset of the name and its new text. A name takes 21 bytes, length byte included, so
    // the first four lie directly behind each other; the last two stand apart.
    static const std::pair<int, const char *> Reports[]
        = {{1101, "StartList"}, {1122, "StartListTotal"}, {1143, "Results"}, {1164, "ResultsTotal"},
            {1191, "StartListRelay"}, {1233, "ResultsRelay"}};
    changeRawRecords(rkClass, [](QByteArray &rec, int) {
        for (const auto &[at, name] : Reports)
            writeShortString(rec, at, ReportNameCapacity, QLatin1String(name));
        return true;
    });
}

// Each step tests the version the event came with, so an old event passes through all later steps
// in order: version 750 skips the first two and starts at the 772 one. The settings are changed in
// the buffer only; InitData stores them afterwards. A new step belongs at the place its version
// has in the order.
void UpgradeEventData(int version)
{
    TEventSettings &s = EventSettingsBuf;
    if (version < 650) {
        GaugeStart(QStringLiteral("UpDate 6.5"), 1);
        UpgradeStageSets();
        GaugeStop();
    }
    if (version < 701) {
        GaugeStart(QStringLiteral("UpDate 7.00"), 8);
        UpgradeRecordIds();
        GaugeStop();
    }
    if (version < 772) {
        GaugeStart(QStringLiteral("UpDate 7.72"), 8);
        if (s.FirstControlCode < 31) s.FirstControlCode = 31;
        GaugeStop();
    }
    if (version < 800) {
        GaugeStart(QStringLiteral("UpDate 8.00"), 8);
        // Only a length of 0 is replaced; values the event has set are kept.
        if (s.ClassNameLength == 0) s.ClassNameLength = 6;
        if (s.ClubNameLength == 0) s.ClubNameLength = 3;
        if (s.NatCodeLength == 0) s.NatCodeLength = 4;
        s.VisibleColumns = 2147483647;
        GaugeStop();
    }
    if (version < 822) {
        // The gauge gets at least 1 as its end, also for an event without controls.
        GaugeStart(QStringLiteral("UpDate 9.00"), qMax(1, int(PhysicalRecordCount(rkControl))));
        UpgradeDescriptionCodes();
        GaugeStop();
    }
    // Unlike the other tests this one includes its version: 900 itself still gets the default.
    if (version <= 900 && s.NameLength == 0) s.NameLength = 25;
    if (version < 1000) UpgradeClassReportNames();
    if (version < 1010 && s.StartNoLength == 1) s.StartNoLength = 6;
}

// ---- Repairs

QString ErrDataLogName()
{
    return SettingsFolder + QStringLiteral("/ErrData.log");
}

// Looks for the first record behind `from` whose id differs from its position; 0 when there is
// none, and `name` is then left alone. Passing the position found last as `from` continues the
// search. The file is read anew at each call, so a repair made in between is seen.
int FindBrokenRecordId(TRecordKind kind, int from, QString &name)
{
    const QList<QByteArray> records = readRawRecords(kind);
    // Every kind but classes is read at the course offset, so the name makes sense for classes and
    // courses only.
    const int nameAt = kind == rkClass ? ClassNameAt : CourseNameAt;
    for (int position = from + 1; position <= records.size(); ++position) {
        const QByteArray &rec = records[position - 1];
        if (readId(rec) != position) {
            name = readShortString(rec, nameAt, NameCapacity);
            return position;
        }
    }
    return 0;
}

// An empty `log` means no log. A log that cannot be opened is noted in the program log and the
// repair goes on without it.
void RenumberRecordIds(TRecordKind kind, const QString &log)
{
    QFile logFile;
    if (!log.isEmpty()) {
        logFile.setFileName(log);
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append))
            WriteLog(QStringLiteral("ErrData.log cannot be written: ") + logFile.errorString(), 1);
        else
            logFile.write(ToAnsi(QDate::currentDate().toString(QStringLiteral("d.M.yyyy"))
                + QStringLiteral("\r\n")));
    }
    const int nameAt = kind == rkClass ? ClassNameAt : CourseNameAt;
    changeRawRecords(kind, [&](QByteArray &rec, int position) {
        const int32_t old = readId(rec);
        if (logFile.isOpen()) {
            // A first byte other than 0 marks a deleted record; it gets an x in the log.
            const bool deleted = rec[0] != 0;
            const QString line = PadLeft(QString::number(position), 3)
                + PadLeft(QString::number(old), 3) + QLatin1Char(' ')
                + QLatin1Char(deleted ? 'x' : ' ') + QLatin1Char(' ')
                + PadRight(readShortString(rec, nameAt, NameCapacity), 10);
            logFile.write(ToAnsi(line + QStringLiteral("\r\n")));
        }
        // The log line comes before this test, so the log lists the whole file with old ids, the
        // correct ones included.
        if (old == position) return false;
        writeId(rec, position);
        return true;
    });
}

namespace {

// Asks at each broken id until the user agrees to the repair; true when they did.
bool askRepair(TRecordKind kind, const char *czech, const char *english)
{
    // One yes is enough, because the renumbering covers the whole file. With records 3 and 7
    // broken, a no at 3 leads to the question about 7, and a no there too returns false.
    QString name;
    for (int position = FindBrokenRecordId(kind, 0, name); position > 0;
         position = FindBrokenRecordId(kind, position, name)) {
        if (MyMessageDlg(QString(), FormatS(LangText(czech, english), {name}), mtError, mbYesNo, 0)
            == mrYes)
            return true;
    }
    return false;
}

} // namespace

// Classes are repaired with a log and a reminder, since new ids can change which class or course
// other records point to; courses are repaired without either. A refusal leaves the ids as they
// are and the opening continues.
void CheckRecordIds()
{
    if (askRepair(rkClass, "Porušená data kategorie %s. Pokusit se o opravu? ",
            "Clases data corrupted %s. Try to correct it?")) {
        RenumberRecordIds(rkClass, ErrDataLogName());
        MyMessageDlg(QString(),
            LangText("Zkontrolujte závodníky v kategoriích a trať pro kategorii ",
                "Check competitors in classes and course for class"),
            mtCustom, mbOK, 0);
    }
    if (askRepair(rkCourse, "Porušená data tratě %s. Pokusit se o opravu? ",
            "Course data corrupted %s. Try to correct it?"))
        RenumberRecordIds(rkCourse, QString());
}

// ---- The hooks

bool TMainData::TestDataFileName(const QString &name)
{
    if (!CheckPathLength(name, true)) return false;
    // Folders may hold dots; the event file's own name only the one of its extension.
    if (StripPath(name).count(QLatin1Char('.')) > 1) {
        MyMessageDlg(QString(),
            LangText("Tečka \".\" není přípustný znak", "Dot \".\" is not valid character")
                + QStringLiteral("\r\n")
                + LangText("ve jménu nebo cestě souboru závodu", "in name or path of event file"),
            mtError, mbOK, 0);
        return false;
    }
    // A bare name has no folder part to check and is accepted without the write test.
    if (name.contains(QLatin1Char('/'))) {
        const QString folder = QFileInfo(name).path();
        if (!CheckFolderWritable(folder)) return false;
    }
    return true;
}

// The event file is checked only when InitData is going to unpack it. In network mode an existing
// main working file is enough, and in an emergency opening the working files stand in for the
// event file. The conditions must match those of `unpack` in InitData.
bool TMainData::CanIInitData(const QString &name)
{
    if (!TestDataFileName(name)) return false;
    if (NetworkMode) {
        if (ExistsNoCase(CurrentEventName + GetMainTempFileExt())) return true;
        return CheckEventFile(name, true);
    }
    if (EmergencyOpen) return true;
    return CheckEventFile(name, true);
}

QString TMainData::GetMainTempFileExt()
{
    return Product::WorkFileStem.left(3) + QLatin1Char('F');
}

// True also when an event is open already. Each failure after this point turns SaveOnClose off and
// leaves DataOpen false, so half-opened data is never saved over the event file.
bool TMainData::InitData()
{
    if (DataOpen) return true;
    TMyMainForm::InitData();
    // Unpacking and building the indexes of a big event take a while.
    const TBusyCursor busy;

    AssignWorkingFiles();
    // Data brought back from the working files of a run that did not end cleanly is in no
    // event file yet: closing must offer to save it, not drop it with the working files.
    const bool recovering = EmergencyOpen && !NetworkMode;
    // Unpacking would overwrite working files that are in use by others on the network or hold the
    // recovered data, so both cases skip it.
    const bool unpack = !(
        (NetworkMode && ExistsNoCase(CurrentEventName + GetMainTempFileExt())) || EmergencyOpen);
    // In table mode unpacking empties the event's table folder of the engine's own files only.
    if (unpack && !UnpackEventFile(CurrentEventName)) {
        // A refused event file leaves nothing to open; what lies on disk is not saved over.
        SaveOnClose = false;
        DataOpen = false;
        return false;
    }

    // Every way out from here has to turn the drawing on again, the failed opening included.
    SetMapDrawing(false);
    if (!OpenEventFiles()) {
        SaveOnClose = false;
        CloseEventFiles();
        DataOpen = false;
        SetMapDrawing(true);
        return false;
    }
    SetMapDrawing(true);
    // Cleared once the files are open, so the next event is unpacked normally; `recovering` has
    // kept the value for the end of the method.
    EmergencyOpen = false;

    try {
        readEventSettings();
        TEventSettings &s = EventSettingsBuf;
        // Stages count from 1 in these arrays. A zoom of 0 means none was stored.
        for (int stage = 1; stage <= MaxStages; ++stage)
            if (s.MapZoom[stage] == 0) s.MapZoom[stage] = 1.0;
        if (s.StageCount > MaxStages) s.StageCount = MaxStages;
        // The higher of the two numbers wins, so no upgrade runs for data that either of them
        // marks as newer.
        EventDataVersion = qMax(EventDataVersion, int32_t(s.StoredDataVersion));
        // A stage saved before the event lost stages opens as its last one.
        CurrentStage = qBound(1, int(s.SavedStage), qMax(1, int(s.StageCount)));

        // The new version is stored only after the upgrades. If one of them throws, the old number
        // stays stored and does not claim work that was not finished.
        UpgradeEventData(EventDataVersion);
        s.ControlLetters = 1;
        s.StoredDataVersion = CurrentDataVersion;
        SaveEventSettings();

        CheckRecordIds();
        DataOpen = true;

        // Built only now, because upgrades and repairs have changed records and ids beneath the
        // store.
        CreateAllIndexes();
        if (unpack && UseDBTables) ReindexTables();
        LoadLinePointKeys();
    } catch (const EInOutError &e) {
        WriteLog(QStringLiteral("Event cannot be opened: ") + QString::fromUtf8(e.what()), 1);
        MyMessageDlg(QString(),
            LangText("Závod nelze otevřít.", "The event cannot be opened.") + QLatin1Char('\n')
                + e.FileName + QStringLiteral(": ") + e.Reason,
            mtError, mbOK, 0);
        SaveOnClose = false;
        CloseAllIndexes();
        CloseEventFiles();
        DataOpen = false;
        return false;
    }

    SwitchStage(CurrentStage, true);
    BuildRecentFilesMenu();
    if (recovering) DataChanged = true;
    return true;
}

// Without an open event nothing happens. With `saveOld` false nothing is packed and `saved` stays
// true, so the working files are deleted together with any unsaved changes; callers must have
// asked or saved before. In network mode the settings are always stored and the working files
// stay.
void TMainData::DoneData(bool saveOld)
{
    if (!DataOpen) return;
    FreePlaceLists();
    if (NetworkMode) SaveEventSettings();
    bool saved = true;
    if (saveOld) saved = SaveEvent(CurrentEventName, 2);
    // The save above needs the files open, and the deletion below needs them closed.
    CloseAllIndexes();
    CloseEventFiles();
    // The working files are the only copy of what could not be saved: they stay, and the next
    // start offers to open them.
    if (!NetworkMode && saved) DeleteWorkingFiles(CurrentEventName);
    if (!saved)
        WriteLog(QStringLiteral("Event not saved, working files kept: ") + CurrentEventName, 1);
    DataOpen = false;
}

// Writes the map view and settings into the working files, then packs them as `name`. The result
// tells whether the event file was written, so it is true even when the working files could not
// follow to a new name.
bool TMainData::SaveData(const QString &name)
{
    StoreMapView();
    try {
        SaveEventSettings();
    } catch (const EInOutError &e) {
        WriteLog(QStringLiteral("Settings not stored: ") + QString::fromUtf8(e.what()), 1);
        // The event is still saved, with the settings it had: the user must know they are not.
        MyMessageDlg(QString(),
            LangText("Nastavení závodu nebylo uloženo", "Event settings have not been stored")
                + QLatin1Char('\n') + e.Reason,
            mtError, mbOK, 0);
    }
    const bool packed = PackEventFile(name);
    if (!packed || name == CurrentEventName) {
        // The working files stay under their name, open as before; the index files were never
        // closed.
        OpenEventFiles();
        return packed;
    }
    // Saved under another name: the working files are closed, renamed and opened again, and the
    // event goes on under the new name.
    CloseAllIndexes();
    CloseEventFiles();
    try {
        RenameWorkingFiles(CurrentEventName, name);
    } catch (const EInOutError &e) {
        // The event file was written; the working files go on under the old name.
        WriteLog(QStringLiteral("Working files not renamed: ") + QString::fromUtf8(e.what()), 1);
        OpenEventFiles();
        if (DataOpen) CreateAllIndexes();
        return true;
    }
    // Must come before CurrentEventName changes, as it clears what is left under the old name.
    DeleteWorkingFiles(CurrentEventName);
    CurrentEventName = name;
    // The paths of the working files follow CurrentEventName, so they are assigned between the
    // renaming and the opening.
    AssignWorkingFiles();
    OpenEventFiles();
    if (DataOpen) CreateAllIndexes();
    return true;
}

// The old event is closed first, because DoneData saves and deletes by CurrentEventName, which is
// replaced right after it.
bool TMainData::NewData(const QString &name, bool saveOld)
{
    DoneData(saveOld);
    TFLAG *flag = new TFLAG;
    CurrentEventName = StripExtension(name);
    AssignWorkingFiles();
    try {
        CreateWorkingFiles();
        CenterMapViews();
        flag->Save();
        PackEventFile(CurrentEventName);
    } catch (const EInOutError &e) {
        MyMessageDlg(QString(),
            LangText("Nový závod nelze vytvořit.", "The new event cannot be created.")
                + QLatin1Char('\n') + e.FileName + QStringLiteral(": ") + e.Reason,
            mtError, mbOK, 0);
    }
    TFLAG::FreeAndNil(flag);
    return true;
}

bool TMainData::FormCloseQuery()
{
    return QuerySaveData();
}

// Changes the stage and everything that hangs on it: indexes, caption, course bar, map picture,
// menus and place lists. `initial` is for the call from InitData, when there is no earlier view to
// store. A stage above the event's count is refused with a message, one below 1 silently.
bool TMainData::SwitchStage(int stage, bool initial)
{
    // An event of no stages (damaged settings) still has its first.
    const int stages = qBound(1, int(EventSettingsBuf.StageCount), MaxStages);
    if (stage > stages) {
        MyMessageDlg(QString(),
            FormatS(LangText("Závod má jen %s etap.", "The event has only %s stages."),
                {QString::number(stages)}),
            mtWarning, mbOK, 0);
        return false;
    }
    if (stage < 1) return false;
    // Right after opening, the indexes were just built for the stage.
    if (!initial) StoreMapView();
    // Only after StoreMapView, which files the view under CurrentStage; the index rebuild below
    // needs the new stage.
    CurrentStage = stage;
    if (!initial) {
        // Index 2 of controls and courses holds the current stage's records only.
        for (TRecordKind kind : {rkControl, rkCourse}) {
            CloseIndexFile(kind, 2);
            RebuildIndex(kind, 2);
        }
    }
    ShowCaption();
    // Kept in the buffer; it reaches the file with the next SaveEventSettings.
    EventSettingsBuf.SavedStage = int16_t(CurrentStage);
    RefreshCourseBar(initial);
    if (MapView) {
        MapView->ClearSelection();
        LoadMapTemplate(
            EventSettingsBuf.MapFileName[CurrentStage], false, EventSettingsBuf.DimmedMap != 0);
    }
    UpdateMapToggles();
    ApplyMenuCaptions();
    UpdateUTMCalibration();
    BuildPlaceLists();
    return true;
}

namespace {

// The file name of a template name, stored with "/" or with a Windows path's "\".
QString templateFileName(const QString &name)
{
    // Without any separator both searches give -1 and the whole name is returned. In C:\maps\a.bmp
    // the last one is at 7, so a.bmp remains.
    const qsizetype slash
        = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(slash + 1);
}

// The longest template name the event settings keep.
constexpr int TemplateNameCapacity = 79;

} // namespace

// Shows the picture `name` for the current stage at its stored corner, zoom and scroll, and
// records in the settings which file was found. False when there is no map view or no picture was
// loaded.
bool TMainData::LoadMapTemplate(const QString &name, bool keepView, bool dimmed)
{
    if (!MapView) return false;
    TEventSettings &s = EventSettingsBuf;
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    if (s.MapZoom[stage] == 0) s.MapZoom[stage] = 1.0;
    const double zoom = s.MapZoom[stage];

    // The picture is loaded already, as when two stages share a map: only its position and the
    // view change, with no reading of the file.
    if (!name.isEmpty() && name == MapView->PictureFileName()) {
        MapView->SetPicturePosition(s.MapCornerX[stage], s.MapCornerY[stage]);
        MapView->RestoreView(s.MapScrollX[stage], s.MapScrollY[stage], zoom, keepView);
        CheckZoomMenu(zoom);
        return true;
    }

    SetMapDrawing(false);
    bool loaded = false;
    if (!name.isEmpty()) {
        // A name from another computer or an older folder is found again by its file name.
        const QString event = StripPath(CurrentEventName) + QStringLiteral(".bmp");
        const QString maps = GetMapsFolder();
        const QString data = GetDataFolder();
        QStringList candidates;
        // The order decides: the full path as stored, the same file name in the maps folder, then
        // a picture named after the event in the maps folder and in the data folder. A relative
        // name is never tried as it stands.
        if (QDir::isAbsolutePath(name)) candidates << name;
        if (!maps.isEmpty())
            candidates << maps + QLatin1Char('/') + templateFileName(name)
                       << maps + QLatin1Char('/') + event;
        if (!data.isEmpty()) candidates << data + QLatin1Char('/') + event;
        QString chosen;
        for (const QString &candidate : std::as_const(candidates)) {
            const QString found = ResolveNoCase(candidate);
            if (QFileInfo(found).isFile()) {
                chosen = found;
                break;
            }
        }
        // The last candidate is tried whether it exists or not.
        if (chosen.isEmpty()) chosen = ResolveNoCase(CurrentEventName + QStringLiteral(".bmp"));
        // The picture lies at the stage's corner: keeping the view never centres it, and the
        // reload after a resolution change must not move it either.
        loaded = MapView->LoadBitmapFile(
            chosen, false, zoom, s.MapCornerX[stage], s.MapCornerY[stage]);
        if (loaded) {
            const QString full = QFileInfo(chosen).absoluteFilePath();
            // A path of 80 characters or more would not fit the settings, so only its file name is
            // kept; the next load then finds it through the maps folder.
            s.MapFileName[stage] = full.size() <= TemplateNameCapacity
                ? full
                : templateFileName(full).left(TemplateNameCapacity);
            s.MapCornerX[stage] = MapView->PictureCornerX();
            s.MapCornerY[stage] = MapView->PictureCornerY();
        }
    }
    // An empty name ends here as well, so a stage without a template does not keep showing the
    // picture of the stage before.
    if (!loaded) {
        // Cleared, so the next switch to the stage does not try the file again.
        MapView->ClearPicture();
        s.MapFileName[stage].clear();
    }
    EnableEntireMap(loaded);
    MapView->SetDimmed(dimmed);
    SetMapDrawing(true);
    MapView->RestoreView(s.MapScrollX[stage], s.MapScrollY[stage], zoom, keepView);
    CheckZoomMenu(zoom);
    ShowCaption();
    return loaded;
}

// Calls are not counted here. LoadMapTemplate turns the drawing on at its end, so it would also
// end a pause begun by its caller.
void TMainData::SetMapDrawing(bool on)
{
    if (MapView) MapView->SetPainting(on);
}

// Goes into the settings buffer only, under the current stage; SaveData and SwitchStage call it
// before they store or leave that stage.
void TMainData::StoreMapView()
{
    if (!MapView) return;
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    EventSettingsBuf.MapZoom[stage] = MapView->Zoom();
    EventSettingsBuf.MapScrollX[stage] = MapView->ScrollX();
    EventSettingsBuf.MapScrollY[stage] = MapView->ScrollY();
}

void TMainData::CenterMapViews()
{
    if (!MapView) return;
    for (int stage = 1; stage <= MaxStages; ++stage) {
        EventSettingsBuf.MapScrollX[stage] = MapView->CentredScrollX();
        EventSettingsBuf.MapScrollY[stage] = MapView->CentredScrollY();
    }
}

// Answer 1 takes the given area less a tenth on each side, answer 2 one printer page around its
// centre; any other answer returns false and leaves `rect` alone. The y axis points up, so y0 is
// the top edge and must be the larger value.
bool PrintWindowForAnswer(
    int answer, double x0, double y0, double x1, double y1, TPrintWindowRect &rect)
{
    switch (answer) {
    case 1: {
        // For x from 0 to 200 and y from 100 down to 0 the window is left 20, right 180, top 90,
        // bottom 10.
        const double dx = (x1 - x0) * 0.1;
        const double dy = (y0 - y1) * 0.1;
        rect.Left = x0 + dx;
        rect.Right = x1 - dx;
        rect.Top = y0 - dy;
        rect.Bottom = y1 + dy;
        return true;
    }
    case 2: {
        double width = 0;
        double height = 0;
        GetpPrinterSizeMM(width, height);
        const double cx = (x0 + x1) / 2;
        const double cy = (y0 + y1) / 2;
        // The page is not fitted to the area: a page of 200 x 280 around the centre 100, 50 gives
        // left 0, right 200, top 190, bottom -90. Since its size is in millimetres, the
        // coordinates must be too.
        rect.Left = cx - width / 2;
        rect.Right = rect.Left + width;
        rect.Top = cy + height / 2;
        rect.Bottom = rect.Top - height;
        return true;
    }
    default:
        return false;
    }
}

// Puts the run table back to no named index. It does nothing without table mode, with the table
// closed or with no index set; otherwise the table is closed around the change.
void ResetRunTableIndex()
{
    if (!UseDBTables) return;
    TMyTable &runs = RunTable();
    if (!runs.Active() || runs.IndexName().isEmpty()) return;
    runs.Close();
    runs.SetIndexName(QString());
    runs.Open();
}

// Refreshes one table per call and moves `tick` on, so a timer spreads the seven over its calls
// and RefreshAllTables gets them all with seven calls in a row. For a speaker client only runs,
// splits and punches are read; the other ticks return nullptr but still advance. A table that is
// not active is returned without being refreshed.
TDbTable *RefreshTablesTick(int &tick, bool speakerClient)
{
    if (tick < 1 || tick > 7) tick = 1;
    TDbTable *table = nullptr;
    switch (tick) {
    case 1:
        if (!speakerClient) table = &ClubTable();
        break;
    case 2:
        if (!speakerClient) table = &PersonTable();
        break;
    case 3:
        table = &RunTable();
        break;
    case 4:
        table = &SplitTable();
        break;
    case 5:
        table = &PunchTable();
        break;
    case 6:
        if (!speakerClient) table = &FinishTable();
        break;
    case 7:
        if (!speakerClient) table = &TeamTable();
        break;
    }
    // Without the tables (own record files) there is nothing to re-read.
    if (table && table->Active()) table->Refresh();
    // After 7 comes 1 again; a value outside 1 to 7 was already set to 1 above.
    tick = tick == 7 ? 1 : tick + 1;
    return table;
}

namespace {

// Not owned: nothing here deletes it, so whoever installs it must set nullptr before it goes away.
TTimedExportTarget *timedExportTarget = nullptr;

} // namespace

void SetTimedExportTarget(TTimedExportTarget *target)
{
    timedExportTarget = target;
}

// Position 3 gives report3.txt in the export folder, so each split position has a file of its own
// and a later export uses the same name again.
QString TimedExportFileName(int splitPosition)
{
    return GetExportFolder() + QStringLiteral("/report") + QString::number(splitPosition)
        + QStringLiteral(".txt");
}

// False only when no target is installed, which is logged. True means that the export was called,
// not that it wrote a file.
bool RunTimedExport(int splitPosition)
{
    if (!timedExportTarget) {
        WriteLog(
            QStringLiteral("Timed export %1: no result export installed").arg(splitPosition), 1);
        return false;
    }
    // Output mode 3 writes a text file.
    timedExportTarget->ReportFileName(TimedExportFileName(splitPosition));
    // The file name has to be handed over before this call, which carries only the mode and the
    // split position.
    timedExportTarget->ExportResultsCzech(3, splitPosition, nullptr);
    return true;
}
