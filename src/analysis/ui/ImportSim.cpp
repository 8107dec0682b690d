/*
 * Asks for a text file of results and for the positions of its columns and rows, then starts the
 * import into a class. RunImportTextResultsDialog has the class picked first, runs the window, and
 * passes the file name and layout on only after OK. Inside the window, showLayout and Layout carry
 * the values between the widgets and a TImportTextLayout; loading, presets and saving all go
 * through this pair. Every way of closing ends in done, which lets the window close only when
 * FCanClose is set and stores the settings for the next opening.
 */
#include "analysis/ui/ImportSim.h"

#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "data/ClassRecord.h"
#include "data/EntryShared.h"
#include "data/Pickers.h"

#include <QtGui/QFont>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {

QString caption()
{
    return LangText("Import výsledků z mezičasy", "Import results with splittimes");
}

// Whole numbers from 0 to 100. Zero doubles as "not filled in" for the fields BitBtn1Click checks.
TMySpinEdit *lineSpin(QWidget *parent, const char *name)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDecimal(0);
    edit->SetMinValue(0);
    edit->SetMaxValue(100);
    return edit;
}

// Each button's id is its index in items, and these ids are what checkedId returns later, so
// reordering a list changes the meaning of the stored numbers. The group is handed back through
// the reference and is owned by the box. No button is checked yet.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title,
    const QStringList &items, QButtonGroup *&group)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

// An id without a button is ignored and leaves the selection as it was. Checking a button from
// code does not emit idClicked, so this never triggers rg1Click.
void checkItem(QButtonGroup *group, int item)
{
    if (QAbstractButton *button = group->button(item)) button->setChecked(true);
}

} // namespace

TFImportSim::TFImportSim(const QString &className, QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FImportSim"));
    setWindowTitle(caption());

    Button1 = new QPushButton(LangText("Soubor", "File"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    edFile->setReadOnly(true);

    rg1 = radioGroup(this, "rg1", LangText("Formát dat", "Data format"),
        {QStringLiteral("self defined"), QStringLiteral("N3SPORT"), QStringLiteral("O-Ringen 1999"),
            QStringLiteral("O-Ringen 2000"), QStringLiteral("OE 2000")},
        rg1Items);
    // The window opens on this item whatever was used last time; the numbers loaded at the end of
    // the constructor are shown as they were stored, with no preset applied over them.
    checkItem(rg1Items, itSelfDefined);
    connect(rg1Items, &QButtonGroup::idClicked, this, [this] { rg1Click(); });

    lbClass = new QLabel(LangText("Kategorie:", "Class:") + QLatin1Char(' ') + className, this);
    lbClass->setObjectName(QStringLiteral("lbClass"));

    // A sample list under its column ruler, so the columns can be counted off.
    QFont fixed = font();
    // The sample lines up with the ruler only in a fixed-pitch font; the form's own family is just
    // the fallback.
    fixed.setFamilies({QStringLiteral("Courier New"), fixed.family()});
    // Counting along the ruler, the name in the sample starts under the sixth digit, so its begin
    // would be 6.
    auto *ruler = new QLabel(
        QStringLiteral("123456789012345678901234567890123456789012345678901234567890\n"
                       "   1 Novak Jan           TJ Lokomotiva  45.12   [ 5.31]  [11.02]\n"
                       "     [name]              [club]         [result] [splittimes]"),
        this);
    ruler->setObjectName(QStringLiteral("lbSample"));
    ruler->setFont(fixed);

    seName = lineSpin(this, "seName");
    seResult = lineSpin(this, "seResult");
    seSplitTimes = lineSpin(this, "seSplitTimes");
    seWidthSpl = lineSpin(this, "seWidthSpl");
    seDiffSpl = lineSpin(this, "seDiffSpl");
    seLines = lineSpin(this, "seLines");
    seLinesSpl = lineSpin(this, "seLinesSpl");
    seClassAfter = lineSpin(this, "seClassAfter");
    auto *spins = new QGridLayout;
    const QList<QPair<QString, TMySpinEdit *>> rows {
        {LangText("Začátek jména", "Begin of name"), seName},
        {LangText("Začátek výsledku", "Begin of result"), seResult},
        {LangText("Začátek mezičasů", "Begin of splittimes"), seSplitTimes},
        {LangText("Šířka mezičasů", "Splittime width"), seWidthSpl},
        {LangText("Rozdíl mezi mezičasy", "Splittimes difference"), seDiffSpl},
        {LangText("Řádků mezi závodníky", "Rows between competitors"), seLines},
        {LangText("Řádků mezi jménem a mezičasy", "Rows between competitor and splittimes"),
            seLinesSpl},
        {LangText("Řádků po názvu kategorie", "Rows after class name"), seClassAfter},
    };
    for (int row = 0; row < rows.size(); ++row) {
        spins->addWidget(new QLabel(rows[row].first, this), row, 0);
        spins->addWidget(rows[row].second, row, 1);
    }

    // Both time groups share these items. Their order matters: index 0 or 1 is the value kept in
    // FormatResults and FormatSplitTimes.
    const QStringList timeItems {
        QStringLiteral("        79 .(:) 15"), QStringLiteral("1 .(:) 19 .(:) 15")};
    QGroupBox *timeBox
        = radioGroup(this, "rgTime", LangText("Formát času", "Time format"), timeItems, rgTime);
    QGroupBox *splitBox = radioGroup(this, "rgSplitTimes",
        LangText("Formát mezičasů", "Split-times format"), timeItems, rgSplitTimes);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BitBtn2"));
    // The buttons go to the window's own handlers and not straight to accept and reject, so that
    // OK is checked and FCanClose is set before done runs.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] { BitBtn1Click(); });
    connect(Buttons, &QDialogButtonBox::rejected, this, [this] { BitBtn2Click(); });

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(Button1);
    fileRow->addWidget(edFile, 1);
    auto *formats = new QVBoxLayout;
    formats->addWidget(timeBox);
    formats->addWidget(splitBox);
    formats->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(rg1);
    middle->addLayout(spins);
    middle->addLayout(formats);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(lbClass);
    layout->addWidget(ruler);
    layout->addLayout(middle);
    layout->addWidget(Buttons);

    QString fileName;
    TImportTextLayout values;
    LoadImportTextSettings(fileName, values);
    edFile->setText(fileName);
    showLayout(values);
    // Without a file the data formats stay disabled; a remembered name enables them at once,
    // otherwise Button1Click does.
    rg1->setEnabled(!fileName.isEmpty());

    FormCreate();
}

// A time format other than 1 selects the first item, so a stored 7 is shown as 0 and Layout then
// returns 0.
void TFImportSim::showLayout(const TImportTextLayout &layout)
{
    seName->SetValue(layout.NameBegin);
    seResult->SetValue(layout.Result);
    seSplitTimes->SetValue(layout.SplitStart);
    seWidthSpl->SetValue(layout.SplitWidth);
    seDiffSpl->SetValue(layout.SplitNext);
    seLines->SetValue(layout.RowComp);
    seLinesSpl->SetValue(layout.RowSplits);
    seClassAfter->SetValue(layout.NextClass);
    checkItem(rgTime, layout.FormatResults == 1 ? 1 : 0);
    checkItem(rgSplitTimes, layout.FormatSplitTimes == 1 ? 1 : 0);
}

QString TFImportSim::FileName() const
{
    return edFile->text();
}

TImportTextLayout TFImportSim::Layout() const
{
    TImportTextLayout layout;
    layout.NameBegin = seName->GetValue();
    layout.Result = seResult->GetValue();
    layout.SplitStart = seSplitTimes->GetValue();
    layout.SplitWidth = seWidthSpl->GetValue();
    layout.SplitNext = seDiffSpl->GetValue();
    layout.RowComp = seLines->GetValue();
    layout.RowSplits = seLinesSpl->GetValue();
    layout.NextClass = seClassAfter->GetValue();
    // checkedId is -1 when no button is checked; max turns that into format 0.
    layout.FormatResults = std::max(rgTime->checkedId(), 0);
    layout.FormatSplitTimes = std::max(rgSplitTimes->checkedId(), 0);
    return layout;
}

void TFImportSim::Button1Click()
{
    // The variable goes in as the file filter and comes out as the chosen path. On cancel the
    // method returns before edFile is touched, so the earlier file stays selected.
    QString fileName = LangText("TXT soubory", "Text files") + QStringLiteral("|*.TXT");
    if (!ChooseFileIn(LangText("Import mezičasů", "Import of splittimes"), fileName,
            GetImportFolder(), false))
        return;
    edFile->setText(fileName);
    RememberExportFolder(fileName);
    rg1->setEnabled(true);
}

// Starts from the values now in the widgets, so whatever ApplyImportTextPreset leaves alone keeps
// what the user entered.
void TFImportSim::rg1Click()
{
    TImportTextLayout layout = Layout();
    ApplyImportTextPreset(rg1Items->checkedId(), layout);
    showLayout(layout);
}

// Reports one problem at a time, the file before the numbers, and leaves the window open for
// correction. The numbers are checked only for the self defined format. There, a begin of name of
// 6 with a width of 0 is refused, while RowSplits and NextClass are not tested and may be 0.
void TFImportSim::BitBtn1Click()
{
    const TImportTextLayout layout = Layout();
    QString missing;
    if (edFile->text().isEmpty())
        missing = LangText("Nebyl vybrán soubor", "Any file was not selected");
    else if (rg1Items->checkedId() == itSelfDefined
        && (layout.NameBegin == 0 || layout.Result == 0 || layout.SplitStart == 0
            || layout.SplitWidth == 0 || layout.SplitNext == 0 || layout.RowComp == 0))
        missing = LangText("Nejsou vyplněny všechny údaje", "All fields are not filled");
    if (!missing.isEmpty()) {
        MyMessageDlg(QString(), missing, mtWarning, mbOK, 0);
        return;
    }
    // Must come before accept, which calls done(Accepted); with the flag still false, done would
    // return and the window would stay open.
    FCanClose = true;
    accept();
}

void TFImportSim::BitBtn2Click()
{
    FCanClose = true;
    reject();
}

void TFImportSim::done(int result)
{
    // Escape and the window's close box count as Cancel; OK closes only through BitBtn1Click.
    if (result != Accepted) FCanClose = true;
    // An acceptance that did not pass the checks in BitBtn1Click stops here, with nothing saved
    // and the window still open.
    if (!FCanClose) return;
    // Cancel saves too, so the file and the numbers are offered again next time even when nothing
    // was imported.
    SaveImportTextSettings(FileName(), Layout());
    TKBXForm::done(result);
}

void RunImportTextResultsDialog()
{
    if (!SelectClassDlg(caption())) return;
    // The id is copied before the window runs its own event loop, so the import stays tied to the
    // picked class even if ClassBuf is loaded with another one meanwhile.
    const int32_t classId = ClassBuf.Header.Id;
    TFImportSim dialog(ClassBuf.Name);
    if (dialog.exec() != QDialog::Accepted) return;
    // The window is closed but still exists as a local, so its widgets can be read for the file
    // name and layout.
    ImportTextResults(dialog.FileName(), classId, dialog.Layout());
}
