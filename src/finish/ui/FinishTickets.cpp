/*
 * Offers the ticket-printing settings and the ticket buffer in a small tool window of which
 * ShowFinishTickets keeps one instance. The check boxes and the ticket count write straight into
 * shared settings, whereas the printer list takes effect only when SelectPrinter runs, just before
 * printing or buffering. The buffer count arrives through TicketBufferNotifier and through direct
 * calls after a buffer operation, and it decides which controls can be used. InstallTicketPrinter
 * stands apart from the window and registers the source of the paged print device.
 */
#include "finish/ui/FinishTickets.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/EventSettings.h"
#include "finish/TicketPrinting.h"

#include <QtCore/QPointer>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// The window deletes itself on close, and the QPointer then turns null by itself, so the functions
// below can test it to learn whether the window is open.
QPointer<TFFinishTickets> window;

} // namespace

TFFinishTickets::TFFinishTickets(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FFinishTickets"));
    setWindowTitle(LangText("Tisk lístečků", "Print tickets"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 524;
    RememberPosition = true;

    auto *layout = new QVBoxLayout(this);
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    layout->addWidget(cbPrinters);
    chbPrintSplitTimes = new QCheckBox(LangText("Tisk mezičasů", "Print split times"), this);
    chbPrintSplitTimes->setObjectName(QStringLiteral("chbPrintSplitTimes"));
    layout->addWidget(chbPrintSplitTimes);
    chbPrintLogo = new QCheckBox(LangText("Tisk loga", "Print logo"), this);
    chbPrintLogo->setObjectName(QStringLiteral("chbPrintLogo"));
    layout->addWidget(chbPrintLogo);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(LangText("Počet lístků", "Number of tickets"), this));
    sePocetListku = new QSpinBox(this);
    sePocetListku->setObjectName(QStringLiteral("sePocetListku"));
    sePocetListku->setRange(1, 5);
    count->addWidget(sePocetListku);
    layout->addLayout(count);
    auto *buffer = new QHBoxLayout;
    lbBuff = new QLabel(this);
    lbBuff->setObjectName(QStringLiteral("lbBuff"));
    buffer->addWidget(lbBuff);
    btPrintBuffer = new QPushButton(LangText("Tisk bufferu", "Print buffer"), this);
    btPrintBuffer->setObjectName(QStringLiteral("btPrintBuffer"));
    buffer->addWidget(btPrintBuffer);
    btDeleteBuffer = new QPushButton(LangText("Vymazat buffer", "Delete buffer"), this);
    btDeleteBuffer->setObjectName(QStringLiteral("btDeleteBuffer"));
    buffer->addWidget(btDeleteBuffer);
    layout->addLayout(buffer);

    chbPrintSplitTimes->setChecked(EventSettingsBuf.PrintSplitTimes != 0);
    chbPrintLogo->setChecked(PrintTicketLogo);
    if (EventSettingsBuf.TicketPrinter != TicketPrinterWindows) {
        OpenTicketPrinterPort(true);
        // Remembered so that the destructor closes what was opened here, even if the TicketPrinter
        // setting has changed in the meantime.
        portOpened = true;
    }
    // A stored 0 shows as 1 and a 9 as 5. The change slot is connected only further down, so
    // showing the bounded value does not overwrite the stored one.
    sePocetListku->setValue(qBound(1, int(EventSettingsBuf.TicketsPerRow), 5));
    TicketBufferCount = CountTicketBuffer();
    ShowBufferCount(TicketBufferCount);
    cbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    const QString current
        = TicketPrinterName.isEmpty() ? QPrinterInfo::defaultPrinterName() : TicketPrinterName;
    // A printer that is no longer in the list gives -1 from findText, which becomes 0, the first
    // entry. TicketPrinterName itself is not touched here.
    cbPrinters->setCurrentIndex(qMax(int(cbPrinters->findText(current)), 0));

    connect(btPrintBuffer, &QPushButton::clicked, this, &TFFinishTickets::btPrintBufferClick);
    connect(btDeleteBuffer, &QPushButton::clicked, this, &TFFinishTickets::btDeleteBufferClick);
    connect(
        chbPrintSplitTimes, &QCheckBox::toggled, this, &TFFinishTickets::chbPrintSplitTimesClick);
    connect(chbPrintLogo, &QCheckBox::toggled, this, &TFFinishTickets::chbPrintLogoClick);
    connect(sePocetListku, &QSpinBox::valueChanged, this, &TFFinishTickets::sePocetListkuChange);
    // Keeps the label and buttons right when the count changes without this window's buttons. Qt
    // drops the connection when the window is destroyed.
    connect(&TicketBufferNotifier(), &TTicketBufferNotifier::CountChanged, this,
        &TFFinishTickets::ShowBufferCount);
    FormCreate();
}

TFFinishTickets::~TFFinishTickets()
{
    if (portOpened) OpenTicketPrinterPort(false);
}

void TFFinishTickets::SelectPrinter()
{
    // With no printers in the list the name becomes empty, which the constructor takes as a
    // request for the system's default printer.
    TicketPrinterName = cbPrinters->currentText();
}

void TFFinishTickets::ShowBufferCount(int count)
{
    lbBuff->setText(QString::number(count));
    // Printing by hand is offered for 1 to 4 buffered tickets. The number side by side can be
    // changed only at 0, so it stays fixed in this window while tickets are waiting.
    btPrintBuffer->setEnabled(count >= 1 && count <= 4);
    sePocetListku->setEnabled(count == 0);
}

void TFFinishTickets::btPrintBufferClick()
{
    // The choice in the list is not applied when it changes, so it has to be taken over before the
    // print call.
    SelectPrinter();
    PrintFinishTicket();
    ShowBufferCount(TicketBufferCount);
}

void TFFinishTickets::btDeleteBufferClick()
{
    // Any answer other than Yes, closing the message included, leaves the buffer as it is.
    if (MyMessageDlg(QString(), LangText("Vyprázdnit buffer lístečků?", "Delete print bufer?"),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return;
    DeleteTicketBuffer();
    ShowBufferCount(TicketBufferCount);
}

void TFFinishTickets::chbPrintSplitTimesClick()
{
    EventSettingsBuf.PrintSplitTimes = chbPrintSplitTimes->isChecked() ? 1 : 0;
}

void TFFinishTickets::chbPrintLogoClick()
{
    PrintTicketLogo = chbPrintLogo->isChecked();
}

void TFFinishTickets::sePocetListkuChange()
{
    EventSettingsBuf.TicketsPerRow = int16_t(sePocetListku->value());
}

TFFinishTickets *ShowFinishTickets(QWidget *parent)
{
    // The parent counts only when the window is created; a later call raises the existing window
    // and ignores it.
    if (!window) window = new TFFinishTickets(parent);
    window->show();
    window->raise();
    return window;
}

TFFinishTickets *FinishTicketsWindow()
{
    return window;
}

void PrintTicketViaWindow(int32_t runId)
{
    if (!window) {
        MyMessageDlg(QString(),
            LangText("Okno tisku lístečků není otevřeno",
                "Split-times tickets print dialog is not opened"),
            mtWarning, mbOK, 0);
        return;
    }
    window->SelectPrinter();
    BufferFinishTicket(runId, true, false);
    // Tested again because the pointer is null if the window was closed during the buffering call.
    if (window) window->ShowBufferCount(TicketBufferCount);
}

void InstallTicketPrinter()
{
    // The caller owns the device it receives and must expect a null pointer when the named printer
    // is not valid. An empty name leaves QPrinter on its own default.
    SetTicketPrinterSource([](const QString &name) -> std::unique_ptr<QPagedPaintDevice> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!name.isEmpty()) printer->setPrinterName(name);
        if (!printer->isValid()) return nullptr;
        return printer;
    });
}
