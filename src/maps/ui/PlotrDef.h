#pragma once
// The plotter driver dialog: lists the ".PLT" definitions of the drivers folder, shows and
// edits one, saves it, and makes one the default driver of the program. Choosing a name in the
// list makes that definition current at once; closing keeps whichever was made current last.
// The serial settings of a definition are edited in TFSerPort behind the Comm button.

#include "common/DefPrint.h"
#include "common/ui/KBXForms.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFSerPort : public TKBXForm
{
    Q_OBJECT
public:
    // A port index other than 0 fixes the port box on that port.
    TFSerPort(int portIndex, const TSerialPortSettings &settings, QWidget *parent = nullptr);

    // The settings as the boxes show them (what OK stores).
    TSerialPortSettings Settings() const;

    QComboBox *cbPort;
    QComboBox *cbBaud;
    QComboBox *cbDataBits;
    QComboBox *cbParity;
    QComboBox *cbStopBits;
    QComboBox *cbFlow;
    QPushButton *btOK;
    QPushButton *btCancel;

private:
    TSerialPortSettings kept; // the bytes the dialog does not show
};

// Edits `settings` modally; true on OK (only then are they changed).
bool ShowSerialPortDialog(int portIndex, TSerialPortSettings &settings, QWidget *parent = nullptr);

class TFPlotrDef : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFPlotrDef(QWidget *parent = nullptr);

    // The current definition into the controls.
    void ShowDefinition();
    // The controls into the current definition; false (nothing changed) when a command text
    // holds a code above 255, whose field then has the focus.
    bool StoreDefinition();
    // The "*.PLT" files of the drivers folder, without extension, sorted.
    void ListDefinitions();

    void DriverChosen(int index);
    void btSaveClick();
    void btSetDefaultClick();
    void btCommClick();
    void UpdateControls();

    QComboBox *cbDrivers;
    QLineEdit *meName;
    QLineEdit *edDescr;
    QLineEdit *edInit;
    QLabel *lbInit;
    QLineEdit *edDone;
    QLabel *lbDone;
    QCheckBox *chbAlways;
    QDoubleSpinBox *seStep;
    QSpinBox *sePens;
    QSpinBox *seAngle;
    QDoubleSpinBox *seDelay;
    QLineEdit *edBuffer;
    QLabel *lbBuffer;
    QLineEdit *edRotate;
    QLabel *lbRotate;
    QGroupBox *rgRotateBox;
    QButtonGroup *rgRotate;
    QLineEdit *edMovePen;
    QLabel *lbMovePen;
    QCheckBox *chbUseMovePen;
    QGroupBox *rgConnectBox;
    QButtonGroup *rgConnect;
    QPushButton *btComm;
    QLineEdit *edExtDrv;
    QGroupBox *rgUARTBox;
    QButtonGroup *rgUART;
    QLabel *lbDefDriver;
    QLabel *lbDefName;
    QPushButton *btSetDefault;
    QPushButton *btSave;
    QPushButton *btClose;

    // The serial settings last confirmed with Comm (or those of the definition shown).
    TSerialPortSettings SerialSettings;

private:
    bool showing = false;
};

// The main window's command: the dialog, modal; then the main window comes to the front.
void ShowPlotterDefinition(QWidget *parent);
