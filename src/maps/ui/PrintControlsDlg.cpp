/*
 * Lets the user build a list of print entries from a tree of courses and classes and a tree of
 * groups and controls, then passes it on according to the kind of dialog: description sheets, maps
 * or cards. Picks from the trees go through addNode and the buttons for whole sets through
 * setEntries; both end in updateButtons, which matches the buttons to the list. The output itself
 * is reached through installed hooks, each tested before use. For maps the first press of the
 * print button only settles the settings, and later presses print. One dialog can be open at a
 * time, and the print commands are locked while it is.
 */
#include "maps/ui/PrintControlsDlg.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "courses/PrintListItem.h"
#include "data/EventSettings.h"
#include "maps/PrintSelection.h"
#include "maps/ui/Preview.h"
#include "maps/ui/TiskMapDlg.h"

#include <QtCore/QPointer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Built on first use, so hooks can be installed at any point of the program's start. Until then
// every hook is empty, and the buttons that depend on one do nothing.
TPrintSelectionHooks &hooks()
{
    static TPrintSelectionHooks installed;
    return installed;
}

// Turns null by itself when the dialog is deleted, which is what allows the next
// ShowPrintSelection to open one.
QPointer<TPrintControlsDlg> openDialog;

constexpr int HelpContextPrintSelection = 431;

// Fills a tree from lines whose leading spaces give the depth; a line deeper than the one
// before by more than one level still becomes a child of the nearest shallower line.
void fillTree(QTreeWidget *tree, const QStringList &lines)
{
    // Holds the chain of ancestors of the next line, depths strictly rising. For depths 0, 1, 3, 1
    // the third line goes under the second; the fourth then drops both of them from the chain and
    // goes under the first.
    QList<QPair<int, QTreeWidgetItem *>> open;
    for (const QString &line : lines) {
        int depth = 0;
        while (depth < line.size() && line[depth] == QLatin1Char(' '))
            ++depth;
        while (!open.isEmpty() && open.last().first >= depth)
            open.removeLast();
        QTreeWidgetItem *item
            = open.isEmpty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(open.last().second);
        item->setText(0, line.mid(depth));
        open.append({depth, item});
    }
}

QToolButton *speedButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    return button;
}

} // namespace

TMapPrintSettings MapPrintSettingsOf(const TMapPrintChoice &choice)
{
    TMapPrintSettings settings;
    settings.Zoom = choice.Zoom;
    settings.Across = choice.Columns;
    settings.Down = choice.Rows;
    settings.Dpi = choice.Dpi;
    settings.PrintMap = choice.PrintTemplate;
    settings.OnePage = choice.OneSheet;
    settings.OutputKind = OutputKindOfChoice(choice.Output);
    return settings;
}

TMapPrintChoice MapPrintChoiceOf(const TMapPrintSettings &settings)
{
    TMapPrintChoice choice;
    // Looks the output up backwards through OutputKindOfChoice, so the two conversions cannot
    // drift apart. A kind that none of the four outputs maps to leaves the default of
    // TMapPrintChoice in place.
    for (const int output : {moPrinter, moPlotter, moBmp, moDxf}) {
        if (OutputKindOfChoice(output) == settings.OutputKind) choice.Output = output;
    }
    choice.Zoom = settings.Zoom;
    choice.Columns = settings.Across;
    choice.Rows = settings.Down;
    choice.Dpi = settings.Dpi;
    choice.PrintTemplate = settings.PrintMap;
    choice.OneSheet = settings.OnePage;
    return choice;
}

// Replaces the whole set at once: a hook left empty in the new set is switched off, not kept from
// the old one.
void SetPrintSelectionHooks(TPrintSelectionHooks installed)
{
    hooks() = std::move(installed);
}

TPrintControlsDlg::TPrintControlsDlg(int kind, QWidget *owner) : QDialog(owner), kind(kind)
{
    setObjectName(QStringLiteral("PrintControlsDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);
    // With MDIForms set, the stay-on-top flag given just above is taken away again.
    if (StartupOptions.MDIForms) setWindowFlag(Qt::WindowStaysOnTopHint, false);
    QString what;
    switch (kind) {
    case psDescriptions:
        what = LangText("popisů", "descriptions");
        break;
    case psMaps:
        what = LangText("tratí (na mapy)", "courses (onto the map)");
        break;
    default:
        what = LangText("průkazů", "cards");
        break;
    }
    setWindowTitle(
        LangText("Vyber položky pro tisk", "Select item for print") + QLatin1Char(' ') + what);

    lbSrcList = new QLabel(LangText("Tratě\\Kategorie", "Courses\\Classes"), this);
    SrcList = new QTreeWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->setHeaderHidden(true);
    lbContList = new QLabel(LangText("Skupiny\\Kontroly", "Groups\\Controls"), this);
    ContList = new QTreeWidget(this);
    ContList->setObjectName(QStringLiteral("ContList"));
    ContList->setHeaderHidden(true);
    lbDstList = new QLabel(LangText("Seznam pro tisk", "List for print"), this);
    DstList = new QListWidget(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    // Four columns of entries, filled top to bottom.
    DstList->setFlow(QListView::TopToBottom);
    DstList->setWrapping(true);
    DstList->setResizeMode(QListView::Adjust);
    DstList->setGridSize(QSize(130, 18));

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1Buttons = new QButtonGroup(RadioGroup1);
    auto *radioLayout = new QVBoxLayout(RadioGroup1);
    for (const QString &text : {LangText("Tratě", "Courses"), LangText("Kontroly", "Controls")}) {
        auto *radio = new QRadioButton(text, RadioGroup1);
        // The id is the number of buttons already in the group, so Courses gets 0 and Controls 1.
        // treeInUse and useTree rely on these two values.
        RadioGroup1Buttons->addButton(radio, int(RadioGroup1Buttons->buttons().size()));
        radioLayout->addWidget(radio);
    }
    RadioGroup1Buttons->button(0)->setChecked(true);

    IncludeBtn = speedButton(QStringLiteral(">"), this);
    ExcludeBtn = speedButton(QStringLiteral("<"), this);
    ExAllBtn = speedButton(QStringLiteral("<<"), this);
    IncAllBtn = speedButton(QStringLiteral(">>"), this);
    IncAllBtn->hide();
    btAllClasses = new QPushButton(LangText("Vš. kategorie", "All classes"), this);
    btAllCourses = new QPushButton(LangText("Vš. tratě", "All courses"), this);
    btAllGroups = new QPushButton(LangText("Vš. skupiny", "All groups"), this);
    btAllControls = new QPushButton(LangText("Vš. kontroly", "All controls"), this);
    btOptimClasses = new QPushButton(LangText("Kat. pro kopír.", "Classes for copy"), this);
    btExpandItem = new QPushButton(LangText("Rozbal položku", "Expand item"), this);
    btExpandList = new QPushButton(this);
    chbOneForClass = new QCheckBox(LangText("Jeden v kategorii", "One for class"), this);
    chbOneForClass->setChecked(true);
    chbOneForClass->hide();
    chbBitmap = new QCheckBox(LangText("Mapa", "Map"), this);
    btSetup = new QPushButton(LangText("Nastav", "Setup"), this);
    btPrint = new QPushButton(this);
    btPreview = new QPushButton(LangText("Náhled", "Preview"), this);
    btClose = new QPushButton(LangText("Zavřít", "Close"), this);
    HelpBtn = new QPushButton(LangText("Nápověda", "Help"), this);

    auto *moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    for (QToolButton *button : {IncludeBtn, ExcludeBtn, ExAllBtn, IncAllBtn})
        moveButtons->addWidget(button);
    moveButtons->addStretch();
    auto *listButtons = new QHBoxLayout;
    for (QPushButton *button :
        {btAllClasses, btAllCourses, btAllGroups, btAllControls, btOptimClasses})
        listButtons->addWidget(button);
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(RadioGroup1);
    treeButtons->addWidget(btExpandItem);
    treeButtons->addWidget(btExpandList);
    treeButtons->addWidget(chbOneForClass);
    treeButtons->addWidget(chbBitmap);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton *button : {btSetup, btPreview, btPrint, btClose, HelpBtn})
        bottom->addWidget(button);

    auto *grid = new QGridLayout;
    grid->addWidget(lbSrcList, 0, 0);
    grid->addWidget(SrcList, 1, 0);
    grid->addWidget(lbContList, 2, 0);
    grid->addWidget(ContList, 3, 0);
    grid->addLayout(moveButtons, 1, 1, 3, 1);
    grid->addWidget(lbDstList, 0, 2);
    grid->addWidget(DstList, 1, 2, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(listButtons);
    layout->addLayout(treeButtons);
    layout->addLayout(bottom);
    resize(640, 460);

    // The card dialog works with courses and classes only, so everything that belongs to the
    // control tree is hidden. treeInUse checks the kind as well and never returns the hidden tree.
    const bool controls = kind != psCards;
    for (QWidget *w : std::initializer_list<QWidget *> {
             ContList, RadioGroup1, lbContList, btAllControls, btAllGroups})
        w->setVisible(controls);
    btOptimClasses->setVisible(kind == psDescriptions);
    for (QWidget *w : std::initializer_list<QWidget *> {btSetup, btPreview, chbBitmap})
        w->setVisible(kind == psMaps);
    // Stays disabled until btPrintClick has kept a first set of map settings; there is nothing to
    // revise before that.
    btSetup->setEnabled(false);

    fillTree(SrcList, PrintCourseTreeLines());
    for (int i = 0; i < SrcList->topLevelItemCount(); ++i)
        SrcList->topLevelItem(i)->setExpanded(true);
    fillTree(ContList, PrintControlTreeLines());
    // With a single group the top level alone would show just one line, so its controls are opened
    // right away.
    if (PrintControlsInOneGroup()) ContList->expandAll();

    connect(IncludeBtn, &QToolButton::clicked, this, &TPrintControlsDlg::IncludeBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TPrintControlsDlg::ExcludeBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &TPrintControlsDlg::ExAllBtnClick);
    connect(btAllClasses, &QPushButton::clicked, this, &TPrintControlsDlg::btAllClassesClick);
    connect(btAllCourses, &QPushButton::clicked, this, &TPrintControlsDlg::btAllCoursesClick);
    connect(btAllGroups, &QPushButton::clicked, this, &TPrintControlsDlg::btAllGroupsClick);
    connect(btAllControls, &QPushButton::clicked, this, &TPrintControlsDlg::btAllControlsClick);
    connect(btOptimClasses, &QPushButton::clicked, this, &TPrintControlsDlg::btOptimClassesClick);
    connect(btExpandItem, &QPushButton::clicked, this, &TPrintControlsDlg::btExpandItemClick);
    connect(btExpandList, &QPushButton::clicked, this, &TPrintControlsDlg::btExpandListClick);
    connect(btPrint, &QPushButton::clicked, this, &TPrintControlsDlg::btPrintClick);
    connect(btSetup, &QPushButton::clicked, this, &TPrintControlsDlg::btSetupClick);
    connect(btPreview, &QPushButton::clicked, this, &TPrintControlsDlg::btPreviewClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    connect(HelpBtn, &QPushButton::clicked, this,
        [] { ShowHelpTopic(HelpFilePath, 0, HelpContextPrintSelection); });
    // idClicked comes only from the user's clicks. A radio button checked by code does not raise
    // it, which is why useTree refreshes the caption itself.
    connect(RadioGroup1Buttons, &QButtonGroup::idClicked, this, [this] { updateExpandCaption(); });
    for (QTreeWidget *tree : {SrcList, ContList}) {
        // Working in a tree makes it the one the buttons act on.
        connect(tree, &QTreeWidget::itemPressed, this, [this, tree] { useTree(tree); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree](QTreeWidgetItem *item) {
            useTree(tree);
            // Only a line without children is added by a double click; on a parent line the tree's
            // own reaction, opening or closing it, is enough. A parent can still be added with the
            // include button.
            if (item->childCount() == 0) addNode(tree, item);
        });
    }
    // Closing frees the print commands; a dialog destroyed with its owner does not touch it.
    connect(this, &QDialog::finished, this, [] {
        if (hooks().LockPrintCommands) hooks().LockPrintCommands(false);
    });
    updateExpandCaption();
    updateButtons();
    // The dialog is centred over its owner, using the size set by resize above; without an owner
    // the placement is left to the window system.
    if (owner) {
        const QPoint centre = owner->geometry().center();
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

TPrintControlsDlg::~TPrintControlsDlg() = default;

QStringList TPrintControlsDlg::Entries() const
{
    QStringList entries;
    for (int i = 0; i < DstList->count(); ++i)
        entries << DstList->item(i)->text();
    return entries;
}

// Climbs from the item to its root and puts each text in front, so a class H21 under course A
// gives A\H21. A null item gives an empty string.
QString TPrintControlsDlg::NodePath(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(QLatin1Char('\\'));
}

QTreeWidget *TPrintControlsDlg::treeInUse() const
{
    return RadioGroup1Buttons->checkedId() == 1 && kind != psCards ? ContList : SrcList;
}

// Checking the radio button is the whole switch: treeInUse reads the group each time, and no
// separate field records the current tree.
void TPrintControlsDlg::useTree(QTreeWidget *tree)
{
    RadioGroup1Buttons->button(tree == ContList ? 1 : 0)->setChecked(true);
    updateExpandCaption();
}

// Adds one tree line to the list. A null item, which is what a tree with no current line gives,
// changes nothing. Duplicates are not filtered: adding the same line twice lists it twice.
void TPrintControlsDlg::addNode(QTreeWidget *tree, const QTreeWidgetItem *item)
{
    if (!item) return;
    // An entry that stands for everything is not combined with single picks, so the first pick
    // after it starts a fresh list. The call also resets allMode, and the picks that follow then
    // accumulate.
    if (allMode) setEntries({}, false);
    const QString entry = PrintEntryOfPath(NodePath(item), tree == ContList);
    // Controls are not mixed with courses and classes in one list.
    const QLatin1String control("Control ");
    // Comparing with the first entry is enough, because this check keeps picked entries of one
    // sort. With two courses listed, picking a control empties the list and leaves just that
    // control.
    if (DstList->count() > 0
        && entry.contains(control) != DstList->item(0)->text().contains(control))
        DstList->clear();
    DstList->addItem(entry);
    updateButtons();
}

// Replaces the whole list. allEntry tells addNode whether the next single pick must discard what
// is put here.
void TPrintControlsDlg::setEntries(const QStringList &entries, bool allEntry)
{
    DstList->clear();
    DstList->addItems(entries);
    allMode = allEntry;
    updateButtons();
}

// Must run after each change of the list or of settingsKept, as nothing else refreshes these
// buttons. Preview and print need at least one entry.
void TPrintControlsDlg::updateButtons()
{
    const bool any = DstList->count() > 0;
    IncludeBtn->setEnabled(SrcList->topLevelItemCount() > 0);
    for (QWidget *w :
        std::initializer_list<QWidget *> {ExcludeBtn, ExAllBtn, btPrint, btPreview, chbBitmap})
        w->setEnabled(any);
    // The caption tells what btPrintClick will do: while no map settings are kept it leads to the
    // settings, afterwards it prints. The other kinds have no such step and show the final caption
    // from the start.
    if (kind == psMaps && !settingsKept)
        btPrint->setText(LangText("Další", "Next") + QStringLiteral(" >>"));
    else
        btPrint->setText(LangText("Dokončit", "Finish"));
}

// Each tree has its own expanded flag, so the caption has to be recomputed when the tree in use
// changes as well as when a list is expanded or collapsed.
void TPrintControlsDlg::updateExpandCaption()
{
    const bool expanded = treeInUse() == ContList ? contExpanded : srcExpanded;
    btExpandList->setText(expanded ? LangText("Sbal seznam", "Collapse list")
                                   : LangText("Rozbal seznam", "Expand list"));
}

void TPrintControlsDlg::IncludeBtnClick()
{
    QTreeWidget *tree = treeInUse();
    addNode(tree, tree->currentItem());
}

void TPrintControlsDlg::ExcludeBtnClick()
{
    const int row = DstList->currentRow();
    if (row < 0) return;
    // takeItem hands the item over to the caller, so it has to be deleted here. If this was an
    // entry for everything, allMode stays set, and the next pick merely clears an already empty
    // list.
    delete DstList->takeItem(row);
    updateButtons();
}

void TPrintControlsDlg::ExAllBtnClick()
{
    setEntries({}, false);
}

// Collects the second level of the course tree, in tree order. Course A with H21 and H35 and
// course B with D21 give H21, H35, D21; a course without classes adds nothing. The class text is
// the entry itself, with no course in front.
void TPrintControlsDlg::btAllClassesClick()
{
    QStringList entries;
    for (int i = 0; i < SrcList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *course = SrcList->topLevelItem(i);
        for (int j = 0; j < course->childCount(); ++j)
            entries << course->child(j)->text(0);
    }
    setEntries(entries, false);
}

// A top level line has no parent, so its text is already the full path that PrintEntryOfPath
// expects. Classes below the courses are not listed separately.
void TPrintControlsDlg::btAllCoursesClick()
{
    QStringList entries;
    for (int i = 0; i < SrcList->topLevelItemCount(); ++i)
        entries << PrintEntryOfPath(SrcList->topLevelItem(i)->text(0), false);
    setEntries(entries, false);
}

// The groups are the top level of the control tree, hence the true passed to PrintEntryOfPath, the
// same value addNode passes for ContList.
void TPrintControlsDlg::btAllGroupsClick()
{
    QStringList entries;
    for (int i = 0; i < ContList->topLevelItemCount(); ++i)
        entries << PrintEntryOfPath(ContList->topLevelItem(i)->text(0), true);
    setEntries(entries, false);
}

// Puts in one entry that stands for all controls instead of listing each. Passing true marks it,
// so that a later single pick replaces it and is not appended.
void TPrintControlsDlg::btAllControlsClick()
{
    PrintListItem item;
    item.Kind = PrintListItem::AllControls;
    setEntries({item.Format()}, true);
}

void TPrintControlsDlg::btOptimClassesClick()
{
    PrintListItem item;
    item.Kind = PrintListItem::OptimClasses;
    setEntries({item.Format()}, true);
}

void TPrintControlsDlg::btExpandItemClick()
{
    if (QTreeWidgetItem *item = treeInUse()->currentItem()) item->setExpanded(true);
}

void TPrintControlsDlg::btExpandListClick()
{
    QTreeWidget *tree = treeInUse();
    // A reference, so that the flip below lands in the flag of the tree just changed. Only top
    // level items are opened or closed; deeper ones keep their state.
    bool &expanded = tree == ContList ? contExpanded : srcExpanded;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->childCount() > 0) item->setExpanded(!expanded);
    }
    expanded = !expanded;
    updateExpandCaption();
}

// Acts on a snapshot of the list taken at the click. An empty list ends it here too, in addition
// to the disabled button.
void TPrintControlsDlg::btPrintClick()
{
    const QStringList entries = Entries();
    if (entries.isEmpty()) return;
    switch (kind) {
    case psDescriptions:
        if (hooks().ShowDescriptionSheets)
            hooks().ShowDescriptionSheets(entries, chbOneForClass->isChecked());
        break;
    case psMaps:
        if (!settingsKept) {
            // The dialog works on a copy, so a cancelled dialog or an absent hook leaves settings
            // and settingsKept as they were and the next press asks again.
            TMapPrintSettings answer = settings;
            if (!hooks().ShowMapPrintDialog || !hooks().ShowMapPrintDialog(entries, true, answer))
                return;
            // The kind of output is taken from the event settings after the dialog has returned,
            // replacing whatever the answer carried. btSetupClick does the same, so both routes
            // keep settings alike.
            answer.OutputKind = EventSettingsBuf.PrintOutputKind;
            settings = answer;
            settingsKept = true;
            btSetup->setEnabled(true);
            // Changes the caption from Next to Finish. Nothing is printed by this press; the next
            // one takes the other branch with the settings kept here.
            updateButtons();
        } else if (hooks().PrintItemList) {
            hooks().PrintItemList(entries, settings);
        }
        break;
    default:
        if (hooks().ShowPunchCardsForList) hooks().ShowPunchCardsForList(entries);
        break;
    }
}

// Revises the kept settings without printing. The false passed to the hook sets this call apart
// from the first one in btPrintClick; on a refusal the earlier settings stay in force.
void TPrintControlsDlg::btSetupClick()
{
    TMapPrintSettings answer = settings;
    if (!hooks().ShowMapPrintDialog || !hooks().ShowMapPrintDialog(Entries(), false, answer))
        return;
    answer.OutputKind = EventSettingsBuf.PrintOutputKind;
    settings = answer;
}

// Needs no map settings: the preview gets only the entries and whether the map goes under them, so
// it can be used before the first press of Next.
void TPrintControlsDlg::btPreviewClick()
{
    const QStringList entries = Entries();
    if (entries.isEmpty()) return;
    ShowPrintPreview(entries, chbBitmap->isChecked());
}

// Returns nullptr, not the existing dialog, when one is already open; OpenPrintSelection gives
// access to that one. The lock set here is released by the finished handler connected in the
// constructor, so the two must stay paired.
TPrintControlsDlg *ShowPrintSelection(int kind, QWidget *owner)
{
    if (openDialog) return nullptr;
    auto *dialog = new TPrintControlsDlg(kind, owner);
    openDialog = dialog;
    if (hooks().LockPrintCommands) hooks().LockPrintCommands(true);
    dialog->show();
    return dialog;
}

TPrintControlsDlg *OpenPrintSelection()
{
    return openDialog.data();
}
