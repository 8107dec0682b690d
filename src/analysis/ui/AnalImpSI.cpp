/*
 * Asks for up to three files and then imports those that were named. The constructor builds three
 * alike boxes with fileBox, and their buttons lead to ChooseImportFile, which only puts a file
 * name into an edit. Nothing is imported while the dialog is open: RunImportSIResultsDialog reads
 * the edits after OK and calls the map loader and the two imports in turn.
 */
#include "analysis/ui/AnalImpSI.h"

#include "analysis/ResultImports.h"
#include "common/FileDialog.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Returns the box and hands the new edit and button back through the reference parameters, so the
// caller's members are set here. Both are children of the box and are freed with it.
QGroupBox *fileBox(QWidget *parent, const char *name, const QString &title, QLineEdit *&edit,
    const char *editName, QPushButton *&button, const char *buttonName)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(editName));
    button = new QPushButton(LangText("Soubor", "File"), box);
    button->setObjectName(QLatin1String(buttonName));
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return box;
}

} // namespace

TFAnalImpSI::TFAnalImpSI(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FAnalImpSI"));
    setWindowTitle(LangText("Import výsledků SPORTident", "Import SPORTident results"));
    gbMap = fileBox(this, "gbMap", LangText("Mapa", "Map") + QStringLiteral(" (*.bmp)"), edMap,
        "edMap", btMap, "btMap");
    gbControls = fileBox(this, "gbControls", LangText("Kontroly", "Controls"), edControls,
        "edControls", btControls, "btControls");
    gbResults = fileBox(this, "gbResults",
        LangText("Výsledky", "Results") + QStringLiteral(" (OE2000 *.csv)"), edResults, "edResults",
        btResults, "btResults");
    chbOE2003 = new QCheckBox(QStringLiteral("OE2003"), this);
    chbOE2003->setObjectName(QStringLiteral("chbOE2003"));
    chbOE2003->setChecked(true);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The numbers are the kinds that the switch in ChooseImportFile tells apart, so the two must
    // be changed together.
    connect(btMap, &QPushButton::clicked, this, [this] { ChooseImportFile(1); });
    connect(btControls, &QPushButton::clicked, this, [this] { ChooseImportFile(2); });
    connect(btResults, &QPushButton::clicked, this, [this] { ChooseImportFile(3); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbMap);
    layout->addWidget(gbControls);
    layout->addWidget(gbResults);
    layout->addWidget(chbOE2003);
    layout->addWidget(Buttons);
    FormCreate();
}

void TFAnalImpSI::ChooseImportFile(int kind)
{
    QString title;
    QString file;
    QLineEdit *edit = nullptr;
    switch (kind) {
    case 1:
        title = LangText("Načíst mapu", "Open map");
        // Goes into the file dialog as the filter and comes back as the chosen name; the same
        // variable serves both.
        file = QStringLiteral("BMP|*.BMP");
        edit = edMap;
        break;
    case 2:
        title = LangText("Import kontrol (souřadnic)", "Import controls (coordinates)");
        file = QStringLiteral("TXT|*.TXT");
        edit = edControls;
        break;
    // Kind 3, and any number other than 1 and 2, means the results.
    default:
        title = LangText("Import výsledků OE2000 CSV", "Import results OE2000 CSV file");
        file = QStringLiteral("CSV|*.CSV");
        edit = edResults;
        break;
    }
    // Leaves before the edit is touched, so a cancelled choice keeps the name entered earlier and
    // the filter text cannot end up in the edit.
    if (!ChooseFileIn(title, file, GetImportFolder(), false) || file.isEmpty()) return;
    // Happens with the choice of the file, so the folder stays remembered even if the import
    // dialog is cancelled afterwards.
    RememberExportFolder(file);
    edit->setText(file);
}

bool RunImportSIResultsDialog(
    QWidget *parent, const TCourseMapHooks &hooks, const TMapTemplateLoader &loadMap)
{
    TFAnalImpSI dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The names may also be typed by hand, so surrounding blanks are cut and an edit holding only
    // blanks counts as empty.
    const QString map = dialog.edMap->text().trimmed();
    const QString controls = dialog.edControls->text().trimmed();
    const QString results = dialog.edResults->text().trimmed();
    // The loader may be an empty function, and calling one would throw, hence the second test.
    if (!map.isEmpty() && loadMap) loadMap(map);
    if (!controls.isEmpty()) ImportAnalysisControls(controls, hooks);
    // Comes last, after the map and the controls. The check box tells the import whether the file
    // is of the OE2003 kind.
    if (!results.isEmpty()) ImportOE2000Results(results, dialog.chbOE2003->isChecked(), hooks);
    // Means that the user pressed OK, also when every edit was empty; it says nothing about how
    // the imports went.
    return true;
}
