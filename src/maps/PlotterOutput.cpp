/*
 * Sends a drawing to a plotter, as HP-GL through a port or into a file, or to a DXF file as text
 * entities. The print functions use a run, set the output type, start the output with the first
 * item, let the caller draw and close the channel after the last. What is written passes through
 * WriteOutputText, which picks the channel by the current output type, so closing lines must be
 * sent before the layer returns to the screen. The open file, its failure flag and the pen offset
 * are shared and outlast a single item.
 */
#include "maps/PlotterOutput.h"

#include "common/DefPrint.h"
#include "common/FileDialog.h"
#include "common/MyComm.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/CourseOverprint.h"
#include "platform/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cmath>
#include <memory>
#include <optional>

namespace {

THpglDevice hpglDevice;
TDxfDevice dxfDevice;
TPlotterMoveDialog moveDialog;

std::unique_ptr<QFile> outputFile;
QString outputFileName;
// Stays set after the file is closed, because the print functions take their result from it at the
// end. OpenOutput clears it when it next tries to open a file.
bool outputFailed = false;
bool plotterInitialised = false;
// The way in mm from the adjust point to cross 1, kept by Begin so that EndPlotterOutput can take
// the pen back the same way.
double penOffsetX = 0;
double penOffsetY = 0;
// The grid point of the last stroke, as row * 8 + column. Strokes are sent as differences from it.
int previousGridPoint = 0;
// A plot repeated after the last item into the definition's fixed file goes on after the first
// plot instead of truncating it.
bool repeating = false;

// The stroke codes of the characters 32..92 (space to backslash); 128 is an empty glyph.
const std::initializer_list<uint8_t> Glyphs[61] = {
    {128}, // space
    {128}, // !
    {128}, // "
    {128}, // #
    {128}, // $
    {128}, // %
    {128}, // &
    {128}, // '
    {57, 104, 80, 193}, // (
    {59, 108, 84, 195}, // )
    {25, 91, 19, 97, 17, 99, 34, 210}, // *
    {25, 91, 18, 226}, // +
    {10, 193}, // ,
    {25, 219}, // -
    {2, 66, 194}, // .
    {1, 251}, // /
    {1, 72, 112, 121, 123, 116, 76, 67, 193}, // 0
    {33, 123, 195}, // 1
    {40, 112, 121, 123, 116, 100, 64, 196}, // 2
    {40, 112, 121, 123, 116, 108, 99, 98, 35, 92, 76, 67, 65, 72, 208}, // 3
    {58, 80, 84, 27, 195}, // 4
    {60, 120, 96, 99, 92, 76, 67, 65, 200}, // 5
    {52, 123, 121, 112, 72, 65, 67, 76, 92, 99, 97, 216}, // 6
    {56, 124, 192}, // 7
    {8, 88, 97, 99, 108, 116, 123, 121, 112, 104, 97, 35, 92, 76, 67, 65, 200}, // 8
    {8, 65, 67, 76, 116, 123, 121, 112, 96, 89, 91, 228}, // 9
    {128}, // :
    {128}, // ;
    {128}, // <
    {128}, // =
    {128}, // >
    {128}, // ?
    {128}, // @
    {104, 121, 123, 108, 68, 20, 208}, // A
    {64, 120, 123, 116, 108, 99, 96, 35, 92, 76, 67, 192}, // B
    {12, 67, 65, 72, 112, 121, 123, 244}, // C
    {64, 120, 123, 116, 76, 67, 192}, // D
    {68, 64, 120, 124, 32, 227}, // E
    {64, 120, 124, 32, 227}, // F
    {26, 92, 76, 67, 65, 72, 112, 121, 123, 116, 236}, // G
    {56, 64, 32, 100, 60, 196}, // H
    {57, 123, 58, 66, 1, 195}, // I
    {58, 124, 76, 67, 65, 200}, // J
    {120, 60, 96, 196}, // K
    {56, 64, 196}, // L
    {120, 98, 124, 196}, // M
    {120, 68, 252}, // N
    {1, 72, 112, 121, 123, 116, 76, 67, 193}, // O
    {120, 123, 116, 108, 91, 216}, // P
    {1, 72, 112, 121, 123, 116, 76, 67, 65, 18, 196}, // Q
    {120, 123, 116, 108, 91, 88, 196}, // R
    {8, 65, 67, 76, 92, 99, 97, 104, 112, 121, 123, 244}, // S
    {56, 124, 58, 194}, // T
    {56, 72, 65, 67, 76, 252}, // U
    {56, 66, 252}, // V
    {56, 65, 98, 67, 252}, // W
    {56, 68, 0, 252}, // X
    {56, 90, 66, 26, 252}, // Y
    {56, 124, 64, 196}, // Z
    {128}, // [
    {57, 195}, // backslash
};

const TEventSettings &settings()
{
    return EventSettingsBuf;
}

bool onPlotter()
{
    return OutputLayer().OutputType == otPlotter;
}

bool adjustWithPen()
{
    return settings().PlotterAdjustWithPen != 0;
}

double plotterStep()
{
    const double step = CurrentPlotterDefinition().Step();
    // The step is a divisor in the raw moves, so a definition giving zero, a negative number, NaN
    // or infinity gets the default instead.
    return step > 0 && std::isfinite(step) ? step : 0.0249;
}

bool toFile()
{
    return OutputLayer().OutputType == otDxf || CurrentPlotterDefinition().Connection() == pmFile;
}

// Plotter commands go to the plotter device while the plotter is the output.
void sendPlotter(const QByteArray &command)
{
    if (!onPlotter() || command.isEmpty()) return;
    if (TOutputDevice *d = OutputLayer().Devices[otPlotter]) d->PlotterCommand(command);
}

void reportFileError(const QString &fileName)
{
    MyMessageDlg(QString(),
        LangText("Chyba při zápisu do souboru %s.", "Error writing the file %s.")
            .replace(QLatin1String("%s"), QDir::toNativeSeparators(fileName)),
        mtError, mbOK, 0);
}

// Ends the file output after an error: the file is closed and the rest goes nowhere.
void failOutput()
{
    // Only the first failure shows a message. The file is dropped and OutputFileOpen cleared
    // before it appears, so whatever is still drawn is discarded by writeFile.
    if (outputFailed) return;
    outputFailed = true;
    if (outputFile) {
        outputFile->close();
        outputFile.reset();
    }
    OutputLayer().OutputFileOpen = false;
    reportFileError(outputFileName);
}

void writeFile(const QByteArray &bytes, bool flush)
{
    if (!OutputLayer().OutputFileOpen || !outputFile) return;
    // Fewer bytes written than given counts as a failure. Without a flush the data may still sit
    // in the buffer, and an error then shows only at a later write or in CloseOutput.
    if (outputFile->write(bytes) != bytes.size() || (flush && !outputFile->flush())) failOutput();
}

// The plotter file of the definition's external driver: only the name, inside the export folder,
// so a definition cannot send the output elsewhere.
QString externalDriverFile()
{
    QString name = CurrentPlotterDefinition().ExternalDriver().trimmed();
    // Backslashes become slashes first, so "C:\plot\out.txp" gives "out.txp". A path that ends in
    // a slash gives an empty name, and OpenOutput then asks for a file.
    name = name.replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return DirWithSlash(GetExportFolder()) + name;
}

// Symbol numbers "601.1", coordinates and angles " 12.50": fixed point, blanks in front.
QString fixed(double value, int width, int decimals)
{
    return QStringLiteral("%1").arg(value, width, 'f', decimals);
}

QString symbolText(double symbol)
{
    return fixed(symbol, 5, 1);
}

QString coordText(double mm)
{
    // The zoom is applied here, as DXF takes map millimetres and no device transform follows: 100
    // mm at a zoom of 0.5 is written as " 50.00".
    return fixed(mm * OutputLayer().PrintZoom, 6, 2);
}

void dxfLines(std::initializer_list<QString> lines)
{
    for (const QString &line : lines)
        WriteOutputText(line);
}

// The position the plotter synchronises on: cross 1 with adjust with pen, else the adjust point.
bool basePoint(double &x, double &y)
{
    return FindRegistrationCross(adjustWithPen() ? 1 : 0, x, y);
}

// Returns the layer to the screen after a plotter or DXF run; false when the file failed.
bool finishRun()
{
    ReturnToScreenOutput();
    return !outputFailed;
}

} // namespace

// ---- Devices

bool THpglDevice::Begin(int mode)
{
    // 1. the channel
    if (!OpenOutput(QString())) return false;
    // 2. the initialisation
    if (!plotterInitialised || CurrentPlotterDefinition().Always()) PlotterStart();
    // The initialisation may already have been written to the file, so a full disk can show here,
    // before the user is asked to move the pen.
    if (outputFailed) {
        CloseOutput();
        return false;
    }
    // 3.-4. the points to synchronise on
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both points are copied out at once, because each search loads its own record into the shared
    // ControlBuf.
    const bool found0 = FindRegistrationCross(0, x0, y0);
    const bool found1 = FindRegistrationCross(1, x1, y1);
    // A point that is missing is said; one that is there must lie in the print window.
    const auto usable = [](bool found, int n, double x, double y, const QString &missing) {
        if (found) return CheckPointInPrintWindow(n, x, y);
        MyMessageDlg(QString(), missing, mtError, mbOK, 0);
        return false;
    };
    bool ok = false;
    // Cross 1 is required when adjusting with the pen or taking coordinates. A normal plot needs
    // point 0 and at least one of the crosses 1 to PlotterAdjustPoints.
    if (adjustWithPen() || mode == 1) {
        ok = usable(found1, 1, x1, y1,
            LangText(
                "Lícovací křížek č.1 nebyl zadán.", "The registration cross No.1 was not found"));
    } else {
        ok = usable(found0, 0, x0, y0,
            LangText("Základní pozice pera plotru nebyla zadána",
                "The basic position of plotter pen was not found"));
        if (ok) {
            bool anyCross = false;
            double x = 0, y = 0;
            for (int n = 1; n <= settings().PlotterAdjustPoints && !anyCross; ++n)
                anyCross = FindRegistrationCross(n, x, y);
            if (!anyCross) {
                MyMessageDlg(QString(),
                    LangText("Nebyl nalezen žádný lícovací křížek č. 1 - ",
                        "No registration cross was not found - from No. 1 to No. ")
                        + QString::number(settings().PlotterAdjustPoints),
                    mtError, mbOK, 0);
                ok = false;
            }
        }
        if (ok) SetCurrentPoint(x0, y0);
    }
    // 5.-6. the pen, and the way from the adjust point to cross 1
    if (ok) SelectPen(1);
    if (adjustWithPen() && found0 && found1) {
        // With the adjust point at (10, 10) and cross 1 at (50, 30) the offset is (40, 20), and
        // the pen travels from the holder's point to the cross.
        penOffsetX = x1 - x0;
        penOffsetY = y1 - y0;
        RawDeviceMove(penOffsetX, penOffsetY);
    } else {
        penOffsetX = penOffsetY = 0;
    }
    // 7. the user brings the pen exactly onto the point
    if (ok) {
        // The values from the dialog are not used: its steps have already moved the device, and
        // only whether the user confirmed counts.
        double dx = 0, dy = 0;
        ok = ShowPlotterMoveDialog(false, false, dx, dy);
    }
    // 8.
    if (!ok) {
        CloseOutput();
        return false;
    }
    // Raw moves leave the layer's position unchanged, so it is told here which map point the pen
    // now stands on. Every later move is reckoned from that point.
    if (adjustWithPen())
        SetCurrentPoint(x1, y1);
    else
        SetCurrentPoint(x0, y0);
    PenDown();
    PenUp();
    return !outputFailed;
}

void THpglDevice::PlotterCommand(const QByteArray &command)
{
    WriteOutputText(command);
}

void THpglDevice::PlotterText(const QString &text, double)
{
    ::PlotterText(text);
}

void TDxfDevice::DxfPolylineBegin(double symbol, double x, double y)
{
    ::DxfPolylineBegin(symbol, x, y);
}

void TDxfDevice::DxfSegment(double symbol, double x1, double y1, double x2, double y2)
{
    ::DxfSegment(symbol, x1, y1, x2, y2);
}

void TDxfDevice::DxfPolylineEnd()
{
    DxfSeqEnd();
}

void TDxfDevice::DxfText(const QString &text, double symbol, double x, double y, double angle)
{
    ::DxfText(text, symbol, x, y, angle);
}

void TDxfDevice::DxfInsert(double symbol, double x, double y, double angle)
{
    // An insertion is kept or dropped whole by its base point; a block that reaches over the edge
    // of the print window is not cut.
    if (ClipRegionCode(x, y) != 0) return;
    const QString s = symbolText(symbol);
    // The symbol number serves both as the layer (group 8) and as the block name (group 2), so 601
    // gives "601.0" in both. Groups 10 and 20 are the insertion point, 50 the angle.
    dxfLines({QStringLiteral("0"), QStringLiteral("INSERT"), QStringLiteral("8"), s,
        QStringLiteral("2"), s, QStringLiteral("10"), coordText(x), QStringLiteral("20"),
        coordText(y), QStringLiteral("50"), fixed(angle, 6, 2)});
}

void InstallTextOutputDevices()
{
    // The devices are static objects, so the pointers stay valid, and installing them again before
    // each print is harmless even after the layer was reset.
    InstallOutputDevice(otPlotter, &hpglDevice);
    InstallOutputDevice(otDxf, &dxfDevice);
}

void ResetPlotterOutput()
{
    // Destroying the QFile closes it. The installed pen dialog is the one thing here that survives
    // the reset.
    outputFile.reset();
    outputFileName.clear();
    repeating = false;
    outputFailed = false;
    plotterInitialised = false;
    penOffsetX = penOffsetY = 0;
    previousGridPoint = 0;
    OutputLayer().OutputFileOpen = false;
}

// ---- Channel

void WriteOutputText(const QByteArray &bytes)
{
    // A plotter file is flushed after every command, so a failure is noticed at once. DXF lines
    // get their line end here and stay buffered. With any other output type the bytes are dropped.
    switch (OutputLayer().OutputType) {
    case otPlotter:
        if (CurrentPlotterDefinition().Connection() == pmFile)
            writeFile(bytes, true);
        else
            WritePlotterData(CurrentPlotterDefinition().Connection(), bytes);
        break;
    case otDxf:
        writeFile(bytes + "\r\n", false);
        break;
    default:
        break;
    }
}

void WriteOutputText(const QString &text)
{
    WriteOutputText(ToAnsi(text));
}

bool OpenOutput(const QString &name)
{
    const TPlotterDefinition &def = CurrentPlotterDefinition();
    if (!toFile()) {
        OpenPlotterPort(def.Connection(), def.SerialSettings(), def.BufferCommand());
        return true;
    }
    // Later items of the same print find the file open and go on writing to it, whatever name they
    // pass.
    if (OutputLayer().OutputFileOpen) return true;
    const bool dxf = OutputLayer().OutputType == otDxf;
    QString fileName = name;
    bool append = false;
    if (!dxf) {
        // The definition's fixed file takes precedence over the name passed in. Only this file can
        // be appended to; one chosen by the user is truncated at each opening.
        const QString external = externalDriverFile();
        if (!external.isEmpty()) {
            fileName = external;
            append = repeating;
        }
    }
    if (fileName.isEmpty()) {
        // Goes into the dialog as the filter and comes back as the chosen file name, so it must be
        // cleared when the user cancels.
        QString chosen
            = dxf ? QStringLiteral("DXF |*.DXF") : QStringLiteral("Plotter export|*.TXP");
        if (!ChooseFileIn(
                LangText("Výstupní soubor", "Output file"), chosen, GetExportFolder(), true))
            chosen.clear();
        fileName = chosen;
    }
    // Cancelling is no write error: the caller gets false, but no message is shown and the failure
    // flag is left as it was.
    if (fileName.isEmpty()) return false;
    outputFailed = false;
    outputFileName = fileName;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(append ? QIODevice::WriteOnly | QIODevice::Append
                           : QIODevice::WriteOnly | QIODevice::Truncate)) {
        outputFailed = true;
        reportFileError(fileName);
        return false;
    }
    outputFile = std::move(file);
    OutputLayer().OutputFileOpen = true;
    return true;
}

void CloseOutput()
{
    if (OutputLayer().OutputFileOpen && outputFile) {
        // Data still buffered is written now; a full disk shows here at the latest.
        if (!outputFile->flush()) failOutput();
        // A failed flush has made failOutput drop the file already, hence the second test of the
        // pointer.
        if (outputFile) outputFile->close();
    }
    outputFile.reset();
    OutputLayer().OutputFileOpen = false;
    const int connection = CurrentPlotterDefinition().Connection();
    // Decided by the current output type, so a DXF print must close before the layer returns to
    // the screen; otherwise the plotter's port would be closed instead.
    if (OutputLayer().OutputType != otDxf && connection != pmFile) ClosePlotterPort(connection);
}

bool OutputFileFailed()
{
    return outputFailed;
}

QString OutputFileName()
{
    return outputFileName;
}

// ---- Plotter

void PlotterInit()
{
    TOutputLayerState &layer = OutputLayer();
    // The bookkeeping starts again from zero even when the plotter is not the output; only the
    // command below depends on that.
    layer.PlotterPosX = layer.PlotterPosY = 0;
    layer.LastPlotX = layer.LastPlotY = 0;
    layer.CurrentPointX = layer.CurrentPointY = 0;
    if (!onPlotter()) return;
    const TPlotterDefinition &def = CurrentPlotterDefinition();
    QByteArray s = def.InitCommand();
    // In HP-GL, IP and IW without parameters set the scaling points and the window to their
    // defaults for the current rotation, so the rotation must come before them: "IN;IP;IW;" with
    // "RO90;" becomes "IN;RO90;IP;IW;".
    if (def.Rotate()) {
        const qsizetype ip = s.indexOf("IP;");
        const qsizetype iw = s.indexOf("IW;");
        // Both must be there; the command goes in front of the first of them.
        if (ip >= 0 && iw >= 0)
            s.insert(std::min(ip, iw), def.RotateCommand());
        else
            s.append(def.RotateCommand());
    }
    sendPlotter(s);
}

void PlotterStart()
{
    if (onPlotter()) PlotterInit();
    plotterInitialised = true;
}

bool FindRegistrationCross(int n, double &x, double &y)
{
    // Point 0 is the adjust point, stored as number 620; cross 1 is 621. The search changes
    // ControlBuf, and x and y keep their old values when nothing is found.
    if (!SeekControl(CurrentStage, 620 + n)) return false;
    x = ControlBuf.X;
    y = ControlBuf.Y;
    return true;
}

bool CheckPointInPrintWindow(int which, double x, double y)
{
    if (ClipRegionCode(x, y) == 0) return true;
    const QString what = which == 1
        ? LangText("První lícovací křížek", "The first registration cross")
        : LangText("Pozice pera", "Pen position");
    MyMessageDlg(QString(),
        LangText("%s je mimo tiskový výřez.", "%s is out of print window.")
            .replace(QLatin1String("%s"), what),
        mtError, mbOK, 0);
    return false;
}

void PlotterRawMove(double dx, double dy)
{
    const double step = plotterStep();
    // PR moves relative to the pen's place in whole plotter steps: with a step of 0.025 mm, a move
    // of 10 mm in x is sent as "PR400,0;".
    sendPlotter("PR" + QByteArray::number(RoundEven(dx / step)) + ','
        + QByteArray::number(RoundEven(dy / step)) + ';');
    const TPlotterDefinition &def = CurrentPlotterDefinition();
    if (def.ForcePenMove() && !def.PenMoveCommand().trimmed().isEmpty() && onPlotter()) {
        sendPlotter(def.PenMoveCommand());
        ReadPortReply(0.1);
    }
}

void RawDeviceMove(double dx, double dy)
{
    // The layer's current point and plotter position are not updated on either path. A caller that
    // goes on drawing must call SetCurrentPoint itself.
    if (OutputLayer().OutputType == otPrinter) {
        const double step = plotterStep();
        if (TOutputDevice *d = OutputLayer().Devices[otPrinter])
            d->LineTo(RoundEven(dx / step), RoundEven(dy / step));
        return;
    }
    PlotterRawMove(dx, dy);
}

void EndPlotterOutput()
{
    if (!onPlotter()) return;
    const TEventSettings &s = settings();
    const double afterX = s.PlotterPenMoves[3], afterY = s.PlotterPenMoves[4];
    double x = 0, y = 0;
    // A configured closing move wins over both return ways and is relative to where the drawing
    // ended.
    if (afterX != 0 || afterY != 0) {
        GoRel(afterX, afterY);
    } else if (adjustWithPen()) {
        if (FindRegistrationCross(1, x, y)) {
            GoTo(x, y);
            // From cross 1 the offset of Begin is undone, so the pen ends at the adjust point:
            // from (50, 30) by (-40, -20) to (10, 10).
            RawDeviceMove(-penOffsetX, -penOffsetY);
        }
    } else if (FindRegistrationCross(0, x, y)) {
        GoTo(x, y);
    }
    // The pen is put back and the closing command sent while the channel is still open; after
    // CloseOutput nothing more would reach a file.
    SelectPen(0);
    sendPlotter(CurrentPlotterDefinition().DoneCommand());
    DevicePenUp();
    CloseOutput();
}

void DrawRegistrationCrosses(int count, double size, double dx, double dy)
{
    TOutputLayerState &layer = OutputLayer();
    // Saved because the printer branch resets the output state and shifts the offsets. They are
    // put back at the end on every path, also when the base point is missing.
    const TRealRect clip = layer.ClipRect;
    const double offsetX = layer.OutputOffsetX, offsetY = layer.OutputOffsetY;
    const bool withPen = adjustWithPen();
    const QString name = withPen ? LangText("První lícovací bod", "First registration cross")
                                 : LangText("Pozice pera", "Pen position");
    double bx = 0, by = 0;
    if (!basePoint(bx, by)) {
        MyMessageDlg(QString(),
            LangText("%s nebyl nalezen.", "%s not found.").replace(QLatin1String("%s"), name),
            mtError, mbOK, 0);
    } else {
        const bool printer = layer.OutputType == otPrinter;
        TOutputDevice *printerDevice = layer.Devices[otPrinter];
        if (printer) {
            ResetOutputState();
            // Only the printer uses the shift. On a plotter the user has already moved the pen
            // itself, so the crosses are drawn from the base point where it stands.
            layer.OutputOffsetX += dx;
            layer.OutputOffsetY += dy;
            if (printerDevice) printerDevice->Begin(0);
        } else {
            SetCurrentPoint(bx, by);
            if (!withPen) DrawDot();
        }
        for (int n = 1; n <= count; ++n) {
            double x = 0, y = 0;
            if (FindRegistrationCross(n, x, y)) DrawRegistrationCross(QString(), x, y, size);
        }
        // The drawing ends at the base point it began from, so further steps in the pen dialog
        // start from the same place.
        PlotTo(bx, by);
        if (printer && printerDevice) printerDevice->End();
    }
    layer.ClipRect = clip;
    layer.OutputOffsetX = offsetX;
    layer.OutputOffsetY = offsetY;
}

void TakeCoordinatesByPlotter()
{
    InstallTextOutputDevices();
    std::optional<TOutputRun> run;
    // When a run is already held, it is shared instead of a second one being started, which the
    // layer would refuse.
    if (!OutputRunActive()) run.emplace(otPlotter);
    OutputLayer().OutputType = otPlotter;
    EventSettingsBuf.PrintOutputKind = 1;
    const QString driver = StartupSettings.PlotterDriverName;
    if (driver.trimmed().isEmpty()) {
        MyMessageDlg(QString(),
            LangText("Není nastaven ovladač pro plotr", "Internal plotter driver has not been set"),
            mtWarning, mbOK, 0);
        ReturnToScreenOutput();
        return;
    }
    LoadPlotterDefinition(driver);
    repeating = false;
    // The first pen dialog, inside Begin, brings the pen onto cross 1; this second one takes the
    // coordinates. Its x and y are not read back here.
    if (BeginOutput(1)) {
        double x = 0, y = 0;
        ShowPlotterMoveDialog(false, true, x, y);
    }
    CloseOutput();
    ReturnToScreenOutput();
}

void PlotterText(const QString &text)
{
    const TOutputLayerState &layer = OutputLayer();
    // Glyphs lie on a grid whose unit is an eighth of the character size: 4 mm characters have a
    // unit of 0.5 mm.
    const double w = layer.PlotterCharSize / 8;
    const bool vertical = settings().PlotterFontVertical == 1;
    QString upper = LangAscii(text);
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    for (const QChar c : upper) {
        const QByteArray glyph = StrokeGlyph(c);
        // A character outside the table is left out without any advance, while one with an empty
        // glyph, such as a space, still takes its full width.
        if (glyph.isEmpty()) continue;
        previousGridPoint = 0;
        for (const char b : glyph) {
            const int code = uint8_t(b);
            PlotterStroke(code);
            if (code >= 128) {
                // After the last stroke the lifted pen goes to column 4 of the base row, and the
                // move of 2 units follows. Each character thus advances 6 units, 3 mm at a size of
                // 4 mm.
                PlotterStroke(4);
                if (vertical)
                    GoRel(0, 2 * w);
                else
                    GoRel(2 * w, 0);
            }
        }
    }
}

void PlotterStroke(int code)
{
    const double w = OutputLayer().PlotterCharSize / 8;
    // Code 64 means pen down and 128 marks the last stroke; the lowest six bits are the grid
    // point. For "1", code 33 moves lifted to column 1, row 4, 123 draws to column 3, row 7, and
    // 195 draws to column 3, row 0 and ends the glyph.
    if (code % 128 >= 64)
        PenDown();
    else
        PenUp();
    const int v = code % 64;
    const double dx = (v % 8 - previousGridPoint % 8) * w;
    const double dy = (v / 8 - previousGridPoint / 8) * w;
    // Vertical text is turned a quarter counter-clockwise: a step right becomes a step up, and a
    // step up becomes one to the left.
    if (settings().PlotterFontVertical == 1)
        GoRel(-dy, dx);
    else
        GoRel(dx, dy);
    previousGridPoint = v;
}

QByteArray StrokeGlyph(QChar c)
{
    const int code = c.unicode();
    // The table ends at the backslash, which is why PlotterText turns small letters into capitals
    // first.
    if (code < 32 || code > 92) return {};
    QByteArray glyph;
    for (const uint8_t b : Glyphs[code - 32])
        glyph.append(char(b));
    return glyph;
}

void SetPlotterMoveDialog(TPlotterMoveDialog dialog)
{
    moveDialog = std::move(dialog);
}

bool ShowPlotterMoveDialog(bool offsetOnly, bool takeCoordinates, double &x, double &y)
{
    // Without an installed dialog the answer is false, the same as a cancel, so a plot cannot
    // begin.
    return moveDialog && moveDialog(offsetOnly, takeCoordinates, x, y);
}

// ---- DXF

void DxfText(const QString &text, double symbol, double x, double y, double angle)
{
    if (ClipRegionCode(x, y) != 0) return;
    dxfLines({QStringLiteral("0"), QStringLiteral("TEXT"), QStringLiteral("8"), symbolText(symbol),
        QStringLiteral("10"), coordText(x), QStringLiteral("20"), coordText(y), QStringLiteral("1"),
        text, QStringLiteral("50"), fixed(angle, 6, 2)});
}

void DxfVertex(double symbol, double x, double y)
{
    dxfLines(
        {QStringLiteral("0"), QStringLiteral("VERTEX"), QStringLiteral("8"), symbolText(symbol),
            QStringLiteral("10"), coordText(x), QStringLiteral("20"), coordText(y)});
}

void DxfPolylineBegin(double symbol, double x, double y)
{
    // Group 66 with the value 1 says that vertices follow; they must be closed by DxfSeqEnd.
    dxfLines({QStringLiteral("0"), QStringLiteral("POLYLINE"), QStringLiteral("66"),
        QStringLiteral("1"), QStringLiteral("8"), symbolText(symbol)});
    DxfVertex(symbol, x, y);
}

void DxfSeqEnd()
{
    dxfLines({QStringLiteral("0"), QStringLiteral("SEQEND")});
}

void DxfSegment(double symbol, double x1, double y1, double x2, double y2)
{
    // In mode 0 each segment is a complete polyline of two vertices. Otherwise a polyline has been
    // begun, and only the end point is added because the start is already its last vertex.
    if (OutputLayer().DxfPolylineMode == 0) {
        DxfPolylineBegin(symbol, x1, y1);
        DxfVertex(symbol, x2, y2);
        DxfSeqEnd();
    } else {
        DxfVertex(symbol, x2, y2);
    }
}

// ---- Print items

QString DxfItemFileName(const QString &itemName)
{
    QString name = itemName.trimmed();
    // A name from the event's data stays one file inside the export folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // An item named "A/B" is written to "A_B.DXF", and one without a usable name to "_.DXF".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return DirWithSlash(GetExportFolder()) + name + QStringLiteral(".DXF");
}

bool PlotterPrintItem(const std::function<void()> &draw, bool first, bool last)
{
    InstallTextOutputDevices();
    bool plotted = false;
    // The first pass starts the output only for the first item; every repeat starts it anew, since
    // the channel was closed after the plot before.
    for (bool start = first;; start = true) {
        repeating = plotted;
        std::optional<TOutputRun> run;
        // The caller may hold one run around all items. The output type is set again in either
        // case, because finishRun returned the layer to the screen after the previous item.
        if (!OutputRunActive()) run.emplace(otPlotter);
        OutputLayer().OutputType = otPlotter;
        EventSettingsBuf.PrintOutputKind = 1;
        const QString driver = StartupSettings.PlotterDriverName;
        if (driver.trimmed().isEmpty()) {
            MyMessageDlg(QString(),
                LangText(
                    "Není nastaven ovladač pro plotr", "Internal plotter driver has not been set"),
                mtWarning, mbOK, 0);
            ReturnToScreenOutput();
            return false;
        }
        LoadPlotterDefinition(driver);
        // A repeat that is not started (the pen dialog cancelled) ends the plotting.
        if (start && !BeginOutput(0)) {
            repeating = false;
            finishRun();
            // Cancelling the first plot gives false. Cancelling a repeat gives true, as one plot
            // is complete, unless the file failed.
            return plotted && !outputFailed;
        }
        draw();
        if (outputFailed) {
            CloseOutput();
            repeating = false;
            return finishRun();
        }
        if (!last) {
            double x = 0, y = 0;
            // Between items the pen waits at the base point and the channel stays open. The next
            // call comes with `first` false and goes on without BeginOutput.
            if (basePoint(x, y)) GoTo(x, y);
            return finishRun();
        }
        EndPlotterOutput();
        CloseOutput();
        repeating = false;
        if (!finishRun()) return false;
        plotted = true;
        // The run is given up before the question, so held-back repaints can take place while the
        // user decides; a repeat takes a new one.
        run.reset();
        if (adjustWithPen()
            && MyMessageDlg(QString(), LangText("Opakovat kresbu", "Repeat plotting"),
                   mtConfirmation, mbYesNo, 0)
                != mrYes)
            return true;
    }
}

bool DxfPrintItem(const QString &fileName, const std::function<void()> &draw, bool first, bool last)
{
    InstallTextOutputDevices();
    std::optional<TOutputRun> run;
    if (!OutputRunActive()) run.emplace(otDxf);
    OutputLayer().OutputType = otDxf;
    EventSettingsBuf.PrintOutputKind = 2;
    // Items share one file: the first opens it and writes the header, the last writes the end and
    // closes it. A single item is both first and last.
    if (first) {
        BeginOutput(0);
        if (!OpenOutput(fileName)) {
            finishRun();
            return false;
        }
        SetCurrentPoint(0, 0);
        dxfLines({QStringLiteral("  0"), QStringLiteral("SECTION"), QStringLiteral("  2"),
            QStringLiteral("ENTITIES")});
    }
    // Reached by a later item when an earlier one failed and the file is gone; nothing is drawn
    // then.
    if (!OutputLayer().OutputFileOpen) {
        finishRun();
        return false;
    }
    draw();
    // The closing lines need the output type still on DXF, so they come before finishRun. A
    // failure while they are written or flushed still makes the result false.
    if (last) {
        dxfLines({QStringLiteral("  0"), QStringLiteral("ENDSEC"), QStringLiteral("  0"),
            QStringLiteral("EOF")});
        CloseOutput();
    } else if (outputFailed) {
        CloseOutput();
    }
    return finishRun();
}
