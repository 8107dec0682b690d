#pragma once
// The radio window: punches of radio-linked stations on a serial port, or lines of a radio
// system's text file, become split times of the runs that use the cards.

#include "common/ui/KBXForms.h"
#include "finish/RadioPunches.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class TComPort;

class TFReadRadio : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFReadRadio(QWidget *parent = nullptr);
    ~TFReadRadio() override;

    QLineEdit *edCode;
    QLineEdit *edCard;
    QLineEdit *edTime;
    QPushButton *btSubmit;
    QLabel *lbSIversion;
    QRadioButton *rbBaud[3];
    QCheckBox *chbDTR;
    QRadioButton *rbPort;
    QRadioButton *rbFile;
    QLabel *lbRacom;
    QListWidget *ListBox1;
    QPushButton *btSettings;
    QTimer *Timer1;
    TComPort *ComPort;

    TRadioFramer Framer;
    TRadioFilePoll FilePoll;

    void SetRadioPortActive(bool active);
    void ReadRadioRecord(const QByteArray &bytes);
    void PollRadioFile();

private:
    void sourceChanged();
    void btSubmitClick();
    void btSettingsClick();
    void addLine(const QString &text);

    int m_ticks = 0;
};

TFReadRadio *ShowReadRadio(QWidget *parent = nullptr);
// The spectator options, where the station firmware is chosen, belong to a higher layer, which
// installs them here; without them "Settings" stays disabled. nullptr removes them.
void SetRadioSettingsDialog(std::function<void(QWidget *parent)> dialog);
