/*
 * Runs the modal window where competitors and teams of the current stage are entered, drawn and
 * registered. The upper tabs choose the working page, and each page change resets the filter, sort
 * order and columns before the grids are refilled. The lower tabs choose singles or teams;
 * FTeamPage mirrors that choice and steers the commands. Drawing commands on singles first commit
 * the open cell edit, then take the run keys in listed order, change the records and refill or
 * repaint the grid. Records pass through shared buffers such as ClassBuf and RunBuf, so a buffer
 * is valid only until the next read of its kind.
 */
#include "entries/ui/EZavodni.h"

#include "archive/ArchiveU.h"
#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Pickers.h"
#include "common/ProgramIni.h"
#include "common/SaveCommand.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "common/ui/MySpin.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "entries/EZavodni.h"
#include "entries/FinalsAssign.h"
#include "entries/Protocol.h"
#include "entries/StartDraw.h"
#include "entries/VariantDraw.h"
#include "entries/ui/OptEvAdmin.h"
#include "entries/ui/SelectClassAssign.h"
#include "entries/ui/ZavEtap.h"
#include "entries/ui/ZavGrid.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The captions of the sort orders and filter kinds, kept so that a page change can set the
// combo boxes to them.
QStringList SortCaptions;
QStringList FilterCaptions;

// The positions matter: a caption's index becomes FSortOrder or FFilterKind, and the latter is
// compared with FilterAll, FilterClass, FilterClassGroup and FilterClub. Reordering a list without
// those constants would make a caption select another filter.
void loadCaptions()
{
    SortCaptions = {LangText("Číslo záv.", "Id comp."), LangText("Kateg.+start", "Class+start"),
        LangText("Oddíl", "Club"), LangText("Jméno", "Name"), LangText("Reg.číslo", "Nat.code"),
        LangText("e-průkaz", "e-card"), LangText("Kateg.+ranking", "Class+ranking"),
        LangText("Kateg.+licence", "Class+licence")};
    FilterCaptions = {LangText("Vše", "All"), LangText("Kategorie", "Class"),
        LangText("Skupina kat.", "Group of cl."), LangText("Oddíl", "Club")};
}

int captionIndex(const QStringList &captions, const QString &text)
{
    // An unknown text gives -1 from indexOf and so falls back to 0, the first caption.
    return std::max(0, int(captions.indexOf(text)));
}

void setComboText(QComboBox *combo, const QString &text)
{
    // A text that is not in the list leaves the selection alone. setCurrentIndex does not emit
    // activated, so the caller has to refresh the grids itself.
    const int index = combo->findText(text);
    if (index >= 0) combo->setCurrentIndex(index);
}

bool isRelayStage()
{
    // The stage is checked first because it is the index into TeamStage.
    return IsValidStage(CurrentStage) && EventSettingsBuf.TeamStage[CurrentStage] != 0;
}

TMySpinEdit *spin(QWidget *parent, const char *name, int decimal, int minValue, int maxValue)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDecimal(decimal);
    // With two decimals the box works in hundredths: 12.34 on screen is the integer 1234 from
    // GetValue. Whoever reads or sets such a box must convert, as the class draw settings do.
    edit->SetDevider(decimal == 2 ? 100 : 1);
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    return edit;
}

} // namespace

TfEditZavodnik::TfEditZavodnik(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("Competitors"));
    HelpContext = 501;
    RememberPosition = true;
    // Registers this window as the place where the club fee summary is shown; the destructor
    // withdraws it.
    SetClubFeeSummaryUi(this);
    loadCaptions();
    buildControls();

    cbSort->addItems(SortCaptions);
    cbFilter->addItems(FilterCaptions);
    cbSort->setCurrentIndex(0);
    cbFilter->setCurrentIndex(0);

    LoadClubCombo();
    LoadClassCombo();
    LoadGroupCombo();
    edDB->setText(TrknConfig.PersonArchiveFile);
    const QList<QRadioButton *> entries = rgEntries->findChildren<QRadioButton *>();
    // DefaultEntryType counts from 1 and the buttons from 0, so type 1 checks Early. A type
    // outside the list, such as 0, checks none.
    const int entry = EventSettingsBuf.DefaultEntryType - 1;
    if (entry >= 0 && entry < entries.size()) entries.at(entry)->setChecked(true);
    QStringList items;
    FillDrawPositionList(items);
    cbVacants->addItems(items);
    items.clear();
    FillDrawMethodList(items);
    cbDrawType->addItems(items);
    ShowClassDrawSettings();

    // The grids: the singles always, the teams with their legs in a relay stage.
    FRelayStage = isRelayStage();
    auto *singleLayout = new QVBoxLayout(tsSingle);
    singleLayout->setContentsMargins(2, 2, 2, 2);
    Single = new TJednGrid(this, tsSingle);
    singleLayout->addWidget(Single);
    auto *relayLayout = new QVBoxLayout(tsRelay);
    relayLayout->setContentsMargins(2, 5, 2, 2);
    if (FRelayStage) {
        // The legs grid has to exist first, because the teams grid is given a pointer to it.
        Legs = new TUsekyGrid(this, tsRelay);
        Teams = new TTeamGrid(this, Legs, tsRelay);
        Teams->setFixedHeight(140);
        relayLayout->addWidget(Teams);
        relayLayout->addWidget(Legs, 1);
    }
    // Outside a relay stage the second tab is disabled and neither the teams nor the legs grid is
    // created, which is why the handlers test these pointers before use.
    PageControl2->setTabEnabled(1, FRelayStage);
    setWindowTitle(LangText("Závodníci", "Competitors"));

    chbSI->setEnabled(EventSettingsBuf.ElectronicPunching != 0);
    // Reading cards needs both electronic punching in the event and a station object; if either is
    // missing, the check box stays disabled. The callbacks hold this window's pointer, and done()
    // drops the station before the window goes.
    FStation = CreateCardStation();
    if (FStation) {
        FStation->OnCardDetected = [this] { CardDetected(); };
        FStation->OnCardRead = [this](int32_t cardNo) { CardRead(cardNo); };
    } else {
        chbSI->setEnabled(false);
    }
    SetReaderActive(false);

    // Set by hand because the tab signals are not connected yet, so PageControl2Change does not
    // run for this first choice.
    FTeamPage = FRelayStage;
    PageControl2->setCurrentWidget(FTeamPage ? tsRelay : tsSingle);
    if (FTeamPage)
        Legs->setFocus();
    else
        Single->setFocus();
    PageControl1->setCurrentIndex(0);
    UpdatePageControls();

    // The activated signal comes only from a choice by the user. When code moves a combo box these
    // handlers stay silent, so PageControl1Change calls the sort and filter handlers itself.
    connect(cbSort, &QComboBox::activated, this, &TfEditZavodnik::cbSortChange);
    connect(cbFilter, &QComboBox::activated, this, &TfEditZavodnik::cbFilterChange);
    connect(cbClass, &QComboBox::activated, this, &TfEditZavodnik::cbClassChange);
    connect(cbGroup, &QComboBox::activated, this, &TfEditZavodnik::RefreshGrids);
    connect(cbClub, &QComboBox::activated, this, &TfEditZavodnik::RefreshGrids);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfEditZavodnik::PageControl1Change);
    connect(PageControl2, &QTabWidget::currentChanged, this, &TfEditZavodnik::PageControl2Change);
    connect(btAdd, &QPushButton::clicked, this, &TfEditZavodnik::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &TfEditZavodnik::btDeleteClick);
    connect(btFind, &QPushButton::clicked, this, &TfEditZavodnik::btFindClick);
    connect(btFindNext, &QPushButton::clicked, this, &TfEditZavodnik::btFindNextClick);
    connect(btCompId, &QPushButton::clicked, this, &TfEditZavodnik::btCompIdClick);
    connect(btVakant, &QPushButton::clicked, this, &TfEditZavodnik::btVakantClick);
    connect(btDalsiVakant, &QPushButton::clicked, this, &TfEditZavodnik::btDalsiVakantClick);
    connect(btOdhlasit, &QPushButton::clicked, this, &TfEditZavodnik::btOdhlasitClick);
    connect(btDohlasit, &QPushButton::clicked, this, &TfEditZavodnik::btDohlasitClick);
    connect(chbSI, &QCheckBox::clicked, this, &TfEditZavodnik::chbSIClick);
    connect(sbSave, &QToolButton::clicked, this, &TfEditZavodnik::sbSaveClick);
    // Refreshing takes the same path as a page change, so it also puts the filter and sort order
    // back to the page's defaults.
    connect(sbRefresh, &QToolButton::clicked, this, &TfEditZavodnik::PageControl1Change);
    // Unlike activated, textChanged also fires when code sets a value; FClassShown keeps such
    // changes from being saved.
    for (TMySpinEdit *edit : {seFirstStart, seInterval, seFirstNo, seVacants})
        connect(edit, &QLineEdit::textChanged, this, &TfEditZavodnik::SaveClassDrawSettings);
    connect(cbVacants, &QComboBox::activated, this, &TfEditZavodnik::SaveClassDrawSettings);
    connect(cbDrawType, &QComboBox::activated, this, &TfEditZavodnik::SaveClassDrawSettings);
    connect(seCount, &QLineEdit::textChanged, this, &TfEditZavodnik::seCountChange);
    connect(btDrawClass, &QPushButton::clicked, this, &TfEditZavodnik::btDrawClassClick);
    connect(btDrawAll, &QPushButton::clicked, this, &TfEditZavodnik::btDrawAllClick);
    connect(btUp, &QPushButton::clicked, this, &TfEditZavodnik::btUpClick);
    connect(btDown, &QPushButton::clicked, this, &TfEditZavodnik::btDownClick);
    connect(btNumbers, &QPushButton::clicked, this, &TfEditZavodnik::btNumbersClick);
    connect(btReadStartSeq, &QPushButton::clicked, this, &TfEditZavodnik::btReadStartSeqClick);
    connect(btMakeClass, &QPushButton::clicked, this, &TfEditZavodnik::btMakeClassClick);
    for (QPushButton *b : {btNewClub, btNewClub1})
        connect(b, &QPushButton::clicked, this, &TfEditZavodnik::btNewClubClick);
    connect(btEditClub, &QPushButton::clicked, this, &TfEditZavodnik::btEditClubClick);
    for (QPushButton *b : {btStages, btStages1})
        connect(b, &QPushButton::clicked, this, &TfEditZavodnik::btStagesClick);
    connect(btChooseDB, &QPushButton::clicked, this, &TfEditZavodnik::btChooseDBClick);
    connect(btViewArchive, &QPushButton::clicked, this, &TfEditZavodnik::btViewArchiveClick);
    connect(btImportSetup, &QPushButton::clicked, this, &TfEditZavodnik::btImportSetupClick);
    connect(sbFields, &QToolButton::clicked, this, &TfEditZavodnik::sbFieldsClick);
    connect(btExport, &QPushButton::clicked, this, &TfEditZavodnik::btExportClick);
    connect(btImport, &QPushButton::clicked, this, &TfEditZavodnik::btImportClick);
    connect(btImportReg, &QPushButton::clicked, this, &TfEditZavodnik::btImportRegClick);
    const QList<QRadioButton *> entryTypes = rgEntries->findChildren<QRadioButton *>();
    for (int i = 0; i < entryTypes.size(); ++i)
        connect(entryTypes.at(i), &QRadioButton::clicked, this, [this, i] { rgEntriesClick(i); });

    // The first pass sets up the columns and fills the grids. It comes after the controls, the
    // grids and the reader state are in place, because it touches them all.
    PageControl1Change();
    FormCreate();
}

TfEditZavodnik::~TfEditZavodnik()
{
    // Without this the registered pointer would outlive the window.
    SetClubFeeSummaryUi(nullptr);
}

// Creates and lays out the controls only; the constructor fills them afterwards and connects their
// signals, so nothing here triggers a handler.
void TfEditZavodnik::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto button = [](QWidget *parent, const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto label = [](QWidget *parent, const QString &caption, const char *name) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto tool = [this](const QString &caption, const QString &hint, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        return b;
    };
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    sbSave = tool(QStringLiteral("S"), LangText("Uložit data", "Save data"), "sbSave");
    sbFields = tool(QStringLiteral("F"), LangText("Nastavení sloupců", "Collumn setting"), "sbFields");
    sbRefresh = tool(QStringLiteral("R"), LangText("Aktualizovat data", "Refresh data"), "sbRefresh");
    top->addWidget(sbSave);
    top->addWidget(sbFields);
    top->addWidget(sbRefresh);
    gpSort = new QGroupBox(LangText("Třídit", "Sort"), this);
    gpSort->setObjectName(QStringLiteral("gpSort"));
    cbSort = new QComboBox(gpSort);
    cbSort->setObjectName(QStringLiteral("cbSort"));
    (new QHBoxLayout(gpSort))->addWidget(cbSort);
    top->addWidget(gpSort);
    gpFilter = new QGroupBox(LangText("Filtrovat", "Filter"), this);
    gpFilter->setObjectName(QStringLiteral("gpFilter"));
    auto *filterLayout = new QHBoxLayout(gpFilter);
    cbFilter = new QComboBox(gpFilter);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbClass = new QComboBox(gpFilter);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    cbGroup = new QComboBox(gpFilter);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbClub = new QComboBox(gpFilter);
    cbClub->setObjectName(QStringLiteral("cbClub"));
    for (QComboBox *combo : {cbFilter, cbClass, cbGroup, cbClub})
        filterLayout->addWidget(combo);
    top->addWidget(gpFilter);
    btFind = button(this, LangText("&Hledat", "&Find"), "btFind");
    btFindNext = button(this, LangText("Hledat &další", "F&ind next"), "btFindNext");
    btFindNext->setEnabled(false);
    btAdd = button(this, LangText("&Přidat", "&Add"), "btAdd");
    btDelete = button(this, LangText("&Vymazat", "&Delete"), "btDelete");
    for (QPushButton *b : {btFind, btFindNext, btAdd, btDelete})
        top->addWidget(b);
    top->addStretch(1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsPrihlasky = new QWidget(PageControl1);
    tsPrihlasky->setObjectName(QStringLiteral("tsPrihlasky"));
    tsLosovani = new QWidget(PageControl1);
    tsLosovani->setObjectName(QStringLiteral("tsLosovani"));
    tsPrezentace = new QWidget(PageControl1);
    tsPrezentace->setObjectName(QStringLiteral("tsPrezentace"));
    PageControl1->addTab(tsPrihlasky, LangText("Přihlášky", "Entries"));
    PageControl1->addTab(tsLosovani, LangText("Losování", "Drawing"));
    PageControl1->addTab(tsPrezentace, LangText("Prezentace", "Registration"));
    layout->addWidget(PageControl1);

    // Entries page.
    auto *entries = new QGridLayout(tsPrihlasky);
    btNewClub = button(tsPrihlasky, LangText("Nový oddíl", "New club"), "btNewClub");
    btEditClub = button(tsPrihlasky, LangText("Upravit oddíl", "Edit club"), "btEditClub");
    btStages = button(tsPrihlasky, LangText("Etapy", "Stages"), "btStages");
    btMakeClass = button(tsPrihlasky, LangText("Zař. do kat.", "Sort to cl."), "btMakeClass");
    btImport = button(tsPrihlasky, QStringLiteral("Import"), "btImport");
    btExport = button(tsPrihlasky, QStringLiteral("Export"), "btExport");
    btImportReg = button(tsPrihlasky, LangText("Akt. dle klíče.", "Upd. by key"), "btImportReg");
    btImportReg->setToolTip(LangText("Aktualizovat záznamy dle reg. čísla nebo čísla e-průkazu.",
        "Update records by club and national code or e-card number"));
    btImportSetup = button(tsPrihlasky, LangText("Nast. Imp/Exp", "Imp/exp setup"), "btImportSetup");
    btChooseDB = button(tsPrihlasky, LangText("Archiv závodníků", "Competitors archive"), "btChooseDB");
    btViewArchive = button(tsPrihlasky, LangText("Zobrazit", "View"), "btViewArchive");
    edDB = new QLineEdit(tsPrihlasky);
    edDB->setObjectName(QStringLiteral("edDB"));
    edDB->setReadOnly(true);
    const QList<QPushButton *> entryButtons = {btNewClub, btEditClub, btStages, btMakeClass,
        btImport, btExport, btImportReg, btImportSetup, btChooseDB, btViewArchive};
    // Five buttons to a row: index 7, the import setup, lands in row 1, column 2.
    for (int i = 0; i < entryButtons.size(); ++i)
        entries->addWidget(entryButtons.at(i), i / 5, i % 5);
    entries->addWidget(edDB, 2, 0, 1, 5);
    rgEntries = new QGroupBox(LangText("Přihláška", "Entry"), tsPrihlasky);
    rgEntries->setObjectName(QStringLiteral("rgEntries"));
    auto *entryTypes = new QVBoxLayout(rgEntries);
    // The order is the stored code less one: the click on button i saves i + 1 as the default
    // entry type.
    for (const QString &caption : {LangText("Brzká", "Early"), LangText("Normál", "Normal"),
             LangText("Pozdní", "Late"), LangText("Na místě", "In place")})
        entryTypes->addWidget(new QRadioButton(caption, rgEntries));
    entries->addWidget(rgEntries, 0, 5, 3, 1);
    gbReadSI = new QGroupBox(tsPrihlasky);
    gbReadSI->setObjectName(QStringLiteral("gbReadSI"));
    auto *readSI = new QHBoxLayout(gbReadSI);
    chbSI = new QCheckBox(LangText("Číst SPORTident", "Read SPORTident"), gbReadSI);
    chbSI->setObjectName(QStringLiteral("chbSI"));
    lbSIVersion = label(gbReadSI, QStringLiteral("OFF"), "lbSIVersion");
    ShapeSI = new QFrame(gbReadSI);
    ShapeSI->setObjectName(QStringLiteral("ShapeSI"));
    ShapeSI->setFixedSize(16, 16);
    readSI->addWidget(chbSI);
    readSI->addWidget(lbSIVersion);
    readSI->addWidget(ShapeSI);
    entries->addWidget(gbReadSI, 0, 6, 3, 1);

    // Drawing page.
    auto *drawing = new QGridLayout(tsLosovani);
    // The limits of the two-decimal boxes are in hundredths: the first start runs from -9999.99 to
    // 9999.99 and the interval up to 999.99. The first start number ends at 65535, the most its
    // 16-bit field can hold.
    seFirstStart = spin(tsLosovani, "seFirstStart", 2, -999999, 999999);
    seInterval = spin(tsLosovani, "seInterval", 2, 0, 99999);
    seFirstNo = spin(tsLosovani, "seFirstNo", 0, 0, 65535);
    seVacants = spin(tsLosovani, "seVacants", 0, 0, 999);
    cbVacants = new QComboBox(tsLosovani);
    cbVacants->setObjectName(QStringLiteral("cbVacants"));
    cbDrawType = new QComboBox(tsLosovani);
    cbDrawType->setObjectName(QStringLiteral("cbDrawType"));
    seCount = spin(tsLosovani, "seCount", 0, 1, 5);
    chbDrawStartNo = new QCheckBox(LangText("Přiděl start. čísla", "Set start numbers"), tsLosovani);
    chbDrawStartNo->setObjectName(QStringLiteral("chbDrawStartNo"));
    chbDrawStartNo->setChecked(true);
    lbVacants = label(tsLosovani, LangText("Vakantů", "Vacants"), "lbVacants");
    lbCount = label(tsLosovani, LangText("Rozdělit oddíly", "Split clubs"), "lbCount");
    lbX = label(tsLosovani, QStringLiteral("x"), "lbX");
    drawing->addWidget(label(tsLosovani, LangText("První start", "First start"), "lbFirstStart"), 0, 0);
    drawing->addWidget(seFirstStart, 0, 1);
    drawing->addWidget(label(tsLosovani, QStringLiteral("Interval"), "lbInterval"), 1, 0);
    drawing->addWidget(seInterval, 1, 1);
    drawing->addWidget(label(tsLosovani, LangText("Prv.st.číslo", "First st.No."), "lbFirstNo"), 2, 0);
    drawing->addWidget(seFirstNo, 2, 1);
    drawing->addWidget(lbVacants, 0, 2);
    drawing->addWidget(seVacants, 0, 3);
    drawing->addWidget(cbVacants, 1, 2, 1, 2);
    drawing->addWidget(cbDrawType, 2, 2, 1, 2);
    drawing->addWidget(lbCount, 0, 4);
    drawing->addWidget(seCount, 0, 5);
    drawing->addWidget(lbX, 0, 6);
    drawing->addWidget(chbDrawStartNo, 1, 4, 1, 3);
    btReadStartSeq = button(tsLosovani, QString(), "btReadStartSeq");
    btNumbers = button(tsLosovani, LangText("Očíslovat", "Set numbers"), "btNumbers");
    btDrawClass = button(tsLosovani, LangText("Los. st.časy kat.", "Draw class st.times"), "btDrawClass");
    btDrawAll = button(tsLosovani, LangText("Los. vš. st. časy", "Draw all st.times"), "btDrawAll");
    btUp = button(tsLosovani, QStringLiteral("^"), "btUp");
    btUp->setToolTip(LangText("Posun nahoru", "Move Up"));
    btDown = button(tsLosovani, QStringLiteral("v"), "btDown");
    btDown->setToolTip(LangText("Posun dolů", "Move down"));
    const QList<QPushButton *> drawButtons = {btReadStartSeq, btNumbers, btDrawClass, btDrawAll, btUp, btDown};
    // Three buttons to a row from column 7 on: index 4, the move up button, lands in row 1, column
    // 8.
    for (int i = 0; i < drawButtons.size(); ++i)
        drawing->addWidget(drawButtons.at(i), i / 3, 7 + i % 3);
    lbMaps = label(tsLosovani, QString(), "lbMaps");
    // Qt paints a label's own background only with this set; otherwise the warning colour from
    // ShowClassDrawSettings would not show.
    lbMaps->setAutoFillBackground(true);
    lbCompet = label(tsLosovani, QString(), "lbCompet");
    drawing->addWidget(lbMaps, 2, 7);
    drawing->addWidget(lbCompet, 2, 8);

    // Registration page.
    auto *registration = new QGridLayout(tsPrezentace);
    btNewClub1 = button(tsPrezentace, LangText("Nový oddíl", "New club"), "btNewClub1");
    btStages1 = button(tsPrezentace, LangText("Etapy", "Stages"), "btStages1");
    lbCompId = label(tsPrezentace, LangText("ID závodníka:", "Competitor ID:"), "lbCompId");
    edCompId = new QLineEdit(tsPrezentace);
    edCompId->setObjectName(QStringLiteral("edCompId"));
    btCompId = button(tsPrezentace, LangText("Hledat ID závodníka", "Find competitor ID"), "btCompId");
    btVakant = button(tsPrezentace, LangText("Hledat 1.&vakanta", "Find 1.&vacant"), "btVakant");
    btDalsiVakant = button(tsPrezentace, LangText("Hledat d&alšího", "Find n&ext"), "btDalsiVakant");
    btDalsiVakant->setEnabled(false);
    btOdhlasit = button(tsPrezentace, LangText("&Odhlásit", "&Cancel registration"), "btOdhlasit");
    btDohlasit = button(tsPrezentace, LangText("&Nové místo", "&New place"), "btDohlasit");
    registration->addWidget(btNewClub1, 0, 0);
    registration->addWidget(btStages1, 1, 0);
    registration->addWidget(lbCompId, 0, 1);
    registration->addWidget(edCompId, 0, 2);
    registration->addWidget(btCompId, 0, 3);
    registration->addWidget(btVakant, 1, 1);
    registration->addWidget(btDalsiVakant, 1, 2);
    registration->addWidget(btOdhlasit, 0, 4);
    registration->addWidget(btDohlasit, 1, 4);
    registration->setColumnStretch(5, 1);

    lbClub = label(this, QString(), "lbClub");
    layout->addWidget(lbClub);
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tsSingle = new QWidget(PageControl2);
    tsSingle->setObjectName(QStringLiteral("tsSingle"));
    tsRelay = new QWidget(PageControl2);
    tsRelay->setObjectName(QStringLiteral("tsRelay"));
    PageControl2->addTab(tsSingle, LangText("Jednotlivci", "Single"));
    PageControl2->addTab(tsRelay, LangText("Štafety", "Teams"));
    layout->addWidget(PageControl2, 1);
    resize(1000, 650);
}

// ---- What the grids read

QString TfEditZavodnik::ClassComboText() const
{
    return cbClass->currentText();
}

QString TfEditZavodnik::GroupComboText() const
{
    return cbGroup->currentText();
}

QString TfEditZavodnik::ClubComboText() const
{
    return cbClub->currentText();
}

void TfEditZavodnik::ShowClubFeeSummary()
{
    lbClub->setText(ClubFeeSummaryText());
}

int32_t TfEditZavodnik::comboClassId() const
{
    // No selection gives -1, otherwise the result is that of FindClassId. Callers take anything up
    // to 0 as no class and stop.
    const QString text = cbClass->currentText().trimmed();
    if (text.isEmpty()) return -1;
    return FindClassId(text);
}

// ---- Combo boxes

void TfEditZavodnik::LoadClassCombo()
{
    cbClass->clear();
    // StageSet keeps one bit per stage, stage 1 in the lowest: stage 3 tests 1 << 2 = 4. An
    // invalid stage gives an empty mask, so no class is listed.
    const uint16_t stageBit = IsValidStage(CurrentStage) ? uint16_t(1u << (CurrentStage - 1)) : 0;
    for (int n = 1;; ++n) {
        const int32_t id = ClassIdNth(n);
        if (id <= 0) break;
        if (!ReadRecordById(rkClass, id) || (ClassBuf.StageSet & stageBit) == 0) continue;
        cbClass->addItem(ClassBuf.Name);
    }
    cbClass->setCurrentIndex(cbClass->count() > 0 ? 0 : -1);
}

// Collects each group number once from the classes, without regard to their stages. The numbers
// are sorted as text, so 10 comes before 2; btMakeClassClick turns the chosen text back into a
// number.
void TfEditZavodnik::LoadGroupCombo()
{
    QStringList groups;
    for (int n = 1;; ++n) {
        const int32_t id = ClassIdNth(n);
        if (id <= 0) break;
        if (!ReadRecordById(rkClass, id)) continue;
        const QString group = QString::number(ClassBuf.ClassGroup);
        if (!groups.contains(group)) groups.append(group);
    }
    groups.sort();
    cbGroup->clear();
    cbGroup->addItems(groups);
    cbGroup->setCurrentIndex(groups.isEmpty() ? -1 : 0);
}

// Walks the club records in file order and skips the deleted ones, which the walk still visits.
// Rebuilding the list moves the selection to the first club.
void TfEditZavodnik::LoadClubCombo()
{
    QStringList clubs;
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) clubs.append(ClubBuf.ShortName);
    }
    cbClub->clear();
    cbClub->addItems(clubs);
    cbClub->setCurrentIndex(clubs.isEmpty() ? -1 : 0);
}

// ---- Filter, sort and pages

void TfEditZavodnik::cbSortChange()
{
    FSortOrder = captionIndex(SortCaptions, cbSort->currentText());
    // PageControl1Change clears FSortRefresh around its call, so the sort order is taken over
    // without filling the grids for a filter and columns that are about to change.
    if (FSortRefresh) RefreshGrids();
}

void TfEditZavodnik::cbFilterChange()
{
    FFilterKind = captionIndex(FilterCaptions, cbFilter->currentText());
    cbClass->setVisible(FFilterKind == FilterClass);
    cbGroup->setVisible(FFilterKind == FilterClassGroup);
    cbClub->setVisible(FFilterKind == FilterClub);
    // Rows are added and deleted only while every competitor is listed.
    btAdd->setEnabled(FFilterKind == FilterAll);
    btDelete->setEnabled(FFilterKind == FilterAll);
    // Must follow the visibility changes above: it enables the class assignment button according
    // to whether the group box is showing.
    UpdatePageControls();
    RefreshGrids();
}

void TfEditZavodnik::cbClassChange()
{
    // The refill comes first, because the settings shown next compare the number of listed runs
    // with the number of maps. A search for vacant places belongs to the old class, so its
    // continuation is switched off.
    RefreshGrids();
    ShowClassDrawSettings();
    btDalsiVakant->setEnabled(false);
}

// Refills only the grids of the active lower tab. The in-place editor of the singles is updated
// last, since the cell beneath it may now belong to another run.
void TfEditZavodnik::RefreshGrids()
{
    if (!FTeamPage) {
        Single->FillGrid();
        Single->viewport()->update();
        Single->UpdateInplaceEditor();
    } else if (Teams && Legs) {
        Teams->FillGrid();
        Legs->FillGrid();
    }
}

void TfEditZavodnik::UpdatePageControls()
{
    const bool singles = !FTeamPage;
    // These controls belong to drawing singles and disappear on the team tab; the ones below stay
    // visible but are disabled there.
    for (QWidget *w : std::initializer_list<QWidget *> {seVacants, cbVacants, lbVacants, btDrawAll,
             btUp, btDown, lbCount, seCount, lbX, btNumbers})
        w->setVisible(singles);
    for (QPushButton *b : {btCompId, btVakant, btOdhlasit, btDohlasit, btStages, btStages1})
        b->setEnabled(singles);
    if (!singles) btDalsiVakant->setEnabled(false);
    // isVisibleTo also answers correctly while the window itself has not been shown, as during
    // construction, when isVisible would be false.
    btMakeClass->setEnabled(cbGroup->isVisibleTo(this));
    btImportReg->setEnabled(singles);
    // One button with two jobs: the caption follows the same FTeamPage test as btReadStartSeqClick
    // and must stay in step with it.
    btReadStartSeq->setText(singles ? LangText("Načíst st./ran. poř.", "Read st./ran. place")
                                    : LangText("Očíslovat štafety", "Do team numbers"));
}

// Brings the window to the defaults of the chosen page. Entries start unfiltered with the first
// sort order; drawing and registration are fixed to one class in class and start order. The sort
// order and columns are set before cbFilterChange does the single refill.
void TfEditZavodnik::PageControl1Change()
{
    FPageState = std::clamp(PageControl1->currentIndex(), 0, 2);
    cbFilter->setEnabled(FPageState == PageEntries);
    FSortRefresh = false;
    if (FPageState == PageEntries) {
        cbFilter->setCurrentIndex(FilterAll);
        cbSort->setCurrentIndex(0);
    } else {
        cbFilter->setCurrentIndex(FilterClass);
        cbSort->setCurrentIndex(1);
    }
    cbSortChange();
    FSortRefresh = true;
    if (!FTeamPage)
        Single->SetupColumns(FPageState);
    else if (Legs && Teams)
        Legs->SetupColumns(ColumnsLegs);
    cbFilterChange();
    // The counts are those of the grids as the page lists them, read once they are refilled.
    if (FPageState == PageDrawing) ShowClassDrawSettings();
    // ShowClassDrawSettings writes this same label when a class is selected. On the drawing page
    // the row count set here comes last and stays; on the registration page the class figures are
    // written afterwards.
    if (!FTeamPage)
        lbCompet->setText(LangText("Závodníků", "Competitors") + QLatin1Char(':')
            + QString::number(Single->Rows.Count()));
    else if (Legs && Teams)
        lbCompet->setText(LangText("Štafet", "Teams") + QLatin1Char(':')
            + QString::number(Teams->Rows.Count()));
    if (FPageState == PageRegistration) ShowClassDrawSettings();
    btDalsiVakant->setEnabled(false);
    // A page change ends card reading, so a card cannot be stored into a row of a page the user
    // did not start it on.
    chbSI->setChecked(false);
    SetReaderActive(false);
}

void TfEditZavodnik::PageControl2Change()
{
    // A stage without teams is sent back to the singles tab. That emits the change signal again,
    // and the nested call ends with the same state as this one.
    if (!FRelayStage && PageControl2->currentWidget() != tsSingle)
        PageControl2->setCurrentWidget(tsSingle);
    FTeamPage = PageControl2->currentWidget() != tsSingle;
    UpdatePageControls();
}

// ---- Rows

void TfEditZavodnik::btAddClick()
{
    if (!FTeamPage) {
        Single->setFocus();
        Single->InsertRow();
    } else if (Teams) {
        Teams->setFocus();
        Teams->InsertRow();
    }
}

void TfEditZavodnik::btDeleteClick()
{
    if (!FTeamPage) {
        Single->DeleteRow();
        Single->setFocus();
    } else if (Teams) {
        // This command removes no team; it only calls RefuseTeamDeletion and returns the focus.
        // Singles go through the grid's own DeleteRow.
        RefuseTeamDeletion();
        Teams->setFocus();
    }
}

void TfEditZavodnik::btFindClick()
{
    QString text;
    if (!MyInputQuery(LangText("Hledej text", "Find text"), QStringLiteral("Text"), text,
            EventSettingsBuf.NameLength))
        return;
    // Kept for the next search; leaving the query by Cancel keeps the previous text.
    FFindText = text;
    // On the team tab the search runs in the legs, not in the teams. The cast gives both branches
    // of the choice the common base type that the compiler needs.
    TZavGrid *grid = FTeamPage && Legs ? static_cast<TZavGrid *>(Legs) : Single;
    grid->FindText(FFindText, true);
    grid->setFocus();
    btFindNext->setEnabled(true);
}

void TfEditZavodnik::btFindNextClick()
{
    TZavGrid *grid = FTeamPage && Legs ? static_cast<TZavGrid *>(Legs) : Single;
    grid->FindText(FFindText, false);
    grid->setFocus();
}

// ---- Drawing settings of the class

void TfEditZavodnik::ShowClassDrawSettings()
{
    // The number of rounds belongs to the event, not to a class, so it is shown even when no class
    // is selected.
    seCount->SetValue(EventSettingsBuf.SeparationRounds);
    const int32_t classId = comboClassId();
    if (classId <= 0 || !ReadRecordById(rkClass, classId) || !IsValidStage(CurrentStage)) return;
    // Each SetValue below fires textChanged, which leads to SaveClassDrawSettings. Without this
    // flag, setting the new first start would save it together with the interval and numbers still
    // on screen from the previous class.
    FClassShown = false;
    const int s = CurrentStage;
    // Rounded instead of cut, because a decimal fraction is seldom exact in binary: 0.29 * 100
    // comes out just under 29, and a plain cast would show 0.28.
    seFirstStart->SetValue(int(std::lround(ClassBuf.FirstStart[s] * 100)));
    seInterval->SetValue(int(std::lround(ClassBuf.StartInterval[s] * 100)));
    seFirstNo->SetValue(ClassBuf.FirstStartNo[s]);
    seVacants->SetValue(ClassBuf.VacantCount);
    // Placing and draw method are stored from 1 and listed from 0. A stored 0 becomes -1, an empty
    // selection, and saving turns that back into 0.
    cbVacants->setCurrentIndex(ClassBuf.VacantPlacing - 1);
    cbDrawType->setCurrentIndex(ClassBuf.DrawMethod[s] - 1);
    const int maps = ClassBuf.MapCount[s];
    lbMaps->setText(LangText("Map", "Maps") + QLatin1Char(':') + QString::number(maps));
    lbCompet->setText(LangText("Záv.", "Comp.") + QLatin1Char(':') + QString::number(FListed));
    QPalette palette = lbMaps->palette();
    // With 30 maps, 30 listed runs give yellow, 31 give red and 29 leave the normal button colour.
    if (maps == FListed)
        palette.setColor(QPalette::Window, Qt::yellow);
    else if (FListed > maps)
        palette.setColor(QPalette::Window, Qt::red);
    else
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Button));
    lbMaps->setPalette(palette);
    FClassShown = true;
}

// Runs on every change of a drawing field and writes the class at once, so there is no separate
// save step. It does nothing while ShowClassDrawSettings is filling the fields.
void TfEditZavodnik::SaveClassDrawSettings()
{
    if (!FClassShown || !IsValidStage(CurrentStage)) return;
    const int32_t classId = comboClassId();
    if (classId <= 0 || !GotoRecord(rkClass, classId)) return;
    // The record is read again before the changes, since ClassBuf may hold another class by now,
    // and writing it would put that class's data into this record.
    ReadCurrentRecord(rkClass);
    const int s = CurrentStage;
    ClassBuf.FirstStart[s] = seFirstStart->GetValue() / 100.0;
    ClassBuf.StartInterval[s] = seInterval->GetValue() / 100.0;
    ClassBuf.FirstStartNo[s] = uint16_t(seFirstNo->GetValue());
    ClassBuf.VacantCount = int16_t(seVacants->GetValue());
    ClassBuf.VacantPlacing = int16_t(cbVacants->currentIndex() + 1);
    ClassBuf.DrawMethod[s] = uint8_t(cbDrawType->currentIndex() + 1);
    WriteCurrentRecord(rkClass);
}

void TfEditZavodnik::seCountChange()
{
    // Limited to 1 to 5 before the cast to eight bits, so text that is still being typed cannot
    // put another value into the settings.
    EventSettingsBuf.SeparationRounds = uint8_t(std::clamp(seCount->GetValue(), 1, 5));
}

// ---- Registration

void TfEditZavodnik::btCompIdClick()
{
    // Text that is no number becomes 0 and ends the search without a message. So does a number
    // beyond the person records; only a plausible number without a run in this stage is reported.
    const int n = edCompId->text().trimmed().toInt();
    if (n <= 0 || n > PhysicalRecordCount(rkPerson)) return;
    if (!FindRun(CurrentStage, 0, 0, n)) {
        MyMessageDlg(QString(),
            FormatS(LangText("Závodník číslo %s nebyl nalezen", "Competitor No. %s not found"),
                {QString::number(n)}),
            mtWarning, mbOK, 0);
        return;
    }
    // The registration page lists one class, so the competitor's class has to be selected and the
    // grid refilled before the run can have a row.
    const QString className = ClassNameById(RunBuf.Id_Categ);
    setComboText(cbClass, className);
    RefreshGrids();
    const int row = Single->Rows.RowOfKey(TCasy::MakeKey(CurrentStage, 0, n, 0));
    // Rows with data start at 1; a smaller result means the run is not listed and the cursor
    // stays.
    if (row > 0) Single->SetRow(row);
    Single->setFocus();
}

void TfEditZavodnik::btVakantClick()
{
    // Vacant places are found by their name, the text in StartupOptions.Vacant, so the search
    // needs the name column. If there is none, nothing is searched.
    const int col = Single->Rows.FieldColumn(zfName);
    if (col > 0) Single->FindInColumn(col, StartupOptions.Vacant.trimmed(), true);
    Single->setFocus();
    btDalsiVakant->setEnabled(true);
}

void TfEditZavodnik::btDalsiVakantClick()
{
    const int col = Single->Rows.FieldColumn(zfName);
    if (col > 0) Single->FindInColumn(col, StartupOptions.Vacant.trimmed(), false);
    Single->setFocus();
}

void TfEditZavodnik::btOdhlasitClick()
{
    const int row = Single->Row();
    // A row key of 0 means there is no run in the row. Reading the row fills RunBuf, from which
    // the competitor's id is taken.
    if (Single->Rows.RowKey(row) == 0 || !Single->ReadCurrentRow()) return;
    if (!CancelRegistration(RunBuf.Id_Comp)) return;
    Single->RepaintRow(row);
    // The grid is only repainted here, not refilled, so the count is lowered by hand. The colour
    // then follows: with 30 maps, going from 31 to 30 turns red into yellow.
    SetListedCount(ListedCount() - 1);
    ShowClassDrawSettings();
}

void TfEditZavodnik::btDohlasitClick()
{
    const int32_t classId = comboClassId();
    if (classId <= 0) return;
    if (MyMessageDlg(QString(), LangText("Dohlásit závodníka ?", "Add a new competitor ?"),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return;
    const bool atBeginning = MyMessageDlg(QString(),
                                 LangText("Na začátek kategorie ?", "To beginning of class ?"),
                                 mtConfirmation, mbYesNo, 0)
        == mrYes;
    if (AddNewPlace(classId, atBeginning) <= 0) return;
    RefreshGrids();
    // The new place stands in the first or the last row after the refill. The lower bound of 1
    // keeps the cursor off the heading if the list is empty.
    Single->SetRow(atBeginning ? 1 : std::max(1, Single->Rows.Count()));
    ShowClassDrawSettings();
}

// ---- Reading cards

void TfEditZavodnik::setLamp(const QColor &colour)
{
    // The lamp is red while reading is off, green when ready, yellow once a card is detected and
    // purple while its number is being handled.
    ShapeSI->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black; "
                                          "border-radius: 8px;")
                               .arg(colour.name()));
}

void TfEditZavodnik::chbSIClick()
{
    SetReaderActive(chbSI->isChecked());
    if (!FTeamPage) Single->setFocus();
}

void TfEditZavodnik::SetReaderActive(bool active)
{
    if (active) {
        // The display turns to ON only after the station has been opened successfully on the
        // configured port and speed.
        if (FStation
            && FStation->SetActive(true, EventSettingsBuf.StationPort1, EventSettingsBuf.StationBaud1)) {
            lbSIVersion->setText(QStringLiteral("ON"));
            lbSIVersion->setStyleSheet(QStringLiteral("color: green"));
            setLamp(Qt::green);
        }
        return;
    }
    lbSIVersion->setText(QStringLiteral("OFF"));
    lbSIVersion->setStyleSheet(QStringLiteral("color: red"));
    setLamp(Qt::red);
    // The station may be absent: the constructor calls this method even when none was created.
    if (FStation) FStation->SetActive(false, 0, 0);
}

void TfEditZavodnik::CardDetected()
{
    setLamp(Qt::yellow);
}

// Stores the card number for the competitor in the current row and moves one row down, so a series
// of cards can be read in list order. The current row therefore decides who gets the card. On the
// team tab the card is refused with a message.
void TfEditZavodnik::CardRead(int32_t cardNo)
{
    setLamp(QColor(128, 0, 128));
    if (FTeamPage) {
        MyMessageDlg(QString(),
            LangText("Načítání čísel průkazů je možné pouze pro jednotlivce",
                "It is possible to read SI cards for single only"),
            mtWarning, mbOK, 0);
        setLamp(Qt::green);
        return;
    }
    const int row = Single->Row();
    // Neither a card number of 0 or less nor a row without a run is stored, and the cursor does
    // not move on then.
    if (cardNo > 0 && Single->Rows.RowKey(row) != 0) {
        // A pending edit of the row is written first, so it cannot overwrite the card later.
        Single->CommitEdit();
        if (!Single->ReadCurrentRow()) return;
        if (StoreReadCard(RunBuf.Id_Comp, cardNo)) {
            Single->RepaintRow(row);
        } else {
            // When the number was not stored, redrawing the card cell alone is enough to show the
            // kept value.
            const int col = Single->Rows.FieldColumn(zfCard);
            if (col > 0) Single->RepaintCell(col, row);
        }
        Single->UpdateInplaceEditor();
        // Ready for the next competitor's card.
        if (row < Single->RowCount() - 1) Single->SetRow(row + 1);
    }
    setLamp(Qt::green);
}

// ---- Drawing page

int TfEditZavodnik::separationRounds() const
{
    return std::clamp(seCount->GetValue(), 1, 5);
}

// Draws the selected class from the rows as they are listed. The singles path refills the grid and
// shows the protocol; the relay path numbers the teams, draws the legs and returns without a
// protocol.
void TfEditZavodnik::btDrawClassClick()
{
    if (MyMessageDlg(QString(),
            FormatS(
                LangText("Nalosovat kategorii %s ?", "Draw class %s ?"), {cbClass->currentText()}),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return;
    const int32_t classId = comboClassId();
    if (classId <= 0) return;
    const QString className = ClassNameById(classId);
    // The question about first start numbers matters only when the draw also assigns numbers, so
    // it is skipped when the box is clear.
    if (chbDrawStartNo->isChecked() && !ConfirmFirstStartNumbers(className)) return;
    QStringList protocol;
    {
        // The block ends before ShowProtocol, so the busy cursor is gone by the time the user has
        // to read and close the protocol.
        TBusyCursor busy;
        if (!FTeamPage) {
            Single->CommitEdit();
            TClassLines lines = ClassLinesOfRuns(Single->ListRowKeys(), className);
            DrawClass(
                lines, false, separationRounds(), true, protocol, chbDrawStartNo->isChecked());
            // Refilled rather than repainted, because new start times can change the order of the
            // rows.
            Single->FillGrid();
            Single->viewport()->update();
            Single->setFocus();
        } else if (Legs) {
            Legs->CommitEdit();
            // The legs take their team's number, so the teams are numbered first.
            NumberTeams(classId);
            TClassLines lines = ClassLinesOfRuns(Legs->ListRowKeys(), className);
            DrawClass(
                lines, true, separationRounds(), false, protocol, chbDrawStartNo->isChecked());
            if (Teams) Teams->FillGrid();
            Legs->FillGrid();
            Legs->viewport()->update();
            Legs->setFocus();
            return;
        }
    }
    ShowProtocol(protocol, DrawProtocolTitle());
}

void TfEditZavodnik::btDrawAllClick()
{
    const QString overwritten = LangText(
        "Všechny startovní časy budou přepsány.", "All start times will be overwritten.");
    // Two confirmations stand before the overwriting; the second is asked only after a Yes to the
    // first, and any other answer ends the command with nothing changed.
    if (MyMessageDlg(QString(),
            LangText("Nalosovat všechny kategorie?", "Draw all classes?") + QLatin1Char('\n')
                + overwritten,
            mtConfirmation, mbYesNo, 0)
            != mrYes
        || MyMessageDlg(QString(), overwritten, mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    if (chbDrawStartNo->isChecked() && !ConfirmFirstStartNumbers(QString())) return;
    Single->CommitEdit();
    QStringList protocol;
    {
        TBusyCursor busy;
        const int32_t classId = comboClassId();
        TClassLines lines = ClassLinesOfRuns(
            Single->ListRowKeys(), classId > 0 ? ClassNameById(classId) : QString());
        DrawAllClasses(
            lines, false, separationRounds(), false, true, protocol, chbDrawStartNo->isChecked());
        RefreshGrids();
        ShowClassDrawSettings();
    }
    ShowProtocol(protocol, DrawProtocolTitle());
}

// Swaps the current run with its neighbour, -1 for the one above and 1 for the one below. Row 1
// cannot go up, since row 0 is the heading, and with 10 runs row 10 cannot go down to 11.
void TfEditZavodnik::moveRow(int step)
{
    const int row = Single->Row();
    const int other = row + step;
    if (FTeamPage || Single->Rows.RowKey(row) == 0 || other < 1 || other > Single->Rows.Count())
        return;
    const int col = Single->Col();
    Single->CommitEdit();
    // Built after the commit and in listed order, so that line n - 1 is grid row n, which the row
    // numbers passed to the swap depend on.
    TClassLines lines = ClassLinesOfRuns(Single->ListRowKeys(), QString());
    if (SwapStartPositions(lines, row, other) < 0) return;
    // The run moved keeps its place as the current row, now one row up or down.
    const int64_t moved = lines.at(other - 1).RunKey;
    Single->FillGrid();
    const int now = Single->Rows.RowOfKey(moved);
    Single->SelectCellAt(col, now > 0 ? now : other);
    Single->viewport()->update();
    Single->setFocus();
}

void TfEditZavodnik::btUpClick()
{
    moveRow(-1);
}

void TfEditZavodnik::btDownClick()
{
    moveRow(1);
}

void TfEditZavodnik::btNumbersClick()
{
    const int32_t classId = comboClassId();
    if (classId <= 0 || FTeamPage) return;
    Single->CommitEdit();
    // The keys are passed in the order of the list, after a pending edit has been stored. If the
    // numbering is refused, the grid needs no repaint.
    if (!SetClassStartNumbers(classId, Single->ListRowKeys())) return;
    Single->viewport()->update();
    Single->UpdateInplaceEditor();
}

void TfEditZavodnik::btReadStartSeqClick()
{
    if (FTeamPage) {
        const int32_t classId = comboClassId();
        if (classId <= 0) return;
        // On the team tab this button numbers the teams of the class instead. Both grids are
        // repainted, since a team's number is also used by its legs.
        NumberTeams(classId);
        if (Teams) Teams->viewport()->update();
        if (Legs) Legs->viewport()->update();
        return;
    }
    auto ask = [](const QString &question) {
        return MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) == mrYes;
    };
    // Four independent answers: a No leaves out that one value and does not end the command.
    TStartSeqChoice choice;
    choice.StartSeq = ask(LangText("Načíst startovní pořadí ?", "Read start sequence?"));
    choice.StartNo = ask(LangText("Načíst startovní čísla?", "Read start numbers?"));
    choice.Ranking = ask(LangText("Načíst rankingové pořadí?", "Read ranking place?"));
    choice.RankPoints = ask(LangText("Načíst rankingové body?", "Read ranking points?"));
    const int32_t classId = comboClassId();
    if (classId <= 0) return;
    Single->CommitEdit();
    ReadStartSequences(ClassNameById(classId), Single->ListRowKeys(), choice);
    Single->viewport()->update();
    Single->UpdateInplaceEditor();
}

void TfEditZavodnik::btMakeClassClick()
{
    const int choice = SelectClassAssignment();
    if (choice <= 0) return;
    Single->CommitEdit();
    const TClassLines lines = ClassLinesOfRuns(Single->ListRowKeys(), QString());
    // The group comes from the combo box as a number. The button is enabled only while that box is
    // showing, so the group is also the one the list is filtered by.
    if (!AssignClassesForFinals(
            lines, choice, cbGroup->currentText().toInt(), FTeamPage, separationRounds()))
        return;
    RefreshGrids();
}

// ---- Entries page

void TfEditZavodnik::rgEntriesClick(int item)
{
    // Entry types are stored from 1, the reverse of the step in the constructor that checks the
    // button.
    if (item >= 0 && item < 4) EventSettingsBuf.DefaultEntryType = uint8_t(item + 1);
}

void TfEditZavodnik::btNewClubClick()
{
    // The list is reloaded only after a club was added, as reloading also resets the selected
    // club.
    if (NewClub(QString())) LoadClubCombo();
}

void TfEditZavodnik::btEditClubClick()
{
    // The last club used may have been deleted in the meantime, so its record is checked before
    // editing.
    if (LastClubId <= 0 || !RecordExists(rkClub, LastClubId)) return;
    // Read again after the edit, so that ClubBuf holds the stored club when the summary is built.
    if (EditClub(LastClubId) && ReadRecordById(rkClub, LastClubId)) ShowClubFeeSummary();
}

void TfEditZavodnik::btStagesClick()
{
    if (FTeamPage || Single->Rows.Count() == 0) return;
    Single->CommitEdit();
    // The commit comes first so that RunBuf is read with the pending edit in it. The row is
    // repainted afterwards because the stages window may have changed this run.
    if (!Single->ReadCurrentRow()) return;
    ShowCompetitorStages(RunBuf.Id_Comp, this);
    Single->RepaintRow(Single->Row());
}

void TfEditZavodnik::btChooseDBClick()
{
    QString fileName;
    if (!ExecuteFileDialog(LangText("Vyber archiv závodníků", "Select competitors archive"),
            fileName, GetArchiveFileFilter(), false, GetImportFolder()))
        return;
    edDB->setText(fileName);
    TrknConfig.PersonArchiveFile = fileName;
    SaveProgramOptions();
}

void TfEditZavodnik::btViewArchiveClick()
{
    const TEntryArchive &archive = EntryArchive();
    // The archive functions are optional callbacks; where this one is not set, the button does
    // nothing.
    if (!archive.ViewPersons) return;
    archive.ViewPersons(TrknConfig.PersonArchiveFile,
        GetArchiveDefinitionFileName(TrknConfig.PersonArchiveFormat, atPerson),
        [this](const TPersonArchiveRecord &found) { CopyArchiveRowToCompetitor(found); });
}

void TfEditZavodnik::CopyArchiveRowToCompetitor(const TPersonArchiveRecord &found)
{
    TZavGrid *grid = FTeamPage && Legs ? static_cast<TZavGrid *>(Legs) : Single;
    const int row = grid->Row();
    const int64_t key = grid->Rows.RowKey(row);
    if (key == 0) return;
    // A pending edit is stored before the copy; stored later, it would overwrite a value taken
    // from the archive.
    grid->CommitEdit();
    if (CopyArchivePersonToRun(found, key)) grid->RepaintRow(row);
}

void TfEditZavodnik::btImportSetupClick()
{
    ShowEventAdminOptions(EvAdminPageImport);
}

void TfEditZavodnik::sbFieldsClick()
{
    ShowEventAdminOptions(EvAdminPageColumns);
    // A new choice of columns shows only after the grid columns are set up again, which the page
    // change does along with its other resets.
    PageControl1Change();
}

// Explains why a transfer cannot start and opens the page where the format is chosen. The callers
// return afterwards, so the user has to give the command again.
void TfEditZavodnik::formatMissing(const QString &message)
{
    MyMessageDlg(QString(), message, mtConfirmation, mbOK, 0);
    ShowEventAdminOptions(EvAdminPageImport);
}

void TfEditZavodnik::exportRuns(const QList<int64_t> &runKeys)
{
    // Export uses the same person format setting as import, so it must be chosen first.
    if (TrknConfig.PersonArchiveFormat.isEmpty()) {
        formatMissing(LangText("Není nastaven formát importu závodníků",
            "Competitors Import format has not been selected"));
        return;
    }
    const TEntryArchive &archive = EntryArchive();
    if (archive.ExportPersons) archive.ExportPersons(runKeys);
}

void TfEditZavodnik::btExportClick()
{
    if (!FTeamPage) {
        Single->CommitEdit();
        exportRuns(Single->ListRowKeys());
        return;
    }
    if (!Teams || !Legs) return;
    // Answer 0 exports the legs as single runs and 1 exports the teams, each needing its own
    // format. Any other result does nothing.
    const int kind = SelectIndexFromList(LangText("Druh exportu", "Export type"),
        {LangText("Úseky", "Legs"), LangText("Štafety", "Teams")}, 0);
    if (kind == 0) {
        Legs->CommitEdit();
        exportRuns(Legs->ListRowKeys());
    } else if (kind == 1) {
        if (TrknConfig.TeamArchiveFormat.isEmpty()) {
            formatMissing(LangText(
                "Není nastaven formát importu štafet", "Team import format has not been selected"));
            return;
        }
        Teams->CommitEdit();
        QList<int32_t> teamIds;
        // The row keys of the teams grid are team ids in 64 bits, whereas those of the legs are
        // run keys; only the former may be narrowed like this.
        for (const int64_t id : Teams->ListRowKeys())
            teamIds.append(int32_t(id));
        const TEntryArchive &archive = EntryArchive();
        if (archive.ExportTeams) archive.ExportTeams(teamIds);
    }
}

void TfEditZavodnik::btImportClick()
{
    if (TrknConfig.PersonArchiveFormat.isEmpty()) {
        formatMissing(
            LangText("Není nastaven formát importu", "Import format has not been selected"));
        return;
    }
    // Pending edits belong to the data the save keeps.
    Single->CommitEdit();
    if (Teams) Teams->CommitEdit();
    if (Legs) Legs->CommitEdit();
    // An import that did not take place leaves the lists and selections alone. After a successful
    // one the combo boxes are reloaded too, since new clubs and classes may have come in.
    if (!ImportEntriesFromArchive(FTeamPage)) return;
    RefreshGrids();
    LoadClubCombo();
    LoadClassCombo();
}

void TfEditZavodnik::btImportRegClick()
{
    // Only singles are updated by key; on the team tab the lists are merely loaded again.
    if (!FTeamPage) {
        Single->CommitEdit();
        UpdateEntriesFromArchive();
    }
    RefreshGrids();
    LoadClubCombo();
    LoadClassCombo();
}

// ---- Window

void TfEditZavodnik::sbSaveClick()
{
    // The save works on the records, so text still in a cell editor has to be stored first in each
    // existing grid, whichever tab is showing.
    Single->CommitEdit();
    if (Teams) Teams->CommitEdit();
    if (Legs) Legs->CommitEdit();
    RunSaveEventCommand();
}

void TfEditZavodnik::keyPressEvent(QKeyEvent *event)
{
    // The modifiers are compared as a whole, so Ctrl+S matches and Ctrl+Shift+S goes on to the
    // base class.
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        sbSaveClick();
        event->accept();
        return;
    }
    TKBXForm::keyPressEvent(event);
}

// OK, Cancel and closing the window all end here in Qt, so this is the one place for leaving work.
// The open cell is stored, and the station is closed and dropped before the base class ends the
// dialog, so no card callback can arrive later.
void TfEditZavodnik::done(int result)
{
    Single->CommitEdit();
    TrknConfig.PersonArchiveFile = edDB->text();
    if (FStation) FStation->SetActive(false, 0, 0);
    FStation.reset();
    TKBXForm::done(result);
}

void ShowCompetitorsWindow(QWidget *parent)
{
    // Without classes the window opens only after a Yes to the warning. The call returns when the
    // window is closed, as exec runs it modally.
    if (RecordCount(rkClass) <= 0
        && MyMessageDlg(QString(),
               LangText("Není definovaná žádná kategorie", "No class has been defined")
                   + QLatin1Char('.') + LangText("Pokračovat?", "Continue?"),
               mtWarning, mbYesNo, 0)
            != mrYes)
        return;
    TfEditZavodnik window(parent);
    window.exec();
}
