#include "analysis/WebAnimation.h"

#include "analysis/AnalysisTable.h"
#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "maps/BMPViewState.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "platform/WholeFile.h"
#include "reports/ClubFlags.h"
#include "reports/ListBuilder.h"
#include "reports/SplitLists.h"
#include "reports/WebNames.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>

namespace {

// The player's sheet is 400 mm high; Y counts upwards from 400 mm below the template's top.
constexpr double WebSheetMM = 400.0;
constexpr int TileCount = 5;

void fileError(const QString &file)
{
    MyMessageDlg(QString(),
        LangText("Soubor %s nelze zapsat.", "File %s cannot be written.")
            .replace(QStringLiteral("%s"), file),
        mtError, mbOK, 0);
}

QString encoded(int key, double value)
{
    return RealToStrF(6, 2, EncodeWebTime(key, value));
}

QString flag(bool on)
{
    return on ? QStringLiteral(" 1") : QStringLiteral(" 0");
}

// Typed text in one line of the file: a line break would start a line of its own.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    }
    return line;
}

// The points of the current stage by number, deleted ones left out.
QList<TControlRecord> stagePoints()
{
    QList<TControlRecord> points;
    const int stage = CurrentStage;
    for (int32_t id : LiveRecordIds(rkControl, [stage] { return ControlBuf.Stage == stage; })) {
        if (ReadRecordById(rkControl, id)) points << ControlBuf;
    }
    std::stable_sort(points.begin(), points.end(),
        [](const TControlRecord &a, const TControlRecord &b) { return a.Number < b.Number; });
    return points;
}

QStringList labelLines()
{
    const std::pair<const char *, QString> labels[] = {
        {"Play", LangText("Spusť", "Play")},
        {"Stop", LangText("Stop", "Stop")},
        {"Pause", LangText("Pauza", "Pause")},
        {"Leg", LangText("Úsek", "Leg")},
        {"Routes.only", LangText("Jen postupy", "Routes only")},
        {"Show.connections", LangText("Zobrazit spojnice", "Show connections")},
        {"Move.legs", LangText("Posunovat úseky", "Move legs")},
        {"Show.legend", LangText("Zobrazit legendu", "Show legend")},
        {"Zoom.in", LangText("Zvětšit", "Zoom in")},
        {"Zoom.out", LangText("Zmenšit", "Zoom out")},
        {"Select.routes", LangText("Vybrat postupy", "Select routes")},
        {"Draw.route", LangText("Kreslit postup", "Draw route")},
        {"Save.route", LangText("Uložit postup", "Save route")},
        {"Click.on.name", LangText("Klikni na jméno", "Click on name")},
        {"to.show-hide.route", LangText("zobrazit-schovat postup", "to show-hide route")},
        {"All", LangText("Všechny", "All")},
        {"None", LangText("Žádný", "None")},
        {"Speed", LangText("Rychlost", "Speed")},
        {"Zoom", LangText("Lupa", "Zoom")},
    };
    QStringList lines;
    for (const auto &[key, label] : labels)
        lines << QStringLiteral("t ") + QLatin1String(key) + QLatin1Char(' ')
                + ReplaceAll(label, QStringLiteral(" "), QStringLiteral("."));
    return lines;
}

// Tile (i, j), both from 1: its first and last pixel as the player's numbers give them, the last
// column and row reaching one pixel beyond the picture.
struct TileSpan
{
    int First = 0;
    int Last = 0;
};
TileSpan tileSpan(int n, int size)
{
    const int step = size / TileCount;
    return {(n - 1) * step, n < TileCount ? n * step : size};
}

// Cuts, saves and describes the five tiles of column i; false after naming the file that
// could not be written.
bool writeTileColumn(const TBMPViewState &view, const QString &folder, int i, QStringList &lines)
{
    const QImage &picture = view.Picture;
    const double mm = view.MmPerPixel;
    const TileSpan x = tileSpan(i, picture.width());
    for (int j = 1; j <= TileCount; ++j) {
        const TileSpan y = tileSpan(j, picture.height());
        // The pixels stop at the picture's edge; the numbers keep the span.
        const int x0 = std::min(x.First, picture.width() - 1);
        const int y0 = std::min(y.First, picture.height() - 1);
        const int x1 = std::min(x.Last, picture.width() - 1);
        const int y1 = std::min(y.Last, picture.height() - 1);
        const QImage tile
            = picture.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1).convertToFormat(QImage::Format_RGB32);
        const QString file = QDir(folder).filePath(
            QString::number(i) + QString::number(j) + QStringLiteral(".jpg"));
        WholeFile out(file);
        if (!out.open() || !tile.save(&out, "JPG") || !out.finish()) {
            fileError(file);
            return false;
        }
        lines << QStringLiteral("m \"%1\" \"%2\" ").arg(i).arg(j)
                + encoded(WebKeyTileLeft, x.First * mm) + QLatin1Char(' ')
                + encoded(WebKeyTileRight, x.Last * mm) + QLatin1Char(' ')
                + encoded(WebKeyTileTop, WebSheetMM - y.First * mm) + QLatin1Char(' ')
                + encoded(WebKeyTileBottom, WebSheetMM - y.Last * mm);
    }
    return true;
}

bool writeAnimation(
    const QString &folder, const TWebAnimationOptions &options, const TBMPViewState *view)
{
    TBusyCursor busy;
    const TWebMapOffsets offsets = WebMapOffsets(view);
    GaugeStart(LangText("Mapy", "Maps"), 6);
    QStringList lines;
    lines << QStringLiteral("x 2.50 ") + RemoveSpaces(Product::ReleaseLabel)
            + flag(options.ShowConnections) + flag(options.MoveLegs) + flag(options.ShowLegend)
            + flag(options.NotOrienteering) + flag(options.WinnerRoute) + flag(options.Hours)
            + QStringLiteral(" 1.5");
    GaugeStep(1);
    if (!options.EventId.isEmpty())
        lines << QStringLiteral("e ") + oneLine(options.EventId) + QLatin1Char(' ')
                + oneLine(options.SecurityCode);
    for (const TControlRecord &p : stagePoints())
        lines << QStringLiteral("v ") + QString::number(p.Number) + QLatin1Char(' ')
                + encoded(WebKeyPointX, p.X - offsets.X) + QLatin1Char(' ')
                + encoded(WebKeyPointY, p.Y - offsets.Y);
    QCoreApplication::processEvents();
    if (offsets.Template) {
        for (int i = 1; i <= TileCount; ++i) {
            if (!writeTileColumn(*view, folder, i, lines)) {
                GaugeStop();
                return false;
            }
            GaugeStep(i);
            QCoreApplication::processEvents();
        }
    }
    const QStringList classes = GetClassOrClubList(1, 0, 0);
    for (const QString &name : classes)
        lines << QStringLiteral("a ") + CleanWebFileName(RemoveDiacritics(name));
    lines << labelLines();
    GaugeStop();

    try {
        WriteWebDataFile(QDir(folder).filePath(QStringLiteral("Kinovex.dat")), lines);
    } catch (const EInOutError &e) {
        fileError(e.FileName);
        return false;
    }
    return WriteClassAnimationData(rmBuildOnly, classes, folder, offsets.X, offsets.Y);
}

// The installation file of that name when it exists, found without regard to letter case.
QString programFile(const QString &relative)
{
    const QString file = ResolveNoCase(ProgramFolder + QLatin1Char('/') + relative, true);
    return QFileInfo(file).isFile() ? file : QString();
}

// Copies an installation file into the folder under `name`; a missing one is skipped. False
// after naming the file that could not be written.
bool copyInstallationFile(const QString &relative, const QString &folder, const QString &name)
{
    const QString source = programFile(relative);
    if (source.isEmpty()) return true;
    try {
        CopyFileData(source, QDir(folder).filePath(name));
    } catch (const EInOutError &e) {
        fileError(e.FileName);
        return false;
    }
    return true;
}

void exportPhotos(const QString &folder)
{
    for (int32_t id : LiveRecordIds(rkPerson, [] { return true; })) {
        if (!ReadRecordById(rkPerson, id)) continue;
        const QString picture = FindCompetitorPicture(PersonBuf.Name);
        if (picture.isEmpty() || !QFileInfo(picture).isFile()) continue;
        // Only the bare name: a name from "_list.txt" cannot leave the folder.
        ConvertBmpToJpeg(picture,
            QDir(folder).filePath(QFileInfo(picture).completeBaseName() + QStringLiteral(".jpg")));
    }
}

// The export folder chosen by the user, starting at the last one, and remembered.
bool chooseFolder(QString &folder)
{
    folder = GetExportFolder();
    if (!ChooseFolder(LangText("Vyber adresář", "Select folder"), folder)) return false;
    RememberExportFolder(folder + QStringLiteral("/index.htm"));
    return true;
}

} // namespace

TWebMapOffsets WebMapOffsets(const TBMPViewState *view)
{
    TWebMapOffsets offsets;
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    if (EventSettingsBuf.MapFileName[stage].trimmed().isEmpty() || !view || !view->HasPicture())
        return offsets;
    offsets.Template = true;
    offsets.X = EventSettingsBuf.MapCornerX[stage];
    offsets.Y = EventSettingsBuf.MapCornerY[stage] + view->Picture.height() * view->MmPerPixel
        - WebSheetMM;
    return offsets;
}

bool ConfirmWebSecurityCode(const TWebAnimationOptions &options)
{
    if (options.EventId.isEmpty() || options.SecurityCode.isEmpty()) return true;
    return MyMessageDlg(QString(),
               LangText("Bezpečnostní kód závodu bude zapsán do veřejných souborů. Pokračovat?",
                   "The event security code will be written into public files. Continue?"),
               mtConfirmation, mbYes | mbNo, 0)
        == mrYes;
}

bool WriteWebAnimationData(
    QString folder, const TWebAnimationOptions &options, const TBMPViewState *view)
{
    if (!ConfirmWebSecurityCode(options)) return false;
    if (folder.isEmpty() && !chooseFolder(folder)) return false;
    return writeAnimation(folder, options, view);
}

QString ExportAnalysisForWeb(const TWebExportOptions &options, const TBMPViewState *view)
{
    if (options.Animation && !ConfirmWebSecurityCode(options.Player)) return QString();
    // Before anything is written: the player's class files take the pages' names, and one
    // class's file would be written over another's.
    if (!AnalysisWebNamesDistinct()) return QString();
    QString folder;
    if (!chooseFolder(folder)) return QString();
    TBusyCursor busy;
    try {
        // The flags are written with the statistics pages that link them.
        if (options.Photos) exportPhotos(folder);
    } catch (const EInOutError &e) {
        fileError(e.FileName);
        return QString();
    }
    if (options.Animation) {
        if (!writeAnimation(folder, options.Player, view)) return QString();
        // No browser runs the old applet: the script player goes where it went.
        if (!copyInstallationFile(
                QStringLiteral("KinovexPlayer.js"), folder, QStringLiteral("KinovexPlayer.js")))
            return QString();
    }
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    if (!ExportAnalysisStatistics(folder, options.Animation, EventSettingsBuf.TeamStage[stage] == 0,
            options.Player.Hours, options.LossMinutes, options.LossPercent, options.Flags,
            options.Photos))
        return QString();
    // Every class page links the guide, with the player or without it.
    if (!copyInstallationFile(KinovexGuideFile(), folder, KinovexGuideFile())
        || !copyInstallationFile(
            QStringLiteral("Templates/statistika.php"), folder, QStringLiteral("statistika.php"))
        || !copyInstallationFile(
            QStringLiteral("Templates/KinovexLogo.jpg"), folder, QStringLiteral("KinovexLogo.jpg")))
        return QString();
    return folder;
}
