/*
 * Lets the user choose one record of a given kind from a modal list and returns its position and
 * id. The lines are fetched once, in the constructor, and FLines keeps them in the order of the
 * list rows, so a row number leads straight to the id. For clubs the list wraps into columns,
 * whose width is worked out again at each resize of the viewport.
 */
#include "data/ui/Seznam.h"

#include "common/ProgramIni.h"
#include "common/ui/MessageBoxes.h"

#include <QtCore/QEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

TF_Seznam::TF_Seznam(const QString &caption, TRecordKind kind, QWidget *parent)
    : TKBXForm(parent), ListBox1(new QListWidget(this)), FLines(RecordPickerLines(kind))
{
    setObjectName(QStringLiteral("F_Seznam"));
    setWindowTitle(caption);
    // Over the other windows, unless they all live inside the main one.
    if (!StartupOptions.MDIForms) setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(kind == rkClub ? 560 : 240, 360);

    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (const TPickerLine &line : FLines)
        ListBox1->addItem(line.Text);
    if (kind == rkClub) {
        // Columns side by side, filled from top to bottom, scrolled sideways.
        FColumns = 4;
        ListBox1->setFlow(QListView::TopToBottom);
        ListBox1->setWrapping(true);
        ListBox1->setResizeMode(QListView::Adjust);
        ListBox1->setUniformItemSizes(true);
        // The filter sits on the viewport because its width, without frame and scroll bar, is what
        // the columns share.
        ListBox1->viewport()->installEventFilter(this);
    }
    if (!FLines.isEmpty()) ListBox1->setCurrentRow(0);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ListBox1->setCurrentItem(item);
        accept();
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(buttons);

    RememberPosition = true;
    FormCreate();
}

bool TF_Seznam::Selected(int32_t &position, int32_t &id) const
{
    const int row = ListBox1->currentRow();
    // A current row need not be selected, since Ctrl+click can deselect it. The range test comes
    // first, so currentItem() is not null here.
    if (row < 0 || row >= FLines.size() || !ListBox1->currentItem()->isSelected()) return false;
    position = row;
    id = FLines.at(row).Id;
    return true;
}

bool TF_Seznam::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::Resize) fitColumns();
    return TKBXForm::eventFilter(watched, event);
}

// With four columns, a viewport 558 wide gives (558 + 3) / 4 = 140 for each; 139 would leave a
// strip of a fifth column in view.
void TF_Seznam::fitColumns()
{
    if (FColumns <= 1) return;
    // Rounded up, so that exactly FColumns columns share the visible width.
    const int width = (ListBox1->viewport()->width() + FColumns - 1) / FColumns;
    const int height = ListBox1->fontMetrics().height() + 2;
    // An empty grid size would switch the grid off, so the width stays at least 1.
    ListBox1->setGridSize(QSize(qMax(width, 1), height));
}

bool TQtRecordPicker::PickRecord(
    const QString &caption, TRecordKind kind, int32_t &position, int32_t &id)
{
    TF_Seznam dialog(caption, kind, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    // OK without a selected line counts as no pick and leaves both outputs unchanged.
    return dialog.Selected(position, id);
}

void InstallRecordPicker()
{
    static TQtRecordPicker picker;
    SetRecordPickerUi(&picker);
}
