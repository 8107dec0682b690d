#pragma once
// The spectator options: the minimum display time of a live record (stored with the event), the
// application server's address, how photos and flags are chosen, which time courses of more
// legs show, and the SPORTident radio firmware. OK stores them, marks the event changed and
// saves the program settings; Cancel stores nothing.

#include "common/ui/KBXForms.h"

class QButtonGroup;
class QLineEdit;
class QSpinBox;
class QTabWidget;

class TFOptSpectators : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFOptSpectators(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QSpinBox *seInterZobraz;
    QLineEdit *edAppServerIP;
    QButtonGroup *rgShowFace;
    QButtonGroup *rgRelayCourse;
    QButtonGroup *rgSIVersion;

    void BitBtn1Click();
};

// Shows the options modally.
void ShowSpectatorOptions(QWidget *parent = nullptr);
