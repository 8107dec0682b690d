#pragma once
// The system's print dialog with a page range, shared by the viewer windows and the map print.

class QPrinter;
class QWidget;

// Asks for the printer and the pages; the printer chosen is remembered for the next print.
// `from` and `to` come in as the whole range and go out as the pages chosen; false cancels.
bool ChoosePrinterAndPages(QWidget *parent, QPrinter &printer, int &from, int &to);
