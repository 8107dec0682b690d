/*
 * Shows protocol lines in a modal list and passes them on for printing. InstallProtocolWindow
 * registers an adapter whose ShowProtocol call ends in ShowProtocolWindow, which fills the dialog
 * and blocks until it is closed. Printing goes through whatever ProtocolPrinter returns at that
 * moment.
 */
#include "entries/ui/ShowProtokol.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "entries/Protocol.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

class TQtProtocolWindow : public TProtocolUi
{
public:
    void ShowProtocol(const QStringList &lines, const QString &caption) override
    {
        ShowProtocolWindow(lines, caption);
    }
};

} // namespace

TFShowProtokol::TFShowProtokol(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FShowProtokol"));
    resize(560, 400);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Protocol lines are columns of text.
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    btClose = new QPushButton(LangText("Zavřít", "Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btPrint = new QPushButton(LangText("Tisk", "Print"), this);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    // Decided once, when the window is built; a printer that becomes available later does not
    // enable the button of an open window.
    btPrint->setEnabled(ProtocolPrinter() && ProtocolPrinter()->CanPrintProtocol());
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btPrint, &QPushButton::clicked, this, &TFShowProtokol::btPrintClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btPrint);
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    FormCreate();
}

void TFShowProtokol::btPrintClick()
{
    // The printer is looked up again on the click, and without one nothing happens.
    if (!ProtocolPrinter()) return;
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    // The title carries the caption set by ShowProtocolWindow, so the printout gets the same one.
    ProtocolPrinter()->PrintProtocol(lines, windowTitle());
}

void InstallProtocolWindow()
{
    // Static, because its address is handed over and must stay valid after this function returns.
    static TQtProtocolWindow window;
    SetProtocolUi(&window);
}

void ShowProtocolWindow(const QStringList &lines, const QString &caption)
{
    // Centred on the window it was opened from.
    TFShowProtokol window(DialogParent());
    window.ListBox1->addItems(lines);
    window.setWindowTitle(caption);
    window.exec();
}
