/*
 * Expands print list entries into single maps and sends each to a plotter, a printer, a DXF file
 * or a BMP file. Loading an item puts its course, team, part and branch into global state, and
 * drawing reads that state, so each item must be loaded before it is drawn. PrintItemList wraps
 * this in a run that holds the busy flag, settles file names and sheets, and steps the gauge. An
 * abort sets a flag in the output layer, which the run tests before each item. The sheet and zoom
 * calculations stand apart and work on map millimetres.
 */
#include "maps/MapPrint.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "courses/DescriptionRows.h"
#include "courses/PrintListItem.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/OutputLayer.h"
#include "maps/PlotterOutput.h"
#include "platform/Real48.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>

int32_t CurrentPart = 0;
int32_t CurrentTeam = 0;

namespace {

// The template rectangle lies in the course-setting options block of the settings record.
constexpr size_t TemplateRectOffset = 1551 - 1529;

bool runBusy = false;
std::function<void()> eventHook;
QStringList printedFiles;

// Open decides whether an abort or a close does anything, even when no Ui is set. Ui is borrowed
// and is not deleted here.
struct TAbortDialogState
{
    bool Open = false;
    bool PrinterJob = false;
    TPrintAbortUi *Ui = nullptr;
    std::function<void()> PrinterAbort;
};
TAbortDialogState abortDialog;

// A hook takes the place of Qt's event processing; the two are not both run.
void letEventsThrough()
{
    if (eventHook)
        eventHook();
    else
        QCoreApplication::processEvents();
}

// The result indexes per-stage arrays such as ClassBuf.Course and MapScale, so a current stage of
// 0 counts as 1 and one above MaxStages as MaxStages.
int stage()
{
    return qBound(1, int(CurrentStage), MaxStages);
}

double readReal(size_t at)
{
    Real48Bytes bytes {};
    std::copy_n(EventSettingsBuf.F1529.begin() + at, 6, bytes.begin());
    return real48ToDouble(bytes);
}

void writeReal(size_t at, double value)
{
    // When the conversion gives no value, the six bytes keep what they held.
    if (const auto bytes = doubleToReal48(value))
        std::copy(bytes->begin(), bytes->end(), EventSettingsBuf.F1529.begin() + at);
}

int roundedCount(double length, double page, double overlap)
{
    // A page no larger than its overlap would never advance; one millimetre keeps it finite.
    const double step = std::max(1.0, page - overlap);
    // Adding a half before rounding roughly rounds up, and the next line takes back a sheet too
    // many. With pages of 200 and an overlap of 10 the step is 190: a length of 385 gives 2.53,
    // rounded to 3, but two sheets reach 390, so 2 is enough. A length of 500 keeps its 3.
    int count = RoundEven(length / step + 0.5);
    if (step * (count - 2) + page > length && count > 1) --count;
    return std::max(1, count);
}

// Top is the larger y, as map millimetres grow upwards, so it takes the maximum and Bottom the
// minimum.
void unite(TRealRect &r, const TRealRect &other)
{
    r.Left = std::min(r.Left, other.Left);
    r.Right = std::max(r.Right, other.Right);
    r.Top = std::max(r.Top, other.Top);
    r.Bottom = std::min(r.Bottom, other.Bottom);
}

// Names of the live classes of the current stage that run the course `courseId`.
QString classesOfCourse(int32_t courseId)
{
    QStringList names;
    // Without this test a course id of 0 would match the classes that have no course.
    if (courseId <= 0) return QString();
    const int s = stage();
    // The filter looks at ClassBuf while the ids are gathered. Each class is then read again for
    // its name, because the buffer has moved on by that time.
    for (int32_t id : LiveRecordIds(rkClass, [&] { return ClassBuf.Course[s] == courseId; })) {
        if (ReadRecordById(rkClass, id)) names << ClassBuf.Name.trimmed();
    }
    return names.join(QLatin1Char(','));
}

// A class entry is titled with all live classes that share its course, not just its own. The
// entry's own name is used only when the class cannot be found or read; a class without a course
// gets an empty title.
QString mapTitle(const TMapPrintItem &item)
{
    if (item.ByCourse) return classesOfCourse(FindCourse(stage(), item.Name));
    const int32_t classId = FindClassId(item.Name);
    if (classId > 0 && ReadRecordById(rkClass, classId))
        return classesOfCourse(ClassBuf.Course[stage()]);
    return item.Name.trimmed();
}

void drawPrintItem(const TMapPrintItem &item)
{
    // The output writers call this back after the run has made its own test, so an abort may have
    // come in between.
    if (IsOutputAborted()) return;
    const uint32_t colour = EventSettingsBuf.OverprintColour;
    switch (item.Kind) {
    case mpAllControls:
        DrawAllControls(false, colour, CurrentStage);
        break;
    case mpGroup:
        DrawControlGroup(item.Number, false);
        break;
    case mpCourse:
        // Draws what loadItem left in WorkCourse and CurrentPart; the item itself gives only the
        // title.
        DrawWorkCourse(CurrentPart, colour);
        DrawMapTitle(mapTitle(item));
        DrawMapObjects(colour, false);
        break;
    case mpControl:
        DrawControlPoint(item.Number, true, colour, false);
        break;
    }
}

void loadItem(const TMapPrintItem &item)
{
    CurrentPart = item.Part;
    // This is the number to show, which may be 0, while the load below uses the real Team.
    CurrentTeam = item.ShownTeam;
    CurrentBranch = item.Leg;
    // The other kinds need no course, and WorkCourse keeps its earlier content.
    if (item.Kind != mpCourse) return;
    // A course is no team: variant 1 stands for it; a class's team finds its own.
    LoadWorkCourseByName(item.Forked, item.ByCourse, item.Name, item.Team, item.Leg, item.Part,
        item.ByCourse ? 1 : 0, 1);
}

// The file chosen for a run into one file; empty when the choice was cancelled or refused.
QString chooseOutputFile(const QString &title, const QString &filter, const QString &ext)
{
    // The same string carries the filter in and the chosen file name out.
    QString name = filter;
    if (!ChooseFileIn(title, name, GetExportFolder(), true) || name.isEmpty()) return QString();
    const QFileInfo info(name);
    // Only the last extension is replaced: map.v2.txt becomes map.v2.DXF.
    const QString fixed = info.dir().filePath(info.completeBaseName() + ext);
    // The dialog has asked about the name it returned; a changed extension names another file.
    if (fixed != name && !CanWriteFile(fixed)) return QString();
    return fixed;
}

} // namespace

// ---- Settings

double PrintZoomSetting()
{
    const double zoom = EventSettingsBuf.F1694;
    // A zero, negative or non-finite zoom reads as 1, so callers can divide by the result.
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
}

void SetPrintZoomSetting(double zoom)
{
    EventSettingsBuf.F1694 = zoom;
}

int BitmapDpiSetting()
{
    return EventSettingsBuf.F1704;
}

void SetBitmapDpiSetting(int dpi)
{
    // The bound is applied before narrowing to 16 bits, so a huge value becomes 999 instead of
    // wrapping round.
    EventSettingsBuf.F1704 = int16_t(qBound(0, dpi, 999));
}

bool PrintTemplateSetting()
{
    return EventSettingsBuf.F1707 != 0;
}

void SetPrintTemplateSetting(bool on)
{
    EventSettingsBuf.F1707 = on ? 1 : 0;
}

TRealRect TemplateRectSetting()
{
    // Four reals of six bytes each follow one another as left, top, right and bottom. They fill
    // bytes 22 to 45 of the block, and SetTemplateRectSetting must write them in the same order.
    return TRealRect {readReal(TemplateRectOffset), readReal(TemplateRectOffset + 6),
        readReal(TemplateRectOffset + 12), readReal(TemplateRectOffset + 18)};
}

void SetTemplateRectSetting(const TRealRect &rect)
{
    writeReal(TemplateRectOffset, rect.Left);
    writeReal(TemplateRectOffset + 6, rect.Top);
    writeReal(TemplateRectOffset + 12, rect.Right);
    writeReal(TemplateRectOffset + 18, rect.Bottom);
}

double StageMapScale()
{
    const double scale = EventSettingsBuf.MapScale[stage()];
    return scale > 0 && std::isfinite(scale) ? scale : 15.0;
}

bool ZoomForScale(double mapScale, int printScale, double &zoom)
{
    if (printScale <= 0) return false;
    // The map scale counts thousands: a map of 15 printed at 10000 needs a zoom of 15 * 1000 /
    // 10000 = 1.5.
    const double z = mapScale * 1000.0 / printScale;
    // Written as a negation so that NaN is refused too. On refusal the caller's zoom is left
    // untouched.
    if (!(z >= 0.1 && z <= 100)) return false;
    zoom = z;
    return true;
}

int ScaleForZoom(double mapScale, double zoom)
{
    // The inverse of ZoomForScale: 15 at zoom 1.5 gives 10000. The 0 for an unusable zoom is a
    // scale that ZoomForScale refuses.
    return zoom > 0 ? RoundEven(mapScale * 1000.0 / zoom) : 0;
}

// ---- Sheets

bool PrintWindowFitsMapSheet(double width, double height)
{
    return width <= MapSheetMM && height <= MapSheetMM;
}

void SayPrintWindowTooLarge()
{
    MyMessageDlg(QString(),
        LangText("Tiskové okno je příliš velké.", "The print window is too large."), mtError, mbOK,
        0);
}

void CountPrintSheets(double width, double height, double pageWidth, double pageHeight,
    double overlapX, double overlapY, int &columns, int &rows)
{
    columns = rows = 1;
    // A window that fits the page both ways takes one sheet and the overlap plays no part. If
    // either side is too long, both directions are counted.
    if (width <= pageWidth && height <= pageHeight) return;
    columns = roundedCount(width, pageWidth, overlapX);
    rows = roundedCount(height, pageHeight, overlapY);
}

TSheetLayout ComputeSheetLayout(const TRealRect &window, const TRealRect *templateRect, double zoom,
    double pageWidth, double pageHeight, double overlapX, double overlapY)
{
    TSheetLayout layout;
    const double z = zoom > 0 ? zoom : 1.0;
    // Pages are measured on paper, so the window is enlarged by the zoom before the sheets are
    // counted.
    CountPrintSheets((window.Right - window.Left) * z, (window.Top - window.Bottom) * z, pageWidth,
        pageHeight, overlapX, overlapY, layout.Columns, layout.Rows);
    layout.Bounds = templateRect ? *templateRect : window;
    unite(layout.Bounds, window);
    // Back from paper to map millimetres. Neighbouring sheets share their overlap, so three
    // columns of 200 with an overlap of 10 cover 580 on paper, which at zoom 2 is 290 on the map.
    const double w = (layout.Columns * pageWidth - (layout.Columns - 1) * overlapX) / z;
    const double h = (layout.Rows * pageHeight - (layout.Rows - 1) * overlapY) / z;
    const double cx = (window.Left + window.Right) / 2;
    const double cy = (window.Top + window.Bottom) / 2;
    // The block of sheets is centred on the window, so the spare paper is split evenly between
    // opposite sides.
    layout.Sheets = TRealRect {cx - w / 2, cy + h / 2, cx + w / 2, cy - h / 2};
    unite(layout.Bounds, layout.Sheets);
    return layout;
}

int BitmapSizeKB(const TRealRect &window, double zoom, int dpi, int bits)
{
    if (dpi <= 0) return 0;
    // Millimetres are divided by the size of a pixel. A window 254 mm square at zoom 1 and 100 dpi
    // is 1000 by 1000 pixels, which at 24 bits makes 3000 KB of 1000 bytes. File headers and row
    // padding are not counted.
    const double wpx = (window.Right - window.Left) / (25.4 / dpi) * zoom;
    const double hpx = (window.Top - window.Bottom) / (25.4 / dpi) * zoom;
    return RoundEven(wpx * hpx * bits / 8 / 1000);
}

int OutputBitmapBitCount()
{
    // A bitmap made and saved as the export makes and saves its own.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP") || buffer.data().size() < 30) return 24;
    // A BMP file keeps its bits per pixel as a little-endian 16-bit number at byte 28, hence the
    // test for at least 30 bytes. Reading the saved data matters because the file's depth need not
    // be that of the image in memory.
    return qFromLittleEndian<quint16>(buffer.data().constData() + 28);
}

// ---- The print list

void GetCoursePrintCounts(const QString &className, int &teams, int &legs)
{
    // These values stand when the class is unknown or cannot be read; ExpandPrintList still makes
    // a map from them.
    teams = 0;
    legs = 1;
    const int32_t classId = FindClassId(className.left(10));
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return;
    const TClassRecord cls = ClassBuf;
    teams = cls.EntryCount;
    int courseLegs = 0;
    if (cls.Course[stage()] > 0 && ReadRecordById(rkCourse, cls.Course[stage()])) {
        // With a single variant each team would get the same map, so one stands for them all,
        // whatever the number of entries.
        if (CourseBuf.Variants <= 1) teams = 1;
        courseLegs = CourseBuf.Legs;
    } else {
        teams = 1;
    }
    legs = ClassRecordLegCount(cls, stage());
    // The class's own leg count goes before the course's, and the result is at least 1.
    if (legs == 0) legs = courseLegs;
    if (legs <= 0) legs = 1;
}

QString PrintEntryFileStem(const QString &entry, int index)
{
    // A long entry is cut to four characters, and its place in the list keeps entries with the
    // same beginning apart: Juniors Long as entry 3 becomes Juni_3.
    QString stem
        = entry.size() > 8 ? entry.left(4) + QLatin1Char('_') + QString::number(index) : entry;
    // An entry is event data: it names one file inside the output folder and nothing else.
    static const QString forbidden = QStringLiteral(" \\/:*?\"<>|");
    for (QChar &c : stem) {
        if (forbidden.contains(c) || c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('-');
    }
    // One or two dots would name a folder. They become as many dashes, and an empty stem becomes
    // one dash.
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem.fill(QLatin1Char('-'), std::max<qsizetype>(1, stem.size()));
    return stem;
}

QString WithItemSuffix(const QString &fileName, const QString &suffix)
{
    if (suffix.isEmpty()) return fileName;
    const QFileInfo info(fileName);
    const QString ext = info.suffix();
    // The suffix goes before the extension: out.BMP with _L2 becomes out_L2.BMP.
    const QString base = info.completeBaseName() + suffix;
    return info.dir().filePath(ext.isEmpty() ? base : base + QLatin1Char('.') + ext);
}

QList<TMapPrintItem> ExpandPrintList(const QStringList &entries)
{
    QList<TMapPrintItem> items;
    // Entries are numbered from 1. The items made from one entry stay next to each other and share
    // its number, which is how the run knows when an entry is finished.
    for (int e = 1; e <= entries.size(); ++e) {
        const QString &entry = entries[e - 1];
        const PrintListItem listed = PrintListItem::Parse(entry);
        TMapPrintItem base;
        base.Entry = e;
        base.FileStem = PrintEntryFileStem(entry, e);
        if (listed.Kind == PrintListItem::AllControls) {
            base.Kind = mpAllControls;
            items << base;
        } else if (listed.Kind == PrintListItem::Group) {
            base.Kind = mpGroup;
            base.Number = listed.Number;
            items << base;
        } else if (listed.Kind == PrintListItem::Control) {
            base.Kind = mpControl;
            base.Number = listed.Number;
            // A control the current stage does not have gives no item, so the result can be empty
            // although entries were given.
            if (SeekControl(stage(), base.Number)) items << base;
        } else if (listed.Kind == PrintListItem::Course) {
            base.Kind = mpCourse;
            base.ByCourse = true;
            base.Name = listed.Name;
            int legs = 1;
            // SeekCourse leaves the course it finds in CourseBuf. A course that is not found still
            // gives one item with one leg.
            if (SeekCourse(base.Name)) legs = std::max(1, int(CourseBuf.Legs));
            for (int l = 1; l <= legs; ++l) {
                TMapPrintItem item = base;
                item.Forked = legs > 1;
                item.Leg = l;
                // A single map gets no suffix and keeps the plain file name.
                if (legs > 1) item.FileSuffix = QStringLiteral("_L%1").arg(l);
                items << item;
            }
        } else {
            const TPrintListClassItem parsed {listed.Name, listed.Team, listed.Leg, listed.Part};
            base.Kind = mpCourse;
            base.Name = parsed.Name;
            base.Part = parsed.Part;
            int teams = 0;
            int legs = 1;
            GetCoursePrintCounts(parsed.Name, teams, legs);
            base.Forked = legs > 1;
            const QString part
                = parsed.Part > 0 ? QStringLiteral("_P%1").arg(parsed.Part) : QString();
            // Team 0 asks for a map for each team, with leg 1 alone. Three teams give _T1 to _T3;
            // with no team or one, a single item is made and its shown team is 0.
            if (parsed.Team == 0) {
                const int maps = std::max(1, teams);
                for (int t = 1; t <= maps; ++t) {
                    TMapPrintItem item = base;
                    item.Team = t;
                    item.ShownTeam = teams <= 1 ? 0 : t;
                    item.Leg = 1;
                    if (maps > 1) item.FileSuffix = QStringLiteral("_T%1").arg(t) + part;
                    items << item;
                }
            } else if (parsed.Leg == 0) {
                // A team without a leg gets a map for each leg: team 4 in a class of three legs
                // gives _T4_L1 to _T4_L3, followed by the part when one was named.
                for (int l = 1; l <= legs; ++l) {
                    TMapPrintItem item = base;
                    item.Team = parsed.Team;
                    item.ShownTeam = teams == 0 ? 0 : parsed.Team;
                    item.Leg = l;
                    if (legs > 1)
                        item.FileSuffix = QStringLiteral("_T%1_L%2").arg(parsed.Team).arg(l) + part;
                    items << item;
                }
            } else {
                // Team and leg are both named, so this is exactly one map. It is loaded as forked
                // even when the class has a single leg.
                base.Team = parsed.Team;
                base.ShownTeam = teams == 0 ? 0 : parsed.Team;
                base.Leg = parsed.Leg;
                base.Forked = true;
                items << base;
            }
        }
    }
    return items;
}

QStringList CoursesCutByPrintWindow(const QStringList &entries)
{
    const TRealRect &window = EventSettingsBuf.PrintWindowRect;
    // An all-zero rectangle counts as no window set, and nothing is reported.
    if (window.Left == 0 && window.Top == 0 && window.Right == 0 && window.Bottom == 0) return {};
    // The edges are sorted first, so a window stored with its sides swapped gives the same answer.
    const double left = std::min(window.Left, window.Right);
    const double right = std::max(window.Left, window.Right);
    const double bottom = std::min(window.Top, window.Bottom);
    const double top = std::max(window.Top, window.Bottom);
    const double radius = std::max(0.0, double(EventSettingsBuf.CourseCircle) / 2);
    QStringList cut;
    QSet<QString> named;
    for (const TMapPrintItem &item : ExpandPrintList(entries)) {
        if (item.Kind != mpCourse) continue;
        // The check loads each course as a print would. Part and team are reset at the end, but
        // WorkCourse and CurrentBranch keep the last item's values.
        loadItem(item);
        QStringList outside;
        for (int p = 0; p < SequencePositions; ++p) {
            const int code = WorkCourse.Codes[size_t(p)];
            if (code == 0 || !SeekControl(stage(), code)) continue;
            const double x = ControlBuf.X;
            const double y = ControlBuf.Y;
            // A point not placed on the map is drawn nowhere.
            if (x == 0 && y == 0) continue;
            // A point counts as cut once its circle crosses an edge: with a circle of 6 and the
            // left edge at 10, a point at x = 12 reaches 9 and is reported.
            if (x - radius < left || x + radius > right || y - radius < bottom
                || y + radius > top) {
                const QString number = QString::number(code);
                if (!outside.contains(number)) outside << number;
            }
        }
        // The maps of one entry (legs, teams) name their course once.
        const QString name = item.Name.trimmed();
        // A name is noted only once a cut was found, so if leg 1 fits and leg 2 does not, leg 2 is
        // still reported. Points cut on later maps of the same name are not added.
        if (outside.isEmpty() || named.contains(name)) continue;
        named.insert(name);
        cut << name + QStringLiteral(": ") + outside.join(QStringLiteral(", "));
    }
    CurrentPart = 0;
    CurrentTeam = 0;
    return cut;
}

void WarnIfPrintWindowCutsCourses(const QStringList &entries)
{
    const QStringList cut = CoursesCutByPrintWindow(entries);
    if (cut.isEmpty()) return;
    MyMessageDlg(QString(),
        LangText("Tiskové okno nezahrnuje celou trať, chybí body:",
            "The print window leaves out part of the course, these points are missing:")
            + QLatin1Char('\n') + cut.join(QLatin1Char('\n')) + QLatin1Char('\n')
            + LangText("Celou trať vytiskne větší tiskové okno (Soubor > Tiskové okno).",
                "A larger print window (File > Print window) prints the whole course."),
        mtWarning, mbOK, 0);
}

// ---- A run

bool MapPrintBusy()
{
    return runBusy;
}

void SetMapPrintEventHook(std::function<void()> hook)
{
    eventHook = std::move(hook);
}

// The list is emptied only when a run has started, so a refused call leaves the earlier list in
// place. Plotter and printer runs add nothing to it.
QStringList LastPrintedFiles()
{
    return printedFiles;
}

bool PrintItemList(const QStringList &entries, const TMapPrintOptions &options)
{
    const int kind = qBound(1, options.OutputKind, 4);
    // Output kinds 1 to 4 become output types 2 to 5, the numbers compared with the ot constants
    // below. A kind out of range is moved to the nearest end first.
    const int16_t type = int16_t(kind + 1);
    if (runBusy || entries.isEmpty()) return false;
    if (type == otPrinter && !options.Printer) return false;
    // A window kept from before its size was bounded where it is typed.
    const TRealRect &window = EventSettingsBuf.PrintWindowRect;
    if (!PrintWindowFitsMapSheet(window.Right - window.Left, window.Top - window.Bottom)) {
        SayPrintWindowTooLarge();
        return false;
    }
    // This only informs: the run goes on whatever the window cuts off.
    WarnIfPrintWindowCutsCourses(entries);
    TOutputRun run(type);
    if (!run.Started()) return false;
    runBusy = true;
    // A local object does the resetting so that the early returns below, such as a cancelled file
    // choice, also free the busy flag.
    struct TBusyEnd
    {
        ~TBusyEnd()
        {
            runBusy = false;
            CurrentPart = 0;
            CurrentTeam = 0;
        }
    } busyEnd;

    printedFiles.clear();
    TOutputLayerState &layer = OutputLayer();
    layer.PrintZoom = options.Zoom > 0 && std::isfinite(options.Zoom) ? options.Zoom : 1.0;
    EventSettingsBuf.PrintOutputKind = int16_t(kind);

    const QList<TMapPrintItem> items = ExpandPrintList(entries);
    // This counts entries, not items. A single class entry that expands into five team maps is
    // never put on one sheet.
    const bool oneSheet = options.OneSheet && entries.size() > 1;
    QString chosenFile;
    if (type == otDxf) {
        EventSettingsBuf.DxfStartBlock = 6010;
        EventSettingsBuf.DxfFinishBlock = 6040;
    }
    // One name is asked for when everything goes into one file or there is a single entry, whose
    // maps are then told apart by suffixes. Otherwise each item gets a name made from its own
    // stem.
    if ((type == otDxf || type == otBmp) && (oneSheet || entries.size() == 1)) {
        chosenFile = type == otDxf
            ? chooseOutputFile(QStringLiteral("Export DXF"), QStringLiteral("DXF files|*.DXF"),
                QStringLiteral(".DXF"))
            : chooseOutputFile(QStringLiteral("Export BMP"), QStringLiteral("Bitmap files|*.BMP"),
                QStringLiteral(".BMP"));
        if (chosenFile.isEmpty()) return false;
    }
    if (items.isEmpty()) return false;

    // With all items on one sheet of a tiled printer map, each sheet carries every item.
    const bool outerSheets = type == otPrinter && oneSheet;
    QList<TSheetRange> outer;
    if (outerSheets) {
        for (int r = 1; r <= options.Rows; ++r) {
            for (int c = 1; c <= options.Columns; ++c) {
                // Sheets are numbered row by row: with three columns, row 2 column 1 is sheet 4.
                // Each sheet within the range becomes a range of one cell.
                const int number = (r - 1) * options.Columns + c;
                if (number < options.Range.SheetFrom || number > options.Range.SheetTo) continue;
                TSheetRange one = options.Range;
                one.ColumnFrom = one.ColumnTo = c;
                one.RowFrom = one.RowTo = r;
                outer << one;
            }
        }
    } else {
        outer << options.Range;
    }

    // The gauge counts entries for each outer sheet, not the maps they expand into.
    GaugeStart(LangText("Provádím tisk..", "Printing.."), int(entries.size() * outer.size()));
    if (type == otPlotter || type == otPrinter) {
        // The callback must be in place before the dialog opens, because opening lets events
        // through and the user may abort at once.
        SetPrinterJobAbort(type == otPrinter ? options.AbortPrinterJob : nullptr);
        ShowPrintAbortDialog(type == otPrinter);
    }
    int step = 0;
    bool complete = true;
    // A file that could not be written has been reported by its writer.
    bool written = true;
    for (const TSheetRange &range : outer) {
        for (int i = 0; i < items.size(); ++i) {
            const TMapPrintItem &item = items[i];
            // On a shared sheet the first item opens the output and the last one closes it.
            // Otherwise each item does both.
            const bool first = !oneSheet || i == 0;
            const bool last = !oneSheet || i == items.size() - 1;
            // Output goes back to the screen after each item, so the type is set again for the
            // next.
            layer.OutputType = type;
            // After an abort the remaining items are passed over without drawing, and the gauge
            // still runs to its end.
            if (IsOutputAborted()) {
                ReturnToScreenOutput();
                complete = false;
            } else {
                loadItem(item);
                const auto draw = [&item] { drawPrintItem(item); };
                TPrintItem print;
                print.Name = item.FileStem + item.FileSuffix;
                print.Zoom = layer.PrintZoom;
                print.PrintTemplate = options.PrintTemplate;
                print.FirstOnSheet = first;
                print.LastOnSheet = last;
                QString file;
                switch (type) {
                case otPlotter:
                    PlotterPrintItem(draw, first, last);
                    break;
                case otDxf:
                    file = chosenFile.isEmpty() ? DxfItemFileName(item.FileStem) : chosenFile;
                    // Items on one sheet share the file, so their suffixes must not split it. For
                    // separate maps a chosen out.DXF becomes out_T2.DXF for team 2.
                    if (!oneSheet) file = WithItemSuffix(file, item.FileSuffix);
                    // The file is listed when its last item is written, so a shared file appears
                    // once, not once for each item.
                    if (!DxfPrintItem(file, draw, first, last))
                        written = false;
                    else if (last)
                        printedFiles << file;
                    break;
                case otPrinter:
                    PrintItemOnPrinter(
                        *options.Printer, print, draw, options.Columns, options.Rows, range);
                    break;
                case otBmp:
                    file = chosenFile.isEmpty() ? ItemBitmapFileName(item.FileStem) : chosenFile;
                    if (!oneSheet) file = WithItemSuffix(file, item.FileSuffix);
                    if (!PrintItemToBitmap(print, draw, file, options.Dpi))
                        written = false;
                    else if (last)
                        printedFiles << file;
                    break;
                }
                ReturnToScreenOutput();
            }
            CurrentPart = 0;
            // The end of the list is tested first, so items[i + 1] is not read past it.
            if (i == items.size() - 1 || items[i + 1].Entry != item.Entry) GaugeStep(++step);
            // The abort button can only be pressed while events get through.
            if (type == otPrinter) letEventsThrough();
        }
    }
    // Catches an abort during the last item, which the test at the top of the loop no longer sees.
    // Only these two outputs open the dialog that clears the flag, so for files it may be left
    // from an earlier run.
    if (layer.PrintAborted && (type == otPlotter || type == otPrinter)) complete = false;
    ClosePrintAbortDialog();
    SetPrinterJobAbort(nullptr);
    GaugeStop();
    if (!written) complete = false;
    if ((type == otDxf || type == otBmp) && written)
        MyMessageDlg(
            QString(), LangText("Export ukončen", "Export has finished"), mtInformation, mbOK, 0);
    ReturnToScreenOutput();
    SetDrawStyle(ShownCourseColor, EventSettingsBuf.LineWidth, EventSettingsBuf.CourseFontHeight);
    return complete;
}

void DrawPrintListOnPage(const QStringList &entries)
{
    // A run uses the same part, team and output layer, so drawing a page in the middle of one
    // would upset it.
    if (runBusy) return;
    TOutputLayerState &layer = OutputLayer();
    // The output type found on entry is set again before each item, so whatever an item does to it
    // cannot redirect the next one.
    const int16_t type = layer.OutputType;
    for (const TMapPrintItem &item : ExpandPrintList(entries)) {
        loadItem(item);
        layer.OutputType = type;
        drawPrintItem(item);
    }
    CurrentPart = 0;
    CurrentTeam = 0;
}

// ---- The abort dialog

void SetPrintAbortUi(TPrintAbortUi *ui)
{
    abortDialog.Ui = ui;
}

// The run replaces this with nullptr at its end, so a later abort cannot reach a finished job.
void SetPrinterJobAbort(std::function<void()> abort)
{
    abortDialog.PrinterAbort = std::move(abort);
}

void ShowPrintAbortDialog(bool printerJob)
{
    if (abortDialog.Open) return;
    abortDialog.Open = true;
    abortDialog.PrinterJob = printerJob;
    // Cleared before the dialog appears and events run, so an abort pressed at once is kept.
    OutputLayer().PrintAborted = false;
    if (abortDialog.Ui) abortDialog.Ui->Show();
    letEventsThrough();
}

void AbortPrinting()
{
    if (!abortDialog.Open) return;
    // Cleared before the callbacks, so a second press or a call from inside them does nothing. The
    // run's own ClosePrintAbortDialog then finds nothing left to close.
    abortDialog.Open = false;
    if (abortDialog.PrinterJob && abortDialog.PrinterAbort) abortDialog.PrinterAbort();
    OutputLayer().PrintAborted = true;
    if (abortDialog.Ui) abortDialog.Ui->Close();
}

// Unlike AbortPrinting this leaves PrintAborted alone, which is what tells a normal end from an
// abort.
void ClosePrintAbortDialog()
{
    if (!abortDialog.Open) return;
    abortDialog.Open = false;
    if (abortDialog.Ui) abortDialog.Ui->Close();
}

bool PrintAbortDialogOpen()
{
    return abortDialog.Open;
}
