/*
 * Lists the event's clubs in an editable grid and surrounds it with the commands on them. The grid
 * keeps no texts of its own: its cell calls go to a TClubRows object, which reads and changes the
 * clubs. Editing one club goes through ClubBuf, which is loaded from the current row, shown by the
 * club dialog and followed by a repaint. The archive commands work on the club archive file and
 * format in TrknConfig, and the two read-only fields have to be refreshed from there after a
 * change. The window frees itself on closing, so a pointer to it is good only until then.
 */
#include "entries/ui/ClubsEditor.h"

#include "archive/ArchiveU.h"
#include "archive/ClubArchive.h"
#include "archive/ui/ArchiveViewer.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "entries/ui/ClubDialog.h"
#include "entries/ui/OptEvAdmin.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// ---- The grid

TOddilGrid::TOddilGrid(QWidget *parent) : TMyEditGrid(parent)
{
    // DeleteRow tests the same roDeleteRows flag, so taking it out here turns off deletion by
    // button and by key.
    RowOptions = roInsertRows | roDeleteRows;
    SetColCount(5);
    SetDefaultColWidth(60);
    SetDefaultRowHeight(18);
    SetColWidth(0, 30);
    SetColWidth(1, 90);
    SetColWidth(2, 200);
    SetColWidth(3, 60);
    SetColWidth(4, 60);
    // The limits repeat those of the club dialog: the shared short name length, 40 characters for
    // the name and 3 for the country. Change them in both places, or one editor accepts what the
    // other cuts off.
    SetColMaxLength(1, ClubShortNameEditLength());
    SetColMaxLength(2, 40);
    SetColMaxLength(3, 3);
    SetColKind(4, ekDecimal);
    SetColMaxLength(4, 8);
    FillGrid();
}

void TOddilGrid::FillGrid()
{
    Rows.Fill();
    // The grid counts its fixed heading rows too: 12 clubs under one heading row make 13 rows.
    SetRowCount(Rows.Count() + FixedRows);
}

void TOddilGrid::GetCellText(int col, int row, QString &text)
{
    text = Rows.CellText(col, row);
}

void TOddilGrid::SetCellText(int col, int row, const QString &text)
{
    Rows.SetCellText(col, row, text);
    // The whole row is repainted, so a change that the stored text causes in a neighbouring cell
    // shows as well.
    RepaintRow(row);
}

void TOddilGrid::AddRowData()
{
    Rows.AddRow();
    // Rows count from 0, so the last one is RowCount() - 1. The cursor goes to column 1, the short
    // name, ready for typing.
    SetRow(RowCount() - 1);
    SetCol(1);
}

void TOddilGrid::DeleteRowData()
{
    Rows.DeleteRow(Row());
}

bool TOddilGrid::IsCellValid(int col)
{
    return Rows.CellValid(col, Row());
}

void TOddilGrid::DeleteRow()
{
    // The check comes before the base class is called, so a refused deletion leaves both the grid
    // and the records as they were.
    if ((RowOptions & roDeleteRows) == 0 || !Rows.CanDeleteRow(Row())) return;
    TMyEditGrid::DeleteRow();
}

// ---- The window

TfEditOddilu::TfEditOddilu(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fEditOddilu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LangText("Oddíly", "Clubs"));
    HelpContext = 510;
    RememberPosition = true;
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QGridLayout;
    layout->addLayout(buttons);
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btAdd = button(LangText("&Přidat", "&Add"), "btAdd");
    btDelete = button(LangText("&Vymazat", "&Delete"), "btDelete");
    btEdit = button(LangText("Upravit", "Edit"), "btEdit");
    bthelp = button(LangText("Nápověda", "Help"), "bthelp");
    btClubName = button(
        LangText("Doplnit údaje z archivu", "Populate records from archive"), "btClubName");
    btCopyCountry = button(LangText("Kopie zkratek->zemí", "Copy short->country"), "btCopyCountry");
    edArchive = new QLineEdit(this);
    edArchive->setObjectName(QStringLiteral("edArchive"));
    edArchive->setReadOnly(true);
    btSelectArchive = button(QStringLiteral("..."), "btSelectArchive");
    edFormat = new QLineEdit(this);
    edFormat->setObjectName(QStringLiteral("edFormat"));
    edFormat->setReadOnly(true);
    btSelectArchiveFormat = button(QStringLiteral("..."), "btSelectArchiveFormat");
    btViewArchive = button(LangText("Zobrazit", "View"), "btViewArchive");
    buttons->addWidget(btAdd, 0, 0);
    buttons->addWidget(btDelete, 0, 1);
    buttons->addWidget(btEdit, 0, 2);
    buttons->addWidget(btCopyCountry, 0, 3);
    buttons->addWidget(bthelp, 0, 4);
    buttons->addWidget(new QLabel(LangText("Archiv", "Archive"), this), 1, 0);
    buttons->addWidget(edArchive, 1, 1);
    buttons->addWidget(btSelectArchive, 1, 2);
    buttons->addWidget(new QLabel(LangText("Formát", "Format"), this), 1, 3);
    buttons->addWidget(edFormat, 1, 4);
    buttons->addWidget(btSelectArchiveFormat, 1, 5);
    buttons->addWidget(btViewArchive, 1, 6);
    buttons->addWidget(btClubName, 1, 7);
    Grid = new TOddilGrid(this);
    Grid->setObjectName(QStringLiteral("OddilGrid"));
    layout->addWidget(Grid, 1);
    // Room for 20 rows: with the default height of 18 that is 20 * 19 = 380, plus 28, plus the
    // height of two rows of buttons.
    resize(640, 20 * (Grid->DefaultRowHeight() + 1) + 28 + 2 * btAdd->sizeHint().height());

    connect(btAdd, &QPushButton::clicked, this, &TfEditOddilu::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &TfEditOddilu::btDeleteClick);
    connect(btEdit, &QPushButton::clicked, this, &TfEditOddilu::btEditClick);
    connect(btClubName, &QPushButton::clicked, this, &TfEditOddilu::btClubNameClick);
    connect(btCopyCountry, &QPushButton::clicked, this, &TfEditOddilu::btCopyCountryClick);
    connect(btSelectArchive, &QPushButton::clicked, this, &TfEditOddilu::btSelectArchiveClick);
    connect(btSelectArchiveFormat, &QPushButton::clicked, this,
        &TfEditOddilu::btSelectArchiveFormatClick);
    connect(btViewArchive, &QPushButton::clicked, this, &TfEditOddilu::btViewArchiveClick);
    connect(bthelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    ShowArchiveSettings();
    FormCreate();
}

void TfEditOddilu::btAddClick()
{
    Grid->InsertRow();
    // The click moved the focus to the button; giving it back lets the user type into the new row
    // at once.
    Grid->setFocus();
}

void TfEditOddilu::btDeleteClick()
{
    Grid->DeleteRow();
    Grid->setFocus();
}

// With no clubs the dialog starts on an initialised buffer and an empty short name, which leaves
// its short name field open for typing. Otherwise the current row is read into ClubBuf first,
// because the dialog shows that buffer and not the grid.
void TfEditOddilu::btEditClick()
{
    const int row = Grid->Row();
    QString shortName;
    if (Grid->Rows.Count() == 0) {
        InitClubBuffer();
    } else {
        Grid->Rows.ReadRow(row);
        shortName = ClubBuf.ShortName;
        // A blank short name would make the dialog treat the existing club as one still to be
        // named, so it is refused here.
        if (shortName.trimmed().isEmpty()) {
            MyMessageDlg(QString(),
                LangText("Zkratka oddílu je prázdná", "Club short name is empty"), mtWarning, mbOK,
                0);
            return;
        }
    }
    ShowClubDialog(shortName, true);
    // Repainted whatever the dialog returned; after Cancel this merely draws the stored values
    // again.
    Grid->RepaintRow(row);
}

void TfEditOddilu::btClubNameClick()
{
    if (!CheckClubArchive(true)) return;
    const int updated = UpdateClubsFromArchive(TrknConfig.ClubArchiveFile);
    // The repaint precedes the test of the result, so rows already updated show even when the run
    // ends with a negative count and no closing message.
    Grid->viewport()->update();
    if (updated < 0) return;
    ShowArchiveSettings();
    MyMessageDlg(QString(), LangText("Hotovo", "Finished"), mtInformation, mbOK, 0);
}

void TfEditOddilu::btCopyCountryClick()
{
    // The copy works on the stored clubs, so a short name still open in the cell editor has to be
    // stored first or its old value would be copied.
    Grid->CommitEdit();
    CopyClubShortNamesToCountry();
    Grid->viewport()->update();
    MyMessageDlg(QString(), LangText("Hotovo", "Finished"), mtInformation, mbOK, 0);
}

void TfEditOddilu::btSelectArchiveClick()
{
    QString fileName;
    if (!ExecuteFileDialog(LangText("Vyber archiv oddílů", "Select clubs archive"), fileName,
            GetArchiveFileFilter(), false, GetImportFolder()))
        return;
    TrknConfig.ClubArchiveFile = fileName;
    // Saved at once, so the choice does not depend on how this window is closed. Cancelling the
    // file dialog leaves the old archive in force.
    SaveProgramOptions();
    ShowArchiveSettings();
}

void TfEditOddilu::btSelectArchiveFormatClick()
{
    ShowEventAdminOptions(1, atClub);
    // The format may have been changed in the options window, so the field is read again from
    // TrknConfig.
    ShowArchiveSettings();
}

void TfEditOddilu::btViewArchiveClick()
{
    ShowArchiveViewer(ArchiveDataFileName(TrknConfig.ClubArchiveFile),
        GetArchiveDefinitionFileName(TrknConfig.ClubArchiveFormat, atClub));
}

void TfEditOddilu::ShowArchiveSettings()
{
    edArchive->setText(TrknConfig.ClubArchiveFile);
    edFormat->setText(TrknConfig.ClubArchiveFormat);
}

TfEditOddilu *ShowClubsEditor(QWidget *parent)
{
    auto *editor = new TfEditOddilu(parent);
    // Set before show(), because Qt hides a visible window when its flags change.
    if (!StartupOptions.MDIForms) editor->setWindowFlag(Qt::WindowStaysOnTopHint);
    editor->show();
    return editor;
}
