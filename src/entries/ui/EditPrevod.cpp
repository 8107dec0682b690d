/*
 * Edits the leg courses of one class in a grid that asks the class data for each cell text and
 * hands each accepted text back, so there is no separate save step. The window around it keeps the
 * class id, commits the open cell before closing and stays open while the check of the legs fails.
 */
#include "entries/ui/EditPrevod.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/Classes.h"
#include "entries/VariantEdit.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TPrevodGrid::TPrevodGrid(int32_t classId, QWidget *parent) : TMyEditGrid(parent), ClassId(classId)
{
    setObjectName(QStringLiteral("PrevodGrid"));
    SetColCount(5);
    SetDefaultColWidth(60);
    SetColWidth(1, 90);
    SetColWidth(2, 60);
    SetColWidth(3, 90);
    SetDefaultRowHeight(18);
    SetColEditable(1, false);
    SetColEditable(2, false);
    SetColKind(3, ekButton);
    SetColEditable(3, true);
    SetColKind(4, ekInteger);
    SetColMaxLength(4, 2);
    SetColEditable(4, true);
    // The rows are counted once, here, so a later change in the class's number of legs needs a new
    // window.
    SetRowCount(LegCourseRowCount(ClassId) + FixedRows);
    SelectCellAt(3, 1);
}

void TPrevodGrid::GetCellText(int col, int row, QString &text)
{
    text = LegCourseCellText(ClassId, col, row);
}

void TPrevodGrid::SetCellText(int col, int row, const QString &text)
{
    // A button cell passes an empty text when it is clicked.
    if (ColKind(col) == ekButton && !text.isEmpty()) return;
    SetLegCourseCell(ClassId, col, row, text);
    RepaintRow(row);
}

TfEditPrevod::TfEditPrevod(int32_t classId, QWidget *parent) : TKBXForm(parent), ClassId(classId)
{
    setObjectName(QStringLiteral("fEditPrevod"));
    // The window deletes itself on closing, so it must be created with new, and the pointer from
    // ShowLegCourseEditor is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    HelpContext = 403;
    btHelp = new QPushButton(LangText("Nápověda", "Help"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    btHelp->setVisible(false);
    connect(btHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    Grid = new TPrevodGrid(ClassId, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 25, 0, 1);
    layout->addWidget(Grid);
    Grid->setFocus();
    setWindowTitle(ClassNameById(ClassId));
    resize(400, 260);
    FormCreate();
}

bool TfEditPrevod::FormCloseQuery()
{
    // Committed first, so that the check also sees a text still being typed.
    Grid->CommitEdit();
    return LegCourseEditorCanClose(ClassId);
}

void TfEditPrevod::done(int result)
{
    // Accepting, rejecting and the title bar's close button all come through here, so none of them
    // gets past the check.
    if (!FormCloseQuery()) return;
    TKBXForm::done(result);
}

TfEditPrevod *ShowLegCourseEditor(int32_t classId, QWidget *parent)
{
    auto *editor = new TfEditPrevod(classId, parent);
    if (!StartupOptions.MDIForms) editor->setWindowFlag(Qt::WindowStaysOnTopHint);
    editor->show();
    return editor;
}
