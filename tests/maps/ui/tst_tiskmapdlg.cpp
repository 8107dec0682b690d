// The map print dialog on screen: its controls write the event settings, its enabling follows
// the output and the sheets; and a print list run from it onto a PDF printer, aborted with the
// abort box while a second print is refused.
#include "common/SubWin.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/MapPrint.h"
#include "maps/OutputLayer.h"
#include "maps/PrintOutput.h"
#include "maps/ui/PrintAbort.h"
#include "maps/ui/PrinterSheets.h"
#include "maps/ui/TiskMapDlg.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/PrintFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

using PrintFixture::a4Page;

// Makes the folder first because saving a picture does not create it. The result of the save is
// not looked at, so pictures never decide a test.
void saveShot(QWidget &widget, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots/84"));
    widget.grab().save(QStringLiteral("/tmp/shots/84/") + name);
}

} // namespace

// The dialog writes to the global settings while its controls are being used, so the tests share
// one stored event but each starts from a restored copy of the settings. Page size, printer and
// page dialog are replaced through setter functions, which lets a whole print run without a real
// printer. Some tests build the dialog themselves; others reach it through ShowMapPrintDialog or
// PrintMapList and answer it from a WithModal lambda.
class TestTiskMapDlg : public QObject
{
    Q_OBJECT
    EventStore store;
    TEventSettings settings;
    QTemporaryDir folder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        // Copied last, once the store is open and the event added, so that every later restore
        // brings back exactly this state.
        settings = EventSettingsBuf;
    }
    void init()
    {
        // The restore has to come first; after the lines below it would wipe out the scale and the
        // print window they set.
        EventSettingsBuf = settings;
        // The scale is kept in thousands: 15 means 1:15000. At zoom 1.5 the dialog therefore shows
        // 15000 / 1.5 = 10000.
        EventSettingsBuf.MapScale[1] = 15;
        EventSettingsBuf.PrintWindowRect = TRealRect {50, 250, 250, 50};
        SetPrintZoomSetting(1.5);
        SetSheetOverlaps(10, 10);
        SetBitmapDpiSetting(100);
        CurrentStage = 1;
        SetPrinterPageSource(a4Page);
        ResetOutputLayer();
    }
    // The printer factory of the abort test captures that test's local variables by reference, so
    // it must not stay installed once the test has returned.
    void cleanup()
    {
        SetPrinterPageSource(nullptr);
        SetMapPrinterFactory(nullptr);
        SetMapPageDialog(nullptr);
    }

    // One dialog is carried through all the steps, so each check depends on the output and scale
    // left by the step before.
    void controlsWriteTheSettings()
    {
        TTiskMapDlg dialog(2, false);
        dialog.show();
        QCOMPARE(dialog.cbScale->currentText(), QStringLiteral("10000"));
        QVERIFY(!dialog.meZoom->isEnabled());
        // 200 mm at zoom 1.5 is 300 mm of paper: two sheets across, the overlap box for it.
        dialog.rgOutputButtons->button(moPrinter)->click();
        QCOMPARE(dialog.Columns(), 2);
        // The window is 200 mm high as well, 300 mm on paper. That is just 3 mm more than the 297
        // mm of an upright A4 sheet, yet enough for a second row.
        QCOMPARE(dialog.Rows(), 2);
        QVERIFY(dialog.seOverX->isEnabled());
        QVERIFY(!dialog.gbDpi->isEnabled());
        saveShot(dialog, QStringLiteral("print-dialog-sheets.png"));
        dialog.cbScale->setEditText(QStringLiteral("5000"));
        // The scale drives the zoom: 15000 / 5000 = 3.
        QCOMPARE(dialog.meZoom->text(), QStringLiteral(" 3.00"));
        QCOMPARE(PrintZoomSetting(), 3.0);
        // A scale past zoom 100 is ignored.
        dialog.cbScale->setEditText(QStringLiteral("100"));
        QCOMPARE(PrintZoomSetting(), 3.0);
        // Zoom 15000 / 30000 = 0.5 shrinks the 200 mm window to 100 mm, which fits one sheet both
        // ways and leaves nothing to overlap.
        dialog.cbScale->setEditText(QStringLiteral("30000"));
        QCOMPARE(dialog.Columns(), 1);
        QCOMPARE(dialog.Rows(), 1);
        QVERIFY(!dialog.seOverX->isEnabled());
        QVERIFY(!dialog.seOverY->isEnabled());
        // A value set in code reaches the setting even while the box is disabled.
        dialog.seOverX->setValue(25);
        QCOMPARE(SheetOverlapX(), 25);
        // The bitmap: its resolution and the size estimate; the plotter keeps its scale.
        dialog.rgOutputButtons->button(moBmp)->click();
        QVERIFY(dialog.gbDpi->isEnabled());
        QVERIFY(!dialog.btPaperSize->isEnabled());
        QVERIFY(dialog.lbSizeBMP->text().endsWith(QStringLiteral(" kB")));
        dialog.meDpi->setText(QStringLiteral("300"));
        QCOMPARE(BitmapDpiSetting(), 300);
        dialog.rgOutputButtons->button(moPlotter)->click();
        QVERIFY(!dialog.cbScale->isEnabled());
        QVERIFY(dialog.lbSizeBMP->text().isEmpty());
        // "To paper size": the window is the sheets' area less a millimetre each side.
        dialog.rgOutputButtons->button(moPrinter)->click();
        // Scale 15000 is zoom 1, so a millimetre of window is a millimetre of paper. The 200 mm
        // window then needs one sheet, and the button makes it 208 by 295.
        dialog.cbScale->setEditText(QStringLiteral("15000"));
        dialog.btPaperSize->click();
        const TRealRect &w = EventSettingsBuf.PrintWindowRect;
        QCOMPARE(w.Right - w.Left, 210.0 - 2);
        QCOMPARE(w.Top - w.Bottom, 297.0 - 2);
        QVERIFY(dialog.chbOnePage->isEnabled());
        saveShot(dialog, QStringLiteral("print-dialog.png"));
    }

    // A print window far larger than any map (set before its size was bounded) is previewed
    // without drawing each of its sheets.
    void hugeWindowIsPreviewed()
    {
        // Written straight into the buffer, past the dialog that bounds typed sizes. At zoom 1.5
        // the height comes to 1.5e12 mm, more than five billion rows of A4.
        EventSettingsBuf.PrintWindowRect = TRealRect {20, 250, 290, 250 - 1e12};
        TTiskMapDlg dialog(2, false);
        dialog.show();
        dialog.rgOutputButtons->button(moPrinter)->click();
        QVERIFY(dialog.Rows() > 1000000);
        // grab() paints the dialog at once, so a preview that drew sheet by sheet would get stuck
        // here.
        QVERIFY(!dialog.grab().isNull());
    }

    // Opens the dialog twice: the first time DXF is confirmed, the second time it has to come up
    // already chosen. OK makes ShowMapPrintDialog return true and Cancel false.
    void confirmedChoiceIsRemembered()
    {
        TMapPrintChoice choice;
        // The inner QVERIFY only leaves the lambda when it fails, but Qt Test still records the
        // failure.
        QVERIFY(WithModal<TTiskMapDlg>([&] { QVERIFY(ShowMapPrintDialog(1, true, choice)); },
            [](TTiskMapDlg &dialog) {
                QCOMPARE(dialog.OKBtn->text(), QStringLiteral("Finish"));
                QVERIFY(!dialog.chbOnePage->isEnabled());
                dialog.rgOutputButtons->button(moDxf)->click();
                dialog.OKBtn->click();
            }));
        QCOMPARE(choice.Output, int(moDxf));
        QCOMPARE(EventSettingsBuf.PrintOutputKind, int16_t(2));
        QCOMPARE(choice.Zoom, 1.5);
        QVERIFY(WithModal<TTiskMapDlg>([&] { QVERIFY(!ShowMapPrintDialog(1, false, choice)); },
            [](TTiskMapDlg &dialog) {
                QCOMPARE(dialog.rgOutputButtons->checkedId(), int(moDxf));
                dialog.rgOutputButtons->button(moPrinter)->click();
                dialog.CancelBtn->click();
            }));
    }

    // A print to a file from the dialog, of a course the print window cuts, says so first,
    // naming the course and the points left out; the file is still written.
    void printToAFileSaysThePrintWindowCutsTheCourse()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {120, 260, 300, 120};
        const QString file = folder.filePath(QStringLiteral("plain.DXF"));
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        // Queued before printing starts, because the file name is asked for inside PrintMapList.
        files.answers << file;
        bool printed = false;
        QVERIFY(
            WithModal<TTiskMapDlg>([&] { printed = PrintMapList({QStringLiteral("MAP-PLAIN@")}); },
                [](TTiskMapDlg &dialog) {
                    dialog.rgOutputButtons->button(moDxf)->click();
                    dialog.OKBtn->click();
                }));
        QVERIFY(printed);
        // The warning about the cut course comes first and the finished message last, so the
        // warning did not stop the export.
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.first().type, mtWarning);
        // The line breaks on both sides make this match a whole line, so a further point in the
        // list would fail it.
        QVERIFY2(boxes.boxes.first().message.contains(QStringLiteral("\nMAP-PLAIN: 1, 21\n")),
            qPrintable(boxes.boxes.first().message));
        QCOMPARE(boxes.boxes.last().message, QStringLiteral("Export has finished"));
        QVERIFY(QFileInfo(file).size() > 0);
    }

    // Starts a print of 60 entries and lets a timer press the abort button once three sheets are
    // begun. The same timer call first tries a second print, which has to be refused while the
    // first is still running.
    void abortStopsALongPrinterRun()
    {
        const QString pdf = folder.filePath(QStringLiteral("maps.pdf"));
        TPrinterSheets *printer = nullptr;
        SetMapPrinterFactory([&] {
            auto sheets = std::make_unique<TPrinterSheets>(pdf);
            // Ownership goes to the caller with the return; this plain pointer only lets the timer
            // read the sheet count during the run.
            printer = sheets.get();
            return sheets;
        });
        SetMapPageDialog([](QPrinter &, int &, int &) { return true; });
        // 100 by 100 mm at zoom 1 fits a single sheet, so the 60 entries would make 60 pages if
        // nobody aborted.
        EventSettingsBuf.PrintWindowRect = TRealRect {100, 200, 200, 100};
        SetPrintZoomSetting(1);
        const QStringList entries(60, QStringLiteral("Control 31"));

        bool pressed = false;
        bool secondRefused = false;
        bool modal = false;
        QTimer press;
        // An interval of 0 fires on every pass of event handling, so the press comes while the
        // print run is processing events.
        press.setInterval(0);
        connect(&press, &QTimer::timeout, [&] {
            TFPrintAbort *box = PrintAbortWindow();
            // Waits until the box and the printer exist and three sheets are counted; the pressed
            // flag keeps later ticks from clicking again.
            if (pressed || !box || !printer || printer->Sheets() < 3) return;
            modal = box->isModal() && box->windowModality() == Qt::ApplicationModal;
            saveShot(*box, QStringLiteral("abort-dialog.png"));
            // Tried before the abort click, while the first run is certainly still busy.
            secondRefused = !PrintMapList({QStringLiteral("Control 31")});
            pressed = true;
            box->BitBtn1->click();
        });
        // Starts as true, so the false checked below can only come from PrintMapList.
        bool printed = true;
        QVERIFY(WithModal<TTiskMapDlg>(
            [&] {
                // The timer has to be running beforehand, since PrintMapList returns only when the
                // run is over.
                press.start();
                printed = PrintMapList(entries);
                press.stop();
            },
            [](TTiskMapDlg &dialog) {
                dialog.rgOutputButtons->button(moPrinter)->click();
                dialog.OKBtn->click();
            }));
        QVERIFY(pressed);
        QVERIFY(!printed);
        QVERIFY(secondRefused);
        QVERIFY(modal);
        QVERIFY(OutputLayer().PrintAborted);
        QVERIFY(!PrintAbortDialogOpen());
        // A widget released with deleteLater stays alive until its deferred delete event is
        // handled. Sending those events here lets the next line check that the box is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(PrintAbortWindow() == nullptr);
        QVERIFY(!MapPrintBusy());
        QVERIFY(QFileInfo(pdf).size() > 0);
        // A file that cannot be opened gives an empty array, hence no pages, and the last check
        // fails.
        const QByteArray document = [&] {
            QFile f(pdf);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The line break at the end keeps the page tree's "/Type /Pages" entry out of the count.
        const qsizetype pages = document.count("/Type /Page\n");
        // At least the three sheets the timer waited for, but fewer than the 60 of a complete run.
        QVERIFY2(pages >= 3 && pages < entries.size(), qPrintable(QString::number(pages)));
    }
};

QTEST_MAIN(TestTiskMapDlg)
#include "tst_tiskmapdlg.moc"
