/*
 * Compares the runners' times on the leg between two controls, for one class or for all, and lists
 * them in a grid. The button calls the member CompareLegs, which turns the controls into a query
 * for the free function of the same name and gives the rows to fillGrid. Row 0 of the grid holds
 * the titles, so the result with index i - 1 is always in row i. The window is not modal and frees
 * itself when closed.
 */
#include "analysis/ui/AnalLegs.h"

#include "analysis/AnalysisTable.h"
#include "common/SubLan.h"
#include "common/ui/ColumnFit.h"
#include "common/ui/FrozenCells.h"
#include "data/Classes.h"
#include "data/ui/SelectRunners.h"

#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The columns' widths as designed: 45 apart from class, name and club.
constexpr std::array<int, 7> DesignedWidths {45, 45, 45, 45, 60, 100, 60};
// Every column widens to its widest text, names and clubs included, so no runner is cut short.
constexpr int FittedColumns = 7;

// The lowest byte is red, then green, then blue: 0x0000FF becomes QColor(255, 0, 0), pure red, and
// 0xFF0000 pure blue. The top byte is dropped.
QColor colourOf(int32_t bgr)
{
    const auto c = uint32_t(bgr);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TFAnalLegs::TFAnalLegs(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FAnalLegs"));
    setWindowTitle(LangText("Porovnání úseků", "Compare legs"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    RememberPosition = true;

    Label1 = new QLabel(LangText("Od", "From"), this);
    Label2 = new QLabel(LangText("Do", "To"), this);
    Label3 = new QLabel(LangText("1-start, 21-cíl", "1-start, 21-finish"), this);
    // Both boxes share the range 1 to 599, so neither can be left empty or hold a number outside
    // it.
    const auto spin = [this](const char *name, int value) {
        auto *edit = new QSpinBox(this);
        edit->setObjectName(QLatin1String(name));
        edit->setRange(1, 599);
        edit->setValue(value);
        return edit;
    };
    seCont1 = spin("seCont1", 31);
    seCont2 = spin("seCont2", 32);
    btDo = new QPushButton(LangText("Naplnit", "Fill"), this);
    btDo->setObjectName(QStringLiteral("btDo"));
    btDo->setAutoDefault(false);
    cbClasses = new QComboBox(this);
    cbClasses->setObjectName(QStringLiteral("cbClasses"));
    chbAllClasses = new QCheckBox(LangText("Všechny kategorie", "All classes"), this);
    chbAllClasses->setObjectName(QStringLiteral("chbAllClasses"));
    chbAllClasses->setChecked(true);
    // Matches the ticked "All classes" box. It is set by hand because the toggled signal is
    // connected only further down.
    cbClasses->setEnabled(false);

    StringGrid1 = new QTableWidget(1, 7, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setDefaultSectionSize(45);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setWordWrap(false);
    // The column titles stay in sight, and the columns are sized by their borders there.
    new TFrozenCells(StringGrid1, 1, 0, true);
    // The first title is empty: that column holds the row numbers. The order has to agree with
    // DesignedWidths and with the cells built in fillGrid.
    const QStringList titles {QString(), LangText("Čas", "Time"), LangText("Ztráta", "Loss"),
        LangText("Procent", "Percent"), LangText("Kategorie", "Class"), LangText("Jméno", "Name"),
        LangText("Oddíl", "Club")};
    for (int col = 0; col < 7; ++col) {
        auto *item = new QTableWidgetItem(titles[col]);
        item->setBackground(QGuiApplication::palette().button());
        StringGrid1->setItem(0, col, item);
        const int designed = DesignedWidths[size_t(col)];
        StringGrid1->setColumnWidth(col, FittedColumnWidth(*StringGrid1, designed, {titles[col]}));
    }

    auto *top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(seCont1, 0, 1);
    top->addWidget(Label2, 0, 2);
    top->addWidget(seCont2, 0, 3);
    top->addWidget(btDo, 0, 4);
    top->addWidget(Label3, 1, 0, 1, 4);
    top->addWidget(chbAllClasses, 2, 0, 1, 2);
    top->addWidget(cbClasses, 2, 2, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid1, 1);
    resize(480, 500);

    FillClassCombo(cbClasses, QString());
    connect(btDo, &QPushButton::clicked, this, [this] { CompareLegs(); });
    connect(chbAllClasses, &QCheckBox::toggled, this, [this] { chbAllClassesClick(); });

    FormCreate();
}

void TFAnalLegs::chbAllClassesClick()
{
    cbClasses->setEnabled(!chbAllClasses->isChecked());
}

void TFAnalLegs::CompareLegs()
{
    // The query takes 0 for all classes. FindClassId may give a negative number for a name it does
    // not find, which also becomes 0 here, so the check box is asked again below to tell the two
    // cases apart.
    const int32_t classId = chbAllClasses->isChecked()
        ? 0
        : std::max<int32_t>(FindClassId(cbClasses->currentText()), 0);
    // A class box without a class compares nothing rather than every class.
    QList<TLegComparisonRow> rows;
    if (chbAllClasses->isChecked() || classId > 0) {
        // The leading "::" is needed to reach the free function, since the member of the same name
        // hides it. When it returns false the grid keeps its previous rows.
        if (!::CompareLegs(seCont1->value(), seCont2->value(), classId, rows)) return;
    }
    // Also reached with no rows when no class is chosen; the grid then shrinks to its titles, and
    // no old result stays under the new choice.
    fillGrid(rows);
}

void TFAnalLegs::fillGrid(const QList<TLegComparisonRow> &rows)
{
    // One row more for the titles. Surplus rows of a longer earlier result are removed with their
    // items, and the title row is kept.
    StringGrid1->setRowCount(int(rows.size()) + 1);
    const QBrush face = QGuiApplication::palette().button();
    // The widest number is the last.
    std::array<QStringList, FittedColumns> widest;
    for (int col = 0; col < FittedColumns; ++col)
        widest[size_t(col)] << StringGrid1->item(0, col)->text();
    widest[0] << QString::number(rows.size());
    for (int i = 1; i <= int(rows.size()); ++i) {
        const TLegComparisonRow &row = rows[i - 1];
        const QStringList cells {QString::number(i), LegTimeText(row), LegLossText(row),
            LegPercentText(row), row.Course, row.Name, row.Club};
        // Starts at 1 because column 0 already has its widest text: with 120 rows that is "120".
        for (int col = 1; col < FittedColumns; ++col)
            widest[size_t(col)] << cells[col];
        // May be empty, and then the cells of the row keep the grid's normal background. The
        // number column takes the button colour in either case, like the titles.
        const std::optional<int32_t> colour = AnalysisLegPercentColour(row.Percent);
        for (int col = 0; col < 7; ++col) {
            auto *item = new QTableWidgetItem(cells[col]);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (col == 0)
                item->setBackground(face);
            else if (colour)
                item->setBackground(colourOf(*colour));
            // The grid takes ownership of the item and deletes the one that was in the cell
            // before, so filling again does not pile up items.
            StringGrid1->setItem(i, col, item);
        }
    }
    // A column the user has widened stays so; one too narrow for its texts widens.
    for (int col = 0; col < FittedColumns; ++col)
        StringGrid1->setColumnWidth(col,
            std::max(StringGrid1->columnWidth(col),
                FittedColumnWidth(*StringGrid1, DesignedWidths[size_t(col)], widest[size_t(col)])));
}

void ShowAnalysisLegs()
{
    // Each call opens a further window, so several comparisons can be open side by side. Nobody
    // keeps the pointer: the window is deleted when it is closed, or earlier together with its
    // parent if there is one.
    auto *window = new TFAnalLegs(QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
