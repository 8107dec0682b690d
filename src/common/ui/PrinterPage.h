#pragma once
// The current printer's page for GetpPrinterSizeMM (common/SubWin.h), read through Qt's
// printing. The printer and page the user chose in the printer setup stay the program's
// printer for the rest of the run; until then it is the system's default printer.

#include "common/SubWin.h"

class QPrinter;

// The printable page of the program's printer at its resolution.
TPrinterPage CurrentPrinterPage();
// Installs CurrentPrinterPage as the source; called once by main().
void InstallPrinterPageSource();

// Sets up `printer` as the printer and page chosen last; nothing while none was chosen.
void ApplyChosenPrinter(QPrinter &printer);
// Keeps the printer and page of `printer` as the program's printer.
void RememberChosenPrinter(const QPrinter &printer);
// Back to the system's default printer (for tests).
void ResetChosenPrinter();
