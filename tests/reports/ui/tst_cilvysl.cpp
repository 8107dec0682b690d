/*
 * Drives the automatic results window through its checks without waiting for real time. The window
 * reads the clock from a function returning now, which the tests move, and prints to a PDF in the
 * temporary folder. A test changes the finished count in the class record, runs a check at a
 * chosen time and learns from the PDF whether it printed. The clock, page size, printer and report
 * window are global hooks, so they are installed before the window is shown and removed after it
 * is gone.
 */
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/View_con.h"
#include "data/ClassRecord.h"
#include "data/Times.h"
#include "reports/ReportSink.h"
#include "reports/ui/CilVysl.h"
#include "reports/ui/Fm_repo.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDateTime>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>

namespace {

// A4 at 300 dots per inch: 210 mm / 25.4 * 300 = 2480 and 297 mm gives 3508, so the layout does
// not depend on an installed printer.
TPrinterPage a4()
{
    return {2480, 3508, 300, 300};
}

} // namespace

class TestCilVysl : public QObject
{
    Q_OBJECT

    EventStore event;
    QTemporaryDir dir;
    int32_t h21 = 0;
    QDateTime now;

    QString pdf() const { return dir.filePath(QStringLiteral("results.pdf")); }

    // Changes only the count in the class; the twelve runs have their times from the start. The
    // whole record is loaded first, so writing it back keeps the other fields.
    void setFinished(int count)
    {
        GetRecordById(rkClass, h21);
        ClassBuf.FinishedCount[1] = uint8_t(count);
        WriteRecord(rkClass);
    }
    // The window's check at the time, and whether it printed.
    bool checkAt(TFCilVysl *window, int h, int m)
    {
        // Removed before the check, so a file found afterwards was printed by this check.
        QFile::remove(pdf());
        // Only the time of day moves; the date stays, and with it the name of the state file.
        now.setTime(QTime(h, m));
        window->Check(false);
        return QFile::exists(pdf());
    }
    static QString cell(TFCilVysl *window, int row, int col)
    {
        // A cell without an item and a cell with empty text both give an empty string.
        const QTableWidgetItem *item = window->StringGrid1->item(row, col);
        return item ? item->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        QVERIFY(event.open(StoreMode::Tables));
        CurrentStage = 1;
        h21 = EventStore::addClass(QStringLiteral("H21"));
        for (int i = 1; i <= 12; ++i) {
            const int32_t person = EventStore::addPerson(QStringLiteral("Runner %1").arg(i));
            EventStore::addRun(1, 0, 0, person, h21, [&](TRunRecord &run) {
                run.Run = true;
                run.RunTime = MinSecToPacked(30 + i);
            });
        }
        now = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        SetAutoResultsClock([this] { return now; });
        SetPrinterPageSource(a4);
        InstallReportWindow();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf());
        RememberChosenPrinter(printer);
        // The printer is already chosen, so a dialog opened by a check fails the test instead of
        // blocking it.
        TViewControl::SetPrintDialog([](QPrinter &, int &, int &) {
            QTest::qFail("no dialog when printing results", __FILE__, __LINE__);
            return false;
        });
    }
    void cleanup()
    {
        // The window goes first, while the clock and printer hooks are still in place. A test may
        // have deleted it already, hence the question.
        if (TFCilVysl *window = AutomaticResultsWindow()) delete window;
        TViewControl::SetPrintDialog(nullptr);
        SetReportWindowUi(nullptr);
        ResetChosenPrinter();
        SetPrinterPageSource(nullptr);
        SetAutoResultsClock(nullptr);
        event.close();
    }

    // With the defaults, ten new finishers print the class at the next check, nine do not.
    void tenNewFinishersPrint()
    {
        TFCilVysl *window = ShowAutomaticResults();
        QCOMPARE(ShowAutomaticResults(), window);
        QCOMPARE(window->seCompetitors->GetValue(), 10);
        QCOMPARE(window->seMinutes->GetValue(), 30);
        QCOMPARE(window->cbPrinters->currentText(), pdf());
        QVERIFY(window->cbResults->isHidden());
        QCOMPARE(window->StringGrid1->rowCount(), 1);
        QCOMPARE(cell(window, 0, 1), QStringLiteral("H21"));
        QCOMPARE(cell(window, 0, 2), QStringLiteral("0"));
        QCOMPARE(cell(window, 0, 4), QString());
        setFinished(9);
        // Nine new finishers are below the limit of ten. They are not forgotten: at the next check
        // 10 - 0 = 10 reaches it.
        QVERIFY(!checkAt(window, 10, 1));
        QCOMPARE(cell(window, 0, 3), QStringLiteral("9"));
        setFinished(10);
        QVERIFY(checkAt(window, 10, 2));
        // Column 2 holds the count at the last print, column 3 the finishers since then, column 4
        // the time and column 6 the number of prints.
        QCOMPARE(cell(window, 0, 2), QStringLiteral("10"));
        QCOMPARE(cell(window, 0, 6), QStringLiteral("1"));
        QCOMPARE(window->lbPages->text(), QStringLiteral("Pages:1"));
        QCOMPARE(window->lbTime->text(), QStringLiteral("10:02:00"));
    }

    // One new finisher prints thirty minutes after the last print.
    void oneFinisherPrintsAfterThirtyMinutes()
    {
        setFinished(1);
        TFCilVysl *window = ShowAutomaticResults();
        // With a finisher present at opening, the opening time stands as the last print and the
        // thirty minutes run from it: 10:29 is too early, 10:30 prints.
        QCOMPARE(cell(window, 0, 4), QStringLiteral("10:00:00"));
        setFinished(2);
        QVERIFY(!checkAt(window, 10, 29));
        QVERIFY(checkAt(window, 10, 30));
        QVERIFY(!checkAt(window, 11, 45)); // nobody new
        // 76 minutes have passed since 10:30, so the first new finisher prints at once.
        setFinished(3);
        QVERIFY(checkAt(window, 11, 46));
        QCOMPARE(cell(window, 0, 6), QStringLiteral("2"));
    }

    // Closing keeps the rows for a reopening on the same day and stage; another day starts
    // afresh.
    void stateSurvivesReopening()
    {
        setFinished(1);
        TFCilVysl *window = ShowAutomaticResults();
        // From 1 to 11 are ten new finishers, enough to print after only five minutes.
        setFinished(11);
        QVERIFY(checkAt(window, 10, 5));
        window->close();
        QTest::qWait(0);
        // Closing deletes the window through a deferred event, which is sent by hand because no
        // event loop runs here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!AutomaticResultsWindow());
        const QString file = SettingsFolder + QStringLiteral("/res1-2024-05-01.dat");
        QVERIFY(QFile::exists(file));

        setFinished(12);
        now.setTime(QTime(10, 6));
        window = ShowAutomaticResults();
        QCOMPARE(cell(window, 0, 2), QStringLiteral("11"));
        QCOMPARE(cell(window, 0, 4), QStringLiteral("10:05:00"));
        QCOMPARE(cell(window, 0, 6), QStringLiteral("1"));
        // The row restored from the file counts 12 - 11 = 1 new finisher, two minutes after the
        // print, so neither limit is reached.
        QVERIFY(!checkAt(window, 10, 7));
        QCOMPARE(cell(window, 0, 3), QStringLiteral("1"));
        delete window;

        now = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
        window = ShowAutomaticResults();
        QCOMPARE(window->StateFile(), SettingsFolder + QStringLiteral("/res1-2024-05-02.dat"));
        // The new date has no state file, so the present 12 finishers become the starting count
        // with no prints.
        QCOMPARE(cell(window, 0, 2), QStringLiteral("12"));
        QCOMPARE(cell(window, 0, 6), QStringLiteral("0"));
    }

    // On the last stage of several the total is printed by default.
    void lastStageOffersTheTotal()
    {
        EventSettingsBuf.StageCount = 2;
        CurrentStage = 2;
        TFCilVysl *window = ShowAutomaticResults();
        QVERIFY(!window->cbResults->isHidden());
        QCOMPARE(window->cbResults->currentIndex(), 1);
        QVERIFY(window->StateFile().endsWith(QStringLiteral("/res2-2024-05-01.dat")));
    }
};

QTEST_MAIN(TestCilVysl)
#include "tst_cilvysl.moc"
