#include "common/ui/SystemDialogs.h"

#include "common/ui/MessageBoxes.h"
#include "common/ui/PrinterPage.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFontDialog>

namespace {

// Shows a dialog in front of every window; true when it was accepted.
bool acceptedInFront(QDialog &dialog)
{
    BringToFront(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Shows a printer or page dialog in front; the printer accepted is remembered.
bool acceptPrinter(QDialog &dialog, QPrinter &printer)
{
    if (!acceptedInFront(dialog)) return false;
    RememberChosenPrinter(printer);
    return true;
}

} // namespace

bool ChoosePrinterAndPages(QPrinter &printer, int &from, int &to)
{
    QPrintDialog dialog(&printer, DialogParent());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(from, to);
    printer.setFromTo(from, to);
    if (!acceptPrinter(dialog, printer)) return false;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    return true;
}

bool ChoosePrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, DialogParent());
    return acceptPrinter(dialog, printer);
}

bool ChoosePageSetup(QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, DialogParent());
    return acceptPrinter(dialog, printer);
}

bool ChooseColour(QColor &colour)
{
    QColorDialog dialog(colour, DialogParent());
    // The platform's own dialog would not keep above a window that stays on top.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!acceptedInFront(dialog)) return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
}

bool ChooseFont(QFont &font)
{
    QFontDialog dialog(font, DialogParent());
    dialog.setOption(QFontDialog::ScalableFonts);
    if (!acceptedInFront(dialog)) return false;
    font = dialog.selectedFont();
    return true;
}
