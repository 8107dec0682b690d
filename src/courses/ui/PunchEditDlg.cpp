/*
 * Lays out the pattern window and turns clicks on Save, Delete, < and > into calls on Editor. A
 * pattern goes from Editor.Pattern through ShowPattern into the widgets, and its pins come back
 * through ReadPattern for a save. The constructor opens the editor once the widgets exist and the
 * destructor closes it. ShowPunchEditor therefore asks FileOpen between building the window and
 * running it.
 */
#include "courses/ui/PunchEditDlg.h"

#include "common/SubLan.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TPunchEditDlg::TPunchEditDlg(QWidget *parent) : TKBXForm(parent), Edit1(new QLineEdit(this))
{
    setObjectName(QStringLiteral("PunchEditDlg"));
    setWindowTitle(LangText("Editace vzorů ražení", "Edit punches"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    HelpContext = 930;

    auto *grid = new QGridLayout;
    // Box i stands in row i / 5, column i % 5: i = 7 gives row 1, column 2 and the name CheckBox8.
    // The same i indexes Pins, so the grid order is also the pin order.
    for (int i = 0; i < TPunchPattern::PinCount; ++i) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        grid->addWidget(box, i / 5, i % 5);
        CheckBox[size_t(i)] = box;
    }
    Edit1->setObjectName(QStringLiteral("Edit1"));

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default; without this, Enter in the name edit could
        // press Save or Delete.
        b->setAutoDefault(false);
        return b;
    };
    btSave = button(LangText("Ulož", "Save"), "btSave");
    btDelete = button(LangText("Smaž", "Delete"), "btDelete");
    btPrevious = button(QStringLiteral("<"), "btPrevious");
    btNext = button(QStringLiteral(">"), "btNext");
    auto *box = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    CancelBtn = box->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btSave, &QPushButton::clicked, this, &TPunchEditDlg::btSaveClick);
    connect(btDelete, &QPushButton::clicked, this, &TPunchEditDlg::btDeleteClick);
    connect(btPrevious, &QPushButton::clicked, this, &TPunchEditDlg::btPreviousClick);
    connect(btNext, &QPushButton::clicked, this, &TPunchEditDlg::btNextClick);

    auto *browse = new QHBoxLayout;
    browse->addWidget(btPrevious);
    browse->addWidget(Edit1);
    browse->addWidget(btNext);
    auto *commands = new QHBoxLayout;
    commands->addWidget(btSave);
    commands->addWidget(btDelete);
    commands->addStretch();
    commands->addWidget(box);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(browse);
    layout->addLayout(commands);

    RememberPosition = true;
    FormCreate();

    // Must follow the building of the widgets: ShowPattern writes through Edit1 and all the
    // CheckBox pointers.
    Editor.Open();
    ShowPattern(Editor.Pattern);
    UpdateButtons();
}

TPunchEditDlg::~TPunchEditDlg()
{
    Editor.Close();
}

void TPunchEditDlg::ShowPattern(const TPunchPattern &pattern)
{
    Edit1->setText(pattern.Name);
    // Any nonzero pin shows as checked, and ReadPattern gives it back as 1.
    for (size_t i = 0; i < CheckBox.size(); ++i)
        CheckBox[i]->setChecked(pattern.Pins[i] != 0);
}

TPunchPattern TPunchEditDlg::ReadPattern() const
{
    TPunchPattern pattern;
    pattern.Name = Edit1->text().left(TPunchPattern::NameCapacity);
    for (size_t i = 0; i < CheckBox.size(); ++i)
        pattern.Pins[i] = CheckBox[i]->isChecked() ? 1 : 0;
    return pattern;
}

void TPunchEditDlg::UpdateButtons()
{
    btNext->setEnabled(Editor.CanNext());
    btPrevious->setEnabled(Editor.CanPrevious());
}

void TPunchEditDlg::btNextClick()
{
    // When the editor cannot step, the widgets keep what the user has typed or ticked.
    if (Editor.Next()) ShowPattern(Editor.Pattern);
    UpdateButtons();
}

void TPunchEditDlg::btPreviousClick()
{
    if (Editor.Previous()) ShowPattern(Editor.Pattern);
    UpdateButtons();
}

void TPunchEditDlg::btSaveClick()
{
    // The name goes as typed: a longer one matches no stored name and is stored cut.
    Editor.Save(Edit1->text(), ReadPattern().Pins);
    UpdateButtons();
}

void TPunchEditDlg::btDeleteClick()
{
    // The name in the edit chooses what is deleted, even if it was retyped since the last
    // ShowPattern. On failure the widgets stay as they are.
    if (Editor.Delete(Edit1->text())) ShowPattern(Editor.Pattern);
    UpdateButtons();
}

void ShowPunchEditor(QWidget *parent)
{
    TPunchEditDlg dialog(parent);
    if (!dialog.FileOpen()) return;
    dialog.exec();
}
