/*
 * Opens and closes the sheets of a map print on one QPrinter and lends out the device that draws
 * on them. On a printer the painter begins and ends with each sheet; for PDF it stays active until
 * the destructor. Device() is null between sheets.
 */
#include "maps/ui/PrinterSheets.h"

#include "common/ui/PrinterPage.h"
#include "maps/OutputDevices.h"

TPrinterSheets::TPrinterSheets() : printer(QPrinter::HighResolution)
{
    ApplyChosenPrinter(printer);
}

TPrinterSheets::TPrinterSheets(const QString &fileName) : printer(QPrinter::HighResolution)
{
    ApplyChosenPrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
}

TPrinterSheets::~TPrinterSheets()
{
    if (!painter.isActive()) return;
    // A printer's job is open only when the print was aborted: it goes unprinted.
    if (sheetOpen && !toFile()) printer.abort();
    painter.end();
}

bool TPrinterSheets::toFile() const
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

bool TPrinterSheets::BeginSheet(const QString &itemName)
{
    if (sheetOpen) EndSheet();
    if (toFile() && painter.isActive()) {
        // The first PDF sheet takes the other branch, since begin() already supplies a page; a
        // newPage() there would leave an empty one in front.
        if (!printer.newPage()) return false;
    } else {
        printer.setDocName(itemName);
        if (!painter.begin(&printer)) return false;
        device = std::make_unique<TPainterDevice>(&painter);
    }
    sheetOpen = true;
    ++sheets;
    return true;
}

TOutputDevice *TPrinterSheets::Device()
{
    return sheetOpen ? device.get() : nullptr;
}

void TPrinterSheets::EndSheet()
{
    if (!sheetOpen) return;
    sheetOpen = false;
    // The PDF document goes on with the next sheet's page.
    if (!toFile()) painter.end();
}
