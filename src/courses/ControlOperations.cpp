/*
 * Works on the points of the current stage in bulk through the shared record buffers: a seek or
 * read fills ControlBuf, CourseBuf, LegClimbBuf, LinePointBuf or LineBuf, the code edits it there
 * and WriteRecord stores it. Because dialogs and look-ups reuse those buffers, a point needed
 * later is copied out first. A renumbering runs through ChangeControlCodeEx, which writes points,
 * then courses, then leg climbs, and rebuilds the point index last; OrderControlsByClass is a
 * series of such changes. Imports and transformations test their results before the first write.
 */
#include "courses/ControlOperations.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ValueRange.h"
#include "courses/CoordinateFiles.h"
#include "courses/SymbolFiles.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "data/LineRecord.h"
#include "data/Pickers.h"
#include "data/Times.h"
#include "data/UTMCalibration.h"
#include "data/WorkCourse.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

TCoorImpUi *coorImpUi = nullptr;

// These bounds serve both CheckChangeableCode and the scan in OrderControlsByClass. Lower numbers
// belong to starts, exchanges and finishes, so renumbering must not reach them.
constexpr int FirstChangeableCode = 31;
constexpr int LastChangeableCode = 599;
constexpr double SheetCentre = 300;

// The hook may be empty, as it is with the default argument of the commands; then nothing is
// repainted.
void redrawMap(const TCourseMapHooks &hooks)
{
    if (hooks.RedrawMap) hooks.RedrawMap();
}

QString importTitle()
{
    return LangText("Import souřadnic", "Import of co-ordinates");
}

QString coordinateFilter(int type)
{
    switch (type) {
    case cftOcad4:
        return QStringLiteral("OCAD|*.OCD");
    case cftDxf:
        return QStringLiteral("DXF |*.DXF");
    default:
        return QStringLiteral("TXT |*.TXT");
    }
}

void showFileRefused(TCoordinateFileError error, const QString &fileName)
{
    // Every error other than NotOcad4 is worded as damage, so the caller must have ruled out None
    // first.
    const QString text = error == TCoordinateFileError::NotOcad4
        ? LangText("Soubor %s není formát OCAD4", "File %s is not OCAD 4 format")
        : LangText("Soubor %s je poškozený", "File %s is damaged");
    MyMessageDlg(QString(), FormatS(text, {fileName}), mtError, mbOK, 0);
}

// ---- Code changes

int swappedCode(int code, int a, int b)
{
    // Both tests look at the original code, which makes this a true exchange: with 45 and 60, 45
    // gives 60, 60 gives 45 and 31 stays 31.
    if (code == a) return b;
    if (code == b) return a;
    return code;
}

// Every course of the current stage: `oldCode` becomes `newCode` and, when both points
// existed, `newCode` becomes `oldCode`.
void renumberCourses(int oldCode, int newCode, bool exchange)
{
    const int32_t last = LastRecordNo(rkCourse);
    for (int32_t id = 1; id <= last; ++id) {
        if (!GetRecordById(rkCourse, id) || CourseBuf.Stage != CurrentStage) continue;
        // Both counts come from the stored record and are clamped before they index Code. A record
        // with 0 branches still has branch 1 examined.
        const int branches = std::clamp(int(CourseBuf.Branches), 1, CourseBranches);
        const int lastPosition = std::clamp(int(CourseBuf.LastPosition), 0, CoursePositions - 2);
        bool changed = false;
        for (int pos = 1; pos <= lastPosition; ++pos) {
            for (int branch = 1; branch <= branches; ++branch) {
                uint16_t &code = CourseBuf.Code[size_t(pos)][branch];
                // Each place is decided once from its old value. Two successive replacements would
                // turn oldCode into newCode and straight back. Exchanging 31 and 45 makes the
                // sequence 31, 45, 31 into 45, 31, 45; without an exchange, places already holding
                // newCode are left alone.
                int changedCode = code;
                if (code == oldCode)
                    changedCode = newCode;
                else if (exchange && code == newCode)
                    changedCode = oldCode;
                if (changedCode == code) continue;
                code = uint16_t(changedCode);
                changed = true;
            }
        }
        // Only courses in which a code really changed are written back.
        if (!changed) continue;
        GotoRecord(rkCourse, id);
        WriteRecord(rkCourse);
    }
}

// The leg climbs of the current stage follow the codes of their legs. Both codes are exchanged
// whether or not the new point existed: a climb kept under a code no point has stays apart
// from the renamed point's legs instead of sharing their keys.
void renumberClimbs(int oldCode, int newCode)
{
    const int32_t last = LastRecordNo(rkLegClimb);
    bool changed = false;
    for (int32_t id = 1; id <= last; ++id) {
        if (!GetRecordById(rkLegClimb, id) || LegClimbBuf.Stage != CurrentStage) continue;
        // Either end of the leg may be the renumbered point, so both are mapped. With 45 and 60
        // exchanged, the climb from 31 to 45 becomes the climb from 31 to 60.
        const int from = swappedCode(LegClimbBuf.From, oldCode, newCode);
        const int to = swappedCode(LegClimbBuf.To, oldCode, newCode);
        if (from == LegClimbBuf.From && to == LegClimbBuf.To) continue;
        LegClimbBuf.From = uint16_t(from);
        LegClimbBuf.To = uint16_t(to);
        GotoRecord(rkLegClimb, id);
        WriteRecord(rkLegClimb);
        changed = true;
    }
    // The leg codes form the key, so one rebuild after the loop covers all the rewritten records;
    // it is spared when no climb was touched.
    if (changed) RebuildIndex(rkLegClimb, 1);
}

// The point in ControlBuf written at its own record under another number.
void writePointAs(const TControlRecord &point, int number)
{
    // Overwrites ControlBuf. The record is addressed by the id in the point's header, not by its
    // number, so in an exchange both points keep their records and only the numbers cross over.
    ControlBuf = point;
    ControlBuf.Number = uint16_t(number);
    GotoRecord(rkControl, point.Header.Id);
    WriteRecord(rkControl);
}

// The first code from `code` on that a control may take.
int acceptedCodeFrom(int code)
{
    // False asks for a plain verdict, where the interactive callers pass true. The search has no
    // upper limit of its own; a result above 599 is turned down later by CheckChangeableCode.
    while (!CheckControlCode(code, false))
        ++code;
    return code;
}

// ---- Positions

double transformed(int mode, double v, double factorOrShift)
{
    // Any mode but tmMove is treated as a stretch, so TransformControls filters the modes
    // beforehand. Stretching keeps 300 in place: 100 with factor 1.5 gives (100 - 300) x 1.5 + 300
    // = 0, and with factor -1 it gives 500.
    if (mode == tmMove) return v + factorOrShift;
    return (v - SheetCentre) * factorOrShift + SheetCentre;
}

// ---- Texts

QString symbolName(const QString &code)
{
    // The name is taken through the shared current symbol, so it must be read right after the
    // load. GenerateTextDescriptions sees to it that the symbol files are open.
    LoadCurrentSymbolByCode(code);
    return CurrentSymbol().Name;
}

// Column F: its value alone, two values joined by "x", "," or "/", or the name of its symbol.
QString columnFText(const TControlRecord &point)
{
    // Element 4 holds the first value, 5 the second and 6 the digit that says how to combine them.
    // Digits 1 to 3 pick the joint by position: "2.0", "3.0" and digit 3 give "2.0/3.0". The first
    // value with its joint is held to 8 characters and the whole to 15; any other digit, or none,
    // gives an empty text.
    const QString &value = point.Descriptions[4];
    const QString &separator = point.Descriptions[6];
    static const QString joints = QStringLiteral("x,/");
    if (separator == QLatin1String("0")) return value;
    if (separator == QLatin1String("4")) return symbolName(value);
    if (separator.size() == 1 && separator.at(0) >= QLatin1Char('1')
        && separator.at(0) <= QLatin1Char('3')) {
        const QChar joint = joints.at(separator.at(0).unicode() - '1');
        return ((value + joint).left(8) + point.Descriptions[5]).left(15);
    }
    return QString();
}

constexpr int TextDescriptionLength = 40;

// The text from columns C, D, E, F and G; false when all of them are empty.
bool textDescription(const TControlRecord &point, QString &text)
{
    text.clear();
    bool any = false;
    // Elements 5 and 6 are left out because they are parts of column F and columnFText reads them
    // itself.
    for (int column : {1, 2, 3, 4, 7}) {
        const QString &value = point.Descriptions[column];
        if (value.isEmpty()) continue;
        // The answer depends on a filled column, not on the words found for it, so a symbol with
        // an empty name still counts as a description.
        any = true;
        text += (column == 4 ? columnFText(point) : symbolName(value)) + QLatin1Char(' ');
    }
    text = text.left(TextDescriptionLength);
    return any;
}

} // namespace

// ---- Coordinate import

void SetCoorImpUi(TCoorImpUi *ui)
{
    coorImpUi = ui;
}

// The offsets are set to zero before anything can fail, so a cancelled dialog leaves defined
// values behind. Rounding turns a typed 12.60 into 13.
int AskCoordinateImport(double &offsetX, double &offsetY)
{
    offsetX = 0;
    offsetY = 0;
    if (!coorImpUi) return -1;
    QString x = QStringLiteral("0.00");
    QString y = QStringLiteral("0.00");
    const int type = coorImpUi->ShowCoorImpDlg(HasUTMCalibration(), x, y);
    if (type < 0) return -1;
    offsetX = double(Round(StrToReal(x.trimmed())));
    offsetY = double(Round(StrToReal(y.trimmed())));
    return type;
}

void StoreImportedCoordinate(int n, double x, double y, double offsetX, double offsetY, bool utm)
{
    // The question about a refused code comes before the point is looked up, so existing points
    // are subject to it as well.
    if (n == 0 || !CheckControlCode(n, true)) return;
    // The offsets are added after the conversion, so they are distances on the map and not in the
    // UTM grid.
    if (utm) UTMToMap(x, y, x, y);
    // A successful seek has loaded the point into ControlBuf; only its place is altered and the
    // other fields go back as they were.
    if (SeekControl(CurrentStage, n)) {
        ControlBuf.X = x + offsetX;
        ControlBuf.Y = y + offsetY;
        WriteRecord(rkControl);
    } else {
        // A start or a finish the stage lacks is made as one: its number says which.
        const TPointKind kind = PointKindOfNumber(n);
        AddControl(n, kind == pkStart || kind == pkFinish ? kind : pkControl, QString(),
            x + offsetX, y + offsetY);
    }
}

bool ImportCoordinateFile(
    const QString &fileName, int type, double offsetX, double offsetY, bool utm)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it managed to read, so a read that broke off shows only in the
    // file's error state. It is asked before close, which resets it.
    const bool read = file.error() == QFileDevice::NoError;
    file.close();
    if (!read) return false;
    QList<TCoordinateRecord> records;
    const TCoordinateFileError error
        = ReadCoordinateRecords(TCoordinateFileType(std::clamp(type, 0, 2)), bytes, records);
    if (error != TCoordinateFileError::None) {
        showFileRefused(error, fileName);
        return false;
    }
    // Every place is checked before the first is stored: a file is taken whole or not at all.
    for (const TCoordinateRecord &record : records) {
        double x = record.X;
        double y = record.Y;
        // This repeats the arithmetic of StoreImportedCoordinate and must stay in step with it, or
        // the check would pass other values than those stored. Values that are not finite skip the
        // conversion and go to FitsReal48 as they are.
        if (utm && std::isfinite(x) && std::isfinite(y)) UTMToMap(x, y, x, y);
        if (FitsReal48(x + offsetX) && FitsReal48(y + offsetY)) continue;
        QString where = QFileInfo(fileName).fileName();
        if (record.Line > 0) {
            where += QStringLiteral(", ") + LangText("řádek", "line") + QLatin1Char(' ')
                + QString::number(record.Line);
        }
        ShowValueOutOfRange(where + QStringLiteral(": ") + QString::number(record.Number));
        return false;
    }
    // A code the user declines is passed over and the remaining records still go in, so true does
    // not mean that each record was stored.
    for (const TCoordinateRecord &record : records)
        StoreImportedCoordinate(record.Number, record.X, record.Y, offsetX, offsetY, utm);
    return true;
}

bool ImportControlCoordinates(const TCourseMapHooks &hooks)
{
    double offsetX = 0;
    double offsetY = 0;
    int type = AskCoordinateImport(offsetX, offsetY);
    if (type < 0) return false;
    // The answer packs two choices into one number: 12 means UTM with type 2, DXF. The ten must be
    // taken off before the type selects the file filter and the reader.
    const bool utm = type > 9;
    if (utm) type -= 10;
    QString fileName;
    bool imported = false;
    if (ExecuteFileDialog(importTitle(), fileName, coordinateFilter(type), false, GetDataFolder())
        && QFile::exists(fileName)) {
        imported = ImportCoordinateFile(fileName, type, offsetX, offsetY, utm);
        // A file that cannot be opened ends the command silently; a refused one has been named
        // in its error box. Either way there is no import to report.
        if (!imported) return false;
    }
    redrawMap(hooks);
    MyMessageDlg(
        QString(), LangText("Import ukončen", "Import has finished"), mtInformation, mbOK, 0);
    return imported;
}

// ---- Codes

bool CheckChangeableCode(int code)
{
    if (code >= FirstChangeableCode && code <= LastChangeableCode) return true;
    MyMessageDlg(QString(),
        FormatS(
            LangText("Měnit lze jen kódy od %s do %s", "Only codes from %s to %s can be changed"),
            {QString::number(FirstChangeableCode), QString::number(LastChangeableCode)}),
        mtError, mbOK, 0);
    return false;
}

// True means refusal here, the reverse of CheckChangeableCode. The caller must have loaded the
// point into ControlBuf.
bool CheckMultistageControl()
{
    // Stage 3 has bit 1 << 2 = 4. A set of 4 passes, while 5, stages 1 and 3 together, is refused,
    // and so is an empty set. The bound keeps the shift within the 16 bits of the set.
    const uint16_t bit = uint16_t(1u << qBound(0, CurrentStage - 1, 15));
    if (ControlBuf.StageSet == bit) return false;
    MyMessageDlg(QString(),
        FormatS(LangText("Víceetapová kontrola %s, nejprve ji rozdělte",
                    "Multistage control %s, first separate stage control"),
            {QString::number(ControlBuf.Number)}),
        mtWarning, mbOK, 0);
    return true;
}

// Besides answering, a successful call leaves the point in ControlBuf.
bool PointNumberInStage(int number)
{
    return SeekControl(CurrentStage, number);
}

// Both points are found and tested before anything is written. With interactive false the rules
// for the new code are not consulted, so the caller must choose an acceptable one, as
// OrderControlsByClass does with acceptedCodeFrom.
bool ChangeControlCodeEx(int oldCode, int newCode, bool interactive)
{
    if (oldCode == 0) oldCode = AskControlCode(LangText("Kód kontroly", "Code of control"));
    if (oldCode == 0 || !CheckChangeableCode(oldCode)) return false;
    if (!SeekControl(CurrentStage, oldCode)) {
        MyMessageDlg(QString(),
            FormatS(LangText("Kontrola %s neexistuje", "Control %s does not exist"),
                {QString::number(oldCode)}),
            mtError, mbOK, 0);
        return false;
    }
    if (CheckMultistageControl()) return false;
    // A copy is needed because the question for the new code and the seek for it reuse ControlBuf.
    const TControlRecord oldPoint = ControlBuf;

    if (newCode == 0)
        newCode = AskControlCode(LangText("Nový kód (kontrola)", "New code (control)"));
    if (newCode == 0 || !CheckChangeableCode(newCode)) return false;
    if (newCode == oldCode) return false;
    // This result steers the rest: it selects the question to ask, whether a second point is
    // written, and whether the courses are exchanged or only replaced one way.
    const bool exists = SeekControl(CurrentStage, newCode);
    if (interactive) {
        if (exists) {
            if (MyMessageDlg(QString(),
                    FormatS(LangText("Kontrola %s již exisuje, prohodit kontroly?",
                                "Control %s already exists, exchange controls?"),
                        {QString::number(newCode)}),
                    mtConfirmation, mbYesNo, 0)
                != mrYes)
                return false;
        } else if (!CheckControlCode(newCode, true)) {
            return false;
        }
    }
    // The last refusal lies in this block, ahead of its write; after it the change runs to the
    // end.
    if (exists) {
        // Read again: the questions may have let other look-ups use the buffer.
        if (!SeekControl(CurrentStage, newCode) || CheckMultistageControl()) return false;
        writePointAs(TControlRecord(ControlBuf), oldCode);
    }
    writePointAs(oldPoint, newCode);
    renumberCourses(oldCode, newCode, exists);
    renumberClimbs(oldCode, newCode);
    // The keys hold the numbers.
    CloseIndexFiles(rkControl);
    // Both indexes must match the new numbers before returning, since OrderControlsByClass looks
    // up points by number between one change and the next.
    RebuildIndex(rkControl, 1);
    RebuildIndex(rkControl, 2);
    DataChanged = true;
    return true;
}

// The map is repainted even when the change was refused or cancelled.
bool ChangeControlCode(int oldCode, int newCode, const TCourseMapHooks &hooks)
{
    const bool changed = ChangeControlCodeEx(oldCode, newCode, true);
    redrawMap(hooks);
    return changed;
}

// Works in two passes, each made of single code changes: the first closes the gaps between the
// codes, the second exchanges controls until the course's order matches the codes.
bool OrderControlsByClass(const TCourseMapHooks &hooks)
{
    if (!SelectClassDlg(LangText("Kategorie pro setřídění", "Class for sort"))) return false;
    const int32_t classId = SelClassId;
    if (!ReadRecordById(rkClass, classId)) return false;
    // Relies on the class record read just above. Several legs would mean several courses and so
    // no single order to follow.
    if (ClassLegCount() > 1) {
        MyMessageDlg(QString(),
            LangText("Není možno seřadit kontroly dle štafetové kategorie",
                "It is not possible to order controls according to relay class"),
            mtWarning, mbOK, 0);
        return false;
    }

    // The count limits the first pass as well as scaling the gauge.
    const int controls = int(LiveRecordIds(rkControl, [] {
        return ControlBuf.Stage == CurrentStage && ControlBuf.Kind == pkControl;
    }).size());
    GaugeStart(LangText("Třídím kontroly", "Sorting controls"), controls);

    // The stage's controls close up from the first code, in the order of their old codes.
    int j = EventSettingsBuf.FirstControlCode;
    int k = 0;
    for (int l = FirstChangeableCode; l <= LastChangeableCode; ++l) {
        // With first code 31 and controls 35, 40 and 52, the pass gives them 31, 32 and 33, if the
        // rules accept these codes. The limit on k matters when the first code is higher: with 31
        // and 32 moved to 100 and 101, it ends the pass before l arrives at 100 and moves them
        // again.
        if (!PointNumberInStage(l) || j >= LastChangeableCode || k >= controls) continue;
        j = acceptedCodeFrom(j);
        if (l != j) ChangeControlCodeEx(l, j, false);
        ++j;
        ++k;
        GaugeStep(k);
    }

    // Then the class's course takes the first codes, in course order.
    j = EventSettingsBuf.FirstControlCode;
    LoadWorkCourse(false, false, classId, 1, 1, 0, 1, 0);
    // Renumbering alters the codes in the course, not their count, so the count is taken once.
    const int courseControls = WorkCourse.ControlCount;
    for (int m = 1; m <= courseControls && m < SequencePositions; ++m) {
        // Each change may have renumbered the course.
        LoadWorkCourse(false, false, classId, 1, 1, 0, 1, 0);
        // Take a course 33, 31, 32 and first code 31. Exchanging 33 and 31 gives 31, 33, 32; the
        // second position then holds 33, which is exchanged with 32 and gives 31, 32, 33. Codes
        // remembered from the first load would exchange the wrong controls.
        const int l = WorkCourse.CodesByNumber[size_t(m)];
        j = acceptedCodeFrom(j);
        if (l != j) ChangeControlCodeEx(l, j, false);
        ++j;
    }
    GaugeStop();
    redrawMap(hooks);
    return true;
}

// ---- Positions and texts

bool TransformControls(int mode, double a, double b, bool *refusedX)
{
    if (mode != tmMove && mode != tmStretch) return true;
    // Every result is checked before the first write: the points, line points and boxes all
    // move, or none does.
    bool fitsX = true;
    bool fitsY = true;
    // The flags only ever go from true to false, so a single misfit anywhere decides the outcome
    // for its axis.
    const auto check = [&](double x, double y) {
        fitsX = fitsX && FitsReal48(transformed(mode, x, a));
        fitsY = fitsY && FitsReal48(transformed(mode, y, b));
    };
    for (int32_t id = 1; id <= LastRecordNo(rkControl); ++id) {
        if (ReadRecordById(rkControl, id) && ControlBuf.Stage == CurrentStage)
            check(ControlBuf.X, ControlBuf.Y);
    }
    for (int32_t id = 1; id <= LastRecordNo(rkLinePoint); ++id) {
        if (ReadRecordById(rkLinePoint, id) && LinePointBuf.Stage == CurrentStage)
            check(LinePointBuf.X, LinePointBuf.Y);
    }
    for (int32_t id = 1; id <= LastRecordNo(rkLine); ++id) {
        if (ReadRecordById(rkLine, id) && LineBuf.Stage == CurrentStage) {
            check(LineBuf.Left, LineBuf.Top);
            check(LineBuf.Right, LineBuf.Bottom);
        }
    }
    if (!fitsX || !fitsY) {
        // Written only on refusal; when both axes fail, X is the one reported.
        if (refusedX) *refusedX = !fitsX;
        return false;
    }
    const int32_t lastPoint = LastRecordNo(rkControl);
    for (int32_t id = 1; id <= lastPoint; ++id) {
        if (!GetRecordById(rkControl, id) || ControlBuf.Stage != CurrentStage) continue;
        ControlBuf.X = transformed(mode, ControlBuf.X, a);
        ControlBuf.Y = transformed(mode, ControlBuf.Y, b);
        WriteRecord(rkControl);
    }
    const int32_t lastLinePoint = LastRecordNo(rkLinePoint);
    for (int32_t id = 1; id <= lastLinePoint; ++id) {
        if (!GetRecordById(rkLinePoint, id) || LinePointBuf.Stage != CurrentStage) continue;
        LinePointBuf.X = transformed(mode, LinePointBuf.X, a);
        LinePointBuf.Y = transformed(mode, LinePointBuf.Y, b);
        WriteRecord(rkLinePoint);
    }
    // A line's box must still hold its points; a negative factor turns it over.
    const int32_t lastLine = LastRecordNo(rkLine);
    for (int32_t id = 1; id <= lastLine; ++id) {
        if (!GetRecordById(rkLine, id) || LineBuf.Stage != CurrentStage) continue;
        const double x1 = transformed(mode, LineBuf.Left, a);
        const double x2 = transformed(mode, LineBuf.Right, a);
        const double y1 = transformed(mode, LineBuf.Top, b);
        const double y2 = transformed(mode, LineBuf.Bottom, b);
        // With factor -1, Left 100 and Right 200 become 500 and 400, so the smaller must be chosen
        // as the new Left. Top takes the larger Y, the opposite of Left.
        LineBuf.Left = std::min(x1, x2);
        LineBuf.Right = std::max(x1, x2);
        LineBuf.Top = std::max(y1, y2);
        LineBuf.Bottom = std::min(y1, y2);
        WriteRecord(rkLine);
    }
    return true;
}

bool StretchControls(const TCourseMapHooks &hooks)
{
    const QString caption = QStringLiteral("1 = 100%");
    const QString prompt = LangText("Roztáhnutí %s souřadnic", "Zoom %s for stretching");
    QString x = QStringLiteral("1");
    if (!MyInputQuery(caption, FormatS(prompt, {QStringLiteral("X")}), x)) return false;
    QString y = QStringLiteral("1");
    if (!MyInputQuery(caption, FormatS(prompt, {QStringLiteral("Y")}), y)) return false;
    // A slip of the keyboard read as 0 would pile every point onto the centre for good.
    const auto factorOf = [](const QString &text, double &factor) {
        bool ok = false;
        factor = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(factor) && factor != 0;
    };
    double factorX = 0;
    double factorY = 0;
    if (!factorOf(x, factorX) || !factorOf(y, factorY)) {
        MyMessageDlg(QString(), LangText("Neplatné číslo", "Invalid number"), mtError, mbOK, 0);
        return false;
    }
    bool refusedX = false;
    if (!TransformControls(tmStretch, factorX, factorY, &refusedX)) {
        // The axis letter and the quoted entry are both chosen by refusedX, so the message shows
        // the factor that caused the refusal.
        ShowValueOutOfRange(FormatS(prompt, {refusedX ? QStringLiteral("X") : QStringLiteral("Y")})
            + QStringLiteral(" = ") + (refusedX ? x : y).trimmed());
        return false;
    }
    redrawMap(hooks);
    return true;
}

void GenerateTextDescriptions()
{
    if (!SymbolFilesOpen) OpenSymbolFiles();
    // The active index is shared state, so the former choice is remembered and put back at the
    // end.
    const int savedIndex = GetActiveIndex(rkControl);
    SetActiveIndex(rkControl, 2);
    // The ids are collected before the first write, so rewriting points cannot disturb the walk
    // through them.
    const QList<int32_t> ids
        = LiveRecordIds(rkControl, [] { return ControlBuf.Stage == CurrentStage; });
    GaugeStart(LangText("Generuji slovní popisy", "Generating text descriptions"), int(ids.size()));
    int n = 0;
    for (int32_t id : ids) {
        GaugeStep(++n);
        if (!GetRecordById(rkControl, id)) continue;
        QString text;
        // Points with no filled column are skipped here, which preserves a text typed by hand.
        if (!textDescription(ControlBuf, text)) continue;
        ControlBuf.Text = text;
        WriteRecord(rkControl);
    }
    SetActiveIndex(rkControl, savedIndex);
    GaugeStop();
}
