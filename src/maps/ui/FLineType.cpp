/*
 * Runs the modal properties dialog of one line or area. The constructor builds the controls, fills
 * them from the record and only then connects the signals; OK gathers them into a
 * TLinePropertiesValues and hands it to StoreLineProperties with the runner text the dialog opened
 * with. Apply, Turn and Export do not wait for OK: they work at once on the stored line with the
 * id LineId, so Cancel does not take a correction back.
 */
#include "maps/ui/FLineType.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "maps/LineObjects.h"
#include "maps/LineProperties.h"
#include "maps/RunnerRoutes.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// Each button's id is its index in `items`, and callers turn that id into a style value, so the
// order of the items matters. The group comes back through `group` and is owned by the box.
QGroupBox *radioGroup(
    QWidget *parent, const QString &caption, const QStringList &items, QButtonGroup *&group)
{
    auto *box = new QGroupBox(caption, parent);
    auto *layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        layout->addWidget(button);
        group->addButton(button, i);
    }
    return box;
}

// The range must be set before the value, since a spin box clamps: with Qt's default maximum of
// 99.99 a start value of 100 would become 99.99. The decimals also go first, because setValue
// rounds to them.
QDoubleSpinBox *doubleSpin(QWidget *parent, double low, double high, int decimals, double value)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setSingleStep(decimals == 1 ? 0.1 : 0.01);
    spin->setValue(value);
    return spin;
}

} // namespace

TFLineType::TFLineType(TLineRecord &rec, const std::function<void()> &redrawMap, QWidget *parent)
    : TKBXForm(parent), FRec(rec), FRedrawMap(redrawMap)
{
    setObjectName(QStringLiteral("FLineType"));
    setWindowTitle(LangText("Typ linie/plochy", "Line/area type"));
    HelpContext = 55;
    LineId = rec.Header.Id;

    // The ids are used directly as LineStyle and compared with lsDashed and lsNone. A new item in
    // the middle would change the meaning of those after it.
    gbLine = radioGroup(this, LangText("Typ čáry", "Line type"),
        {LangText("Plná", "Full"), LangText("Čárkovaná", "Dashed"),
            LangText("Křížkovaná", "Crossing"), LangText("Žádná", "None")},
        rgLine);
    // The ids here are one less than the AreaStyle value: the third button has id 2 and stands for
    // style 3.
    gbArea = radioGroup(this, LangText("Typ plochy", "Area type"),
        {LangText("Šrafovaná", "Hatching"), LangText("Křížovaná", "Crossing"),
            LangText("Žádná", "None")},
        rgArea);
    chbDraw = new QCheckBox(LangText("Kreslit linii/plochu", "Draw line/area"), this);
    seAngle = new QSpinBox(this);
    seAngle->setRange(0, 180);
    seDiff = doubleSpin(this, 0.1, 10.0, 1, 1.0);
    sePen = new QSpinBox(this);
    sePen->setRange(0, 10);
    seLonger = doubleSpin(this, 0.1, 20.0, 1, 1.0);
    seShorter = doubleSpin(this, 0.1, 20.0, 1, 1.0);
    lbID = new QLabel(this);

    gbCompetitor = new QGroupBox(LangText("Postup závodníka", "Competitors route"), this);
    lbRunner = new QLabel(LangText("ID závodníka", "Competitor ID"), gbCompetitor);
    // The stage is checked first because it indexes TeamStage. In a team stage the label shows the
    // team-leg form as a hint.
    if (IsValidStage(CurrentStage) && EventSettingsBuf.TeamStage[CurrentStage])
        lbRunner->setText(lbRunner->text() + QStringLiteral(" (11-2)"));
    edRunnersId = new QLineEdit(gbCompetitor);
    edRunnersId->setMaxLength(5);
    lbName = new QLabel(gbCompetitor);
    btSelect = new QPushButton(LangText("Vybrat", "Select"), gbCompetitor);
    auto *competitorLayout = new QGridLayout(gbCompetitor);
    competitorLayout->addWidget(lbRunner, 0, 0);
    competitorLayout->addWidget(edRunnersId, 0, 1);
    competitorLayout->addWidget(btSelect, 0, 2);
    competitorLayout->addWidget(lbName, 1, 0, 1, 3);

    // Untouched, Apply must leave the points where they are: no stretch, no shift, no turn.
    seCorrectXProc = doubleSpin(this, 0.01, 200.0, 2, 100.0);
    seCorrectYProc = doubleSpin(this, 0.01, 200.0, 2, 100.0);
    seCorrectX = doubleSpin(this, -100.0, 100.0, 2, 0.0);
    seCorrectY = doubleSpin(this, -100.0, 100.0, 2, 0.0);
    seCorrectAngle = doubleSpin(this, -180.0, 180.0, 1, 0.0);
    btApply = new QPushButton(LangText("Použít", "Apply"), this);
    btTurn = new QPushButton(LangText("Otočit", "Turn"), this);
    btExport = new QPushButton(QStringLiteral("Export"), this);
    auto *tools = new QGridLayout;
    tools->addWidget(new QLabel(LangText("Roztáhnout", "Stretch"), this), 0, 0);
    tools->addWidget(seCorrectXProc, 0, 1);
    tools->addWidget(seCorrectYProc, 0, 2);
    tools->addWidget(new QLabel(LangText("Posun", "Move"), this), 1, 0);
    tools->addWidget(seCorrectX, 1, 1);
    tools->addWidget(seCorrectY, 1, 2);
    tools->addWidget(new QLabel(LangText("Úhel (st)", "Angle (deg)"), this), 2, 0);
    tools->addWidget(seCorrectAngle, 2, 1);
    auto *toolButtons = new QHBoxLayout;
    toolButtons->addWidget(btApply);
    toolButtons->addWidget(btTurn);
    toolButtons->addWidget(btExport);
    tools->addLayout(toolButtons, 3, 0, 1, 3);

    auto *fields = new QFormLayout;
    fields->addRow(chbDraw);
    fields->addRow(LangText("Úhel šrafů (stupně)", "Line angle in area (deg)"), seAngle);
    fields->addRow(LangText("Vzdálenost čar v ploše (mm)", "Line difference in area (mm)"), seDiff);
    fields->addRow(LangText("Číslo pera plotru", "Plotter pen number"), sePen);
    fields->addRow(LangText("Čárka", "Dash"), seLonger);
    fields->addRow(LangText("Mezera", "Space"), seShorter);
    fields->addRow(QStringLiteral("ID"), lbID);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter acts as OK unless another button takes it.
    btOK->setDefault(true);
    btCancel = new QPushButton(LangText("Storno", "Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    auto *styles = new QHBoxLayout;
    styles->addWidget(gbLine);
    styles->addWidget(gbArea);
    styles->addLayout(fields);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(styles);
    layout->addWidget(gbCompetitor);
    layout->addLayout(tools);
    layout->addLayout(buttons);

    // The record into the controls.
    const TLinePropertiesValues values = LinePropertiesOf(rec);
    // A style without a button gives a null pointer and leaves the group unchecked.
    if (auto *b = rgLine->button(values.LineStyle)) b->setChecked(true);
    // An area style of 0 looks for id -1 and checks nothing; btOKClick then reads checkedId() as
    // -1 and gets 0 again.
    if (auto *b = rgArea->button(values.AreaStyle - 1)) b->setChecked(true);
    chbDraw->setChecked(values.Draw);
    // The cast cuts off a fraction: 45.7 degrees shows as 45.
    seAngle->setValue(int(values.HatchAngle));
    seDiff->setValue(values.HatchSpacing);
    sePen->setValue(int(values.PenNumber));
    seLonger->setValue(values.Dash);
    seShorter->setValue(values.Gap);
    lbID->setText(QString::number(LineId));
    // Kept as loaded while the field is edited, so that StoreLineProperties receives both the
    // former and the new runner.
    FOldRunnerText = values.RunnerText;
    edRunnersId->setText(values.RunnerText);
    // No signal is connected yet, so the name label and the enabled states must be set by hand
    // here and below.
    edRunnersIdChange();
    // Runners are picked by class, so without a class there is nothing to select from.
    btSelect->setEnabled(RecordCount(rkClass) > 0);
    UpdateEnabled();

    // idClicked is sent for the user's clicks, not for setChecked() calls; code that checks a
    // button later has to call UpdateEnabled itself.
    connect(rgLine, &QButtonGroup::idClicked, this, [this] { UpdateEnabled(); });
    connect(rgArea, &QButtonGroup::idClicked, this, [this] { UpdateEnabled(); });
    connect(edRunnersId, &QLineEdit::textChanged, this, [this] { edRunnersIdChange(); });
    connect(btSelect, &QPushButton::clicked, this, [this] { btSelectClick(); });
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
    connect(btTurn, &QPushButton::clicked, this, [this] { btTurnClick(); });
    connect(btExport, &QPushButton::clicked, this, [this] { btExportClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Disabling a control keeps its value, and btOKClick still reads it: a dash length set for a
// dashed line is passed on even after switching to a full one.
void TFLineType::UpdateEnabled()
{
    const int area = rgArea->checkedId() + 1;
    const bool hatched = area == asHatching || area == asCrossHatching;
    seAngle->setEnabled(hatched);
    seDiff->setEnabled(hatched);
    edRunnersId->setEnabled(rgLine->checkedId() != lsNone);
    const bool dashed = rgLine->checkedId() == lsDashed;
    seLonger->setEnabled(dashed);
    seShorter->setEnabled(dashed);
}

// Runs on every change of the text, typed or set by btSelectClick, so the name follows the field
// in both cases.
void TFLineType::edRunnersIdChange()
{
    lbName->setText(RunnerNameOfText(edRunnersId->text()));
}

void TFLineType::btSelectClick()
{
    int selected = 0;
    const QStringList classes = StageClassNames(QString(), selected);
    // value(0) gives an empty name when the stage has no classes, where an index would be out of
    // range.
    if (!RunSelectRunnersDialog(classes.value(0), true, true)) return;
    const QString text = ChosenRunnerText();
    // An empty choice leaves the runner already entered in place.
    if (!text.isEmpty()) edRunnersId->setText(text);
}

// The correction starts from the points as now stored and the fields keep their values, so a
// second press adds to the first. With a stretch of 110 % about 300, x = 400 becomes 410 and then
// 421.
void TFLineType::btApplyClick()
{
    TLineCorrection c;
    c.StretchX = seCorrectXProc->value();
    c.StretchY = seCorrectYProc->value();
    c.MoveX = seCorrectX->value();
    c.MoveY = seCorrectY->value();
    c.Angle = seCorrectAngle->value();
    // The map is redrawn only after a successful correction. The callback is tested because
    // calling an empty std::function throws.
    if (CorrectLinePoints(LineId, c) && FRedrawMap) FRedrawMap();
}

// Reversing twice restores the original order. A refused or missing line returns false and the map
// is not redrawn.
void TFLineType::btTurnClick()
{
    if (ReverseLinePoints(LineId) && FRedrawMap) FRedrawMap();
}

// Exports under the runner text now in the field, even if OK has not stored it yet, while the
// points come from the stored line.
void TFLineType::btExportClick()
{
    const QString text = edRunnersId->text().trimmed();
    // The text goes into the file's name: only a competitor id or a team leg.
    if (!IsRunnerText(text)) {
        MyMessageDlg(QString(),
            LangText("ID závodníka musí být číslo nebo tým-úsek (např. 11-2)",
                "The competitor ID must be a number or team-leg (e.g. 11-2)"),
            mtWarning, mbOK, 0);
        return;
    }
    ExportLineRoute(LineId, text);
}

void TFLineType::btOKClick()
{
    // The negated test refuses zero, negative values and NaN. Returning before anything is stored
    // leaves the dialog open for a correction.
    if (!(seDiff->value() > 0)) {
        MyMessageDlg(
            QString(), LangText("Rozteč je nulová", "Difference is none"), mtError, mbOK, 0);
        return;
    }
    TLinePropertiesValues values;
    values.LineStyle = rgLine->checkedId();
    // Adds back the 1 that the constructor subtracted to find the button.
    values.AreaStyle = rgArea->checkedId() + 1;
    values.Draw = chbDraw->isChecked();
    values.HatchAngle = seAngle->value();
    values.HatchSpacing = seDiff->value();
    values.PenNumber = sePen->value();
    values.Dash = seLonger->value();
    values.Gap = seShorter->value();
    values.RunnerText = edRunnersId->text();
    // Stored before accept(), so the record is already updated when exec() returns to the caller.
    StoreLineProperties(FRec, values, FOldRunnerText);
    accept();
}

// Blocks until the dialog closes, so `rec` and `redrawMap` must stay valid for the whole call.
// False means that OK did not complete; the points may still have been changed by Apply or Turn.
bool EditLineProperties(TLineRecord &rec, const std::function<void()> &redrawMap, QWidget *parent)
{
    TFLineType dialog(rec, redrawMap, parent);
    return dialog.exec() == QDialog::Accepted;
}
