#pragma once
// The window behind EditControlUTM (data/ControlRecord.h): the UTM x and y of a calibration
// point as whole numbers.

#include "common/ui/KBXForms.h"
#include "data/ControlRecord.h"

class QLineEdit;

class TUTMForm : public TKBXForm
{
    Q_OBJECT
public:
    TUTMForm(const QString &easting, const QString &northing, QWidget *parent = nullptr);

    QLineEdit *edX;
    QLineEdit *edY;
};

class TQtUTMForm : public TUTMFormUi
{
public:
    bool ShowUTMForm(QString &easting, QString &northing) override;
};

// Installs the window for the rest of the run; called once by main().
void InstallUTMForm();
