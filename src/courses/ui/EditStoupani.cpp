/*
 * Edits the climb and descent of a course's legs in a modal window. Choosing a course or branch
 * loads its legs into the TLegClimbTable that the window owns and the grid reads and writes by
 * reference. Entry mode and contour interval also live in that table, and decide how typed values
 * are understood. Anything that changes the legs, the mode or the interval therefore commits the
 * open cell first, and closing commits it too before the options are saved.
 */
#include "courses/ui/EditStoupani.h"

#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Hands the widget back so that creating, naming and storing it fit into one expression.
template<class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// ---- The grid

TStoupGrid::TStoupGrid(
    TLegClimbTable &legs, const TCourseDisplayHooks &hooks, QLabel *info, QWidget *parent)
    : TMyEditGrid(parent), FLegs(legs), FHooks(hooks), FInfo(info)
{
    setObjectName(QStringLiteral("StoupGrid"));
    SetColCount(5);
    SetDefaultColWidth(40);
    SetDefaultRowHeight(18);
    SetColEditable(TLegClimbTable::ColControl, false);
    SetColEditable(TLegClimbTable::ColCode, false);
    SetColKind(TLegClimbTable::ColClimb, ekInteger);
    SetColEditable(TLegClimbTable::ColClimb, true);
    SetColKind(TLegClimbTable::ColDescent, ekText);
    SetColEditable(TLegClimbTable::ColDescent, true);
    connect(this, &TMyEditGrid::Click, this, &TStoupGrid::ShowLeg);
    FillGrid();
}

void TStoupGrid::LoadLegs(const QString &courseName, int branch)
{
    // The open cell belongs to the legs still loaded; committed after Load, its text would land in
    // the new course or branch.
    CommitEdit();
    FLegs.Load(courseName, branch);
    // A course without legs still gets one row below the fixed ones.
    SetRowCount(std::max(FLegs.LegCount(), 1) + FixedRows);
    viewport()->update();
    UpdateInplaceEditor();
}

void TStoupGrid::GetCellText(int col, int row, QString &text)
{
    if (row == 0) {
        static const QStringList titles {LangText("Bod", "Point"), LangText("Kontrola", "Control"),
            LangText("Kód", "Code"), LangText("Stoupání", "Climb"), LangText("Klesání", "Failing")};
        text = titles.value(col);
        return;
    }
    text = FLegs.CellText(col, row);
}

void TStoupGrid::SetCellText(int col, int row, const QString &text)
{
    FLegs.SetCellText(col, row, text);
    RepaintRow(row);
}

// Shows the selected leg in the label and on the map. Each hook may be unset and is tested before
// use, so the editor also runs without a map.
void TStoupGrid::ShowLeg()
{
    int from = 0;
    int to = 0;
    FLegs.LegCodes(Row(), from, to);
    // A code of 0 at either end means there is no leg to show for this row.
    if (from == 0 || to == 0) return;
    if (FInfo) FInfo->setText(QString::number(from) + QStringLiteral(" -> ") + QString::number(to));
    if (FHooks.ZoomMapToLeg) FHooks.ZoomMapToLeg(from, to);
    // The zoom repaints the map first; the red marks go over the new picture.
    QCoreApplication::processEvents();
    if (FHooks.DrawLeg) FHooks.DrawLeg(from, to);
    if (FHooks.DrawCourseControl) {
        // The marks are one unit larger than the course circle: a circle of 6 is marked with 7.
        const double circle = EventSettingsBuf.CourseCircle + 1;
        FHooks.DrawCourseControl(from, circle);
        FHooks.DrawCourseControl(to, circle);
    }
}

// ---- The window

TfEditStoupani::TfEditStoupani(TCourseDisplayHooks hooks, QWidget *parent)
    : TKBXForm(parent), Hooks(std::move(hooks)), Legs(Hooks)
{
    // Legs is built from the member Hooks, as the parameter has been moved from by then; this
    // relies on Hooks being declared before Legs in the class.
    setObjectName(QStringLiteral("fEditStoupani"));
    setWindowTitle(LangText("Zadání stoupání", "Enter climbing"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    HelpContext = 301;

    lbCourses = named(new QLabel(LangText("Tratě", "Courses"), this), "lbCourses");
    cbCourse = named(new QComboBox(this), "cbCourse");
    lbBranches = named(new QLabel(LangText("Větve", "Branches"), this), "lbBranches");
    cbBranches = named(new QComboBox(this), "cbBranches");
    rg1 = named(new QGroupBox(LangText("Způsob zadávání", "Type of entering"), this), "rg1");
    rbMetres = named(new QRadioButton(LangText("Metry", "Metres"), rg1), "rbMetres");
    rbContours = named(new QRadioButton(LangText("Vrstevnice", "Contours"), rg1), "rbContours");
    auto *modes = new QVBoxLayout(rg1);
    modes->addWidget(rbMetres);
    modes->addWidget(rbContours);
    lbEkvidistance
        = named(new QLabel(LangText("Ekvidistance", "Equidistantiton"), this), "lbEkvidistance");
    seEkv = named(new QSpinBox(this), "seEkv");
    seEkv->setRange(1, 100);
    lbInfo = named(new QLabel(QStringLiteral("---"), this), "lbInfo");
    Grid = new TStoupGrid(Legs, Hooks, lbInfo, this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(lbCourses, 0, 0);
    top->addWidget(cbCourse, 1, 0);
    top->addWidget(lbBranches, 0, 1);
    top->addWidget(cbBranches, 1, 1);
    top->addWidget(rg1, 2, 0, 2, 1);
    top->addWidget(lbEkvidistance, 2, 1);
    top->addWidget(seEkv, 3, 1);
    layout->addLayout(top);
    layout->addWidget(lbInfo);
    layout->addWidget(Grid, 1);
    resize(218, 559);

    connect(cbCourse, &QComboBox::currentIndexChanged, this, &TfEditStoupani::cbCourseChange);
    // Unlike currentIndexChanged, activated fires only on the user's choice, so refilling the list
    // in cbCourseChange does not load the legs an extra time.
    connect(cbBranches, &QComboBox::activated, this, &TfEditStoupani::cbBranchesChange);
    // One connection is enough: the two buttons exclude each other, so choosing either one toggles
    // rbMetres.
    connect(rbMetres, &QRadioButton::toggled, this, &TfEditStoupani::rg1Click);
    connect(seEkv, &QSpinBox::valueChanged, this, [this](int value) {
        // Committed under the old interval: a 3 typed at interval 5 and still open must not be
        // taken as 3 lines of 10.
        Grid->CommitEdit();
        Legs.Interval = value;
        Grid->viewport()->update();
        Grid->UpdateInplaceEditor();
    });
    FormCreate();
}

bool TfEditStoupani::ContoursChosen() const
{
    return rbContours->isChecked();
}

void TfEditStoupani::FormCreate()
{
    seEkv->setValue(ContourInterval());
    // Set directly because valueChanged stays silent when the value equals the box's initial 1.
    // Reading the box also applies its range: a stored 0 becomes 1.
    Legs.Interval = seEkv->value();
    (TrknConfig.UseContourEnter ? rbContours : rbMetres)->setChecked(true);
    // Needed here because neither button is checked at first: checking rbContours does not toggle
    // rbMetres, so rg1Click would not run.
    Legs.Contours = ContoursChosen();
    QStringList names;
    // Numbering starts at 1 and ends at the first negative id; a course whose record cannot be
    // read is left out.
    for (int n = 1;; ++n) {
        const int32_t id = CourseIdOfStageNth(n);
        if (id < 0) break;
        if (ReadRecordById(rkCourse, id)) names.append(CourseBuf.Name.trimmed());
    }
    names.sort(Qt::CaseInsensitive);
    {
        // Filling an empty box selects its first item and would signal that; blocked, the first
        // load happens once, through the call at the end.
        const QSignalBlocker blocker(cbCourse);
        cbCourse->addItems(names);
    }
    TKBXForm::FormCreate();
    cbCourseChange();
}

void TfEditStoupani::cbCourseChange()
{
    const QString name = cbCourse->currentText();
    if (Hooks.SelectCourse) Hooks.SelectCourse(name);
    int branches = 1;
    // SeekCourse leaves the course in CourseBuf. A branch count below 1 is taken as 1, and so is a
    // course that is not found; the branch choice is then hidden.
    if (!name.isEmpty() && SeekCourse(name)) branches = std::max<int>(CourseBuf.Branches, 1);
    cbBranches->clear();
    for (int b = 1; b <= branches; ++b)
        cbBranches->addItem(QString::number(b));
    cbBranches->setCurrentIndex(0);
    lbBranches->setVisible(branches > 1);
    cbBranches->setVisible(branches > 1);
    Grid->LoadLegs(name, 1);
}

void TfEditStoupani::cbBranchesChange()
{
    Grid->LoadLegs(cbCourse->currentText(), cbBranches->currentText().toInt());
}

void TfEditStoupani::rg1Click()
{
    // The open cell is committed while Contours still has the old mode, so its number keeps the
    // unit it was typed in.
    Grid->CommitEdit();
    Legs.Contours = ContoursChosen();
    Grid->viewport()->update();
    Grid->UpdateInplaceEditor();
}

void TfEditStoupani::FormClose()
{
    Grid->CommitEdit();
    SetContourInterval(seEkv->value());
    TrknConfig.UseContourEnter = ContoursChosen();
    SaveProgramOptions();
}

void TfEditStoupani::done(int result)
{
    // QDialog's accept and reject both end in done, so the open cell and the options are kept
    // however the window is closed, Cancel included.
    FormClose();
    TKBXForm::done(result);
}

void ShowClimbEditor(const TCourseDisplayHooks &hooks, QWidget *parent)
{
    TfEditStoupani window(hooks, parent);
    window.exec();
}
