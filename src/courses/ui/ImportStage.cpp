/*
 * Runs the modal dialog that asks what to take from one stage of another event file into the
 * current stage, then passes the answers to the import. The OK button waits for an accepted file.
 * Each kind of data has an import box and an erase box, and all but classes an overwrite box; the
 * click handlers disable a dependent box while its condition fails, but leave its tick alone. The
 * tick of a disabled box is therefore ignored when the choice is read, and counts again once the
 * box is enabled.
 */
#include "courses/ui/ImportStage.h"

#include "common/FileDialog.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/NamedWidgets.h"
#include "data/EventSettings.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel *redLabel(QWidget *parent, const char *name, const QString &caption)
{
    QLabel *item = NamedLabel(parent, name, caption);
    item->setStyleSheet(QStringLiteral("color: red"));
    item->setWordWrap(true);
    return item;
}

// A disabled box counts as not ticked even if it still shows a tick; null stands for a box the row
// does not have.
bool ticked(const QCheckBox *box)
{
    return box && box->isEnabled() && box->isChecked();
}

// Erase and overwrite count only with import. With import and erase ticked, the click handlers
// have disabled the overwrite box, so a tick left in it still gives Overwrite = false and the two
// do not come out true together.
TImportStagePart part(const QCheckBox *imp, const QCheckBox *erase, const QCheckBox *overwrite)
{
    TImportStagePart p;
    p.Import = imp->isChecked();
    p.Erase = p.Import && ticked(erase);
    p.Overwrite = p.Import && ticked(overwrite);
    return p;
}

} // namespace

TImportStage::TImportStage(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("ImportStage"));
    setWindowTitle(LangText("Import etapy", "Import stage"));
    HelpContext = 450;
    hasRuns = EventHasRuns();

    gbFrom = new QGroupBox(LangText("Ze souboru", "From file"), this);
    gbFrom->setObjectName(QStringLiteral("gbFrom"));
    edFileName = new QLineEdit(gbFrom);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setReadOnly(true);
    btFindFile = new QPushButton(LangText("Vyber závod", "Find event"), gbFrom);
    btFindFile->setObjectName(QStringLiteral("btFindFile"));
    lbFromStage = NamedLabel(gbFrom, "lbFromStage", LangText("Etapa", "Stage"));
    seStageFrom = new QSpinBox(gbFrom);
    seStageFrom->setObjectName(QStringLiteral("seStageFrom"));
    seStageFrom->setRange(1, MaxStages);
    seStageFrom->setValue(1);
    auto *fromLayout = new QGridLayout(gbFrom);
    fromLayout->addWidget(edFileName, 0, 0, 1, 3);
    fromLayout->addWidget(btFindFile, 0, 3);
    fromLayout->addWidget(lbFromStage, 1, 0);
    fromLayout->addWidget(seStageFrom, 1, 1);

    gbTo = new QGroupBox(LangText("Do etapy", "To stage"), this);
    gbTo->setObjectName(QStringLiteral("gbTo"));
    lbToStage = NamedLabel(gbTo, "lbToStage", LangText("Etapa", "Stage"));
    seStageTo = new QSpinBox(gbTo);
    seStageTo->setObjectName(QStringLiteral("seStageTo"));
    // CurrentStage is part of the upper limit so that the spin box does not cut down the value set
    // below: with a StageCount of 2 and CurrentStage 3 the range is 1..3, if MaxStages allows it.
    seStageTo->setRange(
        1, qBound(1, qMax(int(EventSettingsBuf.StageCount), int(CurrentStage)), MaxStages));
    seStageTo->setValue(CurrentStage);
    // The import goes into the stage being worked on.
    seStageTo->setEnabled(false);
    auto *toLayout = new QHBoxLayout(gbTo);
    toLayout->addWidget(lbToStage);
    toLayout->addWidget(seStageTo);
    toLayout->addStretch();

    gbWhat = new QGroupBox(LangText("Co", "What"), this);
    gbWhat->setObjectName(QStringLiteral("gbWhat"));
    lbImport = NamedLabel(gbWhat, "lbImport", QStringLiteral("Import"));
    lbVymaz = NamedLabel(gbWhat, "lbVymaz", LangText("Vymazat staré", "Erase old"));
    lbPrepsat = NamedLabel(gbWhat, "lbPrepsat", LangText("Přepsat staré", "Overwrite old"));
    lbControls = NamedLabel(gbWhat, "lbControls", LangText("Kontroly", "Controls"));
    lbClasses
        = NamedLabel(gbWhat, "lbClasses", LangText("Kategorie", "Classes") + QLatin1Char(':'));
    lbCourses = NamedLabel(gbWhat, "lbCourses", LangText("Tratě", "Courses"));
    lbClimb = NamedLabel(gbWhat, "lbClimb", LangText("Stoupání", "Climb"));
    lbLines = NamedLabel(gbWhat, "lbLines", LangText("Liniové objekty", "Lines objects"));
    lbVariants = NamedLabel(gbWhat, "lbVariants", LangText("Varianty", "Variants"));
    chbKonImp = NamedCheckBox(gbWhat, "chbKonImp", QString(), true);
    chbKonVym = NamedCheckBox(gbWhat, "chbKonVym", QString(), true);
    chbKonPre = NamedCheckBox(gbWhat, "chbKonPre", QString(), false);
    chbKatImp = NamedCheckBox(gbWhat, "chbKatImp", QString(), true);
    chbKatVym = NamedCheckBox(gbWhat, "chbKatVym", QString(), false);
    chbTraImp = NamedCheckBox(gbWhat, "chbTraImp", QString(), true);
    chbTraVym = NamedCheckBox(gbWhat, "chbTraVym", QString(), true);
    chbTraPre = NamedCheckBox(gbWhat, "chbTraPre", QString(), false);
    chbStoImp = NamedCheckBox(gbWhat, "chbStoImp", QString(), true);
    chbStoVym = NamedCheckBox(gbWhat, "chbStoVym", QString(), true);
    chbStoPre = NamedCheckBox(gbWhat, "chbStoPre", QString(), false);
    chbLinImp = NamedCheckBox(gbWhat, "chbLinImp", QString(), true);
    chbLinVym = NamedCheckBox(gbWhat, "chbLinVym", QString(), true);
    chbLinPre = NamedCheckBox(gbWhat, "chbLinPre", QString(), false);
    chbTeaImp = NamedCheckBox(gbWhat, "chbTeaImp", QString(), true);
    chbTeaVym = NamedCheckBox(gbWhat, "chbTeaVym", QString(), true);
    chbTeaPre = NamedCheckBox(gbWhat, "chbTeaPre", QString(), false);
    // Matches what eraseClicked() would set, since these rows start with import and erase ticked;
    // no handler runs before the first click.
    for (QCheckBox *box : {chbKonPre, chbTraPre, chbStoPre, chbLinPre, chbTeaPre})
        box->setEnabled(false);
    chbNewKon = new QCheckBox(
        LangText("Pro víceetapovou kontrolu vzít novou", "Use a new cotrol for multistage control"),
        gbWhat);
    chbNewKon->setObjectName(QStringLiteral("chbNewKon"));
    chbNewKon->setEnabled(false);
    auto *what = new QGridLayout(gbWhat);
    what->addWidget(lbImport, 0, 1);
    what->addWidget(lbVymaz, 0, 2);
    what->addWidget(lbPrepsat, 0, 3);
    const QList<QList<QWidget *>> rows = {{lbControls, chbKonImp, chbKonVym, chbKonPre},
        {lbClasses, chbKatImp, chbKatVym}, {lbCourses, chbTraImp, chbTraVym, chbTraPre},
        {lbClimb, chbStoImp, chbStoVym, chbStoPre}, {lbLines, chbLinImp, chbLinVym, chbLinPre},
        {lbVariants, chbTeaImp, chbTeaVym, chbTeaPre}};
    // Row 0 holds the column captions, hence row + 1. The classes row has one widget fewer, so
    // each row's own size ends the inner loop.
    for (int row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < rows[row].size(); ++col)
            what->addWidget(rows[row][col], row + 1, col);
    }
    what->addWidget(chbNewKon, int(rows.size()) + 1, 0, 1, 4);

    lbVariant = NamedLabel(this, "lbVariant",
        LangText("Varianty se načtou jen k novým kategoriím!",
            "Variants will be imported only for new classes!"));
    lbWarning = redLabel(this, "lbWarning",
        LangText("Před importem ulož předchozí soubor pod jiným jménem!",
            "It is strongly reccomended to save current file under other name before import!"));
    lbKat = redLabel(this, "lbKat",
        LangText("Bude zničena vazba mezi kategoriemi a závodníky!",
            "Relation between classes and competitors will be destryed!"));
    lbKat->setVisible(false);

    Buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    btOk = Buttons->button(QDialogButtonBox::Ok);
    btOk->setObjectName(QStringLiteral("btOk"));
    // Only btFindFileClick() enables it, so OK cannot be pressed before a file has been accepted.
    btOk->setEnabled(false);
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    Buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("btHelp"));
    Buttons->button(QDialogButtonBox::Help)->setText(LangText("Nápověda", "Help"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Buttons, &QDialogButtonBox::helpRequested, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });

    connect(btFindFile, &QPushButton::clicked, this, &TImportStage::btFindFileClick);
    // Qt sends clicked when the user operates a box, not when code calls setChecked(); code that
    // changes a tick must call the handler itself. Of the overwrite boxes only chbKonPre is
    // connected, as chbNewKon depends on it.
    const auto onClick = [this](QCheckBox *box, void (TImportStage::*handler)()) {
        connect(box, &QCheckBox::clicked, this, handler);
    };
    onClick(chbKonImp, &TImportStage::chbKonImpClick);
    onClick(chbKonVym, &TImportStage::chbKonVymClick);
    onClick(chbKonPre, &TImportStage::chbKonPreClick);
    onClick(chbKatImp, &TImportStage::chbKatImpClick);
    onClick(chbKatVym, &TImportStage::chbKatVymClick);
    onClick(chbTraImp, &TImportStage::chbTraImpClick);
    onClick(chbTraVym, &TImportStage::chbTraVymClick);
    onClick(chbStoImp, &TImportStage::chbStoImpClick);
    onClick(chbStoVym, &TImportStage::chbStoVymClick);
    onClick(chbLinImp, &TImportStage::chbLinImpClick);
    onClick(chbLinVym, &TImportStage::chbLinVymClick);
    onClick(chbTeaImp, &TImportStage::chbTeaImpClick);
    onClick(chbTeaVym, &TImportStage::chbTeaVymClick);

    auto *stages = new QHBoxLayout;
    stages->addWidget(gbFrom, 1);
    stages->addWidget(gbTo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(stages);
    layout->addWidget(gbWhat);
    layout->addWidget(lbVariant);
    layout->addWidget(lbWarning);
    layout->addWidget(lbKat);
    layout->addWidget(Buttons);

    RememberPosition = true;
    FormCreate();
}

TImportStageChoice TImportStage::Choice() const
{
    TImportStageChoice choice;
    choice.FileName = edFileName->text();
    choice.StageFrom = seStageFrom->value();
    choice.Controls = part(chbKonImp, chbKonVym, chbKonPre);
    choice.Classes = part(chbKatImp, chbKatVym, nullptr);
    choice.Courses = part(chbTraImp, chbTraVym, chbTraPre);
    choice.Climb = part(chbStoImp, chbStoVym, chbStoPre);
    choice.Lines = part(chbLinImp, chbLinVym, chbLinPre);
    choice.Variants = part(chbTeaImp, chbTeaVym, chbTeaPre);
    // chbNewKon is enabled only while controls are to be overwritten, so ticking erase after
    // choosing a new control gives NewControl = false although its tick remains.
    choice.NewControl = choice.Controls.Import && ticked(chbNewKon);
    return choice;
}

void TImportStage::btFindFileClick()
{
    // The variable carries the file filter in and the chosen path out. A cancelled or empty choice
    // returns before anything changes, so a file accepted earlier stays chosen.
    QString chosen = QStringLiteral("Trkn files (*.QVR)|*.QVR");
    if (!ChooseFileIn(LangText("Import etapy", "Import stage"), chosen, GetDataFolder(), false)
        || chosen.isEmpty())
        return;
    // A refused file clears the name and disables OK even if an earlier one had been accepted, so
    // OK is enabled exactly while edFileName holds an accepted path.
    const bool accepted = AcceptImportFile(chosen);
    edFileName->setText(accepted ? chosen : QString());
    btOk->setEnabled(accepted);
}

// Switches the erase box with import, then lets eraseClicked() work out the overwrite box, which
// depends on both. All three pointers must be non-null.
void TImportStage::importClicked(QCheckBox *imp, QCheckBox *erase, QCheckBox *overwrite)
{
    erase->setEnabled(imp->isChecked());
    eraseClicked(imp, erase, overwrite);
}

// Overwriting makes sense only if old data stays: import on with erase off enables the box, any
// other pair disables it.
void TImportStage::eraseClicked(QCheckBox *imp, QCheckBox *erase, QCheckBox *overwrite)
{
    overwrite->setEnabled(imp->isChecked() && !erase->isChecked());
}

// Import governs the whole controls row, so this goes on through the erase and overwrite handlers,
// and chbNewKon ends up as chbKonPreClick() leaves it. Unticking import thus disables the other
// three boxes.
void TImportStage::chbKonImpClick()
{
    chbKonVym->setEnabled(chbKonImp->isChecked());
    chbNewKon->setEnabled(chbKonImp->isChecked());
    chbKonVymClick();
}

void TImportStage::chbKonVymClick()
{
    eraseClicked(chbKonImp, chbKonVym, chbKonPre);
    // Must follow eraseClicked(), because it reads whether chbKonPre is enabled. Unticking erase
    // while overwrite still has its tick enables chbNewKon at once.
    chbKonPreClick();
}

void TImportStage::chbKonPreClick()
{
    // The tick alone is not enough: erase may have disabled the overwrite box with its tick still
    // in it.
    chbNewKon->setEnabled(chbKonPre->isChecked() && chbKonPre->isEnabled());
}

// importClicked() cannot serve here, as it needs an overwrite box and classes have none.
void TImportStage::chbKatImpClick()
{
    chbKatVym->setEnabled(chbKatImp->isChecked());
}

void TImportStage::chbKatVymClick()
{
    // In an event without runs the warning stays hidden whatever is ticked.
    if (hasRuns) lbKat->setVisible(chbKatVym->isChecked());
}

// Courses, climb, lines and variants follow the same pattern: no other box hangs on their
// overwrite box, so one call settles the row.
void TImportStage::chbTraImpClick()
{
    importClicked(chbTraImp, chbTraVym, chbTraPre);
}

void TImportStage::chbTraVymClick()
{
    eraseClicked(chbTraImp, chbTraVym, chbTraPre);
}

void TImportStage::chbStoImpClick()
{
    importClicked(chbStoImp, chbStoVym, chbStoPre);
}

void TImportStage::chbStoVymClick()
{
    eraseClicked(chbStoImp, chbStoVym, chbStoPre);
}

void TImportStage::chbLinImpClick()
{
    importClicked(chbLinImp, chbLinVym, chbLinPre);
}

void TImportStage::chbLinVymClick()
{
    eraseClicked(chbLinImp, chbLinVym, chbLinPre);
}

// Unticking import disables both chbTeaVym and chbTeaPre; ticking it again enables chbTeaVym, but
// chbTeaPre only if erase is off.
void TImportStage::chbTeaImpClick()
{
    importClicked(chbTeaImp, chbTeaVym, chbTeaPre);
}

void TImportStage::chbTeaVymClick()
{
    eraseClicked(chbTeaImp, chbTeaVym, chbTeaPre);
}

// False means either that the dialog was cancelled, with nothing imported, or that ImportStage()
// itself returned false.
bool ImportStageData(QWidget *parent)
{
    TImportStage dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return ImportStage(dialog.Choice());
}
