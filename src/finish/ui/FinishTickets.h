#pragma once
// The finish-tickets window: a small tool window that holds the ticket-printing settings while
// the finish windows print tickets (desktop printer, split times, logo, tickets side by side)
// and shows the ticket buffer with its count. It is a plain widget, so a window that wants it
// docked takes it into its own layout.
//
// For a receipt printer the window keeps the ticket port open while it is open.

#include "common/ui/KBXForms.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFFinishTickets : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFFinishTickets(QWidget *parent = nullptr);
    ~TFFinishTickets() override;

    QComboBox *cbPrinters;
    QCheckBox *chbPrintSplitTimes;
    QCheckBox *chbPrintLogo;
    QSpinBox *sePocetListku;
    QLabel *lbBuff;
    QPushButton *btPrintBuffer;
    QPushButton *btDeleteBuffer;

    // The printer of the list becomes the ticket printer.
    void SelectPrinter();
    // The count in lbBuff and the buttons that depend on it.
    void ShowBufferCount(int count);

private:
    void btPrintBufferClick();
    void btDeleteBufferClick();
    void chbPrintSplitTimesClick();
    void chbPrintLogoClick();
    void sePocetListkuChange();

    bool portOpened = false;
};

// Shows the window, or creates it.
TFFinishTickets *ShowFinishTickets(QWidget *parent = nullptr);
// The window while it is open.
TFFinishTickets *FinishTicketsWindow();
// Buffers the run's ticket even when automatic tickets are off, on the printer chosen in the
// window; without the window it says so and buffers nothing.
void PrintTicketViaWindow(int32_t runId);

// Desktop-printer tickets go to the system's printers.
void InstallTicketPrinter();
