/*
 * An editor panel for archive definitions: the user picks an archive type and a format, then sets
 * layout, delimiter, header and the ordered fields with their widths. loadDefinition copies a file
 * into the widgets and save builds a definition from them, so in between the widgets hold the
 * edits and FDefinition what was last loaded or saved, or a blank one. FSelectGuard and
 * FWidthGuard are lowered around changes made by code, so that the handlers answer only to the
 * user. Initialize must run before the panel is used, since it fills the lists and turns both
 * guards on.
 */
#include "archive/ui/ArchiveDefinitionControl.h"

#include "archive/Archive.h"
#include "archive/ClubArchive.h"
#include "archive/PersonArchive.h"
#include "archive/TeamArchive.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

// The widest field the width box takes.
constexpr int MaxWidthInBox = 128;

// Unlike the other names it may stand in a definition more than once, so adding or removing it
// leaves the list of available fields as it is.
const QString EmptyField = QStringLiteral("EmptyField");

// Column 0 gets no text from addRow; a row's data starts in column 1.
constexpr int NameColumn = 1;
constexpr int WidthColumn = 2;
constexpr int WidthColumnPixels = 50;

// The buttons get the ids 0 to items - 1, which checkedId returns and the rest of the code
// compares with. The box becomes the group's parent, and setTexts relies on that to reach it for
// the title.
QGroupBox *radioGroup(QWidget *parent, QButtonGroup *&group, const char *name, int items)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < items; ++i) {
        auto *button = new QRadioButton(box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

// An id without a button gives null, so surplus texts are passed over.
void setItems(QButtonGroup *group, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i)
        if (QAbstractButton *button = group->button(i)) button->setText(texts.at(i));
}

// Checking a button from code does not emit idClicked, so loading a definition does not set off
// the click handlers.
void check(QButtonGroup *group, int item)
{
    if (QAbstractButton *button = group->button(item)) button->setChecked(true);
}

void showError(const QString &message)
{
    MyMessageDlg(QString(), message, mtError, mbOK, 0);
}

} // namespace

// Builds the widgets first, then sets their texts, and connects the signals last, so that none of
// the starting values reaches a handler.
TArchiveDefinitionControl::TArchiveDefinitionControl(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ArchiveDefinitionControl"));
    auto *layout = new QGridLayout(this);

    // rgArchiveTypeClick casts these ids to TArchiveType, so the order of the buttons and of their
    // texts in setTexts must follow that type.
    QGroupBox *typeBox = radioGroup(this, rgArchiveType, "rgArchiveType", 3);
    layout->addWidget(typeBox, 0, 0, 2, 1);

    auto *formats = new QGridLayout;
    lbAvailableFormats = new QLabel(this);
    lbAvailableFormats->setObjectName(QStringLiteral("lbAvailableFormats"));
    cbFormats = new QComboBox(this);
    cbFormats->setObjectName(QStringLiteral("cbFormats"));
    cbFormats->setEditable(true);
    // A name typed in stays as typed: no completion to another format, nothing added on Enter.
    cbFormats->setCompleter(nullptr);
    cbFormats->setInsertPolicy(QComboBox::NoInsert);
    cbFormats->setMinimumContentsLength(16);
    btSave = NamedPlainButton(this, "btSave");
    btSetAsDefault = NamedPlainButton(this, "btSetAsDefault");
    formats->addWidget(lbAvailableFormats, 0, 0, 1, 2);
    formats->addWidget(cbFormats, 1, 0, 1, 2);
    formats->addWidget(btSave, 2, 0);
    formats->addWidget(btSetAsDefault, 2, 1);
    layout->addLayout(formats, 0, 1);

    gbAttributes = new QGroupBox(this);
    gbAttributes->setObjectName(QStringLiteral("gbAttributes"));
    auto *attributes = new QGridLayout(gbAttributes);
    // In rgFormat id 0 is fixed length and 1 delimited; in rgDelimiter id 0 stands for the
    // character in edDelimitor and 1 for the tab.
    attributes->addWidget(radioGroup(gbAttributes, rgFormat, "rgFormat", 2), 0, 0, 2, 1);
    gbDelimiter = radioGroup(gbAttributes, rgDelimiter, "rgDelimiter", 2);
    attributes->addWidget(gbDelimiter, 0, 1, 2, 1);
    edDelimitor = new QLineEdit(QStringLiteral(";"), gbAttributes);
    edDelimitor->setObjectName(QStringLiteral("edDelimitor"));
    edDelimitor->setMaxLength(1);
    edDelimitor->setMaximumWidth(40);
    attributes->addWidget(edDelimitor, 0, 2);
    chbHeader = new QCheckBox(gbAttributes);
    chbHeader->setObjectName(QStringLiteral("chbHeader"));
    attributes->addWidget(chbHeader, 1, 2);
    lbNoEntry = new QLabel(gbAttributes);
    lbNoEntry->setObjectName(QStringLiteral("lbNoEntry"));
    edNoEntry = new QLineEdit(QStringLiteral("No entry"), gbAttributes);
    edNoEntry->setObjectName(QStringLiteral("edNoEntry"));
    attributes->addWidget(lbNoEntry, 2, 0);
    attributes->addWidget(edNoEntry, 2, 1, 1, 2);
    layout->addWidget(gbAttributes, 1, 1);

    gbFields = new QGroupBox(this);
    gbFields->setObjectName(QStringLiteral("gbFields"));
    auto *fields = new QHBoxLayout(gbFields);
    lbxAvailableFields = new QListWidget(gbFields);
    lbxAvailableFields->setObjectName(QStringLiteral("lbxAvailableFields"));
    fields->addWidget(lbxAvailableFields, 1);
    auto *moves = new QVBoxLayout;
    btAdd = NamedPlainButton(gbFields, "btAdd", QStringLiteral(">"));
    btRemove = NamedPlainButton(gbFields, "btRemove", QStringLiteral("<"));
    btRemoveAll = NamedPlainButton(gbFields, "btRemoveAll", QStringLiteral("<<"));
    moves->addStretch();
    moves->addWidget(btAdd);
    moves->addWidget(btRemove);
    moves->addWidget(btRemoveAll);
    moves->addStretch();
    fields->addLayout(moves);
    lvSelected = new QTreeWidget(gbFields);
    lvSelected->setObjectName(QStringLiteral("lvSelected"));
    lvSelected->setColumnCount(3);
    lvSelected->setRootIsDecorated(false);
    lvSelected->setAllColumnsShowFocus(true);
    // One row at a time, because the buttons and the width box act on the current item alone.
    lvSelected->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSelected->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are not edited in place; a width is changed through seWidth.
    lvSelected->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSelected->header()->setStretchLastSection(false);
    lvSelected->setColumnWidth(0, 5);
    // The names take the room the width column leaves, so none is cut short.
    lvSelected->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    lvSelected->setColumnWidth(WidthColumn, WidthColumnPixels);
    fields->addWidget(lvSelected, 2);
    auto *order = new QVBoxLayout;
    btUp = NamedPlainButton(gbFields, "btUp", QStringLiteral("^"));
    btDown = NamedPlainButton(gbFields, "btDown", QStringLiteral("v"));
    lbWidth = new QLabel(gbFields);
    lbWidth->setObjectName(QStringLiteral("lbWidth"));
    // Takes whole numbers from 1 to 128. A loaded field may be wider than that, which save allows
    // for.
    seWidth = new TMySpinEdit(gbFields);
    seWidth->setObjectName(QStringLiteral("seWidth"));
    seWidth->SetDecimal(0);
    seWidth->SetMinValue(1);
    seWidth->SetMaxValue(MaxWidthInBox);
    seWidth->SetValue(1);
    lbStart = new QLabel(gbFields);
    lbStart->setObjectName(QStringLiteral("lbStart"));
    edStart = new QLineEdit(gbFields);
    edStart->setObjectName(QStringLiteral("edStart"));
    // Display only: the start follows from the widths of the rows above.
    edStart->setEnabled(false);
    order->addWidget(btUp);
    order->addWidget(btDown);
    order->addWidget(lbWidth);
    order->addWidget(seWidth);
    order->addWidget(lbStart);
    order->addWidget(edStart);
    order->addStretch();
    fields->addLayout(order);
    layout->addWidget(gbFields, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);

    setTexts();

    connect(rgArchiveType, &QButtonGroup::idClicked, this,
        &TArchiveDefinitionControl::rgArchiveTypeClick);
    // A format is loaded when its name is chosen, not at each letter typed: a new name typed to
    // save the rows under would load every format whose name it passes, over those rows.
    connect(cbFormats, &QComboBox::activated, this, &TArchiveDefinitionControl::cbFormatsChange);
    connect(rgFormat, &QButtonGroup::idClicked, this, &TArchiveDefinitionControl::rgFormatClick);
    connect(
        rgDelimiter, &QButtonGroup::idClicked, this, &TArchiveDefinitionControl::rgDelimiterClick);
    connect(btSave, &QPushButton::clicked, this, &TArchiveDefinitionControl::btSaveClick);
    connect(btSetAsDefault, &QPushButton::clicked, this,
        &TArchiveDefinitionControl::btSetAsDefaultClick);
    connect(btAdd, &QPushButton::clicked, this, &TArchiveDefinitionControl::btAddClick);
    connect(btRemove, &QPushButton::clicked, this, &TArchiveDefinitionControl::btRemoveClick);
    connect(btRemoveAll, &QPushButton::clicked, this, &TArchiveDefinitionControl::btRemoveAllClick);
    connect(btUp, &QPushButton::clicked, this, &TArchiveDefinitionControl::btUpClick);
    connect(btDown, &QPushButton::clicked, this, &TArchiveDefinitionControl::btDownClick);
    connect(lbxAvailableFields, &QListWidget::itemClicked, this,
        &TArchiveDefinitionControl::lbxAvailableFieldsClick);
    connect(lbxAvailableFields, &QListWidget::itemDoubleClicked, this,
        &TArchiveDefinitionControl::lbxAvailableFieldsDblClick);
    // This signal comes for a change made by code as well as by the user, which is why selectRow
    // lowers FSelectGuard.
    connect(lvSelected, &QTreeWidget::currentItemChanged, this,
        &TArchiveDefinitionControl::lvSelectedSelectItem);
    connect(lvSelected, &QTreeWidget::itemDoubleClicked, this,
        &TArchiveDefinitionControl::lvSelectedDblClick);
    // Comes also when showSelectedField fills the box; FWidthGuard keeps that from being written
    // back to the row.
    connect(seWidth, &QLineEdit::textChanged, this, &TArchiveDefinitionControl::seWidthChange);
}

TArchiveDefinitionControl::~TArchiveDefinitionControl() = default;

// Only the first call does anything, so a repeated call does not disturb edits in progress.
void TArchiveDefinitionControl::Initialize()
{
    if (FInitialized) return;
    FInitialized = true;
    FArchiveType = atPerson;
    setTexts();
    check(rgArchiveType, 0);
    check(rgFormat, 0);
    check(rgDelimiter, 0);
    fillAvailableFields();
    // Has to come before existingDefinitionFile, which takes the format's name from the combo box.
    fillFormats();
    const QString file = existingDefinitionFile();
    // With no file, or one that cannot be read, a blank definition is what save starts from.
    if (file.isEmpty() || !loadDefinition(file)) FDefinition = ArchiveDefinition();
    updateVisibility();
    // Turned on only after the first load; from here on the handlers answer to the user.
    FWidthGuard = true;
    FSelectGuard = true;
}

// Two of the boxes are reached through their button groups; radioGroup made each box the parent of
// its group, so the casts hold.
void TArchiveDefinitionControl::setTexts()
{
    qobject_cast<QGroupBox *>(rgArchiveType->parent())
        ->setTitle(LangText("Druh archivu", "Archive type"));
    setItems(rgArchiveType,
        {LangText("Závodníci", "Competitors"), LangText("Oddíly", "Clubs"),
            LangText("Štafety", "Teams")});
    lbAvailableFormats->setText(LangText("Dostupné formáty", "Available formats"));
    btSave->setText(LangText("Uložit", "Save"));
    btSetAsDefault->setText(LangText("Nastav Default", "Set As Default"));
    qobject_cast<QGroupBox *>(rgFormat->parent())->setTitle(LangText("Formát", "Format"));
    setItems(
        rgFormat, {LangText("Pevná délka", "Fixed length"), LangText("Oddělený", "Delimited")});
    gbDelimiter->setTitle(LangText("Oddělovač", "Delimiter"));
    setItems(rgDelimiter, {LangText("Zadaný", "Entered"), LangText("Tabulátor", "Tab")});
    chbHeader->setText(LangText("Hlavička", "Header"));
    lbNoEntry->setText(LangText("Nestartuje v etapě", "Do not start in stage"));
    gbFields->setTitle(LangText("Pole", "Fields"));
    lvSelected->setHeaderLabels(
        {QStringLiteral("."), LangText("Název", "Name"), LangText("Šířka", "Width")});
    lbWidth->setText(LangText("Šířka", "Width"));
    lbStart->setText(LangText("Začátek", "Begin"));
}

// Offers the definition files of the current type by name and selects the one in the settings,
// whatever its letter case; without a match it selects the first, and without files none, with
// empty text.
void TArchiveDefinitionControl::fillFormats()
{
    const QSignalBlocker blocker(cbFormats);
    cbFormats->clear();
    QString ext;
    GetArchiveDefinitionExt(FArchiveType, ext);
    // The name filter matches without regard to letter case, as the definition files are found.
    const QStringList files
        = QDir(GetFormatsFolder()).entryList({QLatin1Char('*') + ext}, QDir::Files, QDir::Name);
    int selected = files.isEmpty() ? -1 : 0;
    for (const QString &file : files) {
        if (file.compare(ArchiveFormatSetting(FArchiveType) + ext, Qt::CaseInsensitive) == 0)
            selected = cbFormats->count();
        // Cuts the extension off by its length, leaving the bare name that
        // GetArchiveDefinitionFileName takes.
        cbFormats->addItem(file.left(file.size() - ext.size()));
    }
    cbFormats->setCurrentIndex(selected);
    if (selected < 0) cbFormats->setEditText(QString());
}

// Offers the type's whole catalogue again. Where rows are kept or filled in, their names have to
// be taken out afterwards, as loadDefinition does.
void TArchiveDefinitionControl::fillAvailableFields()
{
    lbxAvailableFields->clear();
    lbxAvailableFields->addItem(EmptyField);
    lbxAvailableFields->addItems(ArchiveFieldCatalogue(FArchiveType));
    lbxAvailableFields->setCurrentRow(0);
}

// Goes by the text in the box, whether typed or chosen. The result is empty both for a name that
// makes no file name and for a format that has no file yet.
QString TArchiveDefinitionControl::existingDefinitionFile() const
{
    const QString name = cbFormats->currentText().trimmed();
    const QString file = GetArchiveDefinitionFileName(name, FArchiveType);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

// When the file cannot be read, the error is shown and false returned before any widget has
// changed; what to do with the rows of the former format is left to the caller.
bool TArchiveDefinitionControl::loadDefinition(const QString &fileName)
{
    try {
        FDefinition = ArchiveDefinition::CreateFromFile(fileName);
    } catch (const std::exception &error) {
        ShowArchiveError(error);
        return false;
    }
    if (FDefinition.FileFormat == ffFixed) check(rgFormat, 0);
    if (FDefinition.FileFormat == ffDelimited) check(rgFormat, 1);
    // Emptied first, so that a tab or a missing delimiter does not leave the former format's
    // character in the box.
    edDelimitor->clear();
    if (FDefinition.Delimiter == QLatin1Char('\t')) {
        check(rgDelimiter, 1);
    } else {
        check(rgDelimiter, 0);
        // A fixed layout has no delimiter: its mark would be saved as one if the layout became
        // delimited, and that file would not load.
        if (FDefinition.Delimiter != ArchiveDelimiterNotSet)
            edDelimitor->setText(FDefinition.Delimiter);
    }
    chbHeader->setChecked(FDefinition.Header);
    edNoEntry->setText(FDefinition.NoEntry);
    // The list must be whole before the loop below takes out the names in use, or fields used by
    // the former format would be missing from it.
    fillAvailableFields();

    // The former value is put back, not true, so that the load within Initialize does not turn the
    // guard on early.
    const bool guard = FSelectGuard;
    FSelectGuard = false;
    lvSelected->clear();
    for (const TArchiveField &field : FDefinition.Fields) {
        // A width of 0 is shown as 1, the least the width box takes.
        addRow(lvSelected->topLevelItemCount(), field.Name, field.Width == 0 ? 1 : field.Width);
        if (field.Name == EmptyField) continue;
        // Deleting a list item also takes it out of its list. A name outside the catalogue is not
        // found here and simply keeps its row.
        const QList<QListWidgetItem *> used
            = lbxAvailableFields->findItems(field.Name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!used.isEmpty()) delete used.first();
    }
    FSelectGuard = guard;
    // selectRow keeps the selection handler silent, so start and width need the explicit call
    // after it.
    selectRow(0);
    showSelectedField();
    return true;
}

// Depends only on the two button groups and the archive type, so it may be called after any
// change. Widths and starts belong to the fixed layout, the delimiter to the delimited one, and
// the no-entry text to competitors.
void TArchiveDefinitionControl::updateVisibility()
{
    const bool delimited = rgFormat->checkedId() == 1;
    gbDelimiter->setVisible(delimited);
    edDelimitor->setVisible(delimited && rgDelimiter->checkedId() == 0);
    for (QWidget *w : {static_cast<QWidget *>(lbWidth), static_cast<QWidget *>(seWidth),
             static_cast<QWidget *>(lbStart), static_cast<QWidget *>(edStart)})
        w->setVisible(!delimited);
    lbNoEntry->setVisible(FArchiveType == atPerson);
    edNoEntry->setVisible(FArchiveType == atPerson);
    lvSelected->setColumnHidden(WidthColumn, delimited);
    if (!delimited) lvSelected->setColumnWidth(WidthColumn, WidthColumnPixels);
}

// Widths are padded to three characters so that they line up, 5 becoming "  5"; rowWidth trims
// this off again.
void TArchiveDefinitionControl::addRow(int at, const QString &name, int width)
{
    auto *item = new QTreeWidgetItem;
    item->setText(NameColumn, name);
    item->setText(WidthColumn, QString::number(width).rightJustified(3));
    lvSelected->insertTopLevelItem(at, item);
}

QString TArchiveDefinitionControl::rowName(int row) const
{
    const QTreeWidgetItem *item = lvSelected->topLevelItem(row);
    return item ? item->text(NameColumn).trimmed() : QString();
}

// Gives 0 for a row that does not exist, so it adds nothing to a sum of widths.
int TArchiveDefinitionControl::rowWidth(int row) const
{
    const QTreeWidgetItem *item = lvSelected->topLevelItem(row);
    return item ? item->text(WidthColumn).trimmed().toInt() : 0;
}

void TArchiveDefinitionControl::setRowWidth(int row, const QString &width)
{
    if (QTreeWidgetItem *item = lvSelected->topLevelItem(row)) item->setText(WidthColumn, width);
}

// Makes a row current without running lvSelectedSelectItem; callers refresh the boxes themselves.
// A row out of range gives a null item, and then nothing is selected.
void TArchiveDefinitionControl::selectRow(int row)
{
    const bool guard = FSelectGuard;
    FSelectGuard = false;
    QTreeWidgetItem *item = lvSelected->topLevelItem(row);
    lvSelected->setCurrentItem(item);
    if (!item) lvSelected->clearSelection();
    FSelectGuard = guard;
}

// If rows exist but none is current, the first is made current. Without rows the boxes keep what
// they show.
void TArchiveDefinitionControl::showSelectedField()
{
    int row = lvSelected->indexOfTopLevelItem(lvSelected->currentItem());
    if (row < 0 && lvSelected->topLevelItemCount() > 0) {
        row = 0;
        selectRow(0);
    }
    if (row < 0) return;
    // Positions count from 1: rows of widths 5, 10 and 3 start at 1, 6 and 16.
    int start = 1;
    for (int above = 0; above < row; ++above)
        start += rowWidth(above);
    edStart->setText(QString::number(start));
    // Without the guard, seWidthChange would write the box's value back, and a field wider than
    // the box takes would lose its width just by being selected.
    const bool guard = FWidthGuard;
    FWidthGuard = false;
    seWidth->SetValue(rowWidth(row));
    FWidthGuard = guard;
}

void TArchiveDefinitionControl::rgArchiveTypeClick()
{
    // checkedId is -1 when no button is checked; the bound turns that into 0.
    FArchiveType = TArchiveType(qBound(0, rgArchiveType->checkedId(), 2));
    // The formats come first, since the file looked up below depends on both the new type and the
    // name selected here.
    fillFormats();
    fillAvailableFields();
    const QString file = existingDefinitionFile();
    // When nothing is loaded the rows go, because they name fields of the type shown before.
    if (cbFormats->currentText().isEmpty() || file.isEmpty() || !loadDefinition(file))
        lvSelected->clear();
    updateVisibility();
}

// A name without a file leaves the rows as they are, ready to be saved under it.
void TArchiveDefinitionControl::cbFormatsChange()
{
    const QString file = existingDefinitionFile();
    // The rows of the format shown before are not this one's: a format that failed to load
    // shows none, rather than another's fields under its name.
    if (!file.isEmpty() && !loadDefinition(file)) {
        FDefinition = ArchiveDefinition();
        lvSelected->clear();
        fillAvailableFields();
    }
    updateVisibility();
}

// Only the display changes: the rows keep their widths, so switching to delimited and back loses
// none.
void TArchiveDefinitionControl::rgFormatClick()
{
    updateVisibility();
}

void TArchiveDefinitionControl::rgDelimiterClick()
{
    updateVisibility();
}

void TArchiveDefinitionControl::lbxAvailableFieldsClick()
{
    updateVisibility();
}

void TArchiveDefinitionControl::lbxAvailableFieldsDblClick()
{
    btAddClick();
}

void TArchiveDefinitionControl::btAddClick()
{
    if (lbxAvailableFields->count() == 0) return;
    if (lbxAvailableFields->currentRow() < 0) lbxAvailableFields->setCurrentRow(0);
    const int available = lbxAvailableFields->currentRow();
    const QString name = lbxAvailableFields->currentItem()->text();
    // Without a current row the index is -1 and the field goes to the top; otherwise it goes right
    // below the current row. As the new row then becomes current, fields added one after another
    // keep their order.
    const int at = lvSelected->indexOfTopLevelItem(lvSelected->currentItem()) + 1;
    addRow(at, name, 1);
    selectRow(at);
    if (name != EmptyField) {
        // takeItem hands the item over, so it must be deleted here; name is a copy and stays
        // valid.
        delete lbxAvailableFields->takeItem(available);
        // The field that moved up into the gap becomes current, or the last one if the end was
        // taken, so repeated clicks add the fields in turn.
        lbxAvailableFields->setCurrentRow(qMin(available, lbxAvailableFields->count() - 1));
    }
    showSelectedField();
}

void TArchiveDefinitionControl::btRemoveClick()
{
    const int row = lvSelected->indexOfTopLevelItem(lvSelected->currentItem());
    if (row < 0) return;
    const QString name = rowName(row);
    // The name goes below the current item of the available list, not back to its place in the
    // catalogue; with no current item it goes to the top.
    if (name != EmptyField)
        lbxAvailableFields->insertItem(lbxAvailableFields->currentRow() + 1, name);
    delete lvSelected->takeTopLevelItem(row);
    // The row that moved up becomes current, or the new last one. After the only row is removed
    // this is -1, which clears the selection.
    selectRow(qMin(row, lvSelected->topLevelItemCount() - 1));
    showSelectedField();
    updateVisibility();
}

void TArchiveDefinitionControl::lvSelectedDblClick()
{
    btRemoveClick();
}

void TArchiveDefinitionControl::btRemoveAllClick()
{
    const bool guard = FSelectGuard;
    FSelectGuard = false;
    lvSelected->clear();
    FSelectGuard = guard;
    // With no rows left the whole catalogue is available again, so no name has to be put back
    // singly.
    fillAvailableFields();
    updateVisibility();
}

void TArchiveDefinitionControl::btUpClick()
{
    moveSelectedRow(-1);
}

void TArchiveDefinitionControl::btDownClick()
{
    moveSelectedRow(1);
}

// Swaps the texts of two neighbouring rows and leaves the items in place, then makes the other row
// current so that the selection follows the field. A step past either end does nothing.
void TArchiveDefinitionControl::moveSelectedRow(int step)
{
    const int row = lvSelected->indexOfTopLevelItem(lvSelected->currentItem());
    const int other = row + step;
    if (row < 0 || other < 0 || other >= lvSelected->topLevelItemCount()) return;
    QTreeWidgetItem *here = lvSelected->topLevelItem(row);
    QTreeWidgetItem *there = lvSelected->topLevelItem(other);
    for (int column : {NameColumn, WidthColumn}) {
        const QString text = here->text(column);
        here->setText(column, there->text(column));
        there->setText(column, text);
    }
    selectRow(other);
    // The field's start changes with its place: below a row of width 5 it starts at 6, and moved
    // above that row at 1.
    showSelectedField();
    updateVisibility();
}

void TArchiveDefinitionControl::lvSelectedSelectItem()
{
    // Passes over selections made by code, and the case of no current row, as when the last one
    // has gone.
    if (!FSelectGuard || !lvSelected->currentItem()) return;
    showSelectedField();
    updateVisibility();
}

void TArchiveDefinitionControl::seWidthChange()
{
    const int row = lvSelected->indexOfTopLevelItem(lvSelected->currentItem());
    if (!FWidthGuard || row < 0) return;
    // The value goes through CheckValue just as in save. The start shown needs no update, since it
    // counts only the rows above.
    setRowWidth(row, QString::number(seWidth->CheckValue(seWidth->GetValue())).rightJustified(3));
}

// Shows the message itself, so callers only have to stop on an empty result.
QString TArchiveDefinitionControl::typedFormatName()
{
    const QString name = cbFormats->currentText().trimmed();
    if (name.isEmpty()) showError(LangText("Název není vyplněn", "Name is empty"));
    return name;
}

void TArchiveDefinitionControl::btSaveClick()
{
    if (!typedFormatName().isEmpty()) save();
}

// Stores just the name for the current archive type; the rows are not written to the format's file
// here.
void TArchiveDefinitionControl::btSetAsDefaultClick()
{
    const QString name = typedFormatName();
    if (name.isEmpty()) return;
    ArchiveFormatSetting(FArchiveType) = name;
    SaveProgramOptions();
}

// The checks come first, and each returns before a file or FDefinition is touched. FDefinition is
// replaced only once the file is written, so a failed save leaves it as it was.
void TArchiveDefinitionControl::save()
{
    const QString name = cbFormats->currentText().trimmed();
    const QString file = GetArchiveDefinitionFileName(name, FArchiveType);
    if (file.isEmpty()) {
        showError(LangText("Neplatný název formátu", "Invalid format name"));
        return;
    }
    const bool delimited = rgFormat->checkedId() == 1;
    const bool entered = rgDelimiter->checkedId() != 1;
    // A delimited file without its delimiter could not be loaded again.
    if (delimited && entered && edDelimitor->text().isEmpty()) {
        showError(LangText("Oddělovač není vyplněn", "Delimiter is empty"));
        return;
    }
    // A definition file keeps the capital X for "no delimiter" and its text in the code page,
    // so a file saved with either as the delimiter could not be loaded again.
    if (delimited && entered
        && (edDelimitor->text().size() != 1
            || !ArchiveDelimiterProblem(edDelimitor->text().at(0)).isEmpty())) {
        showError(LangText("Oddělovač musí být jeden znak kódové stránky kromě X",
            "The delimiter must be one character of the code page other than X"));
        return;
    }

    // A wider field of a loaded file than the box can show keeps its width: the box would
    // cut it. A width typed into the box is in the row already.
    const int selected = lvSelected->indexOfTopLevelItem(lvSelected->currentItem());
    // A selected row of width 200 fails this test and keeps 200; one of 20 takes the value of the
    // box.
    if (selected >= 0 && rowWidth(selected) <= MaxWidthInBox)
        setRowWidth(selected, QString::number(seWidth->CheckValue(seWidth->GetValue())));

    // Starting from a copy keeps what the widgets do not give: in a fixed layout with an empty
    // delimiter box, the former delimiter stays, the mark for none included.
    ArchiveDefinition def = FDefinition;
    def.FileFormat = delimited ? ffDelimited : ffFixed;
    if (!entered)
        def.Delimiter = QLatin1Char('\t');
    else if (!edDelimitor->text().isEmpty())
        def.Delimiter = edDelimitor->text().at(0);
    def.Header = chbHeader->isChecked();
    def.NoEntry = edNoEntry->text();
    def.Fields.clear();
    // The order of the rows on screen becomes the order of the fields.
    for (int row = 0; row < lvSelected->topLevelItemCount(); ++row)
        def.Fields.append({rowName(row), 0, rowWidth(row)});
    try {
        // Makes the folder if it is not there yet; mkpath also succeeds when it already exists.
        QDir().mkpath(GetFormatsFolder());
        def.SaveToFile(file);
    } catch (const std::exception &error) {
        ShowArchiveError(error);
        return;
    }
    FDefinition = std::move(def);

    // MatchFixedString ignores letter case, so saving "abc" while "ABC" is listed adds no second
    // entry.
    if (cbFormats->findText(name, Qt::MatchFixedString) < 0) {
        const QSignalBlocker blocker(cbFormats);
        cbFormats->addItem(name);
        cbFormats->setCurrentIndex(cbFormats->count() - 1);
    }
    // The question is asked only when the name differs from the setting, and here letter case
    // counts.
    if (ArchiveFormatSetting(FArchiveType) != name
        && MyMessageDlg(QString(), LangText("Nastavit jako výchozí?", "Set as default?"),
               mtConfirmation, mbYesNo, 0)
            == mrYes) {
        ArchiveFormatSetting(FArchiveType) = name;
        SaveProgramOptions();
    }
}
