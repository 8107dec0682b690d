#pragma once
// A protocol printed as a report on screen, for the protocol window of the entries.

// Installs the printer for the rest of the run; called once by main().
void InstallProtocolPrinter();
