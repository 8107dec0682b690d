#pragma once
// The automatic results window: while it is open, a check each minute counts the finishers of
// every class of the current stage and prints the result lists of the classes that are due on
// the printer chosen in it. Its rows survive closing it on the same day and stage (the state
// file of reports/AutoResults.h).

#include "common/ui/KBXForms.h"
#include "reports/AutoResults.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;
class TMySpinEdit;

class TFCilVysl : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFCilVysl(QWidget *parent = nullptr);
    ~TFCilVysl() override;

    QLabel *lbTime;
    QLabel *lbCompetitors;
    TMySpinEdit *seCompetitors;
    QLabel *lbMinutes;
    TMySpinEdit *seMinutes;
    QComboBox *cbPrinters;
    QLabel *lbPages;
    QLabel *lbResults;
    QComboBox *cbResults;
    QTableWidget *StringGrid1;
    QTimer *Timer1;

    // The check of the timer; the first one fills the grid when no state file was read.
    void Check(bool initial);
    // The grid's rows as the check and the state file see them.
    QList<TAutoResultRow> Rows() const;
    // The file the rows are kept in: of the stage and day the window was opened.
    QString StateFile() const { return stateFile; }

protected:
    void done(int result) override;

private:
    void setRows(const QList<TAutoResultRow> &rows);
    void selectPrinter();
    void saveState();

    QString stateFile;
    bool stateSaved = false;
};

// Shows the window, or creates it; one at most.
TFCilVysl *ShowAutomaticResults(QWidget *parent = nullptr);
// The window while it is open.
TFCilVysl *AutomaticResultsWindow();
