#pragma once
// The analysis table: one class of the current stage, a block of rows per runner (one row for
// each checked kind) and a column per control, the cells coloured by the runner's loss on the
// leg. The grid is a model over the analysis data set, so a cell's text is made only when it is
// shown; the exports are the headless ones of analysis/AnalysisTable.h.

#include "analysis/AnalysisTable.h"
#include "common/ui/KBXForms.h"
#include "data/ClassRecord.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QPrinter;
class QPushButton;
class QTableView;

// The cells of the grid as the window shows them: row 0 the control numbers, columns 0..2 the
// place, name (club on the second row) and result of each runner; colours as
// Qt::BackgroundRole.
class TAnalysisGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the data set as loaded now, with the class record of its class.
    void Reset(const TAnalysisView &view, const TClassRecord &cls);
    int KindCount() const { return int(FKinds.size()); }
    // The values that bound the width column `col` needs, its heading left out: the last
    // place, the result column's own texts, and for every control column alike the widest
    // value each kind shown can take (ten hours, the last place, the largest loss).
    QStringList WidestValues(int col) const;
    QString Heading(int col) const { return cellText(0, col); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int col) const;

    TAnalysisView FView;
    QList<TAnalysisKind> FKinds;
    TClassRecord FClass;
    bool FTenths = false;
};

class TAnalTable : public TKBXForm
{
    Q_OBJECT
public:
    explicit TAnalTable(QWidget *parent = nullptr);

    // The check boxes as a view of the data set.
    TAnalysisView View() const;
    void FillAnalysisGrid();
    TAnalysisGridModel *GridModel() const { return FModel; }

    void cbClassChange();
    void btSelRunClick();
    void btPrintClick();
    void Button1Click();
    void btCSVClick();

    // The printer chooser of btPrint here and in the chart; tests set their own (nullptr: the
    // system's dialog).
    using TPrinterChoice = std::function<bool(QPrinter &)>;
    static void SetPrinterChoice(TPrinterChoice choice);

    QComboBox *cbClass;
    QCheckBox *chbAccTim;
    QCheckBox *chbAccMin;
    QCheckBox *chbAccPro;
    QCheckBox *chbSplTim;
    QCheckBox *chbSplMin;
    QCheckBox *chbSplPro;
    QCheckBox *chbAver;
    QCheckBox *chbPlaces;
    QCheckBox *chbHodiny;
    QTableView *StringGrid2;
    QPushButton *btSelRun;
    QPushButton *btPrint;
    QPushButton *Button1;
    QPushButton *btCSV;

private:
    void kindClick();
    void loadShownClass();
    // After an export: the shown class again with the runners chosen before it, and where the
    // files went when they were written.
    void afterExport(const QStringList &shownRunners, bool written, const QString &folder);

    TAnalysisGridModel *FModel;
    QString shownClass;
};

// Puts the window's image, scaled to fit, on one page of the printer; false when the printer
// could not be started.
bool PrintWindowImage(QWidget &window, QPrinter &printer);
// The window's image through the printer chooser; false when cancelled or not printed.
bool PrintAnalysisWindow(QWidget &window);

// Opens the table modally and frees it when it is closed.
void ShowAnalysisTable();
