/*
 * Keeps the last chosen printer as plain values and copies them onto each QPrinter handed in.
 * RememberChosenPrinter fills the one shared record, ApplyChosenPrinter reads it, and
 * CurrentPrinterPage measures a fresh printer set up that way.
 */
#include "common/ui/PrinterPage.h"

#include <QtGui/QPageLayout>
#include <QtPrintSupport/QPrinter>

namespace {

// Values, not a printer object: a printer kept until the program ends would outlive the
// application object that its print system needs.
struct TChosenPrinter
{
    // While false, the other fields are not read.
    bool Chosen = false;
    QString Name;
    QPrinter::OutputFormat Format = QPrinter::NativeFormat;
    QString OutputFile;
    QPageLayout Layout;
};

TChosenPrinter &chosenPrinter()
{
    static TChosenPrinter chosen;
    return chosen;
}

} // namespace

TPrinterPage CurrentPrinterPage()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenPrinter(printer);
    TPrinterPage page;
    page.DpiX = printer.logicalDpiX();
    page.DpiY = printer.logicalDpiY();
    // Pixels at the printer's own resolution: 8 printable inches at 600 dots per inch give a width
    // of 4800.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    page.PageWidth = printable.width();
    page.PageHeight = printable.height();
    return page;
}

void InstallPrinterPageSource()
{
    SetPrinterPageSource(CurrentPrinterPage);
}

void ApplyChosenPrinter(QPrinter &printer)
{
    const TChosenPrinter &chosen = chosenPrinter();
    if (!chosen.Chosen) return;
    // A named native printer is selected by name; file output such as PDF has to be restored
    // through its format and file name.
    if (chosen.Format == QPrinter::NativeFormat && !chosen.Name.isEmpty()) {
        printer.setPrinterName(chosen.Name);
    } else {
        printer.setOutputFormat(chosen.Format);
        if (!chosen.OutputFile.isEmpty()) printer.setOutputFileName(chosen.OutputFile);
    }
    if (chosen.Layout.isValid()) printer.setPageLayout(chosen.Layout);
}

void RememberChosenPrinter(const QPrinter &printer)
{
    TChosenPrinter &chosen = chosenPrinter();
    chosen.Chosen = true;
    chosen.Name = printer.printerName();
    chosen.Format = printer.outputFormat();
    chosen.OutputFile = printer.outputFileName();
    chosen.Layout = printer.pageLayout();
}

void ResetChosenPrinter()
{
    chosenPrinter() = TChosenPrinter();
}
