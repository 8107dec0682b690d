#pragma once
// The system's printer, page, colour and font dialogs. Each opens over the window that
// DialogParent (common/ui/MessageBoxes.h) names, so none lies under a window that stays on top.

class QColor;
class QFont;
class QPrinter;

// Asks for the printer and the pages; the printer chosen is remembered for the next print.
// `from` and `to` come in as the whole range and go out as the pages chosen; false cancels.
bool ChoosePrinterAndPages(QPrinter &printer, int &from, int &to);
// Asks for the printer alone; the printer chosen is remembered for the next print.
bool ChoosePrinter(QPrinter &printer);
// Asks for the paper and the orientation of `printer`, then remembered for the next print;
// false cancels.
bool ChoosePageSetup(QPrinter &printer);
// Asks for a colour, starting from `colour`; false cancels and leaves it.
bool ChooseColour(QColor &colour);
// Asks for a scalable font, starting from `font`; false cancels and leaves it.
bool ChooseFont(QFont &font);
