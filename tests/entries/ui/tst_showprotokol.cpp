/*
 * Drives the modal protocol window through ShowProtocol and checks what it displays and what its
 * print button passes on. WithModal takes two callbacks: one makes the blocking call, the other
 * gets the open window, inspects it and clicks it shut. Printing is observed through a recording
 * report window that stands in for the real one and is registered only by the test that prints.
 */
#include "data/EventSettings.h"
#include "entries/Protocol.h"
#include "entries/ui/ShowProtokol.h"
#include "reports/ProtocolPrint.h"
#include "reports/ReportSink.h"
#include "support/ModalDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

// Keeps the arguments of the latest ShowReport call and counts the calls, so a test can compare
// them after the modal window has closed.
class RecordingReportWindow : public TReportWindowUi
{
public:
    TReportLines lines;
    QString caption;
    QString title;
    int width = 0;
    int shown = 0;
    void ShowReport(const TReportLines &l, const QString &c, const QString &t, bool) override
    {
        lines = l;
        caption = c;
        title = t;
        // ReportLineWidth is not a parameter, so its value is captured during the call, when the
        // report would be laid out.
        width = ReportLineWidth;
        ++shown;
    }
};

} // namespace

class TestShowProtokol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InstallProtocolWindow();
        InstallProtocolPrinter();
    }
    void cleanup() { ResetReportSink(); }

    // The protocol opens modally with its lines under "Protokol - " and the title; without a
    // report window there is nothing to print to.
    void protocolShowsItsLines()
    {
        // The trailing space and the accented letters matter: the list item must equal this string
        // exactly.
        const QStringList lines {QStringLiteral("H21 ABC: Novák  12.00 Dvořák  11.00 ")};
        const bool seen
            = WithModal<TFShowProtokol>([&] { ShowProtocol(lines, QStringLiteral("Draw")); },
                [&](TFShowProtokol &window) {
                    QCOMPARE(window.windowTitle(), QStringLiteral("Protokol - Draw"));
                    QCOMPARE(window.ListBox1->count(), 1);
                    QCOMPARE(window.ListBox1->item(0)->text(), lines.first());
                    // No report window has been set in this test, so printing must be disabled.
                    QVERIFY(!window.btPrint->isEnabled());
                    window.btClose->click();
                });
        QVERIFY(seen);
    }

    // An empty protocol opens too.
    void emptyProtocolOpens()
    {
        QVERIFY(WithModal<TFShowProtokol>([] { ShowProtocol({}, QStringLiteral("Draw")); },
            [](TFShowProtokol &window) {
                QCOMPARE(window.ListBox1->count(), 0);
                window.btClose->click();
            }));
    }

    // Print hands the lines to the report window, 80 wide, titled with the event's header.
    void printMakesAReport()
    {
        RecordingReportWindow reports;
        // Registers the address of a local, which must outlive the modal call below.
        SetReportWindowUi(&reports);
        EventSettingsBuf.EventName = QStringLiteral("Spring Cup");
        QVERIFY(WithModal<TFShowProtokol>(
            [] {
                ShowProtocol({QStringLiteral("one"), QString()}, QStringLiteral("Import"));
            },
            [](TFShowProtokol &window) {
                QVERIFY(window.btPrint->isEnabled());
                window.btPrint->click();
                window.btClose->click();
            }));
        QCOMPARE(reports.shown, 1);
        // The empty second line reaches the report as a single space, so two lines in give two
        // lines out.
        QCOMPARE(reports.lines, QStringList({QStringLiteral("one"), QStringLiteral(" ")}));
        QCOMPARE(reports.caption, QStringLiteral("Protokol - Import"));
        QCOMPARE(reports.title, ReportHeaderText());
        QVERIFY(reports.title.startsWith(QStringLiteral("Spring Cup")));
        QCOMPARE(reports.width, 80);
    }
};

QTEST_MAIN(TestShowProtokol)
#include "tst_showprotokol.moc"
