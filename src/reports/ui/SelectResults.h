#pragma once
// The result lists wizard: which list or export, of the stage or the total, for which classes
// and with which options. The choices live in ListOptions and the event settings; OK stores
// them and RunResultListsWizard builds the list on the screen.

#include "common/ui/KBXForms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TMySpinEdit;
class TRadioGroup;

class TFSelectResults : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFSelectResults(QWidget *parent = nullptr);

    TRadioGroup *rgResultStage;
    TRadioGroup *rgResultType;
    QCheckBox *chbNewPages;
    QCheckBox *chbFinalResults;
    QCheckBox *chbReportDef;
    TRadioGroup *rgClasses;
    QLabel *lbDelay;
    TMySpinEdit *seDelay;
    TRadioGroup *rgPeopleRange;
    TMySpinEdit *seOther;
    QGroupBox *gbStage;
    QCheckBox *chbPunches;
    QCheckBox *chbPoints;
    QLabel *lbChangeCode;
    TMySpinEdit *seChangeCode;
    QGroupBox *gbSplitTimes;
    QCheckBox *chbSTPlaces;
    QLabel *lbSplitTimes;
    TMySpinEdit *seBeside;
    QCheckBox *chbID;
    QGroupBox *gbTotal;
    QCheckBox *chbTotFinishedStage;
    QGroupBox *gbIOF;
    QCheckBox *chbIOFSplitTimes;
    QCheckBox *chbIOFNatCodes;
    QGroupBox *gbRelay;
    QCheckBox *chbRelPlaces;
    QCheckBox *chbRelTotal;
    QCheckBox *chbRelSplitTimes;
    QCheckBox *chbRelRegCode;
    QPushButton *btOK;
    QPushButton *btCancel;
    QPushButton *btHelp;

    // The types of the stage or the total; the relay list on a relay stage, else the type
    // remembered.
    void RebuildTypes();
    // Captions, visibility and enabling after a choice changed.
    void UpdateControls();
    // Every control into ListOptions and the event settings.
    void StoreOptions();
};

// Shows the wizard; on OK stores its choices and builds the chosen list or export on the
// screen. Nothing is built when the pick of classes is cancelled.
void RunResultListsWizard(QWidget *parent = nullptr);
