#pragma once
// The class, team and leg chooser of the control cards window: a class, then one of its start
// numbers and a leg when the class has them. Closing is refused while a box in use holds a typed
// text that is none of its items.

#include "common/ui/KBXForms.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;

class Tfm_vStafeta : public TKBXForm
{
    Q_OBJECT
public:
    explicit Tfm_vStafeta(QWidget *parent = nullptr);

    // The answer of ChooseClassTeamLeg for the boxes as they stand.
    QString Answer() const;
    // Refills the number and leg boxes for the class named in the class box.
    void cbClassChange();
    void done(int result) override;

    QLabel *lbClass;
    QLabel *lbNumber;
    QLabel *lbLeg;
    QComboBox *cbClass;
    QComboBox *cbNumber;
    QComboBox *cbLeg;
    QDialogButtonBox *Buttons;

private:
    int startNoBase = 0;
};

// Modal; empty after Cancel, else the class name, optionally followed by "\" and a team position
// and by "\" and a leg. The choice is offered again next time.
QString ChooseClassTeamLeg(QWidget *parent = nullptr);
