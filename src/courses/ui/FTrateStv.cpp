/*
 * Runs the modal window in which an individual course is put together from control codes.
 * ShowSetCourse picks the course and opens TFTrateStv, whose constructor loads it into Edit and
 * fills the lists. The handlers pass list rows or numbers to Edit; those that add or remove a
 * control then refill DstList from Edit.CourseItems(), select a row again and call SetButtons, in
 * that order, because refilling drops the current row. OK saves before it closes the window, and
 * the other ways out end in done, which discards the work.
 */
#include "courses/ui/FTrateStv.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/ui/NamedWidgets.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/Pickers.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QToolButton *speedButton(QWidget *owner, const char *name, const char *caption)
{
    auto *b = Named(new QToolButton(owner), name);
    b->setText(QLatin1String(caption));
    return b;
}

void fillList(QListWidget *list, const QStringList &items)
{
    // clear drops the current row too, so a caller that needs one selects it again with SetItem.
    list->clear();
    list->addItems(items);
}

} // namespace

TFTrateStv::TFTrateStv(int32_t courseId, TCourseDisplayHooks hooks, QWidget *parent)
    : TKBXForm(parent), Edit(std::move(hooks))
{
    setObjectName(QStringLiteral("FTrateStv"));
    setWindowTitle(LangText("Stavba trati jednotlivců", "Set single course"));
    HelpContext = 51;
    setModal(true);

    lbControl = Named(new QLabel(LangText("Kontrola", "Control point"), this), "lbControl");
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(3);
    lbStart = Named(new QLabel(QStringLiteral("Start"), this), "lbStart");
    cbStart = Named(new QComboBox(this), "cbStart");
    lbFinish = Named(new QLabel(LangText("Cíl", "Finish"), this), "lbFinish");
    cbFinish = Named(new QComboBox(this), "cbFinish");
    lbControls
        = Named(new QLabel(LangText("Všechny kontroly", "All controls"), this), "lbControls");
    SrcList = Named(new QListWidget(this), "SrcList");
    lbCourse = Named(new QLabel(this), "lbCourse");
    DstList = Named(new QListWidget(this), "DstList");
    // Both lists run down their columns, as the position labels beside the course do.
    for (QListWidget *list : {SrcList, DstList}) {
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
    }
    // Twenty labels: " S" for row 0 and 1 to 19 for the rows after it, padded to two characters so
    // that they line up.
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->setEnabled(false);
    ListBox1->addItem(QStringLiteral(" S"));
    for (int i = 1; i <= 19; ++i)
        ListBox1->addItem(QString::number(i).rightJustified(2));
    ListBox1->setMaximumWidth(32);
    IncludeBtn = speedButton(this, "IncludeBtn", ">");
    ExcludeBtn = speedButton(this, "ExcludeBtn", "<");
    ExcludeBtn->setEnabled(false);
    IncAllBtn = speedButton(this, "IncAllBtn", ">>");
    ExAllBtn = speedButton(this, "ExAllBtn", "<<");
    IncAllBtn->setVisible(false);
    ExAllBtn->setVisible(false);
    OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = Named(new QPushButton(LangText("Storno", "Cancel"), this), "CancelBtn");
    HelpBtn = Named(new QPushButton(LangText("Nápověda", "Help"), this), "HelpBtn");
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; here Enter
    // belongs to the code typed in Edit1.
    for (QPushButton *b : {OKBtn, CancelBtn, HelpBtn})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(lbControl, 0, 0);
    top->addWidget(Edit1, 1, 0);
    top->addWidget(lbStart, 0, 1);
    top->addWidget(cbStart, 1, 1);
    top->addWidget(lbFinish, 0, 2);
    top->addWidget(cbFinish, 1, 2);
    layout->addLayout(top);
    auto *lists = new QGridLayout;
    lists->addWidget(lbControls, 0, 0);
    lists->addWidget(SrcList, 1, 0);
    auto *moves = new QVBoxLayout;
    for (QToolButton *b : {IncludeBtn, ExcludeBtn, IncAllBtn, ExAllBtn})
        moves->addWidget(b);
    moves->addStretch(1);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lbCourse, 0, 2, 1, 2);
    lists->addWidget(ListBox1, 1, 2);
    lists->addWidget(DstList, 1, 3);
    layout->addLayout(lists, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {OKBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(IncludeBtn, &QToolButton::clicked, this, &TFTrateStv::IncludeBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TFTrateStv::ExcludeBtnClick);
    connect(SrcList, &QListWidget::itemDoubleClicked, this, &TFTrateStv::SrcListDblClick);
    // currentRowChanged also fires for the keyboard and for SetItem, so the buttons follow the row
    // however it moves.
    connect(DstList, &QListWidget::currentRowChanged, this, &TFTrateStv::DstListClick);
    // activated reports the user's choice alone, so filling the boxes in FormCreate doesn't change
    // the start or finish of the working copy.
    connect(cbStart, &QComboBox::activated, this, &TFTrateStv::cbStartChange);
    connect(cbFinish, &QComboBox::activated, this, &TFTrateStv::cbFinishChange);
    connect(OKBtn, &QPushButton::clicked, this, &TFTrateStv::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    Edit1->installEventFilter(this);
    resize(323, 283);

    // When Load answers false, FormCreate is left out and the course and source lists stay empty.
    if (Edit.Load(courseId)) FormCreate();
    Edit1->setFocus();
}

void TFTrateStv::FormCreate()
{
    // Both lists must be filled before SetItem, which does nothing on an empty list. SetButtons
    // follows, as it reads the counts and the current row.
    lbCourse->setText(Edit.Work().Name);
    fillList(DstList, Edit.CourseItems());
    fillSource();
    cbStart->clear();
    for (int number : Edit.StartNumbers())
        cbStart->addItem(QString::number(number));
    cbFinish->clear();
    for (int number : Edit.FinishNumbers())
        cbFinish->addItem(QString::number(number));
    SetItem(SrcList, 0);
    SetItem(DstList, 0);
    SetButtons();
    TKBXForm::FormCreate();
}

void TFTrateStv::fillSource()
{
    // Row i of SrcList stands for Edit.SourceCodes()[i]; IncludeBtnClick and Edit1KeyDown rely on
    // this order.
    QStringList items;
    for (int code : Edit.SourceCodes())
        items.append(TSingleCourseEdit::CodeText(code));
    fillList(SrcList, items);
}

void TFTrateStv::ShowStartFinish()
{
    // Row 0 is the start and the last row the finish, so a list of fewer than two rows can't hold
    // both. Changing just the two texts keeps the selected row, which a refill would drop.
    if (DstList->count() < 2) return;
    DstList->item(0)->setText(Edit.StartItem());
    DstList->item(DstList->count() - 1)->setText(Edit.FinishItem());
}

void TFTrateStv::IncludeBtnClick()
{
    const int src = GetFirstSelection(SrcList);
    // The row is -1 without a selection; the upper bound keeps the index inside SourceCodes.
    if (src < 0 || src >= int(Edit.SourceCodes().size())) return;
    const int item = Edit.Include(Edit.SourceCodes()[size_t(src)], GetFirstSelection(DstList));
    // A negative answer leaves the list as it is; otherwise it is the row to select after the
    // refill.
    if (item < 0) return;
    fillList(DstList, Edit.CourseItems());
    SetItem(DstList, item);
    SetButtons();
}

void TFTrateStv::SrcListDblClick()
{
    IncludeBtnClick();
}

void TFTrateStv::ExcludeBtnClick()
{
    const int item = GetFirstSelection(DstList);
    if (!Edit.Exclude(item)) return;
    fillList(DstList, Edit.CourseItems());
    // The old row number is selected again. When 31 leaves row 1 of S, 31, 32, F, that row holds
    // 32, so repeated clicks work down the course until the finish gets there and SetButtons
    // switches the button off.
    SetItem(DstList, item);
    SetButtons();
}

void TFTrateStv::Edit1KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    const int code = Edit1->text().trimmed().toInt();
    // Blank or non-numeric text gives 0 from toInt and ends here, as 0 and negative numbers do.
    if (code <= 0) return;
    bool added = false;
    const int item = Edit.IncludeTyped(code, GetFirstSelection(DstList), added);
    // SrcList is rebuilt before the code is looked up, since the index found in SourceCodes must
    // fit the rows shown.
    if (added) fillSource();
    const auto &codes = Edit.SourceCodes();
    const auto at = std::find(codes.begin(), codes.end(), code);
    if (at != codes.end()) SetItem(SrcList, int(at - codes.begin()));
    if (item >= 0) {
        fillList(DstList, Edit.CourseItems());
        SetItem(DstList, item);
    }
    SetButtons();
    // With the text selected, the next code typed replaces this one.
    Edit1->selectAll();
}

void TFTrateStv::cbStartChange()
{
    // Blanks are taken out first, because toInt gives 0 for a number with blanks inside it.
    Edit.SetStart(cbStart->currentText().remove(QLatin1Char(' ')).toInt());
    ShowStartFinish();
}

void TFTrateStv::cbFinishChange()
{
    Edit.SetFinish(cbFinish->currentText().remove(QLatin1Char(' ')).toInt());
    ShowStartFinish();
}

void TFTrateStv::DstListClick()
{
    SetButtons();
}

void TFTrateStv::OKBtnClick()
{
    // Save must come before accept, which ends the window through done.
    Edit.Save();
    accept();
}

void TFTrateStv::SetButtons()
{
    // Nothing is added behind the finish, and neither start nor finish can be removed. With S, 31,
    // 32, F the last row is 3: row 0 allows adding, rows 1 and 2 allow both moves, row 3 neither.
    // With an empty course list dst and last are both -1, so adding is off as well.
    const int dst = GetFirstSelection(DstList);
    const int last = DstList->count() - 1;
    const bool include = SrcList->count() > 0 && dst != last;
    IncludeBtn->setEnabled(include);
    // The list is switched off with the button, as a double click in it would add a control too.
    SrcList->setEnabled(include);
    ExcludeBtn->setEnabled(DstList->count() > 0 && dst > 0 && dst < last);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExAllBtn->setEnabled(DstList->count() > 0);
}

void TFTrateStv::SetItem(QListWidget *list, int index)
{
    // An empty list would give std::clamp an upper bound of -1, below its lower bound, which it
    // doesn't allow.
    if (list->count() == 0) return;
    list->setCurrentRow(std::clamp(index, 0, list->count() - 1));
}

int TFTrateStv::GetFirstSelection(const QListWidget *list)
{
    return list->currentRow();
}

// Cancel, Escape and closing the window arrive here through reject, so the work is dropped in one
// place. After OK it has been saved already.
void TFTrateStv::done(int result)
{
    // The bar and the map showed the copy while the window was open.
    if (result != QDialog::Accepted) Edit.Discard();
    TKBXForm::done(result);
}

bool TFTrateStv::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true stops the key here, so it reaches neither the line edit nor the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1KeyDown(key);
            return true;
        }
    }
    return TKBXForm::eventFilter(watched, event);
}

void ShowSetCourse(const TCourseDisplayHooks &hooks, QWidget *parent)
{
    if (CourseIdOfStageNth(1) < 0) {
        MyMessageDlg(QString(), LangText("Tratě nebyly zadány", "No courses"), mtWarning, mbOK, 0);
        return;
    }
    if (!SelectCourseDlg(LangText("Trať pro zadání kódů", "Set the course"))) return;
    if (!ReadRecordById(rkCourse, SelCourseId)) return;
    // ReadRecordById has just put the chosen course into CourseBuf, so its number of legs can be
    // tested before the window opens.
    if (CourseBuf.Legs > 1) {
        MyMessageDlg(QString(),
            LangText("Stavba pomocí kódů je možná jen pro tratě jednotlivců",
                "Only single courses can be set here"),
            mtInformation, mbOK, 0);
        return;
    }
    // The name is copied out before the block ends, since it belongs to the window's Edit. The
    // window is gone by the time the hooks run.
    QString name;
    {
        TFTrateStv window(SelCourseId, hooks, parent);
        window.exec();
        name = window.Edit.Work().Name;
    }
    // Each hook is tested first, as it may be empty. They are called after Cancel as well as after
    // OK.
    if (hooks.ShowWorkCourse) hooks.ShowWorkCourse(false);
    // The bar goes on showing the course just set, as it is stored now.
    if (hooks.SelectCourse) hooks.SelectCourse(name);
    if (hooks.RepaintMap) hooks.RepaintMap();
}
