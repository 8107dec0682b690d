#pragma once
// The print selection: two trees of the current stage (courses with their classes, teams,
// legs and map parts; control groups with their controls) and the print list filled from
// them. Print hands the list to the description sheets, the map print loop or the control
// cards; those live in other parts of the program, which install them as hooks. One dialog at
// a time: the main window's print commands stay locked while it is open.

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the map print dialog answered; kept for every further print while the selection is
// open.
struct TMapPrintSettings
{
    double Zoom = 1.0;
    int Across = 1;
    int Down = 1;
    int Dpi = 300;
    bool PrintMap = false;
    bool OnePage = false;
    // The event settings' print output kind after the dialog.
    int OutputKind = 0;
};

struct TMapPrintChoice;
// Between the map print dialog's answer and the settings the selection keeps.
TMapPrintSettings MapPrintSettingsOf(const TMapPrintChoice &choice);
TMapPrintChoice MapPrintChoiceOf(const TMapPrintSettings &settings);

struct TPrintSelectionHooks
{
    // Locks (true) or frees the main window's three print commands.
    std::function<void(bool lock)> LockPrintCommands;
    std::function<void(const QStringList &items, bool oneForClass)> ShowDescriptionSheets;
    // The map print dialog for the entries; with `print` they are printed when it is
    // confirmed. False when cancelled.
    std::function<bool(const QStringList &entries, bool print, TMapPrintSettings &settings)>
        ShowMapPrintDialog;
    std::function<void(const QStringList &items, const TMapPrintSettings &settings)> PrintItemList;
    std::function<void(const QStringList &items)> ShowPunchCardsForList;
};
void SetPrintSelectionHooks(TPrintSelectionHooks hooks);

class TPrintControlsDlg : public QDialog
{
    Q_OBJECT
public:
    TPrintControlsDlg(int kind, QWidget *owner);
    ~TPrintControlsDlg() override;

    QLabel *lbSrcList;
    QTreeWidget *SrcList;
    QLabel *lbContList;
    QTreeWidget *ContList;
    QLabel *lbDstList;
    QListWidget *DstList;
    QGroupBox *RadioGroup1;
    QButtonGroup *RadioGroup1Buttons;
    QToolButton *IncludeBtn;
    QToolButton *ExcludeBtn;
    QToolButton *ExAllBtn;
    QToolButton *IncAllBtn;
    QPushButton *btAllClasses;
    QPushButton *btAllCourses;
    QPushButton *btAllGroups;
    QPushButton *btAllControls;
    QPushButton *btOptimClasses;
    QPushButton *btExpandItem;
    QPushButton *btExpandList;
    QCheckBox *chbOneForClass;
    QCheckBox *chbBitmap;
    QPushButton *btSetup;
    QPushButton *btPrint;
    QPushButton *btPreview;
    QPushButton *btClose;
    QPushButton *HelpBtn;

    int Kind() const { return kind; }
    QStringList Entries() const;
    // The path of a node: its texts from the top, "\" between them.
    static QString NodePath(const QTreeWidgetItem *item);
    bool HasMapSettings() const { return settingsKept; }

    void IncludeBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void btAllClassesClick();
    void btAllCoursesClick();
    void btAllGroupsClick();
    void btAllControlsClick();
    void btOptimClassesClick();
    void btExpandItemClick();
    void btExpandListClick();
    void btPrintClick();
    void btSetupClick();
    void btPreviewClick();

private:
    QTreeWidget *treeInUse() const;
    void useTree(QTreeWidget *tree);
    void addNode(QTreeWidget *tree, const QTreeWidgetItem *item);
    void setEntries(const QStringList &entries, bool allEntry);
    void updateButtons();
    void updateExpandCaption();

    int kind;
    bool allMode = false;
    bool srcExpanded = false;
    bool contExpanded = false;
    bool settingsKept = false;
    TMapPrintSettings settings;
};

// Opens the print selection of `kind` (TPrintSelectionKind) beside `owner` unless one is open;
// the dialog then, nullptr when one was open already.
TPrintControlsDlg *ShowPrintSelection(int kind, QWidget *owner);
// The open print selection, nullptr when none is open.
TPrintControlsDlg *OpenPrintSelection();
