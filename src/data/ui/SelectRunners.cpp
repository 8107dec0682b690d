/*
 * Shows one class's runners as lines in a modal window and hands the caller the text of the lines
 * that were selected. The class in the box decides the content: each refill runs
 * FillClassRunnerList and then copies the shared AnalysisRunnerList into the list box, which drops
 * any earlier selection. The caller reaches the window through the installed picker, and its own
 * list is written only after OK.
 */
#include "data/ui/SelectRunners.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "data/Classes.h"
#include "data/RunnerList.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

void FillClassCombo(QComboBox *combo, const QString &className)
{
    int selected = -1;
    const QStringList names = StageClassNames(className, selected);
    // Without the blocker, refilling a box that is already connected would run its change handler
    // on half-built contents.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(selected);
}

TFSelectRunners::TFSelectRunners(
    const QString &className, bool classChoice, bool several, QWidget *parent)
    : TKBXForm(parent), cbClass(new QComboBox(this)), ListBox1(new QListWidget(this)),
      FSeveral(several)
{
    setObjectName(QStringLiteral("FSelectRunners"));
    setWindowTitle(LangText("Vyber závodníky", "Select runners"));
    resize(560, 420);

    cbClass->setObjectName(QStringLiteral("cbClass"));
    FillClassCombo(cbClass, className);
    cbClass->setEnabled(classChoice);
    connect(cbClass, &QComboBox::currentIndexChanged, this, &TFSelectRunners::cbClassChange);

    // The text font of the lists, so that the columns of the lines line up.
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont font(TextFontName);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    ListBox1->setFont(font);
    ListBox1->setSelectionMode(
        several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The line double-clicked is confirmed with those already selected.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        item->setSelected(true);
        accept();
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbClass);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(buttons);

    RememberPosition = true;
    FormCreate();
    // The box was filled with its signals blocked, so no change handler has run and the first fill
    // is made here. With no classes in the box, the name passed in is used as it is.
    fillList(cbClass->count() > 0 ? cbClass->currentText() : className);
}

QStringList TFSelectRunners::SelectedLines() const
{
    QStringList lines;
    // The rows are walked because selectedItems() promises no order.
    for (int row = 0; row < ListBox1->count(); ++row) {
        if (ListBox1->item(row)->isSelected()) lines.append(ListBox1->item(row)->text());
    }
    return lines;
}

void TFSelectRunners::cbClassChange()
{
    const QString name = cbClass->currentText();
    // A name without a positive class id leaves the lines as they are.
    if (FindClassId(name) > 0) fillList(name);
}

void TFSelectRunners::fillList(const QString &className)
{
    FillClassRunnerList(className, FSeveral);
    ListBox1->clear();
    ListBox1->addItems(AnalysisRunnerList);
}

bool TQtRunnerPicker::SelectRunners(
    const QString &className, bool classChoice, bool several, QStringList &chosen)
{
    TFSelectRunners dialog(className, classChoice, several, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    // OK with nothing selected still returns true, with an empty list.
    chosen = dialog.SelectedLines();
    return true;
}

void InstallRunnerPicker()
{
    // Static, because the pointer handed over must stay valid after this function returns.
    static TQtRunnerPicker picker;
    SetRunnerPickerUi(&picker);
}
