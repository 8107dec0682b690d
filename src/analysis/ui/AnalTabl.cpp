/*
 * Shows the analysis of one class as a table in a modal window, with print, HTML and CSV output.
 * The figures live in shared Analysis... variables: the class's runner list is filled first,
 * LoadAnalysisData computes from it, and FillAnalysisGrid then resets the model and fits the
 * columns. The model keeps the checked kinds and a copy of the class but reads the figures from
 * the shared variables whenever a cell is drawn, so each new load must be followed by a reset.
 * Each runner takes one row per checked kind, below a single title row.
 */
#include "analysis/ui/AnalTabl.h"

#include "analysis/AnalysisCore.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ui/ColumnFit.h"
#include "common/ui/FrozenCells.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/SystemDialogs.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/ResultStatus.h"
#include "data/RunnerList.h"
#include "data/Times.h"
#include "data/ui/SelectRunners.h"

#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

// One chooser for the whole program, empty until SetPrinterChoice sets it; while it is empty
// PrintAnalysisWindow asks through ChoosePrinter.
TAnalTable::TPrinterChoice &printerChoice()
{
    static TAnalTable::TPrinterChoice choice;
    return choice;
}

// Red is the lowest byte, so 0x0000FFFF gives red 255, green 255, blue 0, which is yellow. The
// number is made unsigned before it is shifted, so a negative value brings in no sign bits.
QColor colourOf(int32_t bgr)
{
    const auto c = uint32_t(bgr);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Runners are counted from 1 and used directly as an index. A list shorter than the runner count
// then gives a blank cell and no read past its end.
bool fromRow(size_t r, const std::vector<int32_t> &v)
{
    return r < v.size();
}

// The fixed cells of a runner's block look like one cell: the line under each of its rows but
// the last takes the cells' button colour. The view showing them draws no grid of its own, as
// the grid's lines come after the cells and would cover it.
class TJoinedRowsDelegate : public QStyledItemDelegate
{
public:
    TJoinedRowsDelegate(const TAnalysisGridModel *model, QObject *parent)
        : QStyledItemDelegate(parent), FModel(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The cell is painted first, as the lines drawn afterwards have to lie on top of its
        // background.
        QStyledItemDelegate::paint(painter, option, index);
        // The option may come without a widget, and the application's style then supplies the grid
        // colour.
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const QColor grid = QColor::fromRgba(
            QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
        const int kinds = FModel->KindCount();
        // With three kinds, rows 1 to 3 are the first runner: rows 1 and 2 are joined to the row
        // below, and row 3 gets a real line. The title row is not joined. Testing kinds > 1 first
        // also keeps the remainder from dividing by zero when no kind is checked.
        const bool joined = index.row() >= 1 && kinds > 1 && (index.row() - 1) % kinds < kinds - 1;
        const QRect &r = option.rect;
        painter->save();
        painter->setPen(grid);
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->setPen(joined ? option.palette.color(QPalette::Button) : grid);
        // Ends one pixel short of the right edge, so that a joined row's button colour does not
        // break the vertical line just drawn.
        painter->drawLine(r.bottomLeft(), r.bottomRight() - QPoint(1, 0));
        painter->restore();
    }

private:
    // Not owned. The number of kinds is asked at each painting, so the joined blocks follow the
    // check boxes without the delegate being told.
    const TAnalysisGridModel *FModel;
};

} // namespace

// ---- TAnalysisGridModel

void TAnalysisGridModel::Reset(const TAnalysisView &view, const TClassRecord &cls)
{
    // The kinds decide the number of rows and the class the number of columns, so the view must
    // drop all it knows about the old shape. Changing the fields outside this begin and end pair
    // would leave the view with indexes that no longer fit.
    beginResetModel();
    FView = view;
    FKinds = view.Checked();
    FClass = cls;
    // Tenths are set per stage; the stage is checked before it is used as an index, and an invalid
    // one means no tenths.
    FTenths = IsValidStage(CurrentStage) && cls.Tenths[CurrentStage] != 0;
    endResetModel();
}

// A cell has no children, hence 0 for a valid parent. 20 runners with 3 kinds checked give 61
// rows; with nothing checked only the title row is left.
int TAnalysisGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return AnalysisRunnerCount * KindCount() + 1;
}

// Place, name and result, then a column for each control and one for the finish: 12 controls give
// 16 columns, numbered 0 to 15.
int TAnalysisGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    return 3 + AnalysisControlCount + 1;
}

// Turns a grid position into a runner, a kind and a leg and fetches the text. Anything outside the
// loaded data comes back as an empty string.
QString TAnalysisGridModel::cellText(int row, int col) const
{
    const int n = AnalysisControlCount;
    if (row == 0) {
        // Column 3 is control 1. With 12 controls, columns 3 to 14 carry the numbers 1 to 12 and
        // column 15 is the finish.
        if (col >= 3 && col <= n + 2) return QString::number(col - 2);
        if (col == n + 3) return LangText("Cíl", "Finish");
        return QString();
    }
    const int kinds = KindCount();
    // Must stay before the division below, which would otherwise divide by zero when no kind is
    // checked.
    if (kinds == 0) return QString();
    // With two kinds, row 6 gives runner 5 / 2 + 1 = 3 and j = 5 % 2 = 1, the second row of the
    // third runner.
    const int r = (row - 1) / kinds + 1;
    const int j = (row - 1) % kinds;
    if (col >= 3) return AnalysisCellText(FView, FKinds[j], r, col - 2, FTenths, atGrid);
    const auto at = size_t(r);
    // Place, name and result stand once, in the first row of the runner's block. The default case
    // is column 2, since the columns from 3 on have already returned.
    if (j == 0) {
        switch (col) {
        case 0:
            return fromRow(at, AnalysisPlaces) ? RealToStrNZ(AnalysisPlaces[at]) : QString();
        case 1:
            return at < AnalysisNames.size() ? AnalysisNames[at] : QString();
        default:
            return at < AnalysisRuns.size()
                ? ResultStatusText(AnalysisRuns[at], FClass, CurrentStage, false)
                : QString();
        }
    }
    // The club goes under the name in the second row, so it is not seen when just one kind is
    // checked. Reading it overwrites the shared ClubBuf each time such a cell is drawn; code that
    // holds a club there must not count on it across a repaint.
    if (j == 1 && col == 1 && fromRow(at, AnalysisClubIds) && AnalysisClubIds[at] > 0
        && ReadRecordById(rkClub, AnalysisClubIds[at]))
        return ClubBuf.Name;
    return QString();
}

// Gives the sample texts from which FillAnalysisGrid measures a column. The name column has none,
// as its width is fixed. The result column uses its real texts, while the control columns use one
// long sample per checked kind, so the width does not depend on the runners loaded.
QStringList TAnalysisGridModel::WidestValues(int col) const
{
    QStringList texts;
    const int runners = AnalysisRunnerCount;
    if (col == 0) {
        texts << QString::number(runners);
    } else if (col == 2) {
        // The first row of runner r, where cellText puts the result: with three kinds, runner 2
        // begins at row 4.
        for (int r = 1; r <= runners; ++r)
            texts << cellText((r - 1) * std::max(1, KindCount()) + 1, 2);
    } else if (col >= 3) {
        constexpr TMinSec longest = 599.59;
        // Room for at least three digits, however few runners there are; with 1500 runners the
        // sample becomes /1500. Only the two kinds that show a time get this addition.
        const QString place
            = FView.Places ? QLatin1Char('/') + QString::number(std::max(runners, 999)) : QString();
        for (TAnalysisKind kind : FKinds) {
            switch (kind) {
            case akAccTime:
            case akLegTime:
                texts << MinSecToText(longest, FTenths, FView.Hours) + place;
                break;
            case akAccMinutes:
                texts << QLatin1Char('+') + RealToStrF(6, 2, longest);
                break;
            case akLegMinutes:
                texts << QLatin1Char('+') + MinSecToText(longest, FTenths, FView.Hours);
                break;
            case akAccPercent:
            case akLegPercent:
                texts << QLatin1Char('+') + RealToStrF(5, 1, 999.9) + QLatin1Char('%');
                break;
            case akAverage:
                texts << RealToStrF(5, 2, 99.99);
                break;
            }
        }
    }
    return texts;
}

// Called by the view for one cell and one role at a time. Roles not handled here return an empty
// value, which leaves the view its defaults.
QVariant TAnalysisGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return QVariant();
    const int row = index.row();
    const int col = index.column();
    if (role == Qt::DisplayRole) return cellText(row, col);
    if (role == Qt::BackgroundRole) {
        // The title row and the three left columns take the button colour so that they look like
        // headings. Returning here also keeps col - 2 below from going under 1, the first leg.
        if (row == 0 || col < 3) return QGuiApplication::palette().button();
        // Every row of a runner takes the colour of his loss on the leg.
        const int r = (row - 1) / std::max(1, KindCount()) + 1;
        // Without a loss colour it falls through to the empty value, and the cell keeps the
        // ordinary background.
        if (const std::optional<int32_t> colour = AnalysisLegColour(r, col - 2))
            return colourOf(*colour);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignTop);
    return QVariant();
}

// ---- TAnalTable

TAnalTable::TAnalTable(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("AnalTable"));
    setWindowTitle(LangText("Analýza závodu - tabulka", "Event analysis - table"));
    RememberPosition = true;

    cbClass = new QComboBox(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    cbClass->setMaxVisibleItems(15);
    const auto box = [this](const char *name, const QString &caption) {
        auto *check = new QCheckBox(caption, this);
        check->setObjectName(QLatin1String(name));
        return check;
    };
    chbAccTim = box("chbAccTim", LangText("Průběžné časy", "Accumulated times"));
    chbAccMin = box(
        "chbAccMin", LangText("Celková ztráta", "Accumulated loss") + QStringLiteral(" [min]"));
    chbAccPro
        = box("chbAccPro", LangText("Celková ztráta", "Accumulated loss") + QStringLiteral(" [%]"));
    chbSplTim = box("chbSplTim", LangText("Mezičasy", "Splittimes"));
    chbSplMin = box("chbSplMin",
        LangText("Ztráta mezi kontrolami", "Splittimes loss") + QStringLiteral(" [min]"));
    chbSplPro = box("chbSplPro",
        LangText("Ztráta mezi kontrolami", "Splittimes loss") + QStringLiteral(" [%]"));
    chbAver = box("chbAver", LangText("Průměr na km", "Average per km"));
    chbPlaces = box("chbPlaces", LangText("Umístění", "Places"));
    chbHodiny = box("chbHodiny", QStringLiteral("H:MM:SS"));
    chbAccTim->setChecked(true);
    chbSplTim->setChecked(true);
    chbPlaces->setChecked(true);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them, for instance starting an export.
        b->setAutoDefault(false);
        return b;
    };
    btSelRun = button("btSelRun", LangText("Vybrat závodníky", "Select runners"));
    btPrint = button("btPrint", LangText("Tisk", "Print"));
    Button1 = button("Button1", QStringLiteral("HTM"));
    btCSV = button("btCSV", QStringLiteral("CSV"));

    // The model must exist before the view and the delegate below, which both take a pointer to
    // it.
    FModel = new TAnalysisGridModel(this);
    StringGrid2 = new QTableView(this);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->setModel(FModel);
    StringGrid2->horizontalHeader()->hide();
    StringGrid2->verticalHeader()->hide();
    StringGrid2->horizontalHeader()->setDefaultSectionSize(50);
    StringGrid2->verticalHeader()->setDefaultSectionSize(19);
    StringGrid2->verticalHeader()->setMinimumSectionSize(19);
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setWordWrap(false);
    StringGrid2->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The control numbers, and each runner's place, name and result, stay in sight; the
    // columns are sized by their borders in the title row.
    auto *frozen = new TFrozenCells(StringGrid2, 1, 3, true);
    frozen->Left()->setShowGrid(false);
    frozen->Left()->setItemDelegate(new TJoinedRowsDelegate(FModel, frozen->Left()));

    auto *checks = new QGridLayout;
    // The order sets the layout, filled downwards in threes: index 4, chbSplMin, lands in row 1 of
    // column 1, beside chbAccMin.
    const QList<QCheckBox *> boxes {chbAccTim, chbAccMin, chbAccPro, chbSplTim, chbSplMin,
        chbSplPro, chbAver, chbPlaces, chbHodiny};
    for (qsizetype i = 0; i < boxes.size(); ++i)
        checks->addWidget(boxes[i], int(i % 3), int(i / 3));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cbClass);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {btSelRun, btPrint, Button1, btCSV})
        row->addWidget(b);
    buttons->addLayout(row);
    auto *top = new QHBoxLayout;
    top->addLayout(buttons);
    top->addLayout(checks, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid2, 1);
    resize(900, 600);

    // The two time boxes also decide whether the places box can be used, so they go through
    // kindClick; the others just refill the grid.
    for (QCheckBox *check : {chbAccTim, chbSplTim})
        connect(check, &QCheckBox::clicked, this, [this] { kindClick(); });
    for (QCheckBox *check :
        {chbAccMin, chbAccPro, chbSplMin, chbSplPro, chbPlaces, chbHodiny, chbAver})
        connect(check, &QCheckBox::clicked, this, [this] { FillAnalysisGrid(); });
    connect(btSelRun, &QPushButton::clicked, this, [this] { btSelRunClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btCSV, &QPushButton::clicked, this, [this] { btCSVClick(); });

    // There is no earlier class to go back to here, so the answer of the check is not used and the
    // first class is loaded in any case.
    FillClassCombo(cbClass, QString());
    CheckAnalysisCourse(cbClass->currentText());
    loadShownClass();
    // This signal comes only from a choice made by the user. The setCurrentText call in
    // cbClassChange therefore does not start the handler again.
    connect(cbClass, &QComboBox::activated, this, [this] { cbClassChange(); });

    FormCreate();
}

// Position i of the array becomes Kinds[i], so the boxes must stand in the order of the
// TAnalysisKind values; swapping two would show one kind under the other's caption.
TAnalysisView TAnalTable::View() const
{
    TAnalysisView view;
    const QCheckBox *order[AnalysisKindCount]
        = {chbAccTim, chbAccMin, chbAccPro, chbSplTim, chbSplMin, chbSplPro, chbAver};
    for (int i = 0; i < AnalysisKindCount; ++i)
        view.Kinds[size_t(i)] = order[i]->isChecked();
    view.Places = chbPlaces->isChecked();
    view.Hours = chbHodiny->isChecked();
    return view;
}

// Starts the class afresh with its own runner list, so any selection made before is gone. Code
// that must keep a selection calls LoadAnalysisData and FillAnalysisGrid itself, as btSelRunClick
// and afterExport do.
void TAnalTable::loadShownClass()
{
    shownClass = cbClass->currentText();
    FillClassRunnerList(cbClass->currentText(), true);
    LoadAnalysisData(cbClass->currentText());
    FillAnalysisGrid();
}

// Makes the grid follow the loaded data and the check boxes. It computes no figures, so it is
// enough by itself after a click on a box but not after a change of runners.
void TAnalTable::FillAnalysisGrid()
{
    TClassRecord cls;
    InitClassBuffer(cls);
    const int32_t id = FindClassId(cbClass->currentText());
    // Copied out of the shared buffer, which a later read may overwrite. If the class is not
    // found, the record stays as InitClassBuffer left it.
    if (id > 0 && ReadRecordById(rkClass, id)) cls = ClassBuf;
    // Must come before the widths: WidestValues works from the kinds, places, hours and tenths
    // that Reset has just stored.
    FModel->Reset(View(), cls);
    const auto fitted = [this](int col, int designed) {
        return FittedColumnWidth(
            *StringGrid2, designed, FModel->WidestValues(col) << FModel->Heading(col));
    };
    StringGrid2->setColumnWidth(0, fitted(0, 30));
    // The name column keeps its width: a long name or club may be cut, never a value.
    StringGrid2->setColumnWidth(1, 130);
    StringGrid2->setColumnWidth(2, fitted(2, 50));
    // Every control column can hold the same values; only the headings differ.
    const int controls = FittedColumnWidth(
        *StringGrid2, chbHodiny->isChecked() ? 60 : 50, FModel->WidestValues(3));
    for (int col = 3; col < FModel->columnCount(); ++col)
        StringGrid2->setColumnWidth(
            col, FittedColumnWidth(*StringGrid2, controls, {FModel->Heading(col)}));
}

void TAnalTable::kindClick()
{
    // Places are added to the two time kinds only, so with neither checked the box has no effect
    // and is disabled. Its tick is kept for when a time kind is checked again.
    chbPlaces->setEnabled(chbAccTim->isChecked() || chbSplTim->isChecked());
    FillAnalysisGrid();
}

void TAnalTable::cbClassChange()
{
    // On refusal nothing has been loaded yet, so putting the old name back is enough to bring box
    // and table together again.
    if (!CheckAnalysisCourse(cbClass->currentText())) {
        // The box names the class shown, which the other commands read.
        cbClass->setCurrentText(shownClass);
        return;
    }
    loadShownClass();
}

void TAnalTable::btSelRunClick()
{
    // Cancel leaves the table as it is. After OK the figures are computed again for the chosen
    // runners; the class's runner list is not refilled, as that would undo the choice.
    if (!RunSelectRunnersDialog(cbClass->currentText(), false, true)) return;
    LoadAnalysisData(cbClass->currentText());
    FillAnalysisGrid();
}

void TAnalTable::SetPrinterChoice(TPrinterChoice choice)
{
    printerChoice() = std::move(choice);
}

void TAnalTable::btPrintClick()
{
    PrintAnalysisWindow(*this);
}

void TAnalTable::Button1Click()
{
    QString folder = GetExportFolder();
    if (!ChooseFolder(LangText("Vyber adresář", "Select folder"), folder)) return;
    // A copy, and it has to be taken before the export begins, because the export replaces the
    // shared list.
    const QStringList shown = AnalysisRunnerList;
    const bool written
        = ExportAnalysisHtml(folder, View(), AnalysisMarkerExists(QStringLiteral("setApplet.sts")),
            true, AnalysisMarkerExists(QStringLiteral("setFlags.sts")),
            AnalysisMarkerExists(QStringLiteral("setFaces.sts")));
    afterExport(shown, written, folder);
}

void TAnalTable::btCSVClick()
{
    QString folder = GetExportFolder();
    if (!ChooseFolder(LangText("Vyber adresář", "Select folder"), folder)) return;
    // Copied first here as well: the export runs while the arguments of afterExport are worked
    // out, so inside that method the list would already be another class's.
    const QStringList shown = AnalysisRunnerList;
    afterExport(shown, ExportAnalysisCsv(folder, View()), folder);
}

void TAnalTable::afterExport(const QStringList &shownRunners, bool written, const QString &folder)
{
    // The export loads class after class; the table shows its own class again with the
    // runners that were chosen for it, not the whole class.
    AnalysisRunnerList = shownRunners;
    // Done whether or not the files were written, since a failed export may also have left another
    // class loaded. Only the message depends on success.
    LoadAnalysisData(cbClass->currentText());
    FillAnalysisGrid();
    if (written)
        MyMessageDlg(QString(),
            FormatS(LangText("Soubory byly zapsány do adresáře %s",
                        "The files were written to folder %s"),
                {folder}),
            mtInformation, mbOK, 0);
}

bool PrintAnalysisWindow(QWidget &window)
{
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the question, so that the chooser receives a printer already set up. A
    // refusal ends with false and nothing is printed.
    ApplyChosenPrinter(printer);
    if (!(printerChoice() ? printerChoice()(printer) : ChoosePrinter(printer))) return false;
    return PrintWindowImage(window, printer);
}

bool PrintWindowImage(QWidget &window, QPrinter &printer)
{
    // An image of the window as it stands, so rows scrolled out of sight are not on the paper. It
    // is taken before the painter starts on the printer.
    const QPixmap image = window.grab();
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    // Fits the image to the page without distorting it. A window of 900 by 600 on a page of 4800
    // by 6800 becomes 4800 by 3200, placed at the top, with the rest left blank.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
    // Ending the painter finishes the print job, so its result is the answer, not merely that
    // drawing took place.
    return painter.end();
}

// Modal and on the stack: the call returns when the table is closed, and the window with its model
// is gone by then.
void ShowAnalysisTable()
{
    TAnalTable table(DialogParent());
    table.exec();
}
