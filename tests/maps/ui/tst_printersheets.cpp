// Printed maps on the program's printer, here a PDF file: a tiled print is one document with a
// page per sheet, and what lies in the overlap is on both pages.
#include "common/SubWin.h"
#include "common/ui/PrinterPage.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/OutputLayer.h"
#include "maps/PrintOutput.h"
#include "maps/ui/PrinterSheets.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>

namespace {

// The page description streams of a PDF that Qt wrote: its compressed streams inflated, those
// that place the page's coordinates ("cm") kept, in the order of the file.
QList<QByteArray> pageContents(const QByteArray &pdf)
{
    QList<QByteArray> pages;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        at += 7;
        const qsizetype end = pdf.indexOf("endstream", at);
        if (end < 0) break;
        const QByteArray packed = pdf.mid(at, end - at);
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(quint32(packed.size() * 50 + 4096), sized.data());
        const QByteArray plain = qUncompress(sized + packed);
        if (plain.contains(" cm\n")) pages << plain;
        at = end + 9; // past "endstream"
    }
    return pages;
}

// Paths begun on a page: one a line drawn.
int pathsOn(const QByteArray &page)
{
    int count = 0;
    for (const QByteArray &line : page.split('\n'))
        if (line.endsWith(" m")) ++count;
    return count;
}

} // namespace

class TestPrinterSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ResetOutputLayer();
        InitEventSettingsBuffer();
        CurrentStage = 1;
        EventSettingsBuf.LineWidth = 0.4;
        EventSettingsBuf.CourseFontHeight = 4;
    }
    void cleanup()
    {
        ResetChosenPrinter();
        SetPrinterPageSource(nullptr);
        ResetOutputLayer();
    }

    // The printer chosen in the setup prints into a PDF file: a 300 mm wide window on A4
    // portrait is two sheets with the 10 mm overlap, one document of two pages.
    void tiledPrintToPdf()
    {
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("map.pdf"));
        {
            QPrinter chosen(QPrinter::HighResolution);
            chosen.setOutputFormat(QPrinter::PdfFormat);
            chosen.setOutputFileName(pdf);
            chosen.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
            RememberChosenPrinter(chosen);
        }
        InstallPrinterPageSource();
        double width = 0;
        double height = 0;
        GetpPrinterSizeMM(width, height);
        QVERIFY(qAbs(width - 210) < 0.1);

        EventSettingsBuf.PrintWindowRect = TRealRect {100, 400, 400, 200};
        SetSheetOverlaps(10, 0);
        // Sheet 1 shows x 100 to 255, sheet 2 x 245 to 400.
        const auto draw = [] {
            for (double x : {130.0, 150.0, 250.0, 300.0, 350.0, 380.0}) {
                PenUp();
                GoTo(x, 250);
                PenDown();
                GoTo(x, 350);
                PenUp();
            }
        };
        TPrintItem item;
        item.Name = QStringLiteral("Course 1");
        {
            TPrinterSheets printer;
            QCOMPARE(PrintItemOnPrinter(printer, item, draw, 2, 1), 2);
            QCOMPARE(printer.Sheets(), 2);
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.count("/Type /Page\n"), 2);
        const QList<QByteArray> pages = pageContents(bytes);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pathsOn(pages.at(0)), 3);
        QCOMPARE(pathsOn(pages.at(1)), 4);
    }

    // Every sheet a page, also over several items of one run.
    void onePdfPerRun()
    {
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("maps.pdf"));
        SetPrinterPageSource([] { return TPrinterPage {2100, 2970, 254, 254}; });
        EventSettingsBuf.PrintWindowRect = TRealRect {0, 200, 100, 100};
        {
            TPrinterSheets printer(pdf);
            TOutputRun run(otPrinter);
            for (const char *name : {"A", "B", "C"}) {
                TPrintItem item;
                item.Name = QLatin1String(name);
                QCOMPARE(PrintItemOnPrinter(printer, item, {}, 1, 1), 1);
            }
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("/Type /Page\n"), 3);
    }
};

QTEST_MAIN(TestPrinterSheets)
#include "tst_printersheets.moc"
