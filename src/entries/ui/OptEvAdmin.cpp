/*
 * Lets the user edit the event-wide options on five tabs and applies them together on OK. The
 * constructor builds the pages, loads one options record into FLoaded and spreads it over the
 * controls; Options() goes the other way, starting from FLoaded so that members without a control
 * come back unchanged. ShowEventAdminOptions runs the dialog and applies the result only when it
 * was accepted. Import layouts are the exception: they are saved by their own button at once,
 * whatever happens to the dialog later. UpdateEnabling derives which controls are usable from the
 * current state of the others.
 */
#include "entries/ui/OptEvAdmin.h"

#include "archive/ArchiveU.h"
#include "archive/ui/ArchiveDefinitionControl.h"
#include "common/SubLan.h"
#include "common/ui/ComPortChoice.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "entries/ClubEdit.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// Builds a titled box of radio buttons and returns the box, while the button group comes back
// through `group`. The id of a button is its index in `items`, and these ids are what the options
// store, so reordering captions changes the meaning of saved values. The box owns the group and
// the buttons.
QGroupBox *radioGroup(QWidget *parent, const QString &title, const QStringList &items,
    QButtonGroup *&group, const char *name)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

void check(QButtonGroup *group, int item)
{
    // A stored value without a button is ignored: in a group of seven ports, 9 checks nothing, and
    // checked() then reports 0 unless another button was checked before.
    if (QAbstractButton *button = group->button(item)) button->setChecked(true);
}

int checked(const QButtonGroup *group)
{
    // checkedId() is -1 when no button is checked; it is taken as the first item, since -1 cast to
    // uint8_t in Options() would be stored as 255.
    return qMax(0, group->checkedId());
}

// Makes a spin edit for whole numbers from `low` to `high`; read it with spinValue.
TMySpinEdit *spin(QWidget *parent, const QString &name, int low, int high)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(name);
    edit->SetDecimal(0);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    return edit;
}

int spinValue(const TMySpinEdit *edit)
{
    // The raw value goes through the control's own CheckValue before anyone uses it, so callers
    // should not read GetValue directly.
    return edit->CheckValue(edit->GetValue());
}

// Amounts are kept as plain text in a line edit; loadControls writes them with ClubAmountText and
// Options() reads them back with ClubAmountOfText.
QLineEdit *amountEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The device behind the checked COM port, shown under the port group; `comCount` items of the
// group are COM1.., the others (another port, LPT1) hide it.
void addDeviceChoice(QGroupBox *box, QButtonGroup *group, const char *name, int comCount)
{
    auto *choice = new TComPortChoice(box);
    choice->setObjectName(QLatin1String(name));
    // Cancel leaves the devices as they were.
    choice->SetDeferred(true);
    box->layout()->addWidget(choice);
    // idToggled also fires when loadControls checks a button in code, so the device matches the
    // loaded port without a click. With `comCount` 5, id 2 shows the device of port 3, while id 5
    // hides the choice.
    QObject::connect(group, &QButtonGroup::idToggled, choice, [choice, comCount](int id, bool on) {
        // A change of port toggles two buttons, the old one off and the new one on; only the new
        // one counts.
        if (!on) return;
        choice->setVisible(id < comCount);
        if (id < comCount) choice->SetPort(id + 1);
    });
}

// Item n stands for port n + 1, the same step that addDeviceChoice makes when it calls SetPort.
QStringList comItems(int count)
{
    QStringList items;
    for (int n = 0; n < count; ++n)
        items << StationPortName(n);
    return items;
}

} // namespace

TFOptEvAdmin::TFOptEvAdmin(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FOptEvAdmin"));
    setWindowTitle(LangText("Nastavení zpracování závodu", "Event administration options"));
    HelpContext = 974;
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    tsGeneral = new QWidget(PageControl1);
    tsFees = new QWidget(PageControl1);
    tsColumns = new QWidget(PageControl1);
    tsImport = new QWidget(PageControl1);
    tsSPORTident = new QWidget(PageControl1);
    PageControl1->addTab(tsGeneral, LangText("Obecné", "General"));
    PageControl1->addTab(tsFees, LangText("Poplatky", "Fees"));
    PageControl1->addTab(tsColumns, LangText("Sloupce", "Columns"));
    PageControl1->addTab(tsImport, QStringLiteral("Import"));
    PageControl1->addTab(tsSPORTident, QStringLiteral("SPORTident"));
    // The pages must all be built before loadControls runs, because it writes to controls on each
    // of them.
    buildGeneral();
    buildFees();
    buildColumns();
    buildImport();
    buildSPORTident();

    auto *buttons = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(LangText("Storno", "Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, [this] {
        // The ports are checked while the device choices are still pending; a failed check leaves
        // the dialog open with nothing applied.
        if (!FormCloseQuery()) return;
        // The device choices were deferred, so this is the point where they take effect. The
        // search goes through the whole dialog, so a choice added on another page is applied too.
        for (TComPortChoice *choice : findChildren<TComPortChoice *>())
            choice->Apply();
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the pages are built: adding the first tab already changes the current
    // page, and UpdateEnabling reads controls that would not exist yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFOptEvAdmin::UpdateEnabling);

    // The loaded record is kept, not just shown, because Options() needs it as its starting point.
    // Loading comes before UpdateEnabling, which decides from the values in the controls.
    FLoaded = LoadEventAdminOptions();
    loadControls(FLoaded);
    UpdateEnabling();
    FormCreate();
}

void TFOptEvAdmin::buildGeneral()
{
    auto *grid = new QGridLayout(tsGeneral);
    grid->addWidget(radioGroup(tsGeneral, LangText("Elektronické ražení", "Electronic punching"),
                        {LangText("Nepoužito", "Not used"), QStringLiteral("SPORTident")},
                        rgElPunch, "rgElPunch"),
        0, 0);
    auto *finish = new QGroupBox(LangText("Cíl", "Finish"), tsGeneral);
    auto *finishLayout = new QGridLayout(finish);
    finishLayout->addWidget(radioGroup(finish, LangText("Tiskárna", "Printer"),
                                {QStringLiteral("Windows"), QStringLiteral("TM-U200"),
                                    QStringLiteral("Citizen"), QStringLiteral("SPORTident")},
                                rgPrinter, "rgPrinter"),
        0, 0);
    // Ids 0 to 4 are the COM ports, 5 is "other" and 6 is LPT1. The count of 5 passed to
    // addDeviceChoice below must match the number of COM ports here, or the device would show for
    // the wrong items.
    QStringList ports = comItems(5);
    ports << QStringLiteral("other") << QStringLiteral("LPT1");
    QGroupBox *printerPorts
        = radioGroup(finish, QStringLiteral("Port"), ports, rgPrinterPort, "rgPrinterPort");
    addDeviceChoice(printerPorts, rgPrinterPort, "PrinterPortDevice", 5);
    finishLayout->addWidget(printerPorts, 0, 1);
    edCom = new QLineEdit(finish);
    edCom->setObjectName(QStringLiteral("edCom"));
    edCom->setMaxLength(10);
    finishLayout->addWidget(edCom, 1, 1);
    chbFQRecalcResult = new QCheckBox(LangText("Při editaci cílové/startovní fronty zpracuj časy",
                                          "Process times if edit finish/start queue"),
        finish);
    finishLayout->addWidget(chbFQRecalcResult, 2, 0, 1, 2);
    grid->addWidget(finish, 0, 1, 2, 1);
    // idClicked reports only clicks by the user; the state after loading is covered by the
    // constructor's own call of UpdateEnabling.
    connect(rgPrinter, &QButtonGroup::idClicked, this, &TFOptEvAdmin::UpdateEnabling);

    auto *drawing = new QGroupBox(LangText("Losování", "Start time drawing"), tsGeneral);
    auto *drawingLayout = new QHBoxLayout(drawing);
    drawingLayout->addWidget(
        new QLabel(LangText("Počet skupin pro losování", "No of groups for drawing"), drawing));
    seNoStartGroups = spin(drawing, QStringLiteral("seNoStartGroups"), 1, 10);
    drawingLayout->addWidget(seNoStartGroups);
    grid->addWidget(drawing, 1, 0);

    auto *results = new QGroupBox(LangText("Výsledky", "Results"), tsGeneral);
    auto *resultsLayout = new QHBoxLayout(results);
    resultsLayout->addWidget(
        new QLabel(LangText("Mezičasů vedle sebe", "Split times besides"), results));
    seSplitTimes = spin(results, QStringLiteral("seSplitTimes"), 5, 50);
    resultsLayout->addWidget(seSplitTimes);
    grid->addWidget(results, 2, 0);

    auto *startNo = new QGroupBox(LangText("Startovní čísla", "Bib numbers"), tsGeneral);
    auto *startNoLayout = new QVBoxLayout(startNo);
    startNoLayout->addWidget(radioGroup(startNo, LangText("Typ", "Type"),
        {LangText("Různé pro etapy", "Different for stages"),
            LangText("Stejné pro všechny etapy", "The same for all stages")},
        rgStartNoType, "rgStartNoType"));
    startNoLayout->addWidget(new QLabel(LangText("Délka start. čísla", "Bib No. length"), startNo));
    seStartNoLength = spin(startNo, QStringLiteral("seStartNoLength"), 1, 8);
    startNoLayout->addWidget(seStartNoLength);
    grid->addWidget(startNo, 2, 1);
}

void TFOptEvAdmin::buildFees()
{
    auto *grid = new QGridLayout(tsFees);
    auto *fees = new QGroupBox(LangText("Poplatky", "Fees"), tsFees);
    auto *feesLayout = new QGridLayout(fees);
    feesLayout->addWidget(new QLabel(LangText("Počet poplatků", "Number of fees"), fees), 0, 0);
    // The count only says how many fees are in use. Ten rows are built in any case, and
    // UpdateEnabling greys out those above the count, so lowering it does not lose the names and
    // amounts below.
    seFeesNo = spin(fees, QStringLiteral("seFeesNo"), 0, 10);
    feesLayout->addWidget(seFeesNo, 0, 1);
    for (int i = 0; i < 10; ++i) {
        feesLayout->addWidget(
            new QLabel(LangText("Poplatek", "Fee") + QStringLiteral(" %1").arg(i + 1), fees), i + 1,
            0);
        // The arrays count from 0 but the object names and captions from 1: index 0 is edFee1 and
        // sits in grid row 1, as row 0 holds the count.
        edFee[size_t(i)] = amountEdit(fees, QStringLiteral("edFee%1").arg(i + 1));
        edFee[size_t(i)]->setMaxLength(20);
        seFee[size_t(i)] = amountEdit(fees, QStringLiteral("seFee%1").arg(i + 1));
        feesLayout->addWidget(edFee[size_t(i)], i + 1, 1);
        feesLayout->addWidget(seFee[size_t(i)], i + 1, 2);
    }
    // Follows the text, so the rows are enabled or greyed while the count is being typed. Setting
    // the count in loadControls can trigger it as well, which is another reason why the other
    // pages must exist by then.
    connect(seFeesNo, &QLineEdit::textChanged, this, &TFOptEvAdmin::UpdateEnabling);
    grid->addWidget(fees, 0, 0, 2, 1);

    auto *entry = new QGroupBox(LangText("Vklady", "Entry fees"), tsFees);
    auto *entryLayout = new QGridLayout(entry);
    // The class table has to stay the third item, because UpdateEnabling tests for id 2 to switch
    // off the four amounts.
    entryLayout->addWidget(radioGroup(entry, LangText("Typ časové přihlášky", "Time entry type"),
                               {LangText("Procent normální", "Per cent of normal"),
                                   LangText("Přidaná částka", "Additional amount"),
                                   LangText("Dle kategorie", "Class table")},
                               rgTimeFee, "rgTimeFee"),
        0, 0, 1, 2);
    const QStringList entryCaptions = {LangText("Brzká", "Early"), LangText("Normální", "Normal"),
        LangText("Pozdní", "Late"), LangText("Na místě", "In place")};
    // The order early, normal, late, in place is shared with the captions above, the array in
    // loadControls and the fixed indexes in Options(); all four must change together.
    const char *entryNames[4] = {"seEarlyEntry", "seNormalEntry", "seLateEntry", "seInPlaceEntry"};
    for (int i = 0; i < 4; ++i) {
        entryLayout->addWidget(new QLabel(entryCaptions.at(i), entry), i + 1, 0);
        seEntry[size_t(i)] = amountEdit(entry, QLatin1String(entryNames[i]));
        entryLayout->addWidget(seEntry[size_t(i)], i + 1, 1);
    }
    // The box is kept in a member so that UpdateEnabling can grey out the whole group when the
    // event has a single stage.
    gbEntryStage = radioGroup(entry, LangText("Víceetapové", "Multistage"),
        {LangText("Celkem", "Total"), LangText("Etapa", "Stage"),
            LangText("Každá etapa", "Every stage"), LangText("Tabulka kategorií", "Class table")},
        rgEntryStage, "rgEntryStage");
    entryLayout->addWidget(gbEntryStage, 5, 0, 1, 2);
    connect(rgTimeFee, &QButtonGroup::idClicked, this, &TFOptEvAdmin::UpdateEnabling);
    grid->addWidget(entry, 0, 1);

    auto *cards = new QGroupBox(LangText("Průkazy", "Cards"), tsFees);
    auto *cardsLayout = new QVBoxLayout(cards);
    cardsLayout->addWidget(radioGroup(cards, LangText("Půjčovné průkazů", "Card rent"),
        {LangText("Jedna částka", "One amount"), LangText("Částka pro kategorii", "Class Amount")},
        rgCardClass, "rgCardClass"));
    gbCardStage = radioGroup(cards, LangText("Etapy", "Stages"),
        {LangText("Částka celkem", "Total amount"), LangText("Částka za etapu", "Stage amount")},
        rgCardStage, "rgCardStage");
    cardsLayout->addWidget(gbCardStage);
    seCardFee = amountEdit(cards, QStringLiteral("seCardFee"));
    cardsLayout->addWidget(seCardFee);
    connect(rgCardClass, &QButtonGroup::idClicked, this, &TFOptEvAdmin::UpdateEnabling);
    grid->addWidget(cards, 1, 1);
}

// Builds one check box per optional grid column. `bit` is the column's place in VisibleColumns
// counted from 1, and `group` is the index into `titles`. Each box is also entered in ColumnBoxes
// with its bit, which is the list that loadControls and Options() work through, so a new column
// needs only a new row in the table.
void TFOptEvAdmin::buildColumns()
{
    struct Box
    {
        int bit;
        const char *name;
        QString caption;
        int group;
    };
    const QList<Box> boxes = {
        {4, "chbNatCode", LangText("Reg.číslo", "National code"), 0},
        {6, "chbLic", QStringLiteral("Licence"), 0},
        {7, "chbChip", LangText("e-průkaz", "e-card"), 0},
        {8, "chbChL", LangText("Půjčení e-průkazu", "Rent e-card"), 0},
        {19, "chbMiS", LangText("Mimo soutěž", "Without order"), 0},
        {21, "chbFee", LangText("Přihláška", "Entry"), 0},
        {27, "chbChUse", LangText("Pořadí použití průkazu", "Usage card number"), 0},
        {10, "chbStC", LangText("Startovní číslo", "Start number"), 1},
        {11, "chbStP", LangText("Startovní pořadí", "Start order"), 1},
        {16, "chbNas", LangText("Nasazení", "Start set"), 1},
        {17, "chbNas2", LangText("Nasazení 2", "Start set2"), 1},
        {18, "chbSku", LangText("Startovní skupina", "Start group"), 1},
        {20, "chbVar", LangText("Varianta", "Variant"), 1},
        {12, "chbRan", QStringLiteral("Ranking"), 2},
        {13, "chbRaK", LangText("Rankingové body", "Ranking points"), 2},
        {14, "chbRaR", LangText("Požadavek rank.kat.", "Ranking class req."), 2},
        {15, "chbDiv", LangText("Divoká karta", "Wild card"), 2},
        {25, "chbIOF", QStringLiteral("WRE id"), 3},
        {26, "chbUser", LangText("Uživatelské", "User"), 3},
    };
    auto *layout = new QHBoxLayout(tsColumns);
    const QStringList titles = {LangText("Přihlášky", "Entries"), LangText("Losování", "Drawing"),
        QStringLiteral("Ranking"), QString()};
    QList<QVBoxLayout *> groups;
    for (const QString &title : titles) {
        auto *group = new QGroupBox(title, tsColumns);
        groups << new QVBoxLayout(group);
        layout->addWidget(group);
    }
    for (const Box &b : boxes) {
        auto *box = new QCheckBox(b.caption, tsColumns);
        box->setObjectName(QLatin1String(b.name));
        // Kept as loaded, as the grid has no such column to show.
        if (b.bit == 17) box->setVisible(false);
        // Adding the box to the layout also makes the group box its parent, in place of the page.
        groups.at(b.group)->addWidget(box);
        ColumnBoxes.append({b.bit, box});
    }
}

// Builds the column positions of a text import, the saved layouts, the presets and the archive
// definition. The captions are shown in table order, but the edits are stored by field number.
void TFOptEvAdmin::buildImport()
{
    auto *layout = new QGridLayout(tsImport);
    const QList<QPair<TImportColumn, QString>> fields = {
        {icClass, LangText("Kategorie", "Class")},
        {icName, LangText("Jméno", "Name")},
        {icClub, LangText("Oddíl/zkratka", "Club/short name")},
        {icRegistration, LangText("Reg.číslo", "Reg.code")},
        {icLicence, QStringLiteral("Licence")},
        {icStartTime, LangText("Start. čas", "Start time")},
        {icStartSequence, LangText("Start pořadí", "Start sequence")},
        {icStartNumber, LangText("Start číslo", "Start number")},
        {icResult, LangText("Výsledek", "Result")},
        {icECard, LangText("El.průkaz", "El.card")},
        {icRanking, LangText("Pořadí rankingu", "Ranking No.")},
        {icRankingPoints, LangText("Rank. koeficient", "Rank. coefficient")},
        {icWreId, QStringLiteral("WRE id")},
        {icCountry, LangText("Země", "Country")},
    };
    int row = 0;
    for (const auto &[field, caption] : fields) {
        layout->addWidget(new QLabel(caption, tsImport), row, 0);
        // Field numbers start at 1, hence the - 1. setColumns and columns() run through fields 1
        // to 14 without a test, so each of them must get its two edits in this loop.
        seBegin[size_t(field - 1)]
            = spin(tsImport, QStringLiteral("seB%1").arg(int(field)), 0, 255);
        seEnd[size_t(field - 1)] = spin(tsImport, QStringLiteral("seE%1").arg(int(field)), 0, 255);
        layout->addWidget(seBegin[size_t(field - 1)], row, 1);
        layout->addWidget(seEnd[size_t(field - 1)], row++, 2);
    }
    cbImport = new QComboBox(tsImport);
    cbImport->setObjectName(QStringLiteral("cbImport"));
    cbImport->setEditable(true);
    cbImport->lineEdit()->setMaxLength(15);
    cbImport->addItems(ImportLayoutNames());
    layout->addWidget(cbImport, 0, 3);
    // Enter pressed in a column's edit must not save the layout over its file, nor a preset
    // overwrite the typed columns.
    btSave = NamedPlainButton(tsImport, "btSave", LangText("Uložit", "Save"));
    layout->addWidget(btSave, 1, 3);
    // textActivated comes only from a choice by the user. The setCurrentText calls in loadControls
    // and btSaveClick therefore do not load a layout over the columns on show.
    connect(cbImport, &QComboBox::textActivated, this, &TFOptEvAdmin::cbImportChange);
    connect(btSave, &QPushButton::clicked, this, &TFOptEvAdmin::btSaveClick);

    auto *czech = new QGroupBox(LangText("ČSOB", "Czech O-fed."), tsImport);
    auto *czechLayout = new QVBoxLayout(czech);
    const QList<QPair<TImportPreset, QPair<const char *, QString>>> presets = {
        {ipRegistration, {"btReg", LangText("Registrace", "Registration")}},
        {ipEntry, {"btEntryCSOB", LangText("e-přihláška", "e-entry")}},
        {ipRanking, {"btRank", QStringLiteral("Ranking")}},
        {ipResults, {"btResults", LangText("Výsledky", "Results")}},
        {ipOE2000, {"btOE2000", QStringLiteral("OE2000")}},
        {ipFull, {"btUniversal", LangText("Kompletní", "Full")}},
    };
    int presetRow = 2;
    for (const auto &[preset, button] : presets) {
        QPushButton *b = NamedPlainButton(tsImport, button.first, button.second);
        // Relies on the order of the TImportPreset values: those up to ipResults go into the
        // federation box, the later ones straight onto the page.
        if (preset <= ipResults)
            czechLayout->addWidget(b);
        else
            layout->addWidget(b, presetRow++ + 1, 3);
        connect(b, &QPushButton::clicked, this, [this, preset] { PresetClick(preset); });
    }
    layout->addWidget(czech, 2, 3);
    ArchiveDefinitionControl1 = new TArchiveDefinitionControl(tsImport);
    ArchiveDefinitionControl1->setObjectName(QStringLiteral("ArchiveDefinitionControl1"));
    // By now `row` is the number of field rows, so the control spans the full height of the table.
    layout->addWidget(ArchiveDefinitionControl1, 0, 4, row, 1);
}

// Builds the settings of two readout stations and of what is done with a card that was read.
void TFOptEvAdmin::buildSPORTident()
{
    auto *grid = new QGridLayout(tsSPORTident);
    for (int n = 1; n <= 2; ++n) {
        // References to the members of station n let one loop build both stations; radioGroup
        // fills the member through them.
        QButtonGroup *&port = n == 1 ? rgPort1 : rgPort2;
        QButtonGroup *&baud = n == 1 ? rgBaudrate1 : rgBaudRate2;
        QGroupBox *ports = radioGroup(tsSPORTident,
            LangText("Připojení snímače", "Readout station") + QStringLiteral(" %1").arg(n),
            comItems(8), port, n == 1 ? "rgPort1" : "rgPort2");
        // The group has COM ports only, 8 of 8, so its device choice stays visible for each item.
        addDeviceChoice(ports, port, n == 1 ? "Port1Device" : "Port2Device", 8);
        grid->addWidget(ports, 0, n - 1);
        grid->addWidget(radioGroup(tsSPORTident, QStringLiteral("Baud rate"),
                            {QStringLiteral("4800"), QStringLiteral("38400 (BSF7/8)")}, baud,
                            n == 1 ? "rgBaudrate1" : "rgBaudRate2"),
            1, n - 1);
    }
    auto *backup = new QHBoxLayout;
    backup->addWidget(
        new QLabel(LangText("Disk pro zálohu SI logu", "Disk for SI log backup"), tsSPORTident));
    edBackupDisk = new QLineEdit(tsSPORTident);
    edBackupDisk->setObjectName(QStringLiteral("edBackupDisk"));
    edBackupDisk->setMaxLength(1);
    backup->addWidget(edBackupDisk);
    grid->addLayout(backup, 2, 0);

    auto *read
        = new QGroupBox(LangText("Číst časy z průkazu", "Read times from card"), tsSPORTident);
    auto *readLayout = new QVBoxLayout(read);
    chbReadStart = new QCheckBox(LangText("Číst čas startu", "Read start time"), read);
    chbReadFinish = new QCheckBox(LangText("Číst čas cíle", "Read finish time"), read);
    readLayout->addWidget(chbReadStart);
    readLayout->addWidget(chbReadFinish);
    grid->addWidget(read, 0, 2);
    // Reading the start from the card switches off the start checks beside it, see UpdateEnabling.
    connect(chbReadStart, &QCheckBox::clicked, this, &TFOptEvAdmin::UpdateEnabling);

    auto *checkBox = new QGroupBox(
        LangText("Kontrola vyběhnutí závodníka", "Check start of competitor"), tsSPORTident);
    auto *checkLayout = new QGridLayout(checkBox);
    chbCheckCheck = new QCheckBox(LangText("Čas kontroly průkazu", "Check time "), checkBox);
    chbCheckStart = new QCheckBox(LangText("Čas startu", "Start time"), checkBox);
    seCheckTime = spin(checkBox, QStringLiteral("seCheckTime"), 0, 20);
    seStartTime = spin(checkBox, QStringLiteral("seStartTime"), 0, 20);
    checkLayout->addWidget(chbCheckCheck, 0, 0);
    checkLayout->addWidget(seCheckTime, 0, 1);
    checkLayout->addWidget(chbCheckStart, 1, 0);
    checkLayout->addWidget(seStartTime, 1, 1);
    checkLayout->addWidget(
        new QLabel(LangText("Minut před startem", "Minuts before start"), checkBox), 2, 0, 1, 2);
    grid->addWidget(checkBox, 1, 2);

    // The position of an item is the value saved as ECardAction, so new actions belong at the end.
    grid->addWidget(
        radioGroup(tsSPORTident,
            LangText("Akce v cílové frontě při načtení e-průkazu",
                "Action in finish queue after e-card reading"),
            {LangText("Přidat závodníka na konec cílové fronty s cílovým časem",
                 "Add competitor at the end of the finish queue with finish time"),
                LangText("Přidat závodníka na první volné místo ve frontě bez cílového času",
                    "Add competitor at the first empty place in the finish queue without finish "
                    "time"),
                LangText("Jen načíst ražení z průkazu", "Read only punching from e-card")},
            rgReadECard, "rgReadECard"),
        3, 0, 1, 3);
    auto *timeout = new QHBoxLayout;
    timeout->addWidget(new QLabel(QStringLiteral("Timeout"), tsSPORTident));
    // Seconds with one decimal on the screen, but whole tenths of a second in the options.
    seTimeOut = amountEdit(tsSPORTident, QStringLiteral("seTimeOut"));
    timeout->addWidget(seTimeOut);
    timeout->addWidget(new QLabel(QStringLiteral("s"), tsSPORTident));
    grid->addLayout(timeout, 2, 1);
    auto *lbVersions
        = new QLabel(FormatS(LangText("Podporovány jsou verze SI kontrol %s a verze SI průkazů %s",
                                 "SI stations version %s and SI cards version %s are supported"),
                         {QStringLiteral("3,4,6,7,8"), QStringLiteral("5,6,6*,7,8,9,pCard")}),
            tsSPORTident);
    lbVersions->setObjectName(QStringLiteral("lbVersions"));
    grid->addWidget(lbVersions, 4, 0, 1, 3);
}

// Shows a set of import columns; the set counts from 1, the edits from 0.
void TFOptEvAdmin::setColumns(const TImportColumns &columns)
{
    for (int i = 1; i <= 14; ++i) {
        seBegin[size_t(i - 1)]->SetValue(columns[i].Begin);
        seEnd[size_t(i - 1)]->SetValue(columns[i].End);
    }
}

TImportColumns TFOptEvAdmin::columns() const
{
    TImportColumns result;
    for (int i = 1; i <= 14; ++i) {
        // The value is bounded before it is narrowed to a byte, as a cast alone would wrap: 300
        // would turn into 44.
        result[i].Begin = uint8_t(qBound(0, spinValue(seBegin[size_t(i - 1)]), 255));
        result[i].End = uint8_t(qBound(0, spinValue(seEnd[size_t(i - 1)]), 255));
    }
    return result;
}

// Spreads the record over the controls. It must stay the mirror of Options(): a member written
// here but not read there would show edits that are never saved.
void TFOptEvAdmin::loadControls(const TEventAdminOptions &o)
{
    check(rgElPunch, o.ElectronicPunching);
    check(rgPrinter, o.TicketPrinter);
    check(rgPrinterPort, o.TicketPrinterPort);
    edCom->setText(o.TicketPortName);
    chbFQRecalcResult->setChecked(o.QueueRecalc);
    seNoStartGroups->SetValue(o.StartGroupCount);
    seSplitTimes->SetValue(o.SplitColumns);
    check(rgStartNoType, o.StartNoType);
    seStartNoLength->SetValue(o.StartNoLength);
    seFeesNo->SetValue(o.FeeCount);
    for (int i = 1; i <= 10; ++i) {
        edFee[size_t(i - 1)]->setText(o.FeeNames[i]);
        seFee[size_t(i - 1)]->setText(ClubAmountText(o.FeeAmounts[i], 0));
    }
    check(rgTimeFee, o.TimeFeeMode);
    const double entries[4] = {o.EarlyEntry, o.NormalEntry, o.LateEntry, o.InPlaceEntry};
    for (int i = 0; i < 4; ++i)
        seEntry[size_t(i)]->setText(ClubAmountText(entries[i], 0));
    check(rgEntryStage, o.EntryFeeStages);
    check(rgCardClass, o.CardFeeMode);
    check(rgCardStage, o.CardFeeStages);
    seCardFee->setText(ClubAmountText(o.CardRentFee, 0));
    for (const auto &[bit, box] : ColumnBoxes)
        box->setChecked((uint32_t(o.VisibleColumns) >> (bit - 1)) & 1u);
    setColumns(o.ImportColumns);
    cbImport->setCurrentText(o.ImportFormatName);
    check(rgPort1, o.StationPortItem1);
    check(rgPort2, o.StationPortItem2);
    check(rgBaudrate1, o.StationBaud1);
    check(rgBaudRate2, o.StationBaud2);
    edBackupDisk->setText(o.BackupDrive);
    chbReadStart->setChecked(o.ReadStartTime);
    chbReadFinish->setChecked(o.ReadFinishTime);
    chbCheckCheck->setChecked(o.CheckCheckTime);
    chbCheckStart->setChecked(o.CheckStartTime);
    seCheckTime->SetValue(o.CheckMinutes);
    seStartTime->SetValue(o.StartMinutes);
    check(rgReadECard, o.ECardAction);
    // 25 tenths are shown as 2.5.
    seTimeOut->setText(QString::number(o.TimeOutTenths / 10.0, 'f', 1));
}

// Collects the record from the controls without changing anything, so it can be called repeatedly:
// FormCloseQuery calls it for the port check and ShowEventAdminOptions for the final result.
TEventAdminOptions TFOptEvAdmin::Options() const
{
    TEventAdminOptions o = FLoaded;
    o.ElectronicPunching = uint8_t(checked(rgElPunch));
    o.TicketPrinter = uint8_t(checked(rgPrinter));
    o.TicketPrinterPort = uint8_t(checked(rgPrinterPort));
    o.TicketPortName = edCom->text();
    for (const TComPortChoice *choice : findChildren<TComPortChoice *>())
        o.ChosenDevices.insert(choice->Chosen());
    o.QueueRecalc = chbFQRecalcResult->isChecked();
    o.StartGroupCount = spinValue(seNoStartGroups);
    o.SplitColumns = spinValue(seSplitTimes);
    o.StartNoType = checked(rgStartNoType);
    o.StartNoLength = spinValue(seStartNoLength);
    o.FeeCount = spinValue(seFeesNo);
    for (int i = 1; i <= 10; ++i) {
        o.FeeNames[i] = edFee[size_t(i - 1)]->text();
        // Rounded to two decimals: 12.347 becomes 1235 hundredths and then 12.35.
        o.FeeAmounts[i] = std::round(ClubAmountOfText(seFee[size_t(i - 1)]->text()) * 100) / 100;
    }
    o.TimeFeeMode = uint8_t(checked(rgTimeFee));
    o.EarlyEntry = ClubAmountOfText(seEntry[0]->text());
    o.NormalEntry = ClubAmountOfText(seEntry[1]->text());
    o.LateEntry = ClubAmountOfText(seEntry[2]->text());
    o.InPlaceEntry = ClubAmountOfText(seEntry[3]->text());
    o.EntryFeeStages = uint8_t(checked(rgEntryStage));
    o.CardFeeMode = uint8_t(checked(rgCardClass));
    o.CardFeeStages = uint8_t(checked(rgCardStage));
    o.CardRentFee = qBound(0.0, ClubAmountOfText(seCardFee->text()), 10000.0);
    // Starts from the loaded bits, so columns that have no box here, such as bit 5 or 9, keep
    // their state. Only the bits listed in ColumnBoxes are set or cleared; clearing bit 10 removes
    // the mask 1 << 9 = 512.
    uint32_t bits = uint32_t(FLoaded.VisibleColumns);
    for (const auto &[bit, box] : ColumnBoxes) {
        if (box->isChecked())
            bits |= 1u << (bit - 1);
        else
            bits &= ~(1u << (bit - 1));
    }
    o.VisibleColumns = int32_t(bits);
    o.ImportColumns = columns();
    o.ImportFormatName = cbImport->currentText();
    o.StationPortItem1 = checked(rgPort1);
    o.StationPortItem2 = checked(rgPort2);
    o.StationBaud1 = uint8_t(checked(rgBaudrate1));
    o.StationBaud2 = uint8_t(checked(rgBaudRate2));
    o.BackupDrive = edBackupDisk->text();
    o.ReadStartTime = chbReadStart->isChecked();
    o.ReadFinishTime = chbReadFinish->isChecked();
    o.CheckCheckTime = chbCheckCheck->isChecked();
    o.CheckStartTime = chbCheckStart->isChecked();
    o.CheckMinutes = spinValue(seCheckTime);
    o.StartMinutes = spinValue(seStartTime);
    o.ECardAction = uint8_t(checked(rgReadECard));
    // Converts seconds to tenths and holds them between 1 and 70, that is 0.1 to 7 seconds: 2.5
    // gives 25, 9 gives 90 and is cut to 70, and 0 becomes 1. lround keeps a product just below a
    // whole number from losing a tenth.
    o.TimeOutTenths = qBound(1, int(std::lround(ClubAmountOfText(seTimeOut->text()) * 10)), 70);
    return o;
}

// Works everything out afresh from the controls, so it may be called after any change and in any
// order. It only enables, disables and shows; disabled controls keep their values, and Options()
// still saves them.
void TFOptEvAdmin::UpdateEnabling()
{
    const bool readStart = chbReadStart->isChecked();
    for (QWidget *w :
        std::initializer_list<QWidget *> {chbCheckCheck, chbCheckStart, seCheckTime, seStartTime})
        w->setEnabled(!readStart);
    // Id 2 is the class table, where the amounts come from the classes and the four common ones do
    // not apply.
    const bool classTable = checked(rgTimeFee) == 2;
    for (QLineEdit *edit : seEntry)
        edit->setEnabled(!classTable);
    const bool stages = EventSettingsBuf.StageCount > 1;
    gbEntryStage->setEnabled(stages);
    gbCardStage->setEnabled(stages);
    // The single amount is used only with the first item, "One amount"; otherwise the classes
    // carry the amount.
    seCardFee->setEnabled(checked(rgCardClass) == 0);
    // The import page has no OK, and its other button is labelled Close but still rejects the
    // dialog. Changes made on the other pages are applied only by going back to one of them and
    // pressing OK.
    const bool import = PageControl1->currentWidget() == tsImport;
    btOK->setVisible(!import);
    btCancel->setText(import ? LangText("Zavřít", "Close") : LangText("Storno", "Cancel"));
    const int fees = spinValue(seFeesNo);
    for (int i = 0; i < 10; ++i) {
        // With a count of 3, the rows with index 0 to 2 are open and the remaining seven are
        // greyed.
        edFee[size_t(i)]->setEnabled(i < fees);
        seFee[size_t(i)]->setEnabled(i < fees);
    }
    // A port is chosen only for printers driven directly; with the Windows printer the whole group
    // is greyed.
    const bool printerPort = checked(rgPrinter) != PrinterWindows;
    for (QAbstractButton *b : rgPrinterPort->buttons())
        b->setEnabled(printerPort);
}

// Selects the page a caller asks for; a number without a case here opens the general page.
void TFOptEvAdmin::OpenPage(int page)
{
    switch (page) {
    case EvAdminPageImport:
        PageControl1->setCurrentWidget(tsImport);
        break;
    case EvAdminPageSPORTident:
        PageControl1->setCurrentWidget(tsSPORTident);
        break;
    case EvAdminPageColumns:
        PageControl1->setCurrentWidget(tsColumns);
        break;
    default:
        PageControl1->setCurrentWidget(tsGeneral);
        break;
    }
    // Called explicitly, because no change signal comes when the requested page is already the
    // current one.
    UpdateEnabling();
}

// True lets the dialog close. Only OK asks this; Cancel rejects directly, so a conflict of ports
// cannot keep the user in the dialog.
bool TFOptEvAdmin::FormCloseQuery()
{
    return CheckEventAdminPorts(Options());
}

void TFOptEvAdmin::cbImportChange()
{
    // Starts from the columns on show and puts them back only after a successful load, so a name
    // without a usable layout leaves the typed columns alone.
    TImportColumns loaded = columns();
    if (LoadImportLayout(cbImport->currentText(), loaded)) setColumns(loaded);
}

// Saves the columns under the name that ImportLayoutName makes of the typed text. The list and the
// edit then take that same name, so a later choice finds the layout again. When saving fails, the
// list stays unchanged.
void TFOptEvAdmin::btSaveClick()
{
    const QString name = ImportLayoutName(cbImport->currentText());
    if (!SaveImportLayout(name, columns())) return;
    // Saving over a known layout must not list its name twice.
    if (cbImport->findText(name) < 0) cbImport->addItem(name);
    cbImport->setCurrentText(name);
}

void TFOptEvAdmin::PresetClick(TImportPreset preset)
{
    // The preset is applied on top of the current columns, so a field that it does not touch keeps
    // the typed position.
    TImportColumns current = columns();
    ApplyImportPreset(preset, current);
    setColumns(current);
}

// Runs the dialog modally on the given page and returns true only when the options were accepted
// and applied.
bool ShowEventAdminOptions(int page, TArchiveType archiveType)
{
    TFOptEvAdmin dialog(DialogParent());
    dialog.OpenPage(page);
    dialog.ArchiveDefinitionControl1->Initialize();
    if (archiveType != atPerson)
        if (QAbstractButton *type
            = dialog.ArchiveDefinitionControl1->rgArchiveType->button(int(archiveType)))
            type->click();
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog is a local object and still holds its controls after exec, so the values can be
    // read here.
    ApplyEventAdminOptions(dialog.Options());
    return true;
}

// Hands the archive code a callback that opens this dialog, so that code can reach the options
// without depending on the dialog's class. The callback captures nothing and therefore has no
// lifetime to look after.
void InstallArchiveOptionsHook()
{
    SetArchiveOptionsHook(
        [](int page, TArchiveType type) { return ShowEventAdminOptions(page, type); });
}
