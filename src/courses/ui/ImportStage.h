#pragma once
// The dialog of the stage import: the other event's file and stage, and per part (controls,
// classes, courses, climb, lines, variants) whether to import it, erase the current stage's
// records first or overwrite records of the same key. The work is done by ImportStage
// (courses/ImportStage.h).

#include "common/ui/KBXForms.h"
#include "courses/ImportStage.h"

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TImportStage : public TKBXForm
{
    Q_OBJECT
public:
    explicit TImportStage(QWidget *parent = nullptr);

    // The choice as the dialog holds it.
    TImportStageChoice Choice() const;

    void btFindFileClick();
    // Which box may be ticked follows the boxes before it in the row.
    void chbKonImpClick();
    void chbKonVymClick();
    void chbKonPreClick();
    void chbKatImpClick();
    void chbKatVymClick();
    void chbTraImpClick();
    void chbTraVymClick();
    void chbStoImpClick();
    void chbStoVymClick();
    void chbLinImpClick();
    void chbLinVymClick();
    void chbTeaImpClick();
    void chbTeaVymClick();

    QGroupBox *gbFrom;
    QLineEdit *edFileName;
    QPushButton *btFindFile;
    QLabel *lbFromStage;
    QSpinBox *seStageFrom;
    QGroupBox *gbTo;
    QLabel *lbToStage;
    QSpinBox *seStageTo;
    QGroupBox *gbWhat;
    QLabel *lbImport;
    QLabel *lbVymaz;
    QLabel *lbPrepsat;
    QLabel *lbControls;
    QLabel *lbClasses;
    QLabel *lbCourses;
    QLabel *lbClimb;
    QLabel *lbLines;
    QLabel *lbVariants;
    QCheckBox *chbKonImp;
    QCheckBox *chbKonVym;
    QCheckBox *chbKonPre;
    QCheckBox *chbKatImp;
    QCheckBox *chbKatVym;
    QCheckBox *chbTraImp;
    QCheckBox *chbTraVym;
    QCheckBox *chbTraPre;
    QCheckBox *chbStoImp;
    QCheckBox *chbStoVym;
    QCheckBox *chbStoPre;
    QCheckBox *chbLinImp;
    QCheckBox *chbLinVym;
    QCheckBox *chbLinPre;
    QCheckBox *chbTeaImp;
    QCheckBox *chbTeaVym;
    QCheckBox *chbTeaPre;
    QCheckBox *chbNewKon;
    QLabel *lbVariant;
    QLabel *lbWarning;
    QLabel *lbKat;
    QDialogButtonBox *Buttons;
    QPushButton *btOk;

private:
    // The Erase old box follows Import, then Overwrite old follows both.
    void importClicked(QCheckBox *imp, QCheckBox *erase, QCheckBox *overwrite);
    void eraseClicked(QCheckBox *imp, QCheckBox *erase, QCheckBox *overwrite);

    bool hasRuns = false;
};

// The menu command "Import (stage)": the dialog, then on OK the import into the current stage.
// True when something was imported.
bool ImportStageData(QWidget *parent);
