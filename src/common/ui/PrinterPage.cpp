#include "common/ui/PrinterPage.h"

#include <QtPrintSupport/QPrinter>

TPrinterPage CurrentPrinterPage()
{
    QPrinter printer(QPrinter::HighResolution);
    TPrinterPage page;
    page.DpiX = printer.logicalDpiX();
    page.DpiY = printer.logicalDpiY();
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    page.PageWidth = printable.width();
    page.PageHeight = printable.height();
    return page;
}

void InstallPrinterPageSource()
{
    SetPrinterPageSource(CurrentPrinterPage);
}
