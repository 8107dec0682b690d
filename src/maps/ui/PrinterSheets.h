#pragma once
// The platform's printer behind the sheet loop of printed maps: the printer and page chosen in
// the printer setup. On a printer every sheet is a print job of its own; printing into a PDF
// file makes one document of the whole print run, a page per sheet.

#include "maps/PrintOutput.h"

#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>

#include <memory>

class TPainterDevice;

class TPrinterSheets : public TPrintSheetJobs
{
public:
    // The program's printer (ApplyChosenPrinter).
    TPrinterSheets();
    // A PDF document at `fileName` in place of the printer.
    explicit TPrinterSheets(const QString &fileName);
    // Ends the PDF document; a job still open (an aborted print) is discarded.
    ~TPrinterSheets() override;
    TPrinterSheets(const TPrinterSheets &) = delete;
    TPrinterSheets &operator=(const TPrinterSheets &) = delete;

    bool BeginSheet(const QString &itemName) override;
    TOutputDevice *Device() override;
    void EndSheet() override;

    QPrinter &Printer() { return printer; }
    // Sheets begun so far.
    int Sheets() const { return sheets; }

private:
    bool toFile() const;

    QPrinter printer;
    QPainter painter;
    std::unique_ptr<TPainterDevice> device;
    bool sheetOpen = false;
    int sheets = 0;
};
