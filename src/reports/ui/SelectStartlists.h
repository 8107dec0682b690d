#pragma once
// The start lists wizard: which start list, of the stage or the total, for which classes or
// clubs and with which options. OK stores the choices into ListOptions and
// RunStartListsWizard builds the list on the screen.

#include "common/ui/KBXForms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TMySpinEdit;
class TRadioGroup;

class TFSelectStartlists : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFSelectStartlists(QWidget *parent = nullptr);

    TRadioGroup *rgStartStage;
    TRadioGroup *rgStartType;
    QCheckBox *chbNewPages;
    QCheckBox *chbReportDef;
    TRadioGroup *rgClasses;
    QGroupBox *gbClub;
    QCheckBox *chbFees;
    QCheckBox *chbDetailFees;
    QCheckBox *chbLentCardsOnly;
    QGroupBox *gbClubAll;
    QCheckBox *chbClasses;
    QCheckBox *chbStartNum;
    QCheckBox *chbStartNumAll;
    QCheckBox *chbCards;
    QCheckBox *chbCardsAll;
    QGroupBox *gbRelay;
    QCheckBox *chbRelNames;
    QCheckBox *chbRelCards;
    QGroupBox *gbEcards;
    QCheckBox *chbECards2;
    QGroupBox *gbStartNo;
    QCheckBox *chbAllStarts;
    QLabel *lbNoOfStart;
    TMySpinEdit *seNoOfStart;
    QCheckBox *chbID;
    QPushButton *btOK;
    QPushButton *btCancel;
    QPushButton *btHelp;

    // The types of the stage or the total; the relay list on a relay stage, else the type
    // remembered.
    void RebuildTypes();
    void UpdateControls();
    void StoreOptions();
};

// Shows the wizard; on OK stores its choices and builds the chosen start list on the screen.
// Nothing is built when the pick of classes or clubs is cancelled.
void RunStartListsWizard(QWidget *parent = nullptr);
