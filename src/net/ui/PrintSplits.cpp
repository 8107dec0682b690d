/*
 * Puts a window around a TPrintSplitsList that gathers runs for split tickets. Buttons and AddRun
 * pass their input to that list, and its LinesChanged signal brings the text back into the list
 * box, so the widgets hold no records of their own. A guarded pointer remembers the window created
 * last, which PrintSplitsWindow hands to callers.
 */
#include "net/ui/PrintSplits.h"

#include "common/SubLan.h"
#include "net/PrintSplits.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace {

// QPointer turns null by itself when the window is destroyed, so a deleted window is never handed
// out.
QPointer<TFPrintSplits> printWindow;

} // namespace

// FList gets the window as parent and so lives exactly as long as it does. Signals are connected
// at the end, after the widgets have their starting values, so filling them in does not run the
// handlers.
TFPrintSplits::TFPrintSplits(QWidget *parent) : TKBXForm(parent), FList(new TPrintSplitsList(this))
{
    setObjectName(QStringLiteral("FPrintSplits"));
    setWindowTitle(LangText("Tisk mezičasů", "Print splittimes"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);

    auto *layout = new QGridLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(QFont(QStringLiteral("Monospace")));
    layout->addWidget(ListBox1, 0, 0, 6, 1);
    chbPrint = new QCheckBox(LangText("Tisknout", "Print"), this);
    chbPrint->setObjectName(QStringLiteral("chbPrint"));
    chbPrint->setChecked(true);
    layout->addWidget(chbPrint, 0, 1, 1, 2);
    seCount = new QSpinBox(this);
    seCount->setObjectName(QStringLiteral("seCount"));
    // The range goes in before the value, since a spin box clamps to its current range: a stored
    // count of 7 would show as 5.
    seCount->setRange(1, 5);
    seCount->setValue(TPrintSplitsList::TicketsPerPrint());
    layout->addWidget(seCount, 1, 1, 1, 2);
    btPrintBuffer = new QPushButton(LangText("Tisk bufferu", "Print buffer"), this);
    btPrintBuffer->setObjectName(QStringLiteral("btPrintBuffer"));
    layout->addWidget(btPrintBuffer, 2, 1, 1, 2);
    edIdZav = new QLineEdit(QStringLiteral("0"), this);
    edIdZav->setObjectName(QStringLiteral("edIdZav"));
    layout->addWidget(edIdZav, 3, 1, 1, 2);
    sbIn = new QToolButton(this);
    sbIn->setObjectName(QStringLiteral("sbIn"));
    sbIn->setText(QStringLiteral("<"));
    layout->addWidget(sbIn, 4, 1);
    sbOut = new QToolButton(this);
    sbOut->setObjectName(QStringLiteral("sbOut"));
    sbOut->setText(QStringLiteral(">"));
    layout->addWidget(sbOut, 4, 2);
    btClose = new QPushButton(LangText("Zavřít", "Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    layout->addWidget(btClose, 5, 1, 1, 2);

    FormCreate();
    connect(FList, &TPrintSplitsList::LinesChanged, this, &TFPrintSplits::showLines);
    connect(chbPrint, &QCheckBox::toggled, this, [this](bool on) { FList->AutoPrint = on; });
    connect(btPrintBuffer, &QPushButton::clicked, this, &TFPrintSplits::PrintBuffer);
    connect(sbIn, &QToolButton::clicked, this, &TFPrintSplits::sbInClick);
    connect(sbOut, &QToolButton::clicked, this, &TFPrintSplits::sbOutClick);
    connect(seCount, &QSpinBox::valueChanged, this, &TFPrintSplits::seCountChange);
    // Closing hides the window, which goes on collecting.
    connect(btClose, &QPushButton::clicked, this, &QWidget::hide);
}

void TFPrintSplits::AddRun(int32_t runId)
{
    FList->AddRun(runId);
}

void TFPrintSplits::PrintBuffer()
{
    FList->PrintBuffer();
}

// Rebuilds the whole box from the list. Clearing drops the current row, so a line has to be chosen
// again before the next removal.
void TFPrintSplits::showLines()
{
    ListBox1->clear();
    ListBox1->addItems(FList->Lines());
}

void TFPrintSplits::sbInClick()
{
    FList->AddByHand(edIdZav->text());
}

// The row number serves as the index into the list's lines, which holds because showLines copies
// them in the same order. With no line chosen, currentRow gives -1, and that is passed on as it
// is.
void TFPrintSplits::sbOutClick()
{
    FList->RemoveLine(ListBox1->currentRow());
}

// The count is set through a static call, so it belongs to the class and not to this window; a
// window opened later starts from it.
void TFPrintSplits::seCountChange(int value)
{
    TPrintSplitsList::SetTicketsPerPrint(value);
}

TFPrintSplits *ShowPrintSplits(QWidget *parent)
{
    // Each call makes a new window; the one before stops receiving but stays as it is.
    printWindow = new TFPrintSplits(parent);
    printWindow->show();
    return printWindow;
}

TFPrintSplits *PrintSplitsWindow()
{
    return printWindow.data();
}
