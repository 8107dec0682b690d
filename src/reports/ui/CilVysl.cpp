/*
 * Runs a repeating check whose working data lives in the grid itself: Check reads the rows out of
 * the table, passes them through CheckAutoResults, writes them back and prints the classes and
 * relays reported as due. The constructor fills the grid from the state file or by a first check,
 * and only then starts the timer. Closing or destroying the window writes the rows to that same
 * file, once. A file-wide pointer tracks the window, so ShowAutomaticResults can bring back the
 * existing one instead of making a second.
 */
#include "reports/ui/CilVysl.h"

#include "common/CommandGuard.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "common/ui/PrinterPage.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "reports/ClassLists.h"
#include "reports/ListBuilder.h"
#include "reports/RelayLists.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// A QPointer turns null by itself when the window is destroyed. With WA_DeleteOnClose the window
// deletes itself on closing, so a plain pointer would be left dangling here.
QPointer<TFCilVysl> window;

// The item of cbPrinters that stands for the program's printer when that is no installed
// printer (a PDF file).
constexpr int CurrentPrinterRole = Qt::UserRole;

TMySpinEdit *spinEdit(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetMinValue(min);
    edit->SetMaxValue(max);
    edit->SetValue(value);
    return edit;
}

QString pagesText(int pages)
{
    return LangText("Stránek", "Pages") + QStringLiteral(":") + QString::number(pages);
}

} // namespace

TFCilVysl::TFCilVysl(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("AutomResults"));
    setWindowTitle(LangText("Automatický tisk výsledků", "Automatic results"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    RememberPosition = true;

    lbTime = NamedLabel(this, "lbTime", QString());
    QFont bold = lbTime->font();
    bold.setBold(true);
    lbTime->setFont(bold);
    lbCompetitors
        = NamedLabel(this, "lbCompetitors", LangText("Nových závodníků", "New competitors"));
    seCompetitors = spinEdit(this, "seCompetitors", 1, 99, 10);
    lbMinutes = NamedLabel(this, "lbMinutes", LangText("Minut", "Minutes"));
    seMinutes = spinEdit(this, "seMinutes", 2, 99, 30);
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    lbPages = NamedLabel(this, "lbPages", pagesText(0));
    lbResults = NamedLabel(this, "lbResults", LangText("Výsledky", "Results"));
    cbResults = new QComboBox(this);
    cbResults->setObjectName(QStringLiteral("cbResults"));
    cbResults->addItems({LangText("Etapy", "Stage"), LangText("Celkem", "Total")});
    StringGrid1 = new QTableWidget(0, 7, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QString(), LangText("Kategorie", "Class"), LangText("Doběhlo", "Finished"),
            LangText("Nových", "New"), LangText("Posl. tisk", "Last print"),
            LangText("Rozdíl", "Difference"), LangText("Stránek", "Pages")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60000);

    // The installed printers; the program's printer selected.
    QPrinter current(QPrinter::HighResolution);
    // Loads the program's chosen printer into this temporary object, which serves only to find the
    // entry to select.
    ApplyChosenPrinter(current);
    cbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    if (current.outputFormat() != QPrinter::NativeFormat) {
        // A file printer is not among the installed names, so it gets an entry of its own at the
        // top. The flag on that entry tells selectPrinter to leave the program's printer as it is.
        cbPrinters->insertItem(0, current.outputFileName(), true);
        cbPrinters->setItemData(0, true, CurrentPrinterRole);
        cbPrinters->setCurrentIndex(0);
    } else {
        // findText gives -1 for a printer that is no longer installed; qMax turns that into the
        // first entry. With no printers at all the combo box stays at index -1, which
        // selectPrinter handles.
        cbPrinters->setCurrentIndex(qMax(int(cbPrinters->findText(current.printerName())), 0));
    }

    const int stage = CurrentStage;
    const int stages = EventSettingsBuf.StageCount;
    // The choice between stage and total is offered from the second stage on. With three stages,
    // stage 1 hides it, stage 2 shows it set to the stage, and stage 3 shows it set to the total.
    const bool withTotal = stages > 1 && stage > 1;
    lbResults->setVisible(withTotal);
    cbResults->setVisible(withTotal);
    cbResults->setCurrentIndex(withTotal && stage == stages ? 1 : 0);

    auto *top = new QGridLayout;
    top->addWidget(lbTime, 0, 0);
    top->addWidget(lbCompetitors, 0, 1);
    top->addWidget(seCompetitors, 0, 2);
    top->addWidget(lbMinutes, 0, 3);
    top->addWidget(seMinutes, 0, 4);
    top->addWidget(cbPrinters, 1, 0, 1, 3);
    top->addWidget(lbPages, 1, 3);
    top->addWidget(lbResults, 2, 0);
    top->addWidget(cbResults, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid1, 1);
    resize(520, 360);
    FormCreate();

    // The file name is fixed here, so a window left open past midnight still saves under the day
    // it was opened.
    stateFile = AutoResultsStateFile(stage, AutoResultsNow().date());
    QList<TAutoResultRow> rows;
    QString error;
    if (ReadAutoResultsState(stateFile, rows, error)) {
        setRows(rows);
    } else {
        // A failed read without an error text is passed over silently; in both cases the first
        // check below fills the grid.
        if (!error.isEmpty()) {
            MyMessageDlg(QString(),
                LangText("Nelze číst soubor", "Cannot read file") + QStringLiteral(" ") + stateFile
                    + QStringLiteral(": ") + error,
                mtError, mbOK, 0);
        }
        // The timer has not been started yet, so Check finds it inactive and leaves it stopped;
        // the start at the end of the constructor is the one that counts.
        Check(true);
    }
    connect(Timer1, &QTimer::timeout, this,
        [this] { RunGuarded(QStringLiteral("Timer1"), [this] { Check(false); }); });
    Timer1->start();
}

TFCilVysl::~TFCilVysl()
{
    // Closed with its owner rather than by itself: the rows are still kept.
    saveState();
}

void TFCilVysl::done(int result)
{
    // The rows are saved before the base class closes the window, while the grid is certainly
    // still there.
    saveState();
    TKBXForm::done(result);
}

void TFCilVysl::saveState()
{
    // Both done and the destructor call this. The flag is set before the write, so a failed write
    // is reported once and not again when the window is destroyed.
    if (stateSaved) return;
    stateSaved = true;
    if (!WriteAutoResultsState(stateFile, Rows())) {
        MyMessageDlg(QString(),
            LangText("Nelze zapsat soubor", "Cannot write file") + QStringLiteral(" ") + stateFile,
            mtError, mbOK, 0);
    }
}

// Rebuilds the rows from the cell texts, in the same column order in which setRows writes them;
// the two must change together. A cell without an item reads as an empty string.
QList<TAutoResultRow> TFCilVysl::Rows() const
{
    QList<TAutoResultRow> rows;
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem *item = StringGrid1->item(r, c);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        rows.append(
            {cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4), cell(r, 5), cell(r, 6)});
    return rows;
}

void TFCilVysl::setRows(const QList<TAutoResultRow> &rows)
{
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TAutoResultRow &row = rows.at(r);
        const QString cells[] = {
            row.Number, row.Class, row.Finished, row.New, row.LastPrint, row.Difference, row.Pages};
        // The table takes ownership of the new item and deletes the one it replaces. Surplus rows
        // are already gone through setRowCount.
        for (int c = 0; c < 7; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TFCilVysl::Check(bool initial)
{
    // A long print must not let the next tick start another check.
    const bool running = Timer1->isActive();
    Timer1->stop();
    const QDateTime now = AutoResultsNow();
    // The rows make a round trip: copied from the grid, updated by the check, and put back before
    // printing begins, so the grid already shows the new state during a long print.
    QList<TAutoResultRow> rows = Rows();
    const TAutoResultsDue due = CheckAutoResults(
        rows, initial, now.time(), seCompetitors->GetValue(), seMinutes->GetValue());
    setRows(rows);
    lbTime->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    lbPages->setText(pagesText(due.Pages));
    if (!due.Classes.isEmpty() || !due.Relays.isEmpty()) {
        // The printer has to be settled first, because both list writers below are told only
        // rmPrinter and not which printer that is.
        selectPrinter();
        ListOptions.ResultNewPages = true;
        ListOptions.PeopleRange = 0;
        // isHidden tells whether the box itself was hidden, whereas isVisible would also be false
        // while the window is not shown yet, as in the constructor's first check. Index 0 means
        // the stage and 1 the total; a hidden box counts as the stage.
        const int total = cbResults->isHidden() ? 0 : cbResults->currentIndex();
        if (!due.Classes.isEmpty()) WriteClassLists(rmPrinter, total, 1, due.Classes, false);
        if (!due.Relays.isEmpty()) WriteRelayResults(rmPrinter, due.Relays);
    }
    // Restarting begins a full new minute, counted from the end of the printing and not from the
    // previous tick.
    if (running) Timer1->start();
}

// Makes the selected entry the program's printer, but only if that changes something. It returns
// early when nothing is selected, when the entry stands for the program's own file printer, or
// when the program already uses the printer of that name.
void TFCilVysl::selectPrinter()
{
    const int index = cbPrinters->currentIndex();
    if (index < 0 || cbPrinters->itemData(index, CurrentPrinterRole).toBool()) return;
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenPrinter(printer);
    if (printer.outputFormat() == QPrinter::NativeFormat
        && printer.printerName() == cbPrinters->currentText())
        return;
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setPrinterName(cbPrinters->currentText());
    RememberChosenPrinter(chosen);
}

TFCilVysl *ShowAutomaticResults(QWidget *parent)
{
    // The parent matters only when a window is created; an existing one keeps the parent it has.
    if (!window) window = new TFCilVysl(parent);
    window->show();
    window->raise();
    return window;
}

TFCilVysl *AutomaticResultsWindow()
{
    // Gives null once the window has been destroyed.
    return window;
}
