#pragma once
// The current printer's page for GetpPrinterSizeMM (app/SubWin.h), read through Qt's printing.

#include "common/SubWin.h"

// The printable page of the system's default printer at its resolution.
TPrinterPage CurrentPrinterPage();
// Installs CurrentPrinterPage as the source; called once by main().
void InstallPrinterPageSource();
