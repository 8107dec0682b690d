// The HP-GL plotter and the DXF export: command strings and the stroke font on a recording
// device, the plotter's start and its refusals, the fixture's course plotted into a ".TXP" file
// and exported as DXF (both against reviewed golden files, the DXF also read by ezdxf), controls
// taken with the plotter pen, the pen-moving steps, and output files that cannot be written.
#include "common/DefPrint.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/ControlRecord.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "maps/PlotterMove.h"
#include "maps/PlotterOutput.h"
#include "platform/CodePage.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/PrintFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

namespace {

// The golden DXF and plotter files were drawn from this course through drawPlainCourse, so another
// number here, or a change to that course in the fixture, calls for new golden files.
constexpr int32_t PlainCourseId = 1;

QString fixture(const QString &name)
{
    return QStringLiteral(TRELKIN_FIXTURES "/plotter/") + name;
}

// The pen-moving dialog as a script: each call takes the next answer (false when none is left)
// and may move the pen first.
struct ScriptedMoveDialog
{
    // One record for each time the dialog was opened, with its two mode flags. The tests count the
    // records to tell whether a run got as far as the pen dialog or stopped before it.
    struct Call
    {
        bool offsetOnly;
        bool takeCoordinates;
    };
    QList<bool> answers;
    // Runs in place of the user's work in the dialog, and only when coordinates are being taken.
    // It gets the state by reference, so the steps it makes show up in the x and y handed back to
    // the caller.
    std::function<void(TPlotterMoveState &)> whileTaking;
    QList<Call> calls;

    // Installs itself as the dialog for as long as the object lives. The handler captures `this`,
    // so the object has to stay where it was created: a copy or move would leave the handler
    // pointing at the old one.
    ScriptedMoveDialog()
    {
        SetPlotterMoveDialog([this](bool offsetOnly, bool take, double &x, double &y) {
            calls.append({offsetOnly, take});
            // The state comes from the real OpenPlotterMove, so the start position a test sees is
            // the program's own and not a scripted one.
            TPlotterMoveState state = OpenPlotterMove(offsetOnly, take);
            if (take && whileTaking) whileTaking(state);
            // The position goes back on a refusal too; it is the return value that tells the
            // caller whether to use it.
            x = state.X;
            y = state.Y;
            return !answers.isEmpty() && answers.takeFirst();
        });
    }
    // Takes the handler out again; it would otherwise outlive the lists it appends to and reach
    // into a dead object from a later test.
    ~ScriptedMoveDialog() { SetPlotterMoveDialog(nullptr); }
};

// Latin-1 gives one character for each byte, so text in an ANSI code page keeps its bytes and can
// be compared again after toLatin1(). A file that ends with CR LF yields an empty last item, which
// expected lists of a whole file must include.
QStringList fileLines(const QString &path)
{
    return QString::fromLatin1(ReadFileBytes(path)).split(QStringLiteral("\r\n"));
}

// The golden file and the written one, line by line (plotter files: command by command), so a
// difference names its place.
void compareWithGolden(
    const QByteArray &written, const QString &golden, const QByteArray &separator)
{
    // Just the first byte of the separator counts. DXF files are split at "\n", so each item keeps
    // its "\r" and a wrong line ending shows up as a difference too.
    const QList<QByteArray> got = written.split(separator.front());
    const QList<QByteArray> want = ReadFileBytes(golden).split(separator.front());
    // Splitting an empty array still gives one empty item, so more than one is asked for. An empty
    // golden file is then reported by its name instead of being compared with the output.
    QVERIFY2(!want.isEmpty() && want.size() > 1, qPrintable(golden));
    for (int i = 0; i < std::min(got.size(), want.size()); ++i)
        QVERIFY2(got[i] == want[i],
            qPrintable(QStringLiteral("item %1: %2 instead of %3")
                           .arg(i)
                           .arg(QString::fromLatin1(got[i]), QString::fromLatin1(want[i]))));
    // Checked after the loop, which stops at the shorter list: a differing item is named first,
    // and a file that is merely cut short or too long is caught here.
    QCOMPARE(got.size(), want.size());
}

QString systemPython()
{
    // The Debian package of ezdxf belongs to the system's interpreter.
    const QString python = QStandardPaths::findExecutable(
        QStringLiteral("python3"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return python.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : python;
}

// The course as its print draws it: the work course from where the pen was synchronised (the
// course entry of the map window starts again from the sheet's corner).
void drawPlainCourse()
{
    SetOverprintStyle(
        ShownCourseColor, EventSettingsBuf.LineWidth, EventSettingsBuf.CourseFontHeight);
    // A QVERIFY in a helper returns from the helper alone. If the course does not load, nothing is
    // drawn, the test is marked as failed, and the calling print run still goes on to its end.
    QVERIFY(LoadWorkCourse(false, true, PlainCourseId, 0, 1, 0, 1, 0));
    CurrentBranch = 1;
    DrawWorkCourse(0, ShownCourseColor);
}

} // namespace

// Qt Test runs the private slots in the order they stand here: initTestCase once, init before each
// test and before each row of a "_data" table. The event store and the export folder are shared by
// the whole run, so a test that changes a stored control has to put it back, and files written by
// one test are still there for the next.
class TestPlotterOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        // addMapEvent checks its own steps, and a failed check there does not end this function.
        // Without this line a half-built event would be copied into `settings` and handed to each
        // test.
        if (QTest::currentTestFailed()) return;
        // Copied once the event is complete. init() starts from this copy, so whatever a test sets
        // in EventSettingsBuf is gone before the next one.
        settings = EventSettingsBuf;
        PrintFixture::plotterWritesFiles(store, exports);
    }
    void init()
    {
        // The whole copy goes back first and the fixed values follow; the other way round it would
        // wipe them out. The golden files depend on these sizes and switches.
        EventSettingsBuf = settings;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.ConnectDistance = 1;
        EventSettingsBuf.LineWidth = 0.35;
        EventSettingsBuf.ShowCodes = 0;
        EventSettingsBuf.ControlLetters = 1;
        EventSettingsBuf.NumberDot = 0;
        EventSettingsBuf.CardCodeWithNumber = 0;
        // The order is left, top, right, bottom, with y growing upwards. The window holds both the
        // adjust point (90, 90) and cross 1 (80, 330), which the plotter's start requires.
        EventSettingsBuf.PrintWindowRect = TRealRect {50, 350, 350, 50};
        EventSettingsBuf.PlotterAdjustPoints = 1;
        EventSettingsBuf.PlotterAdjustWithPen = 0;
        CurrentStage = 1;
        TrknConfig.Exports = exports;
        // A driver that asks for its output file, so tests using it need a ScriptedFileDialog.
        // Tests that save another definition or clear the name rely on this line to bring it back.
        StartupSettings.PlotterDriverName = QStringLiteral("TXPFILE");
        // The output layer, plotter, overprint and work course keep their state in globals. A step
        // size, a device type or a pen position left by one test would otherwise change the
        // coordinates of the next.
        ResetOutputLayer();
        ResetPlotterOutput();
        ResetPlotterDefinition();
        ResetOverprintState();
        ResetWorkCourse();
        ResetPenMoveSteps();
        OutputLayer().PrintZoom = 1;
    }

    // ---- Commands on a recording device

    void initCommandTakesTheRotateCommand_data()
    {
        // The rotate command goes in front of "IP;" or "IW;", whichever comes first, so that it
        // takes effect before the plotter's window is set. The third row shows that "IW;" must be
        // present for this: with "IP;" alone the command goes to the end.
        QTest::addColumn<QByteArray>("init");
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("before IP;")
            << QByteArray("IN;IP;IW;") << true << QByteArray("IN;RO90;IP;IW;");
        QTest::newRow("before IW;")
            << QByteArray("IN;IW;IP;") << true << QByteArray("IN;RO90;IW;IP;");
        QTest::newRow("no IW;: appended")
            << QByteArray("IN;IP;") << true << QByteArray("IN;IP;RO90;");
        QTest::newRow("rotate off") << QByteArray("IN;IP;IW;") << false << QByteArray("IN;IP;IW;");
    }
    void initCommandTakesTheRotateCommand()
    {
        QFETCH(QByteArray, init);
        QFETCH(bool, rotate);
        QFETCH(QByteArray, sent);
        TRecordingDevice device;
        InstallOutputDevice(otPlotter, &device);
        OutputLayer().OutputType = otPlotter;
        CurrentPlotterDefinition().SetInitCommand(init);
        CurrentPlotterDefinition().SetRotateCommand("RO90;");
        CurrentPlotterDefinition().SetRotate(rotate);
        // A leftover position that PlotterStart has to clear. Moves are sent as differences, so a
        // stale 77 would shift the first move by that many steps.
        OutputLayer().PlotterPosX = 77;
        PlotterStart();
        QCOMPARE(device.Calls, QStringList {QString::fromLatin1(sent)});
        QCOMPARE(OutputLayer().PlotterPosX, 0);
    }

    void strokeFontDrawsGlyphsOnTheGrid()
    {
        TRecordingDevice device;
        InstallOutputDevice(otPlotter, &device);
        OutputLayer().OutputType = otPlotter;
        // 8 steps a mm, so the grid unit of an 8 mm character is 8 steps.
        CurrentPlotterDefinition().SetStep(0.125);
        // Comes after SetStep, since positions in steps depend on the step size.
        ResetOutputState();
        SetCurrentPoint(100, 100);
        SetPlotterCharHeight(8);
        PlotterText(QStringLiteral("1"));
        // In units of 8 steps the "1" goes up 4 and then 3, and comes down 7 (32 + 24 - 56 = 0),
        // so the pen ends on the base line. To the right it adds 8 + 16 + 8 + 16 = 48 steps, the
        // full cell of 6 units.
        QCOMPARE(device.Calls,
            (QStringList {"PU;", "PR8,32;", "PD;", "PR16,24;", "PD;", "PR0,-56;", "PU;", "PR8,0;",
                "PR16,0;"}));
        // Lower case is raised, characters without a glyph are skipped without a move, and a
        // glyph cell is 6 units wide.
        SetCurrentPoint(100, 100);
        PlotterText(QStringLiteral("a~1"));
        // Two cells of 6 units at 1 mm each make 12 mm: "a" and "1" count, "~" adds nothing.
        QCOMPARE(OutputLayer().CurrentPointX, 100 + 12.0);
        QCOMPARE(OutputLayer().CurrentPointY, 100.0);
        // Turned upright the text runs up the sheet.
        EventSettingsBuf.PlotterFontVertical = 1;
        SetCurrentPoint(100, 100);
        PlotterText(QStringLiteral("A1"));
        QCOMPARE(OutputLayer().CurrentPointX, 100.0);
        QCOMPARE(OutputLayer().CurrentPointY, 100 + 12.0);
    }

    void rawMovesLeaveTheBookkeeping()
    {
        TRecordingDevice device;
        InstallOutputDevice(otPlotter, &device);
        OutputLayer().OutputType = otPlotter;
        // At 0.025 mm a step there are 40 steps in a mm, so the move by (10, -5) is sent as 400
        // and -200, and 0.25 mm further down as 10.
        CurrentPlotterDefinition().SetStep(0.025);
        // A command of nothing but blanks counts as not set: even with the forced pen move
        // switched on, just the PR command goes out.
        CurrentPlotterDefinition().SetPenMoveCommand("  ");
        CurrentPlotterDefinition().SetForcePenMove(true);
        SetCurrentPoint(10, 10);
        PlotterRawMove(10, -5);
        QCOMPARE(device.Calls, QStringList {"PR400,-200;"});
        QCOMPARE(OutputLayer().PlotterPosX, 400);
        // A pen-move command that is set follows every raw move.
        CurrentPlotterDefinition().SetPenMoveCommand("OS;");
        device.Calls.clear();
        PlotterRawMove(0.25, 0);
        QCOMPARE(device.Calls, (QStringList {"PR10,0;", "OS;"}));
    }

    // ---- DXF

    void dxfLineIsOnePolylinePerSegment()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {0, 600, 600, 0};
        const QString file = QDir(exports).filePath(QStringLiteral("LINE.DXF"));
        CurrentPlotterDefinition().SetStep(0.025);
        // The drawing is passed as a callback, so DxfPrintItem can open the file and set the
        // device before it and restore the screen after it, which the last three checks confirm.
        QVERIFY(DxfPrintItem(
            file,
            [] {
                PenUp();
                GoTo(10, 20);
                PenDown();
                GoTo(30, 20);
                PenUp();
                // Outside the print window: not written at all.
                DxfInsert(602, 700, 20, 0);
                DxfInsert(602, 12.5, 123.45, -90);
            },
            true, true));
        // Numbers are padded to six characters with two decimals, as in " 10.00" and "123.45". The
        // layer of the lines is 601.1, and the inserted symbol 602 is written as "602.0" for both
        // the layer and the block name.
        const QStringList expected {"  0", "SECTION", "  2", "ENTITIES", "0", "POLYLINE", "66", "1",
            "8", "601.1", "0", "VERTEX", "8", "601.1", "10", " 10.00", "20", " 20.00", "0",
            "VERTEX", "8", "601.1", "10", " 30.00", "20", " 20.00", "0", "SEQEND", "0", "INSERT",
            "8", "602.0", "2", "602.0", "10", " 12.50", "20", "123.45", "50", "-90.00", "  0",
            "ENDSEC", "  0", "EOF", ""};
        QCOMPARE(fileLines(file), expected);
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QVERIFY(!OutputLayer().OutputFileOpen);
        QVERIFY(!OutputRunActive());
    }

    void dxfPolylineModeAndZoom()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {0, 600, 600, 0};
        // A step that does not divide the start point: the first vertex is the rounded one.
        CurrentPlotterDefinition().SetStep(0.3);
        const QString file = QDir(exports).filePath(QStringLiteral("ZOOM.DXF"));
        // In this mode the two joined segments share one POLYLINE with three vertices; the test
        // above, without it, gets a POLYLINE for its segment.
        OutputLayer().DxfPolylineMode = 1;
        OutputLayer().PrintZoom = 2;
        QVERIFY(DxfPrintItem(
            file,
            [] {
                PenUp();
                GoTo(10, 20);
                PenDown();
                GoTo(30, 20);
                GoTo(30, 40);
                PenUp();
                SetCurrentPoint(5, 5);
                OutText(QStringLiteral("Žlutý"));
            },
            true, true));
        const QStringList lines = fileLines(file);
        const QStringList expected {"0", "POLYLINE", "66", "1", "8", "601.1", "0", "VERTEX", "8",
            "601.1", "10", " 19.80", "20", " 40.20", "0", "VERTEX", "8", "601.1", "10", " 60.00",
            "20", " 40.00", "0", "VERTEX", "8", "601.1", "10", " 60.00", "20", " 80.00", "0",
            "SEQEND", "0", "TEXT", "8", "602.1", "10", " 10.00", "20", " 10.00", "1", "Žlutý", "50",
            "  0.00"};
        // The four lines skipped are the section header. The comparison is made on bytes, because
        // the text is written in the ANSI code page and its accented letters have no common form
        // with the Latin-1 reading of the file.
        QCOMPARE(lines.mid(4, expected.size()).join('|').toLatin1(), ToAnsi(expected.join('|')));
    }

    void dxfItemFilesStayInTheExportFolder_data()
    {
        // Slashes turn into underscores, so "../../x" becomes a harmless-looking plain name with
        // no folder part. A bare ".." has no slash to replace and gets the name "_" instead.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "H21"
                               << "H21.DXF";
        QTest::newRow("slash") << "H21/D21"
                               << "H21_D21.DXF";
        QTest::newRow("up") << "../../x"
                            << ".._.._x.DXF";
        QTest::newRow("dots") << ".."
                              << "_.DXF";
    }
    void dxfItemFilesStayInTheExportFolder()
    {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QCOMPARE(DxfItemFileName(item), exports + '/' + file);
    }

    void fixtureCourseExportsAsGoldenDxf()
    {
        const QString file = QDir(exports).filePath(QStringLiteral("COURSE.DXF"));
        // Set here, because the block numbers end up as layer and block names in the file and so
        // are part of the golden text.
        EventSettingsBuf.DxfStartBlock = 6010;
        EventSettingsBuf.DxfControlBlock = 6020;
        EventSettingsBuf.DxfFinishBlock = 6040;
        QVERIFY(DxfPrintItem(file, drawPlainCourse, true, true));
        compareWithGolden(ReadFileBytes(file), fixture(QStringLiteral("course.DXF")), "\n");

        QProcess reader;
        reader.start(systemPython(),
            {QStringLiteral(TRELKIN_SOURCE_DIR "/tests/maps/scripts/dxf_entities.py"), file});
        // Covers an interpreter that is missing or hangs: in both cases the wait returns false and
        // the exit code is not looked at.
        QVERIFY(reader.waitForFinished(60000));
        const QString errors = QString::fromUtf8(reader.readAllStandardError());
        QVERIFY2(reader.exitCode() == 0, qPrintable(errors));
        // The export writes an ENTITIES section and no block definitions, so the reader reports
        // all nine symbols as inserts without a block. That is the expected result here.
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed().split('\n'),
            (QStringList {"POLYLINE 17", "TEXT 6", "INSERT without block 9"}));
    }

    // ---- The plotter

    void fixtureCoursePlotsAsGoldenFile()
    {
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        ScriptedMoveDialog pen;
        const QString file = QDir(exports).filePath(QStringLiteral("COURSE.TXP"));
        // The plot comes round again at once and asks for its file anew: cancelled, it ends.
        files.answers << file;
        pen.answers << true;
        QVERIFY(PlotterPrintItem(drawPlainCourse, true, true));
        QCOMPARE(files.requests.size(), 2);
        QCOMPARE(files.requests[0].InitialFolder, exports);
        QCOMPARE(files.requests[0].Title, QStringLiteral("Output file"));
        QVERIFY(files.requests[0].Save);
        QCOMPARE(pen.calls.size(), 1);
        QVERIFY(boxes.boxes.isEmpty());
        const QByteArray written = ReadFileBytes(file);
        // The built-in definition has no pens: no pen is ever selected.
        QVERIFY(!written.contains("SP"));
        compareWithGolden(written, fixture(QStringLiteral("course.TXP")), ";");
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QVERIFY(!OutputRunActive());
    }

    void plotterAdjustedWithPenAsksToRepeat()
    {
        ScriptedDialogs boxes;
        ScriptedMoveDialog pen;
        CurrentPlotterDefinition().SetConnection(pmFile);
        // With a file connection and a name in the definition no file dialog is asked for, which
        // is why this test has no ScriptedFileDialog.
        CurrentPlotterDefinition().SetExternalDriver(QStringLiteral("../P.TXP"));
        QVERIFY(SavePlotterDefinition(QStringLiteral("PENFILE")));
        StartupSettings.PlotterDriverName = QStringLiteral("PENFILE");
        EventSettingsBuf.PlotterAdjustWithPen = 1;
        pen.answers << true << true;
        // Yes starts a second plot with its own pen dialog, No ends the run. Both plots go into
        // the same open file, so the counts below are two.
        boxes.answers << mrYes << mrNo;
        QVERIFY(PlotterPrintItem(
            [] {
                PenUp();
                GoTo(100, 100);
                PenDown();
                GoTo(110, 100);
                PenUp();
            },
            true, true));
        // The external name is a plain name inside the export folder.
        const QString file = QDir(exports).filePath(QStringLiteral("P.TXP"));
        QVERIFY(QFile::exists(file));
        QCOMPARE(pen.calls.size(), 2);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("Repeat plotting"));
        // Both plots are in the file: the pen goes from the adjust point (90, 90) to cross 1
        // (80, 330) and back after each.
        const QByteArray written = ReadFileBytes(file);
        // From (90, 90) to (80, 330) is -10 mm and 240 mm. The built-in definition has about 40.16
        // steps in a mm, which gives -402 and 9639; the return is the same move with its signs
        // turned.
        QCOMPARE(written.count("PR-402,9639;"), 2);
        QCOMPARE(written.count("PR402,-9639;"), 2);
        QVERIFY(written.endsWith("PU;"));
    }

    void plotterStartRefuses_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QList<double>>("window");
        QTest::addColumn<int>("adjustPoints");
        QTest::addColumn<bool>("withPen");
        QTest::addColumn<bool>("dialogAnswer");
        QTest::addColumn<QString>("message");
        const QList<double> all {50, 350, 350, 50};
        // Stage 2 has neither the adjust point nor cross 1. Which of the two is reported depends
        // on the pen setting, as this row and "no cross 1 with pen" show.
        QTest::newRow("no adjust point")
            << 2 << all << 1 << false << true << "The basic position of plotter pen was not found";
        // A left edge of 100 shuts out the adjust point at x = 90. In "cross 1 outside" the top
        // edge of 300 does the same to the cross at y = 330.
        QTest::newRow("adjust point outside")
            << 1 << QList<double> {100, 350, 350, 50} << 1 << false << true
            << "Pen position is out of print window.";
        // The setting is used as the number of the last cross to look for, so 0 leaves an empty
        // range and the message reads "from No. 1 to No. 0".
        QTest::newRow("no registration cross")
            << 1 << all << 0 << false << true
            << "No registration cross was not found - from No. 1 to No. 0";
        QTest::newRow("no cross 1 with pen")
            << 2 << all << 1 << true << true << "The registration cross No.1 was not found";
        QTest::newRow("cross 1 outside")
            << 1 << QList<double> {50, 300, 350, 50} << 1 << true << true
            << "The first registration cross is out of print window.";
        QTest::newRow("pen dialog cancelled") << 1 << all << 1 << false << false << QString();
    }
    void plotterStartRefuses()
    {
        QFETCH(int, stage);
        QFETCH(QList<double>, window);
        QFETCH(int, adjustPoints);
        QFETCH(bool, withPen);
        QFETCH(bool, dialogAnswer);
        QFETCH(QString, message);
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        ScriptedMoveDialog pen;
        const QString file = QDir(exports).filePath(QStringLiteral("REFUSED.TXP"));
        QFile::remove(file);
        files.answers << file;
        pen.answers << dialogAnswer;
        CurrentStage = stage;
        EventSettingsBuf.PrintWindowRect = TRealRect {window[0], window[1], window[2], window[3]};
        EventSettingsBuf.PlotterAdjustPoints = int16_t(adjustPoints);
        EventSettingsBuf.PlotterAdjustWithPen = withPen ? 1 : 0;
        bool drawn = false;
        // The flag shows that the refusal comes before the drawing callback is called, not after
        // part of the course is on paper.
        QVERIFY(!PlotterPrintItem([&drawn] { drawn = true; }, true, true));
        QVERIFY(!drawn);
        QStringList messages;
        for (const auto &box : boxes.boxes)
            messages << box.message;
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList {message});
        // The rows with a message stop before the pen dialog opens. The row without one is the
        // cancelled dialog itself, so there the count is one.
        QCOMPARE(pen.calls.size(), message.isEmpty() ? 1 : 0);
        QVERIFY(!OutputLayer().OutputFileOpen);
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QVERIFY(!OutputRunActive());
    }

    void missingDriverOutputsNothing()
    {
        ScriptedDialogs boxes;
        StartupSettings.PlotterDriverName.clear();
        QVERIFY(!PlotterPrintItem([] { QFAIL("drawn"); }, true, true));
        // Taking coordinates needs the driver as well and gives the same message, so two boxes are
        // expected from the two calls.
        TakeCoordinatesByPlotter();
        QCOMPARE(boxes.boxes.size(), 2);
        for (const auto &box : boxes.boxes)
            QCOMPARE(box.message, QStringLiteral("Internal plotter driver has not been set"));
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QCOMPARE(EventSettingsBuf.PrintOutputKind, int16_t(0));
    }

    void takeCoordinatesStoresControlsAtThePen()
    {
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        ScriptedMoveDialog pen;
        const QString file = QDir(exports).filePath(QStringLiteral("TAKE.TXP"));
        files.answers << file;
        // The dialog opens twice: first to set the pen on the base position, then to take the
        // coordinates. A refusal of the first would end the run before whileTaking is reached.
        pen.answers << true << true;
        // Overwriting an existing control is refused once, then allowed.
        boxes.answers << mrNo << mrYes;
        QList<TSetControlResult> results;
        pen.whileTaking = [&results](TPlotterMoveState &state) {
            QCOMPARE(state.X, 80.0);
            QCOMPARE(state.Y, 330.0);
            // Steps 2 and 1 are 10 mm and 1 mm: from cross 1 at (80, 330) the pen goes up to y =
            // 340 and left to x = 79, where the controls are stored.
            MovePlotterPen(state, psUp, PenMoveSteps[2]);
            MovePlotterPen(state, psLeft, PenMoveSteps[1]);
            // Blanks are dropped from the code, so " 4 0" is stored as control 40. The codes 620
            // and 0 are ignored without a message, which leaves two boxes in all, both for control
            // 31.
            results << SetControlAtPen(QStringLiteral(" 4 0"), state.X, state.Y)
                    << SetControlAtPen(QStringLiteral("31"), state.X, state.Y)
                    << SetControlAtPen(QStringLiteral("31"), state.X, state.Y)
                    << SetControlAtPen(QStringLiteral("620"), state.X, state.Y)
                    << SetControlAtPen(QStringLiteral("0"), state.X, state.Y);
        };
        TakeCoordinatesByPlotter();
        QCOMPARE(pen.calls.size(), 2);
        QVERIFY(!pen.calls[0].takeCoordinates);
        QVERIFY(pen.calls[1].takeCoordinates);
        QCOMPARE(results,
            (QList<TSetControlResult> {scAdded, scKept, scOverwritten, scIgnored, scIgnored}));
        QVERIFY(SeekControl(1, 40));
        QCOMPARE(ControlBuf.X, 79.0);
        QCOMPARE(ControlBuf.Y, 340.0);
        QVERIFY(SeekControl(1, 31));
        QCOMPARE(ControlBuf.X, 79.0);
        QVERIFY(SeekControl(2, 31)); // the copy in the stage that shares it
        QCOMPARE(ControlBuf.Y, 340.0);
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("Code 31 already exist. Overwrite it?"));
        // The init command, the dot at cross 1, then the steps: Up along the plotter's x axis.
        const QByteArray init = DefaultPlotterDefinition().InitCommand();
        // 10 mm up is 402 steps on the plotter's x axis, and 1 mm to the left is -40 on its y
        // axis.
        QCOMPARE(ReadFileBytes(file), init + "PD;PU;PR402,0;PR0,-40;");
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QVERIFY(!OutputRunActive());
        // Put back for the tests after this one.
        QVERIFY(SeekControl(1, 31));
        ControlBuf.X = 130;
        ControlBuf.Y = 140;
        PropagateControl();
    }

    void offsetStepsMoveNothing()
    {
        TRecordingDevice device;
        InstallOutputDevice(otPlotter, &device);
        OutputLayer().OutputType = otPlotter;
        // With offsetOnly the state is just a number pair typed in by steps: three steps of 1 mm
        // add up to y = 3, and no command reaches the device.
        TPlotterMoveState state = OpenPlotterMove(true, false);
        for (int i = 0; i < 3; ++i)
            MovePlotterPen(state, psUp, PenMoveSteps[1]);
        QCOMPARE(state.Y, 3.0);
        QVERIFY(device.Calls.isEmpty());
        QCOMPARE(PlotterPositionText(state.X, state.Y), QStringLiteral("[ 0.00, 3.00]"));
        // Without registration cross 1 in the stage, taking coordinates starts at 0, 0.
        CurrentStage = 2;
        const TPlotterMoveState taking = OpenPlotterMove(false, true);
        QCOMPARE(taking.X, 0.0);
        QCOMPARE(taking.Y, 0.0);
    }

    // The crosses the pen-moving dialog draws: a dot at the adjust point, the crosses, and the
    // pen back where it started; the next press draws them larger.
    void registrationCrossesReturnToTheBase()
    {
        TRecordingDevice device;
        InstallOutputDevice(otPlotter, &device);
        OutputLayer().OutputType = otPlotter;
        CurrentPlotterDefinition().SetStep(0.025);
        ResetOutputState();
        OutputLayer().ClipRect = TRealRect {0, 600, 600, 0};
        TPlotterMoveState state = OpenPlotterMove(false, false);
        DrawPlotterMoveCrosses(state);
        QCOMPARE(state.CrossSize, 6.0);
        // The dot is a pen-down and pen-up with no move between them, so it marks the point where
        // the pen stands at the start.
        QCOMPARE(device.Calls.mid(0, 2), (QStringList {"PD;", "PU;"}));
        // PR moves are relative, so adding them all up gives the pen's final distance from its
        // start, in steps. `down` follows the PD and PU commands to tell drawn strokes from
        // travel; at least two are needed for one cross.
        int x = 0, y = 0, drawn = 0;
        bool down = false;
        for (const QString &call : device.Calls) {
            if (call == QLatin1String("PD;")) down = true;
            if (call == QLatin1String("PU;")) down = false;
            if (!call.startsWith(QLatin1String("PR"))) continue;
            const QStringList xy = call.mid(2).chopped(1).split(',');
            x += xy[0].toInt();
            y += xy[1].toInt();
            if (down) ++drawn;
        }
        QVERIFY(drawn >= 2);
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
        // The print window is the event's again.
        QCOMPARE(OutputLayer().ClipRect.Left, 0.0);
        // Without the base point nothing is drawn and the user is told.
        ScriptedDialogs boxes;
        CurrentStage = 2;
        device.Calls.clear();
        DrawPlotterMoveCrosses(state);
        QVERIFY(device.Calls.isEmpty());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("Pen position not found."));
    }

    // ---- Files that cannot be written

    void unwritableFileReportsAndRecovers_data()
    {
        QTest::addColumn<bool>("dxf");
        QTest::newRow("DXF") << true;
        QTest::newRow("plotter file") << false;
    }
    void unwritableFileReportsAndRecovers()
    {
        QFETCH(bool, dxf);
        // Opening /dev/full for writing succeeds and the writes fail as on a full disk, so this
        // tests an error in the middle of a run. Systems without the device skip the test.
        if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full");
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        ScriptedMoveDialog pen;
        // The save dialog would add an extension to the device's name: it is chosen by a link.
        const QString full = QDir(exports).filePath(QStringLiteral("FULL.TXP"));
        QFile::remove(full);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
        files.answers << full;
        pen.answers << true;
        boxes.answers << mrYes; // overwrite the existing file
        const QString name = dxf ? QStringLiteral("/dev/full") : full;
        const bool written = dxf ? DxfPrintItem(name, drawPlainCourse, true, true)
                                 : PlotterPrintItem(drawPlainCourse, true, true);
        // Done before the checks: a failed QVERIFY returns at once and would leave the link in the
        // shared export folder. Removing it does not touch the device it points to.
        QFile::remove(full);
        QVERIFY(!written);
        QVERIFY(OutputFileFailed());
        // The write error is noticed early enough that the user is not asked to position the pen
        // for a plot that cannot be made.
        QCOMPARE(pen.calls.size(), 0);
        const QString error = QStringLiteral("Error writing the file %1.").arg(name);
        QCOMPARE(boxes.boxes.last().message, error);
        // Many commands are written after the first failure, yet the user must see the error a
        // single time.
        QCOMPARE(int(std::count_if(boxes.boxes.begin(), boxes.boxes.end(),
                     [&](const auto &box) { return box.message == error; })),
            1);
        QVERIFY(!OutputLayer().OutputFileOpen);
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QVERIFY(!OutputRunActive());

        // The next export works again.
        const QString file = QDir(exports).filePath(QStringLiteral("AGAIN.DXF"));
        // The failed state has to last until the caller has asked for it, as above, and has to be
        // cleared by the next run; otherwise one full disk would block later exports.
        QVERIFY(DxfPrintItem(file, drawPlainCourse, true, true));
        QVERIFY(!OutputFileFailed());
        QVERIFY(ReadFileBytes(file).endsWith("EOF\r\n"));
    }

private:
    EventStore store;
    // The event's settings as they stood after initTestCase; init() copies them back before each
    // test.
    TEventSettings settings;
    QString exports;
};

// The program runs without a GUI application object, so no real window can be opened: each dialog
// a test reaches has to be answered by one of the scripted ones.
QTEST_GUILESS_MAIN(TestPlotterOutput)
#include "tst_plotteroutput.moc"
