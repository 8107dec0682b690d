#pragma once
// The event-administration options dialog: readout stations, ticket printer, start numbers and
// groups, fees, the optional columns of the competitors grid, the import column layouts and the
// archive definitions. Nothing is stored before OK; on the import page the dialog only closes,
// and the layouts and archive definitions saved there are written at once.

#include "archive/ArchiveU.h"
#include "common/ui/KBXForms.h"
#include "entries/OptEvAdmin.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TArchiveDefinitionControl;
class TMySpinEdit;

// Pages of the dialog as callers name them.
inline constexpr int EvAdminPageImport = 1;
inline constexpr int EvAdminPageGeneral = 2;
inline constexpr int EvAdminPageSPORTident = 3;
inline constexpr int EvAdminPageColumns = 5;

class TFOptEvAdmin : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFOptEvAdmin(QWidget *parent = nullptr);

    // Opens the page as ShowEventAdminOptions numbers them; others leave the general page.
    void OpenPage(int page);
    // The enabling rules; also run on every page change.
    void UpdateEnabling();
    // Reads the controls; false (with the error) on a port collision.
    bool FormCloseQuery();
    void cbImportChange();
    void btSaveClick();
    void PresetClick(TImportPreset preset);

    TEventAdminOptions Options() const;

    QTabWidget *PageControl1;
    QWidget *tsGeneral;
    QWidget *tsFees;
    QWidget *tsColumns;
    QWidget *tsImport;
    QWidget *tsSPORTident;

    QButtonGroup *rgElPunch;
    QButtonGroup *rgPrinter;
    QButtonGroup *rgPrinterPort;
    QLineEdit *edCom;
    QCheckBox *chbFQRecalcResult;
    TMySpinEdit *seNoStartGroups;
    TMySpinEdit *seSplitTimes;
    QButtonGroup *rgStartNoType;
    TMySpinEdit *seStartNoLength;

    TMySpinEdit *seFeesNo;
    std::array<QLineEdit *, 10> edFee {};
    std::array<QLineEdit *, 10> seFee {};
    QButtonGroup *rgTimeFee;
    std::array<QLineEdit *, 4> seEntry {}; // early, normal, late, in place
    QButtonGroup *rgEntryStage;
    QGroupBox *gbEntryStage;
    QButtonGroup *rgCardClass;
    QButtonGroup *rgCardStage;
    QGroupBox *gbCardStage;
    QLineEdit *seCardFee;

    QList<QPair<int, QCheckBox *>> ColumnBoxes; // bit, box

    std::array<TMySpinEdit *, 14> seBegin {}; // by TImportColumn - 1
    std::array<TMySpinEdit *, 14> seEnd {};
    QComboBox *cbImport;
    QPushButton *btSave;
    TArchiveDefinitionControl *ArchiveDefinitionControl1;

    QButtonGroup *rgPort1;
    QButtonGroup *rgPort2;
    QButtonGroup *rgBaudrate1;
    QButtonGroup *rgBaudRate2;
    QLineEdit *edBackupDisk;
    QCheckBox *chbReadStart;
    QCheckBox *chbReadFinish;
    QCheckBox *chbCheckCheck;
    QCheckBox *chbCheckStart;
    TMySpinEdit *seCheckTime;
    TMySpinEdit *seStartTime;
    QButtonGroup *rgReadECard;
    QLineEdit *seTimeOut;

    QPushButton *btOK;
    QPushButton *btCancel;

private:
    void buildGeneral();
    void buildFees();
    void buildColumns();
    void buildImport();
    void buildSPORTident();
    void loadControls(const TEventAdminOptions &o);
    void setColumns(const TImportColumns &columns);
    TImportColumns columns() const;

    TEventAdminOptions FLoaded;
};

// Shows the dialog on a page and applies it on OK; true when it was applied.
// The archive definition editor shows the definitions of `archiveType`.
bool ShowEventAdminOptions(int page, TArchiveType archiveType = atPerson);
// Lets the archives open the dialog (they may not include the entries).
void InstallArchiveOptionsHook();
