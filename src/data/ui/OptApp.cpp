/*
 * Builds the application options dialog, fills its controls from the program's global settings and
 * writes them back when the user presses OK. The constructor creates the five tab pages first and
 * then calls loadControls, which needs their widgets to exist. While the dialog is open, edits
 * live in the widgets; BitBtn1Click copies them to StartupSettings, TrknConfig, EventSettingsBuf
 * and the report globals, saves, prepares the folders and closes. Cancel goes straight to
 * QDialog::reject and skips that copy. The grid and window fonts are the exception, as their
 * button handlers change the globals directly.
 */
#include "data/ui/OptApp.h"

#include "common/FileDialog.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "common/ui/SystemDialogs.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "platform/Folders.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Shared by all instances of the dialog, since it sits at file level and not in the class. While
// it is empty, chooseFont falls back to ChooseFont.
TFontChooser fontChooser;

// The font is both input and result: the caller passes the current font to start from and reads
// the choice back from the same object. False means nothing was chosen, and callers then leave
// their setting alone. The parent reaches only an installed chooser, as ChooseFont takes none.
bool chooseFont(QFont &font, QWidget *parent)
{
    if (fontChooser) return fontChooser(font, parent);
    return ChooseFont(font);
}

// Shows the default in place of an empty setting. Because OK stores what the field shows, an empty
// Maps setting appears as "Maps" and is saved as "Maps" from then on. If the user clears the
// field, the empty text is stored and the next opening shows the default again.
QString orDefault(const QString &setting, const char *fallback)
{
    return setting.isEmpty() ? QLatin1String(fallback) : setting;
}

// The page builders pass the lower limit as the starting value, which is just a placeholder:
// loadControls puts in the real one before the constructor ends. The limits given here are the
// ranges that the casts in BitBtn1Click rely on, so widening one means checking the type it is
// stored in.
TMySpinEdit *wholeSpin(QWidget *parent, const char *name, int low, int high, int value)
{
    auto *spin = new TMySpinEdit(parent);
    spin->setObjectName(QLatin1String(name));
    spin->SetDecimal(0);
    spin->SetMinValue(low);
    spin->SetMaxValue(high);
    spin->SetValue(value);
    return spin;
}

// Passes the current value through the control's own CheckValue before BitBtn1Click stores it. It
// serves the spin boxes that can be typed into; the two margins are read from their text instead.
int spinValue(const TMySpinEdit *spin)
{
    return spin->CheckValue(spin->GetValue());
}

} // namespace

// Replaces the font dialog for all later font choices in this file, including those of a dialog
// already open. Passing an empty chooser brings ChooseFont back.
void SetFontChooser(TFontChooser chooser)
{
    fontChooser = std::move(chooser);
}

// The callback and the label are both optional: BitBtn1Click tests each before use. The widgets
// made here are children of the dialog, directly or through their page, so Qt deletes them with
// it.
TFOptApp::TFOptApp(QWidget *parent, std::function<void()> applyLanguage, QWidget *coordinateLabel)
    : TKBXForm(parent), FApplyLanguage(std::move(applyLanguage)), FCoordinateLabel(coordinateLabel)
{
    setObjectName(QStringLiteral("FOptApp"));
    setWindowTitle(LangText("Nastavení aplikace", "Application options"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    HelpContext = 971;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildDataPage();
    buildReportsPage();
    buildLanguagePage();
    buildEditorPage();
    buildOtherPage();

    Buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    Buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("btHelp"));
    // OK is tied to BitBtn1Click and not to accept, so the settings are stored before the dialog
    // closes; BitBtn1Click calls accept itself as its last step.
    connect(Buttons, &QDialogButtonBox::accepted, this, &TFOptApp::BitBtn1Click);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Buttons, &QDialogButtonBox::helpRequested, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Buttons);

    FormCreate();
    // Must follow the five build calls, because it writes to their controls without testing the
    // pointers.
    loadControls();
    PageControl1->setCurrentWidget(tbData);
    resize(586, 422);
}

void TFOptApp::buildDataPage()
{
    tbData = new QWidget(PageControl1);
    tbData->setObjectName(QStringLiteral("tbData"));
    PageControl1->addTab(tbData, LangText("Data", "Data"));

    chbCreateBackup = NamedCheckBox(
        tbData, "chbCreateBackup", LangText("Vytvářet záložní soubor", "Create backup"), false);
    chbLoadLastFile = NamedCheckBox(
        tbData, "chbLoadLastFile", LangText("Načíst poslední soubor", "Load last file"), false);
    lbDefaultDir = new QLabel(tbData);
    lbDefaultDir->setObjectName(QStringLiteral("lbDefaultDir"));
    lbDefaultDir->setStyleSheet(QStringLiteral("color: blue"));
    lbDefaultWorkDir = new QLabel(tbData);
    lbDefaultWorkDir->setObjectName(QStringLiteral("lbDefaultWorkDir"));

    auto *grid = new QGridLayout(tbData);
    grid->addWidget(chbCreateBackup, 0, 0, 1, 3);
    grid->addWidget(chbLoadLastFile, 1, 0, 1, 3);
    grid->addWidget(lbDefaultDir, 2, 0, 1, 3);
    // Rows 0 to 2 are taken by the two check boxes and the base folder label. From here the
    // counter moves on with each row added: data 3, maps 4, import 5 with its check box at 6,
    // export 7 with its check box at 8, images 9, reports 10, working folder 11. Inserting a row
    // in between needs no renumbering.
    int row = 3;
    const QString select = LangText("Vybrat", "Select");
    // Adds one line of caption, edit and button, and hands the new widgets back through the two
    // pointer references, which are the class members. The caption also becomes the title of the
    // folder dialog.
    const auto folderRow = [&](const QString &caption, const char *editName, const char *buttonName,
                               QLineEdit *&edit, QPushButton *&button) {
        edit = NamedEdit(tbData, editName);
        // The comparison is by text, since QLatin1String compares characters and not addresses.
        // The limits 255 and 128 are repeated as left() calls in BitBtn1Click, so the two places
        // have to change together.
        edit->setMaxLength(editName == QLatin1String("edDirDat") ? 255 : 128);
        button = NamedButton(tbData, buttonName, select);
        grid->addWidget(new QLabel(caption, tbData), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
        ++row;
        // The click handler runs long after this function has returned, so it captures the pointer
        // and the caption by value. Capturing the lambda's locals by reference would leave it with
        // dangling references.
        QLineEdit *target = edit;
        connect(button, &QPushButton::clicked, this,
            [this, target, caption] { SelectDirClick(target, caption); });
    };
    folderRow(LangText("Složka dat", "Data folder"), "edDirDat", "btSelectDataDir", edDirDat,
        btSelectDataDir);
    folderRow(LangText("Složka map", "Map folder"), "edDirMap", "btSelectMapDir", edDirMap,
        btSelectMapDir);
    folderRow(LangText("Složka pro importy", "Folder for imports"), "edDirImport",
        "btSelectImportDir", edDirImport, btSelectImportDir);
    chbSaveImport = NamedCheckBox(tbData, "chbSaveImport",
        LangText("Uložit cestu při použití importu", "Save path when use import"), false);
    grid->addWidget(chbSaveImport, row++, 1, 1, 2);
    folderRow(LangText("Složka pro exporty", "Folder for exports"), "edDirExport",
        "btSelectExportDir", edDirExport, btSelectExportDir);
    chbSaveExport = NamedCheckBox(tbData, "chbSaveExport",
        LangText("Uložit cestu při použití exportu", "Save path when use export"), false);
    grid->addWidget(chbSaveExport, row++, 1, 1, 2);
    folderRow(LangText("Složka pro obrázky", "Images folder"), "edDirImage", "btSelectImageDir",
        edDirImage, btSelectImageDir);
    folderRow(LangText("Složka pro vzory sestav", "Folder for reports"), "edDirReport",
        "btSelectReportDir", edDirReport, btSelectReportDir);
    grid->addWidget(lbDefaultWorkDir, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Row 12 at this point, one past the last used row. The empty row takes the spare height and
    // keeps the lines above together.
    grid->setRowStretch(row, 1);
}

void TFOptApp::buildReportsPage()
{
    tbReports = new QWidget(PageControl1);
    tbReports->setObjectName(QStringLiteral("tbReports"));
    PageControl1->addTab(tbReports, LangText("Tisky", "Reports"));

    auto *gbReports = new QGroupBox(LangText("Sestavy", "Reports"), tbReports);
    gbReports->setObjectName(QStringLiteral("gbReports"));
    // Changed by the arrows only, as a typed margin could not be checked while it is typed.
    seLeftMargin = wholeSpin(gbReports, "seLeftMargin", 0, 100, 0);
    seRightMargin = wholeSpin(gbReports, "seRightMargin", 0, 100, 0);
    for (TMySpinEdit *spin : {seLeftMargin, seRightMargin}) {
        spin->SetEditorEnabled(false);
        spin->setMaxLength(3);
    }
    btFontArial = NamedButton(gbReports, "btFontArial",
        LangText("Font pro titulky", "Font for titles") + QStringLiteral("..."));
    edFontArial = NamedEdit(gbReports, "edFontArial");
    edFontArial->setReadOnly(true);
    btFontCourier = NamedButton(gbReports, "btFontCourier",
        LangText("Font pro text", "Font for text") + QStringLiteral("..."));
    edFontCourier = NamedEdit(gbReports, "edFontCourier");
    edFontCourier->setReadOnly(true);
    connect(btFontArial, &QPushButton::clicked, this, &TFOptApp::btFontArialClick);
    connect(btFontCourier, &QPushButton::clicked, this, &TFOptApp::btFontCourierClick);

    auto *reports = new QGridLayout(gbReports);
    reports->addWidget(
        new QLabel(LangText("Okraje sestav (mm)", "Report margins (mm)")), 0, 0, 1, 4);
    reports->addWidget(new QLabel(LangText("Levý", "Left")), 1, 0);
    reports->addWidget(seLeftMargin, 1, 1);
    reports->addWidget(new QLabel(LangText("Pravý", "Right")), 1, 2);
    reports->addWidget(seRightMargin, 1, 3);
    reports->addWidget(btFontArial, 2, 0, 1, 2);
    reports->addWidget(edFontArial, 2, 2, 1, 2);
    reports->addWidget(btFontCourier, 3, 0, 1, 2);
    reports->addWidget(edFontCourier, 3, 2, 1, 2);

    auto *gbPikto = new QGroupBox(QStringLiteral("IOF descriptions (pictorial)"), tbReports);
    gbPikto->setObjectName(QStringLiteral("gbPikto"));
    chbPictFont = NamedCheckBox(
        gbPikto, "chbPictFont", LangText("Font pro piktogramy", "Use font for symbols"), false);
    btFont = NamedButton(gbPikto, "btFont", QStringLiteral("Font..."));
    edPiktFont = NamedEdit(gbPikto, "edPiktFont");
    // The field is disabled for typing, but setText still works on it, so the name changes through
    // btFont alone.
    edPiktFont->setEnabled(false);
    connect(btFont, &QPushButton::clicked, this, &TFOptApp::btFontClick);
    auto *rgGraphic = new QGroupBox(LangText("Grafika", "Graphics"), gbPikto);
    rgGraphic->setObjectName(QStringLiteral("rgGraphic"));
    // Radio buttons with the same parent exclude each other in Qt. The group box as common parent
    // is what makes these two a pair, with no button group needed.
    rbVector = new QRadioButton(LangText("Vektor", "Vector"), rgGraphic);
    rbRaster = new QRadioButton(LangText("Rastr", "Raster"), rgGraphic);
    auto *graphic = new QVBoxLayout(rgGraphic);
    graphic->addWidget(rbVector);
    graphic->addWidget(rbRaster);
    auto *pikto = new QGridLayout(gbPikto);
    pikto->addWidget(chbPictFont, 0, 0, 1, 2);
    pikto->addWidget(btFont, 1, 0);
    pikto->addWidget(edPiktFont, 1, 1);
    pikto->addWidget(rgGraphic, 0, 2, 2, 1);

    auto *page = new QVBoxLayout(tbReports);
    page->addWidget(gbReports);
    page->addWidget(gbPikto);
    page->addStretch(1);
}

void TFOptApp::buildLanguagePage()
{
    tbLanguage = new QWidget(PageControl1);
    tbLanguage->setObjectName(QStringLiteral("tbLanguage"));
    PageControl1->addTab(tbLanguage, LangText("Národní", "National"));
    ListBox1 = new QListWidget(tbLanguage);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    edCountry = NamedEdit(tbLanguage, "edCountry");
    // Matches the left(3) applied when the country is stored.
    edCountry->setMaxLength(3);
    auto *grid = new QGridLayout(tbLanguage);
    grid->addWidget(new QLabel(LangText("Jazyk", "Language"), tbLanguage), 0, 0);
    grid->addWidget(ListBox1, 1, 0);
    grid->addWidget(
        new QLabel(LangText("Země pro nový oddíl", "Country for new club"), tbLanguage), 0, 1);
    grid->addWidget(edCountry, 1, 1, Qt::AlignTop);
}

void TFOptApp::buildEditorPage()
{
    tbEditor = new QWidget(PageControl1);
    tbEditor->setObjectName(QStringLiteral("tbEditor"));
    PageControl1->addTab(tbEditor, LangText("Stavba tratí", "Course setting"));
    chbShowCoor = NamedCheckBox(
        tbEditor, "chbShowCoor", LangText("Zobrazit souřadnice", "Show co-ordinates"), false);
    // Placeholder values again; the allowed ranges are 2 to 15 pixels for the click distance and 1
    // to 3 for smoothing.
    seDistance = wholeSpin(tbEditor, "seDistance", 2, 15, 2);
    seSmooth = wholeSpin(tbEditor, "seSmooth", 1, 3, 1);
    auto *grid = new QGridLayout(tbEditor);
    grid->addWidget(chbShowCoor, 0, 0, 1, 3);
    grid->addWidget(
        new QLabel(LangText("Citlivost myši (pro čáry)", "Click distance (for lines)"), tbEditor),
        1, 0);
    grid->addWidget(seDistance, 1, 1);
    grid->addWidget(new QLabel(LangText("pixelů", "pixels"), tbEditor), 1, 2);
    grid->addWidget(new QLabel(LangText("Vyhlazení křivky", "Curve smooth"), tbEditor), 2, 0);
    grid->addWidget(seSmooth, 2, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

void TFOptApp::buildOtherPage()
{
    tbOther = new QWidget(PageControl1);
    tbOther->setObjectName(QStringLiteral("tbOther"));
    PageControl1->addTab(tbOther, LangText("Ostatní", "Others"));

    btFontGrid = NamedButton(tbOther, "btFontGrid",
        LangText("Font pro tabulky", "Font for tables") + QStringLiteral("..."));
    edFontGrid = NamedEdit(tbOther, "edFontGrid");
    edFontGrid->setReadOnly(true);
    btFontScreen = NamedButton(tbOther, "btFontScreen",
        LangText("Font pro obrazovky", "Font for windows") + QStringLiteral("..."));
    edFontScreen = NamedEdit(tbOther, "edFontScreen");
    edFontScreen->setReadOnly(true);
    connect(btFontGrid, &QPushButton::clicked, this, &TFOptApp::btFontGridClick);
    connect(btFontScreen, &QPushButton::clicked, this, &TFOptApp::btFontScreenClick);

    chbCopyClass = NamedCheckBox(
        tbOther, "chbCopyClass", LangText("Kopírovat kategorii", "Copy class"), false);
    chbCopyClub
        = NamedCheckBox(tbOther, "chbCopyClub", LangText("Kopírovat oddíl", "Copy club"), false);
    seClasslength = wholeSpin(tbOther, "seClasslength", 1, 10, 1);
    seClubLength = wholeSpin(tbOther, "seClubLength", 1, 10, 1);
    seNatCodeLength = wholeSpin(tbOther, "seNatCodeLength", 1, 10, 1);
    chbNatCodeNumeric = NamedCheckBox(tbOther, "chbNatCodeNumeric",
        LangText("Numerické reg. číslo", "Numeric national code"), false);
    seNameLength = wholeSpin(tbOther, "seNameLength", 10, 40, 10);
    chbMultiCardUsage = NamedCheckBox(tbOther, "chbMultiCardUsage",
        LangText("Opakované použití e-průkazu", "Repeatable usage of e-card"), false);
    auto *rgDBSearchType
        = new QGroupBox(LangText("Prohledávat databázi dle", "Search database by"), tbOther);
    rgDBSearchType->setObjectName(QStringLiteral("rgDBSearchType"));
    rbSearchClub = new QRadioButton(LangText("Oddíl+Reg.číslo", "Club+Nat.code"), rgDBSearchType);
    rbSearchCard = new QRadioButton(LangText("E-průkaz", "E-card"), rgDBSearchType);
    auto *search = new QVBoxLayout(rgDBSearchType);
    search->addWidget(rbSearchClub);
    search->addWidget(rbSearchCard);

    auto *grid = new QGridLayout(tbOther);
    grid->addWidget(btFontGrid, 0, 0);
    grid->addWidget(edFontGrid, 0, 1, 1, 2);
    grid->addWidget(btFontScreen, 1, 0);
    grid->addWidget(edFontScreen, 1, 1, 1, 2);
    grid->addWidget(chbCopyClass, 2, 0);
    grid->addWidget(chbCopyClub, 3, 0);
    // Takes the row explicitly, unlike the running counter on the data page, because rows 7 and 9
    // between and after the spin boxes hold check boxes. A new line here means renumbering those
    // below it.
    const auto spinRow = [&](int row, const QString &caption, TMySpinEdit *spin) {
        grid->addWidget(new QLabel(caption, tbOther), row, 0);
        grid->addWidget(spin, row, 1);
    };
    spinRow(4, LangText("Délka názvu kategorie", "Class name length"), seClasslength);
    spinRow(5, LangText("Délka zkratky oddílu", "Club shortname length"), seClubLength);
    spinRow(6, LangText("Délka registračního čísla", "National competitor code length"),
        seNatCodeLength);
    grid->addWidget(chbNatCodeNumeric, 7, 0, 1, 2);
    spinRow(8, LangText("Délka jména", "Name length"), seNameLength);
    grid->addWidget(chbMultiCardUsage, 9, 0, 1, 2);
    // Spans rows 2 to 6 in the third column, beside the copy check boxes and the first three
    // length fields. The check box in row 7 covers just columns 0 and 1, so nothing overlaps.
    grid->addWidget(rgDBSearchType, 2, 2, 5, 1, Qt::AlignTop);
    grid->setRowStretch(10, 1);
}

// Copies the globals into the controls and changes no setting. It is meant to run once per dialog,
// as the language names are appended to the list without clearing it first.
void TFOptApp::loadControls()
{
    const TTrknConfig &o = TrknConfig;
    chbCreateBackup->setChecked(StartupSettings.CreateBackup);
    chbLoadLastFile->setChecked(StartupSettings.LoadLastFile);
    lbDefaultDir->setText(
        LangText("Základní složka", "Basic folder") + QStringLiteral(": ") + DocumentsFolder);
    edDirDat->setText(orDefault(StartupSettings.DataFolderSetting, "DATA"));
    edDirMap->setText(orDefault(o.Maps, "Maps"));
    edDirImport->setText(orDefault(o.Imports, "Import"));
    chbSaveImport->setChecked(o.SaveWhenImport);
    edDirExport->setText(orDefault(o.Exports, "Export"));
    chbSaveExport->setChecked(o.SaveWhenExport);
    edDirImage->setText(orDefault(o.Images, "Images"));
    edDirReport->setText(orDefault(o.Reports, "Reports"));
    lbDefaultWorkDir->setText(
        LangText("Pracovní složka", "Working folder") + QStringLiteral(": ") + SettingsFolder);

    seLeftMargin->SetValue(ReportMargins.Left);
    seRightMargin->SetValue(ReportMargins.Right);
    edFontArial->setText(TitleFontName);
    edFontCourier->setText(TextFontName);
    chbPictFont->setChecked(o.PictoUseFont);
    edPiktFont->setText(o.PictoFontName);
    (o.PictoGraphicType == 1 ? rbRaster : rbVector)->setChecked(true);

    // A blank name gets no row. Trimming serves the test alone; the row shows the name as
    // supplied.
    for (const QString &name : LanguageNames()) {
        if (!name.trimmed().isEmpty()) ListBox1->addItem(name);
    }
    // LanguageIndex counts from 1 and list rows from 0. With three rows, index 2 selects row 1,
    // while 0 or 4 is out of range and selects row 0. Pressing OK after such a fallback stores
    // index 1.
    const int language
        = LanguageIndex >= 1 && LanguageIndex <= ListBox1->count() ? LanguageIndex - 1 : 0;
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(language);
    OpenedLanguage = LanguageIndex;
    edCountry->setText(o.DefaultCountry);

    chbShowCoor->setChecked(o.ShowCoordinates);
    seDistance->SetValue(o.ClickDistance);
    seSmooth->SetValue(o.Smooth);

    edFontGrid->setText(GridFont.Name);
    edFontScreen->setText(ScreenFont.Name);
    chbCopyClass->setChecked(o.CopyClass);
    chbCopyClub->setChecked(o.CopyClub);
    // The four lengths come from the open event's settings and not from TrknConfig, although OK
    // writes three of them to both.
    seClasslength->SetValue(EventSettingsBuf.ClassNameLength);
    seClubLength->SetValue(EventSettingsBuf.ClubNameLength);
    seNatCodeLength->SetValue(EventSettingsBuf.NatCodeLength);
    chbNatCodeNumeric->setChecked(o.NatCodeNumeric);
    seNameLength->SetValue(EventSettingsBuf.NameLength);
    chbMultiCardUsage->setChecked(o.ECardMultiUsage);
    (o.DBSearchType == 1 ? rbSearchCard : rbSearchClub)->setChecked(true);
}

// Returns the family name alone, so a size or style picked in the dialog is dropped. An empty
// string stands for a cancelled choice, which the three callers test before touching their field.
QString TFOptApp::chooseFaceName(const QString &face)
{
    QFont font(face);
    if (!chooseFont(font, this)) return QString();
    return font.family();
}

// Changes the field but not the setting: the name reaches TrknConfig when OK is pressed, so Cancel
// discards it. The title and text font handlers work the same way.
void TFOptApp::btFontClick()
{
    const QString face = chooseFaceName(edPiktFont->text());
    if (!face.isEmpty()) edPiktFont->setText(face);
}

void TFOptApp::btFontArialClick()
{
    const QString face = chooseFaceName(edFontArial->text());
    if (!face.isEmpty()) edFontArial->setText(face);
}

void TFOptApp::btFontCourierClick()
{
    const QString face = chooseFaceName(edFontCourier->text());
    if (!face.isEmpty()) edFontCourier->setText(face);
}

// The grid and window fonts apply at once and stay even when the dialog is cancelled; the next
// save of the start-up settings writes them.
void TFOptApp::btFontGridClick()
{
    // The application font is passed along as the base, and the dialog starts from the resulting
    // font. A cancelled choice returns before GridFont is assigned.
    QFont font = FontFromSettings(GridFont, QApplication::font());
    if (!chooseFont(font, this)) return;
    GridFont = FontSettingsOfFont(font, GridFont);
    edFontGrid->setText(GridFont.Name);
}

void TFOptApp::btFontScreenClick()
{
    QFont font = FontFromSettings(ScreenFont, QApplication::font());
    if (!chooseFont(font, this)) return;
    // The old settings are passed in together with the new font, and the result replaces them as a
    // whole. The field is then refreshed from the stored name, not from the font object.
    ScreenFont = FontSettingsOfFont(font, ScreenFont);
    edFontScreen->setText(ScreenFont.Name);
}

// Works on a local copy of the path. With "Maps" in the field the dialog starts at the documents
// folder plus "/Maps"; on cancel the field still reads "Maps", as the full path is written back
// only after a choice. An empty field starts at the documents folder itself.
void TFOptApp::SelectDirClick(QLineEdit *edit, const QString &title)
{
    QString folder = edit->text();
    // A bare name lies under the documents folder, where the folder getters take it from.
    if (!folder.startsWith(QLatin1Char('/'))) folder = DocumentsFolder + QLatin1Char('/') + folder;
    if (ChooseFolder(title, folder)) edit->setText(folder);
}

// Stores everything first, then saves, then handles the folders, and closes last. The save and
// folder functions take no arguments, so the globals have to be complete before they are called.
void TFOptApp::BitBtn1Click()
{
    TTrknConfig &o = TrknConfig;
    StartupSettings.CreateBackup = chbCreateBackup->isChecked();
    StartupSettings.LoadLastFile = chbLoadLastFile->isChecked();
    StartupSettings.DataFolderSetting = edDirDat->text().left(255);
    o.Maps = edDirMap->text().left(128);
    o.Imports = edDirImport->text().left(128);
    o.SaveWhenImport = chbSaveImport->isChecked();
    o.Exports = edDirExport->text().left(128);
    o.SaveWhenExport = chbSaveExport->isChecked();
    o.Images = edDirImage->text().left(128);
    o.Reports = edDirReport->text().left(128);
    // The reports page sets no length limit on the font fields, so the names are cut here: 20
    // characters for titles and text, 30 for the pictogram font below.
    TitleFontName = edFontArial->text().left(20);
    TextFontName = edFontCourier->text().left(20);
    // The text is read directly, which works because these two boxes change by their arrows alone.
    // The range 0 to 100 fits int16_t.
    ReportMargins.Left = int16_t(StrToIntRound(seLeftMargin->text()));
    ReportMargins.Right = int16_t(StrToIntRound(seRightMargin->text()));
    o.PictoUseFont = chbPictFont->isChecked();
    o.PictoFontName = edPiktFont->text().left(30);
    // Just 0 and 1 are written. A stored value other than 1 was shown as Vector, so 2, for
    // example, becomes 0 on OK unless Raster is chosen.
    o.PictoGraphicType = rbRaster->isChecked() ? 1 : 0;
    o.ClickDistance = spinValue(seDistance);
    o.ShowCoordinates = chbShowCoor->isChecked();
    // Takes effect at once on the label handed to the constructor; without a label the option is
    // still stored.
    if (FCoordinateLabel) FCoordinateLabel->setVisible(o.ShowCoordinates);
    o.Smooth = spinValue(seSmooth);

    // Row 0 becomes index 1. With an empty list the current row is -1 and LanguageIndex keeps its
    // value.
    if (ListBox1->currentRow() >= 0) LanguageIndex = uint16_t(ListBox1->currentRow() + 1);
    // Called after LanguageIndex is set, so the callback finds the new language in place. It runs
    // on every OK, even when the language stayed the same.
    if (FApplyLanguage) FApplyLanguage();

    o.DefaultCountry = edCountry->text().left(3);
    o.CopyClass = chbCopyClass->isChecked();
    o.CopyClub = chbCopyClub->isChecked();
    // The lengths are taken into locals first because they are needed three times: to compare with
    // the event, to update it and to update TrknConfig. The ranges set in buildOtherPage, at most
    // 40, fit uint8_t.
    const auto classLength = uint8_t(spinValue(seClasslength));
    const auto clubLength = uint8_t(spinValue(seClubLength));
    const auto natCodeLength = uint8_t(spinValue(seNatCodeLength));
    const auto nameLength = uint8_t(spinValue(seNameLength));
    TEventSettings &event = EventSettingsBuf;
    // The lengths belong to the event: a change of them is a change of the event, to be saved.
    if (event.ClassNameLength != classLength || event.ClubNameLength != clubLength
        || event.NatCodeLength != natCodeLength || event.NameLength != nameLength)
        DataChanged = true;
    // The assignments have to follow the comparison above, which needs the old values; done
    // earlier, no change would be noticed. DataChanged is raised but not reset here, so an earlier
    // unsaved change stays marked.
    event.ClassNameLength = classLength;
    event.ClubNameLength = clubLength;
    event.NatCodeLength = natCodeLength;
    event.NameLength = nameLength;
    o.NatCodeNumeric = chbNatCodeNumeric->isChecked();
    o.ECardMultiUsage = chbMultiCardUsage->isChecked();
    o.DBSearchType = rbSearchCard->isChecked() ? 1 : 0;
    // Class, club and national code lengths are also kept as program options. The name length goes
    // to the event settings alone.
    o.ClassLength = classLength;
    o.ClubShortNameLength = clubLength;
    o.NatCodeLength = natCodeLength;

    SaveStartupSettings();
    SaveProgramOptions();
    EnsureDataFolder();
    EnsureWorkFolders();
    CheckDataFolder();
    accept();
}
