/*
 * Edits the variants of one class's teams in a grid over the class data: columns 1 to 3 are
 * read-only and column 4 takes the number typed. ShowEditVariants lets the user pick the class,
 * and the window then lives on its own until it is closed and deletes itself.
 */
#include "entries/ui/EditVariant.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/Classes.h"
#include "entries/VariantEdit.h"

#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

TVariantyGrid::TVariantyGrid(int32_t classId, QWidget *parent)
    : TMyEditGrid(parent), ClassId(classId)
{
    setObjectName(QStringLiteral("VariantyGrid"));
    SetColCount(5);
    SetDefaultColWidth(70);
    SetColWidth(1, 90);
    SetDefaultRowHeight(18);
    for (int col = 1; col <= 3; ++col)
        SetColEditable(col, false);
    SetColKind(4, ekInteger);
    SetColMaxLength(4, 10);
    SetColEditable(4, true);
    SetRowCount(VariantEditRowCount(ClassId) + FixedRows);
    FillGrid();
    SelectCellAt(4, 1);
}

void TVariantyGrid::GetCellText(int col, int row, QString &text)
{
    text = VariantEditCellText(ClassId, col, row);
}

void TVariantyGrid::SetCellText(int col, int row, const QString &text)
{
    SetVariantEditCell(ClassId, col, row, text);
    RepaintRow(row);
}

TfEditVariant::TfEditVariant(int32_t classId, QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fEditVariant"));
    // Callers must not keep the pointer from ShowEditVariants after the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    HelpContext = 406;
    Grid = new TVariantyGrid(classId, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
    Grid->setFocus();
    setWindowTitle(
        LangText("Varianty", "Variants") + QStringLiteral(": ") + ClassNameById(classId));
    resize(538, 430);
    // Runs after resize, as rect() must have the final size: with the parent's centre at (500,
    // 400) and half of 538 x 430 being (268, 214), the window opens at (232, 186).
    if (parent) move(parent->window()->geometry().center() - rect().center());
    FormCreate();
}

TfEditVariant *ShowEditVariants(QWidget *parent)
{
    const int32_t classId = PickVariantEditClass();
    // No class was picked, so callers must expect nullptr.
    if (classId <= 0) return nullptr;
    auto *editor = new TfEditVariant(classId, parent);
    if (!StartupOptions.MDIForms) editor->setWindowFlag(Qt::WindowStaysOnTopHint);
    editor->show();
    return editor;
}
