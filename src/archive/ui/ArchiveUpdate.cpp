/*
 * Runs two modal dialogs over the archive file and format kept in the program settings. The shared
 * base creates the common widgets and handles their clicks, and each derived constructor places
 * the remaining rows, calls FormCreate and then refresh. The settings are the shared state:
 * choosing a file writes them, and refresh reads them back into the read-only boxes, whose archive
 * name decides whether updating and viewing are enabled. An update passes from the button through
 * a file check to the derived dialog's runUpdate, which starts the merge for its kind of archive.
 */
#include "archive/ui/ArchiveUpdate.h"

#include "archive/ClubArchive.h"
#include "archive/ui/ArchiveViewer.h"
#include "common/FileDialog.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NamedWidgets.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    // Read-only stops typing only; setText still fills the box and still emits textChanged.
    QLineEdit *edit = NamedEdit(parent, name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// Lays out only rows 0 and 1. btUpdate and btViewArchive are created here but get no grid cell, so
// each derived constructor must add them below its own rows. runUpdate is pure virtual at this
// level and must not be called from here.
TArchiveUpdateDialog::TArchiveUpdateDialog(
    TArchiveType type, const char *fileButtonName, QWidget *parent)
    : TKBXForm(parent), FType(type)
{
    FLayout = new QGridLayout(this);
    lbArchive = new QLabel(DesignText("Archiv", "Archive"), this);
    lbArchive->setObjectName(QStringLiteral("lbArchive"));
    edArchive = readOnlyEdit(this, "edArchive");
    FFileButton = NamedButton(this, fileButtonName, QStringLiteral("..."));
    lbFormat = new QLabel(DesignText("Formát", "Format"), this);
    lbFormat->setObjectName(QStringLiteral("lbFormat"));
    edFormat = readOnlyEdit(this, "edFormat");
    btSelectArchiveFormat = NamedButton(this, "btSelectArchiveFormat", QStringLiteral("..."));
    QFont bold = btSelectArchiveFormat->font();
    bold.setBold(true);
    btSelectArchiveFormat->setFont(bold);
    btUpdate = NamedButton(
        this, "btUpdate", DesignText("Aktualizovat z databáze", "Update from database"));
    btViewArchive
        = NamedButton(this, "btViewArchive", DesignText("Prohlížet archiv", "View archive"));

    FLayout->addWidget(lbArchive, 0, 0);
    FLayout->addWidget(edArchive, 0, 1);
    FLayout->addWidget(FFileButton, 0, 2);
    FLayout->addWidget(lbFormat, 1, 0);
    FLayout->addWidget(edFormat, 1, 1);
    FLayout->addWidget(btSelectArchiveFormat, 1, 2);
    FLayout->setColumnStretch(1, 1);

    connect(edArchive, &QLineEdit::textChanged, this, &TArchiveUpdateDialog::edArchiveChange);
    connect(FFileButton, &QPushButton::clicked, this, &TArchiveUpdateDialog::selectArchiveFile);
    connect(btSelectArchiveFormat, &QPushButton::clicked, this,
        &TArchiveUpdateDialog::btSelectArchiveFormatClick);
    connect(btUpdate, &QPushButton::clicked, this, &TArchiveUpdateDialog::btUpdateClick);
    connect(btViewArchive, &QPushButton::clicked, this, &TArchiveUpdateDialog::btViewArchiveClick);
}

// Returns a reference into the global options, so assigning to the result changes the setting
// itself, even though the method is const. Any type other than atClub gets the person file.
QString &TArchiveUpdateDialog::fileSetting() const
{
    return FType == atClub ? TrknConfig.ClubArchiveFile : TrknConfig.PersonArchiveFile;
}

void TArchiveUpdateDialog::refresh()
{
    // Empty club settings take the shipped club archive and format, as the look-ups do.
    if (FType == atClub) ClubArchiveReady(false);
    edArchive->setText(fileSetting());
    edFormat->setText(ArchiveFormatSetting(FType));
    // setText emits textChanged only when the text differs. With an unchanged name the buttons
    // would keep their old state, though the file may have appeared or gone since, so the check is
    // called directly.
    edArchiveChange();
}

// The file as the merge and the look-ups find it: a bare name in the import folder, the
// letters in any case.
bool TArchiveUpdateDialog::archiveExists() const
{
    // isFile also turns down a folder of that name.
    return !edArchive->text().isEmpty()
        && QFileInfo(ArchiveDataFileName(edArchive->text())).isFile();
}

void TArchiveUpdateDialog::edArchiveChange()
{
    const bool exists = archiveExists();
    btUpdate->setEnabled(exists);
    btViewArchive->setEnabled(exists);
}

void TArchiveUpdateDialog::selectArchiveFile()
{
    QString fileName;
    const QString title = FType == atClub
        ? LangText("Vyber archiv oddílů", "Select clubs archive")
        : LangText("Vybrat archiv závodníků", "Select runners archive");
    if (!ExecuteFileDialog(title, fileName, GetArchiveFileFilter(), false, GetImportFolder()))
        return;
    // The setting must change before the save, which would otherwise store the old name. A
    // cancelled dialog has already returned, leaving settings and boxes as they were.
    fileSetting() = fileName;
    SaveProgramOptions();
    refresh();
}

void TArchiveUpdateDialog::btSelectArchiveFormatClick()
{
    ShowArchiveOptions(1, FType);
    // The options may have changed the format or the file, so both boxes are read again.
    refresh();
}

// The check is repeated at the click because the button's state dates from the last refresh, and
// the file may have been deleted since.
void TArchiveUpdateDialog::btUpdateClick()
{
    // The merge is never started on a missing file.
    if (archiveExists()) runUpdate(edArchive->text());
}

void TArchiveUpdateDialog::btViewArchiveClick()
{
    // The viewer gets the resolved file name, while runUpdate gets the name as the box shows it.
    ShowArchiveViewer(ArchiveDataFileName(fileSetting()),
        GetArchiveDefinitionFileName(ArchiveFormatSetting(FType), FType));
}

TClubArchiveUpdateF::TClubArchiveUpdateF(QWidget *parent)
    : TArchiveUpdateDialog(atClub, "btSelectArchiveFile", parent)
{
    setObjectName(QStringLiteral("ClubArchiveUpdateF"));
    setWindowTitle(DesignText("Archiv oddílů", "Club archive"));
    // The same button under this dialog's own name, not a second widget.
    btSelectArchiveFile = FFileButton;
    FLayout->addWidget(btUpdate, 2, 0, 1, 2);
    FLayout->addWidget(btViewArchive, 3, 0, 1, 2);
    resize(392, 121);
    TranslateTexts = true;
    FormCreate();
    refresh();
}

void TClubArchiveUpdateF::runUpdate(const QString &fileName)
{
    UpdateClubArchive(fileName, 0);
}

TPersonArchiveUpdateForm::TPersonArchiveUpdateForm(QWidget *parent)
    : TArchiveUpdateDialog(atPerson, "btSelectArchive", parent)
{
    setObjectName(QStringLiteral("PersonArchiveUpdateForm"));
    setWindowTitle(DesignText("Archiv závodníků", "Competitors archive"));
    btSelectArchive = FFileButton;

    auto *search = new QGroupBox(DesignText("Hledat dle", "Search by"), this);
    search->setObjectName(QStringLiteral("rgSearchType"));
    auto *searchLayout = new QVBoxLayout(search);
    rgSearchType = new QButtonGroup(search);
    rgSearchType->setObjectName(QStringLiteral("rgSearchType"));
    const QStringList items {DesignText("Oddíl + registrační číslo", "Club + national code"),
        DesignText("Číslo el. průkazu", "E-card number")};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), search);
        // The button id is the item's index, and Mode() adds it as a number, so the order of the
        // items matters: 0 is club and code, 1 is e-card.
        rgSearchType->addButton(radio, i);
        searchLayout->addWidget(radio);
    }
    chbIncludeRentedCards
        = new QCheckBox(DesignText("Zahrnout půjčené e-průkazy", "Include rented e-cards"), this);
    chbIncludeRentedCards->setObjectName(QStringLiteral("chbIncludeRentedCards"));
    FLayout->addWidget(search, 2, 0, 1, 2);
    FLayout->addWidget(chbIncludeRentedCards, 3, 0, 1, 2);
    FLayout->addWidget(btUpdate, 4, 0, 1, 2);
    FLayout->addWidget(btViewArchive, 5, 0, 1, 2);
    resize(440, 215);
    TranslateTexts = true;
    FormCreate();

    // Any stored value other than 1 selects the first item; button() returns null for an id it
    // does not know.
    rgSearchType->button(TrknConfig.DBSearchType == 1 ? 1 : 0)->setChecked(true);
    refresh();
}

int TPersonArchiveUpdateForm::Mode() const
{
    // checkedId() is -1 when nothing is checked. Without qMax, that and the rented box would give
    // -1 + 2 = 1, the e-card search without rented cards. E-card with rented cards gives 1 + 2 =
    // 3.
    return qMax(0, rgSearchType->checkedId()) + (chbIncludeRentedCards->isChecked() ? 2 : 0);
}

void TPersonArchiveUpdateForm::runUpdate(const QString &fileName)
{
    UpdatePersonArchive(fileName, Mode());
}

void ShowClubArchiveUpdate()
{
    // The dialog lives on the stack: exec() blocks until it closes, and each opening builds a new
    // one from the current settings.
    TClubArchiveUpdateF dialog(DialogParent());
    dialog.exec();
}

void ShowPersonArchiveUpdate()
{
    TPersonArchiveUpdateForm dialog(DialogParent());
    dialog.exec();
}
