#pragma once
// The station simulator's window: a serial port chosen by its device path, the buttons that
// send a station's frames by hand, and the timers that let the simulator core answer a reader
// (every 500 ms) and announce cards again and again. The core (finish/SISimulator.h) decides
// every byte; this window only moves bytes between it and the port and shows what went by.

#include "common/ui/KBXForms.h"
#include "finish/SISimulator.h"
#include "platform/ComPort.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTimer;

class TFormComPort : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFormComPort(QWidget *parent = nullptr);
    ~TFormComPort() override;

    TComPort *ComPort;
    QComboBox *ComboBoxDeviceName;
    QComboBox *ComboBoxBaudRate;
    QComboBox *ComboBoxDataBits;
    QComboBox *ComboBoxStopBits;
    QComboBox *ComboBoxParity;
    QPushButton *SpeedButtonOpenClose;
    QPlainTextEdit *Memo; // received data
    QPlainTextEdit *Memo1; // sent data (decimal)
    QLineEdit *Edit;
    QPushButton *SpeedButtonSend;
    QPushButton *Button1; // what version?
    QPushButton *btCard5;
    QPushButton *btCard67;
    QPushButton *Button4; // a punch in autosend
    QCheckBox *CheckBox1; // simulator active
    QCheckBox *CheckBox2; // repeat the card insertion
    QSpinBox *SpinEdit1; // repeat interval, seconds
    QRadioButton *rbVersion5;
    QRadioButton *rbVersion67;
    QRadioButton *rbMix;
    QCheckBox *chbAutosend;
    QSpinBox *seHours;
    QSpinBox *seMinutes;
    QLabel *lbStatus;
    QLabel *lbCount;
    QLabel *lbLogFile;
    QStatusBar *StatusBar;
    QLabel *sbReadBytes;
    QLabel *sbWriteBytes;
    QLabel *sbCTS;
    QLabel *sbDSR;
    QLabel *sbRing;
    QLabel *sbRLSD;
    QTimer *Timer1;
    QTimer *TimerCardIn;

    TSISimulator Simulator;

    TSimulatedCardType TypeOfCard() const;

protected:
    void done(int result) override;

private:
    void SpeedButtonOpenCloseClick();
    void SpeedButtonSendClick();
    void Button1Click();
    void btCard5Click();
    void btCard67Click();
    void Button4Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void SpinEdit1Change();
    void chbAutosendClick();
    void Timer1Timer();
    void TimerCardInTimer();
    void ComPortRxChar(const QByteArray &bytes);
    void ComPortError(int code, const QString &message);
    void ComPortLineError(TComLineErrors errors);
    void UpdateStatusBar();
    void SetPortControls();
    void OpenDataFile();
    // Sends a frame, shows it in decimal under its title and as the last action.
    void SendFrame(const QString &title, const QByteArray &bytes);
    // The simulator's notes on its data file, into the log of sent data.
    void showSimulatorNotes();
    bool applyPortSettings();

    QByteArray pending; // received since the last step
    qint64 readBytes = 0;
    qint64 writeBytes = 0;
};

// Opens the simulator with the start time of its simulated times. It is modeless, so the finish
// queue it feeds stays in reach; a simulator already open is raised as it is.
TFormComPort *ShowSISimulator(int hours, int minutes);
