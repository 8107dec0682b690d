#pragma once
// The COMET window: reads a finish-time device on a serial port and writes every time it sends
// to the time file of the time's channel (".tdl"), from which the times-reading windows feed
// their finish queues. The line layouts come from "TimeMeasureDevices.cfg"; the cutting of the
// bytes into lines and times is TDeviceLineReader's (finish/TimeMeasureDevices.h).

#include "common/ui/KBXForms.h"
#include "finish/TimeMeasureDevices.h"
#include "platform/ComPort.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class TMyIniFile;

class TFFinishTimesComet : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFFinishTimesComet(QWidget *parent = nullptr);
    ~TFFinishTimesComet() override;

    QCheckBox *chbCOMET;
    QSpinBox *seCOM;
    QComboBox *cbDevices;
    QLabel *lbTime;
    QLabel *lbPreviousTime;
    QListWidget *lbxTimes;
    QPushButton *btTest;
    TComPort *ComPort1;

    const TDeviceLayout &Layout() const { return reader.Layout; }
    // Shows the time with its channel and appends it to the channel's time file.
    void WriteDeviceTime(const QString &channel, TMinSec time);

private:
    void ComPort1RxChar(const QByteArray &bytes);
    void ComPortError(int code, const QString &message);
    void ComPortLineError(TComLineErrors errors);
    void chbCOMETClick();
    void seCOMChange();
    void cbDevicesChange();
    void btTestClick();
    void updateControls();

    std::unique_ptr<TMyIniFile> ini;
    TDeviceLineReader reader;
};

// After CheckDeviceDefinitionFile: the COMET window, created when there is none; nullptr when
// the definition file is missing.
TFFinishTimesComet *ShowFinishTimesComet(QWidget *parent = nullptr);
