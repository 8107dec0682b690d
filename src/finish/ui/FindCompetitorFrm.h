#pragma once
// The dialog that names the competitor of a card no run of the stage has: an existing
// competitor by id (typed or found in the classes), or a new one made from a name, a class and
// a club, with the name and club proposed by the person archive. Finish processing asks for it
// through TCardAssignUi, which InstallFindCompetitor installs.

#include "common/ui/KBXForms.h"

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFindCompetitorFrm : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFindCompetitorFrm(QWidget *parent = nullptr);

    QLineEdit *edID;
    QPushButton *btVerify;
    QPushButton *btFindFromClasses;
    QPushButton *btNew;
    QGroupBox *gbCompetitor;
    QLabel *lbName;
    QLineEdit *edName;
    QLabel *lbClass;
    QLineEdit *edClass;
    QPushButton *btClass;
    QLabel *lbClub;
    QLineEdit *edClub;
    QPushButton *btClub;
    QPushButton *btOK;
    QPushButton *btCancel;

    // Fills the boxes for the card and the proposed class.
    void Prepare(int classId, int32_t cardNo);
    // The competitor id of edID; 0 when it holds none.
    int CompetitorId() const;

    void btVerifyClick();
    void btFindFromClassesClick();
    void btNewClick();
    void btClassClick();
    void btClubClick();

private:
    void edIDEdited();
    void updateButtons();
};

// The dialog for the card; the competitor id chosen, 0 when none.
int ShowFindCompetitor(int classId, int32_t cardNo, QWidget *parent = nullptr);

// Installs the dialog for finish processing; called once by main().
void InstallFindCompetitor();
