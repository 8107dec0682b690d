#pragma once
// The dialog of the fixed-column import of result lists: the file, a known list layout or one of
// the user's own, and the class the list begins with. Its values come from "import-txt.ini" when
// it opens and go back there when it closes, after OK and after Cancel alike.

#include "analysis/TextResultImport.h"
#include "common/ui/KBXForms.h"

#include <cstdint>

class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMySpinEdit;

class TFImportSim : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFImportSim(const QString &className, QWidget *parent = nullptr);

    // The file dialog; on a choice the name is shown, its folder remembered and the known
    // layouts enabled.
    void Button1Click();
    // Fills the layout of the known list chosen in rg1.
    void rg1Click();
    // OK: closes with complete values, else warns and stays open.
    void BitBtn1Click();
    void BitBtn2Click();

    QString FileName() const;
    TImportTextLayout Layout() const;

    QPushButton *Button1;
    QLineEdit *edFile;
    QGroupBox *rg1;
    QButtonGroup *rg1Items;
    QLabel *lbClass;
    TMySpinEdit *seName;
    TMySpinEdit *seResult;
    TMySpinEdit *seSplitTimes;
    TMySpinEdit *seWidthSpl;
    TMySpinEdit *seDiffSpl;
    TMySpinEdit *seLines;
    TMySpinEdit *seLinesSpl;
    TMySpinEdit *seClassAfter;
    QButtonGroup *rgTime;
    QButtonGroup *rgSplitTimes;
    QDialogButtonBox *Buttons;

protected:
    void done(int result) override;

private:
    void showLayout(const TImportTextLayout &layout);
    // Whether the dialog may close: set by OK with complete values and by Cancel.
    bool FCanClose = false;
};

// Picks a class of the current stage, then shows the dialog with it; on OK the fixed-column
// import runs with the dialog's values.
void RunImportTextResultsDialog();
