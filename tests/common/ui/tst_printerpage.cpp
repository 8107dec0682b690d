#include "common/ui/PrinterPage.h"

#include <QtTest/QTest>

class TestPrinterPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever printer the machine has (a PDF one when none), its page reads as paper.
    void currentPrinterGivesAPaperSize()
    {
        const TPrinterPage page = CurrentPrinterPage();
        QVERIFY(page.DpiX > 0 && page.DpiY > 0);
        QVERIFY(page.PageWidth > 0 && page.PageHeight > 0);
        InstallPrinterPageSource();
        double width = 0;
        double height = 0;
        GetpPrinterSizeMM(width, height);
        SetPrinterPageSource(nullptr);
        QVERIFY2(width > 50 && width < 1000 && height > 50 && height < 1500,
            qPrintable(QStringLiteral("%1 x %2 mm").arg(width).arg(height)));
    }
};

QTEST_MAIN(TestPrinterPage)
#include "tst_printerpage.moc"
