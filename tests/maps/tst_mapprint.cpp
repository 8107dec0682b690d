// The print loop over a print list: scale and sheet counts of the print dialog, the maps an
// entry expands into, the safe file names of an export one file per entry (DXF and BMP), the
// plotter keeping its synchronised pen, the printer's sheets with all items on one sheet, and
// the abort state with a run that is aborted or refused while busy.
#include "common/DefPrint.h"
#include "common/ProgramIni.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapPrint.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "maps/PlotterMove.h"
#include "maps/PlotterOutput.h"
#include "maps/PrintOutput.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/PrintFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtTest/QTest>

namespace {

using PrintFixture::a4Page;
using PrintFixture::RecordingSheets;

// The pen-moving dialog: OK once at the adjust point, then cancelled.
struct PenOnce
{
    int calls = 0;
    PenOnce()
    {
        SetPlotterMoveDialog([this](bool offsetOnly, bool take, double &x, double &y) {
            TPlotterMoveState state = OpenPlotterMove(offsetOnly, take);
            x = state.X;
            y = state.Y;
            return ++calls == 1;
        });
    }
    ~PenOnce() { SetPlotterMoveDialog(nullptr); }
};

QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

class TestMapPrint : public QObject
{
    Q_OBJECT
    EventStore store;
    TEventSettings settings;
    QString exports;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        if (QTest::currentTestFailed()) return;
        // A relay class with four teams on the forked course, its three legs.
        const int32_t relay = FindCourse(1, QStringLiteral("MAP-RELAY"));
        QVERIFY(relay > 0);
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("D21");
        ClassBuf.Course[1] = int16_t(relay);
        ClassBuf.EntryCount = 4;
        QVERIFY(AppendCurrentRecord(rkClass));
        settings = EventSettingsBuf;
        PrintFixture::plotterWritesFiles(store, exports);
    }
    void init()
    {
        EventSettingsBuf = settings;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.LineWidth = 0.35;
        EventSettingsBuf.OverprintColour = 0xFF00FF;
        EventSettingsBuf.PrintWindowRect = TRealRect {50, 350, 350, 50};
        EventSettingsBuf.PlotterAdjustPoints = 1;
        EventSettingsBuf.PlotterAdjustWithPen = 0;
        CurrentStage = 1;
        TrknConfig.Exports = exports;
        StartupSettings.PlotterDriverName = QStringLiteral("TXPFILE");
        SetPrinterPageSource(a4Page);
        ResetOutputLayer();
        ResetPlotterOutput();
        ResetPlotterDefinition();
        ResetOverprintState();
        ResetWorkCourse();
        SetMapPrintEventHook([] {});
    }
    void cleanup()
    {
        SetMapPrintEventHook(nullptr);
        SetPrinterPageSource(nullptr);
        SetPrintAbortUi(nullptr);
        ClosePrintAbortDialog();
        FreeOutputBitmap();
    }

    // ---- The dialog's arithmetic

    void scaleAndZoom_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("zoom");
        QTest::newRow("1:5000 of 1:15000") << 5000 << true << 3.0;
        QTest::newRow("1:15000 itself") << 15000 << true << 1.0;
        QTest::newRow("zoom above 100") << 100 << false << 1.5;
        QTest::newRow("zoom below 0.1") << 200000 << false << 1.5;
        QTest::newRow("no number") << 0 << false << 1.5;
    }
    void scaleAndZoom()
    {
        QFETCH(int, scale);
        QFETCH(bool, taken);
        QFETCH(double, zoom);
        QCOMPARE(ScaleForZoom(15, 1.5), 10000);
        double z = 1.5;
        QCOMPARE(ZoomForScale(15, scale, z), taken);
        QCOMPARE(z, zoom);
        QCOMPARE(RealToStrF(5, 2, 3.0), QStringLiteral(" 3.00"));
    }

    void sheetCounts_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("fits the page") << 200.0 << 280.0 << 1 << 1;
        QTest::newRow("300 x 200") << 300.0 << 200.0 << 2 << 1;
        QTest::newRow("400: the half to the even neighbour") << 400.0 << 200.0 << 2 << 1;
        QTest::newRow("450") << 450.0 << 200.0 << 3 << 1;
        QTest::newRow("205 x 400: one page holds the width") << 205.0 << 400.0 << 1 << 2;
    }
    void sheetCounts()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, columns);
        QFETCH(int, rows);
        int c = 0;
        int r = 0;
        CountPrintSheets(width, height, 210, 297, 10, 10, c, r);
        QCOMPARE(c, columns);
        QCOMPARE(r, rows);
    }

    void layoutCentresTheSheetsOnTheWindow()
    {
        // 300 x 200 mm at zoom 2 is 600 x 400 mm of paper: 3 x 2 A4 pages with 10 mm overlaps.
        const TRealRect window {100, 300, 400, 100};
        const TRealRect picture {0, 500, 450, 0};
        const TSheetLayout layout = ComputeSheetLayout(window, &picture, 2, 210, 297, 10, 10);
        QCOMPARE(layout.Columns, 3);
        QCOMPARE(layout.Rows, 2);
        QCOMPARE(layout.Sheets.Left + layout.Sheets.Right, 500.0);
        QCOMPARE(layout.Sheets.Right - layout.Sheets.Left, (3 * 210 - 2 * 10) / 2.0);
        QCOMPARE(layout.Sheets.Top - layout.Sheets.Bottom, (2 * 297 - 10) / 2.0);
        QCOMPARE(layout.Bounds.Top, 500.0);
        QCOMPARE(layout.Bounds.Right, 450.0);
        // A 254 mm square at 100 dpi and 24 bits is 1000 x 1000 pixels.
        QCOMPARE(BitmapSizeKB(TRealRect {0, 254, 254, 0}, 1, 100, 24), 3000);
        QVERIFY(OutputBitmapBitCount() >= 24);
    }

    // ---- Entries

    void entriesExpand_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("maps"); // kind, team/shown team, leg, part, suffix
        QTest::newRow("course") << "MAP-PLAIN@" << QStringList {"3 0/0 1 0 "};
        QTest::newRow("forked course: a map a leg")
            << "MAP-RELAY@" << QStringList {"3 0/0 1 0 _L1", "3 0/0 2 0 _L2", "3 0/0 3 0 _L3"};
        QTest::newRow("relay class: leg 1 of every team") << "REL" << QStringList {"3 1/0 1 0 "};
        QTest::newRow("team of a relay class: its legs")
            << "D21\\3" << QStringList {"3 3/3 1 0 _T3_L1", "3 3/3 2 0 _T3_L2", "3 3/3 3 0 _T3_L3"};
        QTest::newRow("one leg") << "D21\\3\\2" << QStringList {"3 3/3 2 0 "};
        QTest::newRow("map part") << "H21\\/2" << QStringList {"3 1/0 1 2 "};
        QTest::newRow("group") << "Group 1" << QStringList {"2 0/0 1 0 "};
        QTest::newRow("control") << "Control 31" << QStringList {"4 0/0 1 0 "};
        QTest::newRow("control that is gone") << "Control 99" << QStringList {};
        QTest::newRow("all controls") << "All-controls" << QStringList {"1 0/0 1 0 "};
    }
    void entriesExpand()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, maps);
        QStringList got;
        for (const TMapPrintItem &item : ExpandPrintList({entry}))
            got << QStringLiteral("%1 %2/%3 %4 %5 %6")
                       .arg(item.Kind)
                       .arg(item.Team)
                       .arg(item.ShownTeam)
                       .arg(item.Leg)
                       .arg(item.Part)
                       .arg(item.FileSuffix);
        QCOMPARE(got, maps);
    }

    // A print window that leaves out part of a course is said before a preview or a print,
    // naming the course and the points whose circle it cuts; once per course; a course that
    // fits, or the controls alone, say nothing.
    void printWindowCuttingACourseIsSaid()
    {
        const QStringList entries {QStringLiteral("MAP-PLAIN@"), QStringLiteral("MAP-FREE@")};
        QCOMPARE(CoursesCutByPrintWindow(entries), QStringList());
        EventSettingsBuf.PrintWindowRect = TRealRect {120, 260, 300, 120};
        QCOMPARE(
            CoursesCutByPrintWindow(entries), QStringList({"MAP-PLAIN: 1, 21", "MAP-FREE: 1, 21"}));
        // A relay class gives several maps of its course: it is named once.
        QCOMPARE(CoursesCutByPrintWindow({QStringLiteral("D21")}).size(), 1);
        QCOMPARE(CoursesCutByPrintWindow({QStringLiteral("31")}), QStringList());

        ScriptedDialogs dialogs;
        WarnIfPrintWindowCutsCourses(entries);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("MAP-PLAIN: 1, 21")));
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("File > Print window")));
    }

    void entryFileStems_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stem");
        QTest::newRow("long entry shortened") << "Course 12 long@" << 1 << "Cour_1";
        QTest::newRow("team") << "D21\\3" << 2 << "D21-3";
        QTest::newRow("part: slash and backslash") << "H21\\/2" << 3 << "H21--2";
        QTest::newRow("blank") << "A B" << 4 << "A-B";
        QTest::newRow("characters of no file name") << "a:*?<>|\"" << 5 << "a-------";
        QTest::newRow("parent folder") << ".." << 6 << "--";
        QTest::newRow("slashes only") << "/../.." << 7 << "-..-..";
    }
    void entryFileStems()
    {
        QFETCH(QString, entry);
        QFETCH(int, index);
        QFETCH(QString, stem);
        QCOMPARE(PrintEntryFileStem(entry, index), stem);
    }

    // ---- Exports one file per entry

    void exportOneFilePerMap_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("ext");
        QTest::newRow("DXF") << 2 << "DXF";
        QTest::newRow("BMP") << 4 << "BMP";
    }
    void exportOneFilePerMap()
    {
        QFETCH(int, kind);
        QFETCH(QString, ext);
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        const QStringList entries {
            "MAP-PLAIN@", "D21\\3", "H21\\/2", "Group 1", "Control 31", "Control 99"};
        TMapPrintOptions options;
        options.OutputKind = kind;
        options.Dpi = 20;
        QVERIFY(PrintItemList(entries, options));
        QVERIFY(files.requests.isEmpty());
        QStringList expected;
        for (const char *stem :
            {"MAP-_1", "D21-3_T3_L1", "D21-3_T3_L2", "D21-3_T3_L3", "H21--2", "Group-1", "Cont_5"})
            expected << QString::fromLatin1(stem) + QLatin1Char('.') + ext;
        QCOMPARE(fileNames(LastPrintedFiles()), expected);
        const QString folder = kind == 2 ? exports : QDir(GetDataFolder()).canonicalPath();
        for (const QString &file : LastPrintedFiles()) {
            QCOMPARE(QFileInfo(file).canonicalPath(), folder);
            QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
        }
        // Each leg is a map of its own.
        const QByteArray leg1 = ReadFileBytes(LastPrintedFiles()[1]);
        QVERIFY(leg1 != ReadFileBytes(LastPrintedFiles()[2]));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("Export has finished"));
        if (kind == 2) QCOMPARE(EventSettingsBuf.DxfStartBlock, int16_t(6010));
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QCOMPARE(EventSettingsBuf.PrintOutputKind, int16_t(0));
        QVERIFY(!OutputRunActive());
        QVERIFY(!MapPrintBusy());
        QCOMPARE(CurrentPart, 0);
    }

    void singleEntryAsksForItsFile()
    {
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        files.answers << QDir(exports).filePath(QStringLiteral("relay.txt"));
        TMapPrintOptions options;
        options.OutputKind = 2;
        QVERIFY(PrintItemList({"D21\\3"}, options));
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests[0].Title, QStringLiteral("Export DXF"));
        QCOMPARE(files.requests[0].InitialFolder, exports);
        // The extension is the export's; the team's legs still go to files of their own.
        QCOMPARE(fileNames(LastPrintedFiles()),
            (QStringList {"relay_T3_L1.DXF", "relay_T3_L2.DXF", "relay_T3_L3.DXF"}));
        // Cancelled: nothing is put out.
        files.answers.clear();
        QVERIFY(!PrintItemList({"MAP-PLAIN@"}, options));
        QVERIFY(LastPrintedFiles().isEmpty());
        QVERIFY(!OutputRunActive());
    }

    // A file that cannot be written is reported by its writer; the export does not end with
    // the word that it has finished, and says it did not.
    void exportIntoAPlaceThatCannotBeWritten_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("DXF") << 2;
        QTest::newRow("BMP") << 4;
    }
    void exportIntoAPlaceThatCannotBeWritten()
    {
        QFETCH(int, kind);
        const QString plain = QDir(exports).filePath(QStringLiteral("plain"));
        WriteFileBytes(plain, "not a folder");
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        files.answers << plain
                + (kind == 2 ? QStringLiteral("/course.DXF") : QStringLiteral("/course.BMP"));
        TMapPrintOptions options;
        options.OutputKind = kind;
        options.Dpi = 20;
        QVERIFY(!PrintItemList({"MAP-PLAIN@"}, options));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].type, mtError);
        QVERIFY(LastPrintedFiles().isEmpty());
        QVERIFY(!OutputRunActive());
        QFile::remove(plain);
    }

    void allItemsToOneFile()
    {
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        const QString file = QDir(exports).filePath(QStringLiteral("ALL.DXF"));
        files.answers << file;
        TMapPrintOptions options;
        options.OutputKind = 2;
        options.OneSheet = true;
        QVERIFY(PrintItemList({"MAP-PLAIN@", "Control 31"}, options));
        QCOMPARE(LastPrintedFiles(), QStringList {file});
        const QByteArray dxf = ReadFileBytes(file);
        QCOMPARE(dxf.count("ENTITIES"), 1);
        QCOMPARE(dxf.count("EOF"), 1);
    }

    // ---- Plotter

    void plottedCourseStartsFromTheAdjustPoint()
    {
        // The course as the print list plots it and as the map window's course entry plots it
        // (which declares the pen anew): the same moves from the synchronised pen.
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        const QString viaList = QDir(exports).filePath(QStringLiteral("LIST.TXP"));
        const QString viaCourse = QDir(exports).filePath(QStringLiteral("COURSE.TXP"));
        files.answers << viaList;
        {
            PenOnce pen;
            TMapPrintOptions options;
            options.OutputKind = 1;
            QVERIFY(PrintItemList({"MAP-PLAIN@"}, options));
            // It comes round again at once and ends when no file is given.
            QCOMPARE(pen.calls, 1);
            QCOMPARE(files.requests.size(), 2);
        }
        files.answers << viaCourse;
        {
            PenOnce pen;
            QVERIFY(PlotterPrintItem(
                [] {
                    DrawCourse(
                        FindCourse(1, QStringLiteral("MAP-PLAIN")), 0, ShownCourseColor, false);
                },
                true, true));
        }
        const QByteArray list = ReadFileBytes(viaList);
        const QByteArray course = ReadFileBytes(viaCourse);
        // The start of MAP-PLAIN seen from the adjust point 620 (90, 90).
        const int firstMove = list.indexOf("PR");
        QVERIFY(firstMove >= 0);
        const QByteArray move = list.mid(firstMove, list.indexOf(';', firstMove) - firstMove);
        // About 10 mm across and up at 40 steps a mm: from the adjust point (90, 90) to the
        // start at (100, 100), not from the sheet's corner.
        const QList<QByteArray> steps = move.mid(2).split(',');
        QCOMPARE(steps.size(), 2);
        QVERIFY2(qAbs(steps[0].toInt() - 400) <= 10 && qAbs(steps[1].toInt() - 400) <= 10,
            move.constData());
        const int courseMove = course.indexOf("PR");
        QCOMPARE(course.mid(courseMove, move.size()), move);
        QVERIFY(!OutputLayer().PrintAborted);
        QVERIFY(!PrintAbortDialogOpen());
    }

    // ---- Printer

    void allItemsOnEachSheet()
    {
        RecordingSheets printer;
        TMapPrintOptions options;
        options.OutputKind = 3;
        options.Printer = &printer;
        options.OneSheet = true;
        options.Columns = 2;
        options.Rows = 1;
        EventSettingsBuf.PrintWindowRect = TRealRect {50, 350, 350, 50};
        QVERIFY(PrintItemList({"MAP-PLAIN@", "Control 31"}, options));
        // One job per sheet, both items on each.
        QCOMPARE(printer.events, (QStringList {"begin MAP-_1", "end", "begin MAP-_1", "end"}));
        // Sheet filter: only sheet 2.
        printer.events.clear();
        options.Range.SheetFrom = options.Range.SheetTo = 2;
        QVERIFY(PrintItemList({"MAP-PLAIN@", "Control 31"}, options));
        QCOMPARE(printer.events, (QStringList {"begin MAP-_1", "end"}));
    }

    // A print window kept larger than the map sheet (stored before its size was bounded where
    // it is typed) would be tiled into billions of sheets: the print is refused with the print
    // window dialog's message, and nothing reaches the printer.
    void printWindowBeyondTheMapSheetIsRefused()
    {
        ScriptedDialogs boxes;
        RecordingSheets printer;
        EventSettingsBuf.PrintWindowRect = TRealRect {20, 250, 290, 250 - 1e12};
        const TSheetLayout layout
            = ComputeSheetLayout(EventSettingsBuf.PrintWindowRect, nullptr, 1.0, 190, 277, 10, 10);
        QVERIFY(layout.Rows > 1000000);
        TMapPrintOptions options;
        options.OutputKind = 3;
        options.Printer = &printer;
        options.Columns = layout.Columns;
        options.Rows = layout.Rows;
        QVERIFY(!PrintItemList({"MAP-PLAIN@"}, options));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("The print window is too large."));
        QVERIFY(printer.events.isEmpty());
        QVERIFY(!MapPrintBusy());
    }

    void abortStopsThePrinterRun()
    {
        RecordingSheets printer;
        int aborts = 0;
        bool refused = false;
        TMapPrintOptions options;
        options.OutputKind = 3;
        options.Printer = &printer;
        options.AbortPrinterJob = [&aborts] { ++aborts; };
        SetMapPrintEventHook([&] {
            if (!MapPrintBusy()) return;
            // Events get through between the items: a second run is refused, and Abort after
            // the second sheet stops the rest.
            refused = !PrintItemList({"Control 31"}, options);
            if (printer.events.count(QStringLiteral("end")) == 2) AbortPrinting();
        });
        const QStringList entries(6, QStringLiteral("Control 31"));
        QVERIFY(!PrintItemList(entries, options));
        QVERIFY(refused);
        QCOMPARE(printer.events.count(QStringLiteral("end")), 2);
        QCOMPARE(aborts, 1);
        QVERIFY(OutputLayer().PrintAborted);
        QVERIFY(!PrintAbortDialogOpen());
        QVERIFY(!MapPrintBusy());
        // The next run shows a new dialog and prints again.
        SetMapPrintEventHook([] {});
        printer.events.clear();
        QVERIFY(PrintItemList({"Control 31"}, options));
        QCOMPARE(printer.events.size(), 2);
    }

    void abortDialogState()
    {
        int printerAborts = 0;
        SetPrinterJobAbort([&printerAborts] { ++printerAborts; });
        // The plotter's Abort leaves the printer alone.
        ShowPrintAbortDialog(false);
        QVERIFY(PrintAbortDialogOpen());
        QVERIFY(!OutputLayer().PrintAborted);
        AbortPrinting();
        QVERIFY(OutputLayer().PrintAborted);
        QCOMPARE(printerAborts, 0);
        QVERIFY(!PrintAbortDialogOpen());
        // Stays set until a new dialog opens; a dialog opened twice keeps the flag.
        ClosePrintAbortDialog();
        QVERIFY(OutputLayer().PrintAborted);
        ShowPrintAbortDialog(true);
        QVERIFY(!OutputLayer().PrintAborted);
        OutputLayer().PrintAborted = true;
        ShowPrintAbortDialog(true);
        QVERIFY(OutputLayer().PrintAborted);
        OutputLayer().PrintAborted = false;
        AbortPrinting();
        QCOMPARE(printerAborts, 1);
        // Pressed again after it closed: nothing more.
        AbortPrinting();
        QCOMPARE(printerAborts, 1);
        SetPrinterJobAbort(nullptr);
    }
};

QTEST_MAIN(TestMapPrint)
#include "tst_mapprint.moc"
