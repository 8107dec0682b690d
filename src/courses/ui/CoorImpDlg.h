#pragma once
// The dialog of the coordinate import (courses/ControlOperations.h): the file type, the offsets
// added to every position and whether the file holds UTM coordinates.

#include "common/ui/KBXForms.h"
#include "courses/ControlOperations.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TMySpinEdit;

class TCoorImpDlg : public TKBXForm
{
    Q_OBJECT
public:
    explicit TCoorImpDlg(bool utmEnabled, QWidget *parent = nullptr);

    // The chosen item of the file type (0 TXT, 1 OCAD 4, 2 DXF), plus 10 with UTM ticked.
    int ChosenType() const;

    QGroupBox *rgFileType;
    QButtonGroup *fileTypes;
    QLabel *lbX;
    QLabel *lbY;
    TMySpinEdit *mseX;
    TMySpinEdit *mseY;
    QCheckBox *chbUTM;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
};

class TQtCoorImpUi : public TCoorImpUi
{
public:
    int ShowCoorImpDlg(bool utmEnabled, QString &offsetX, QString &offsetY) override;
};

// Installs the dialog for the rest of the run; called once by main().
void InstallCoorImpDlg();
