#pragma once
// The competitors window: the entries of the current stage in the singles grid, or in a relay
// stage the teams grid with its legs grid, on three pages (entries, drawing, registration) that
// choose what the grids list, in which order and which columns they show. It carries the
// commands to find, add and delete rows, the drawing settings of a class, cancelling a
// registration, a new place in a class and the reading of card numbers with a readout station.
// It is modal and owns its grids and its station.

#include "common/ui/KBXForms.h"
#include "data/EntryFees.h"
#include "entries/CompetitorRows.h"

#include <memory>

class QCheckBox;
class QColor;
class QKeyEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TCardStation;
struct TPersonArchiveRecord;
class TJednGrid;
class TMySpinEdit;
class TTeamGrid;
class TUsekyGrid;

class TfEditZavodnik : public TKBXForm, public TCompetitorsWindowUi, public TClubFeeSummaryUi
{
    Q_OBJECT
public:
    explicit TfEditZavodnik(QWidget *parent = nullptr);
    ~TfEditZavodnik() override;

    // What the grids read of the window.
    int FilterKind() const override { return FFilterKind; }
    int SortOrder() const override { return FSortOrder; }
    QString ClassComboText() const override;
    QString GroupComboText() const override;
    QString ClubComboText() const override;
    int PageState() const override { return FPageState; }
    int ListedCount() const override { return FListed; }
    void SetListedCount(int count) override { FListed = count; }
    void ShowClassDrawSettings() override;
    void LoadClubCombo() override;
    void ShowClubFeeSummary() override;

    void LoadClassCombo();
    void LoadGroupCombo();
    void UpdatePageControls();
    void RefreshGrids();
    void SaveClassDrawSettings();
    void SetReaderActive(bool active);
    void CardDetected();
    void CardRead(int32_t cardNo);
    bool TeamPage() const { return FTeamPage; }

    // Event handlers.
    void cbSortChange();
    void cbFilterChange();
    void cbClassChange();
    void PageControl1Change();
    void PageControl2Change();
    void btAddClick();
    void btDeleteClick();
    void btFindClick();
    void btFindNextClick();
    void btCompIdClick();
    void btVakantClick();
    void btDalsiVakantClick();
    void btOdhlasitClick();
    void btDohlasitClick();
    void chbSIClick();
    void sbSaveClick();
    void seCountChange();
    // Drawing page.
    void btDrawClassClick();
    void btDrawAllClick();
    void btUpClick();
    void btDownClick();
    void btNumbersClick();
    void btReadStartSeqClick();
    void btMakeClassClick();
    // Entries page.
    void rgEntriesClick(int item);
    void btNewClubClick();
    void btEditClubClick();
    void btStagesClick();
    void btChooseDBClick();
    void btViewArchiveClick();
    void btImportSetupClick();
    void sbFieldsClick();
    void btExportClick();
    void btImportClick();
    void btImportRegClick();
    // The archive viewer's copy button: the selected person into the current row's competitor.
    void CopyArchiveRowToCompetitor(const TPersonArchiveRecord &found);

    QToolButton *sbSave;
    QToolButton *sbFields;
    QToolButton *sbRefresh;
    QGroupBox *gpSort;
    QComboBox *cbSort;
    QGroupBox *gpFilter;
    QComboBox *cbFilter;
    QComboBox *cbClass;
    QComboBox *cbGroup;
    QComboBox *cbClub;
    QPushButton *btFind;
    QPushButton *btFindNext;
    QPushButton *btAdd;
    QPushButton *btDelete;
    QTabWidget *PageControl1;
    QWidget *tsPrihlasky;
    QWidget *tsLosovani;
    QWidget *tsPrezentace;
    QTabWidget *PageControl2;
    QWidget *tsSingle;
    QWidget *tsRelay;
    QLabel *lbClub;
    // Entries page.
    QPushButton *btNewClub;
    QPushButton *btEditClub;
    QPushButton *btStages;
    QPushButton *btMakeClass;
    QPushButton *btImport;
    QPushButton *btExport;
    QPushButton *btImportReg;
    QPushButton *btImportSetup;
    QPushButton *btChooseDB;
    QPushButton *btViewArchive;
    QLineEdit *edDB;
    QGroupBox *rgEntries;
    QGroupBox *gbReadSI;
    QCheckBox *chbSI;
    QLabel *lbSIVersion;
    QFrame *ShapeSI;
    // Drawing page.
    TMySpinEdit *seFirstStart;
    TMySpinEdit *seInterval;
    TMySpinEdit *seFirstNo;
    TMySpinEdit *seVacants;
    QLabel *lbVacants;
    QComboBox *cbVacants;
    QComboBox *cbDrawType;
    QLabel *lbCount;
    TMySpinEdit *seCount;
    QLabel *lbX;
    QCheckBox *chbDrawStartNo;
    QPushButton *btReadStartSeq;
    QPushButton *btNumbers;
    QPushButton *btDrawClass;
    QPushButton *btDrawAll;
    QPushButton *btUp;
    QPushButton *btDown;
    QLabel *lbMaps;
    QLabel *lbCompet;
    // Registration page.
    QPushButton *btNewClub1;
    QPushButton *btStages1;
    QLabel *lbCompId;
    QLineEdit *edCompId;
    QPushButton *btCompId;
    QPushButton *btVakant;
    QPushButton *btDalsiVakant;
    QPushButton *btOdhlasit;
    QPushButton *btDohlasit;

    TJednGrid *Single = nullptr;
    TTeamGrid *Teams = nullptr;
    TUsekyGrid *Legs = nullptr;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void setLamp(const QColor &colour);
    // The class of the class combo box; -1 when its text names none.
    int32_t comboClassId() const;
    // The separation rounds of the drawing page (1..5).
    int separationRounds() const;
    // Moves the current singles row by `step` (-1 up, +1 down) in the start order.
    void moveRow(int step);
    // The runs of the rows to a person archive, when its format is set.
    void exportRuns(const QList<int64_t> &runKeys);
    // Tells that the format is not set and opens the options on their import page.
    void formatMissing(const QString &message);

    int FSortOrder = 0;
    int FFilterKind = FilterAll;
    int FPageState = PageEntries;
    bool FTeamPage = false;
    bool FRelayStage = false;
    int FListed = 0;
    bool FSortRefresh = true;
    bool FClassShown = false;
    QString FFindText;
    std::unique_ptr<TCardStation> FStation;
};

// Asks to go on when the event has no class; then shows the window modally.
void ShowCompetitorsWindow(QWidget *parent);
