#pragma once
// The times-reading window: finish times by a button press at the finish line, from a
// finish-time device on a serial port, or from a device's time file that the COMET window
// writes. Each time is rounded as chosen, handed to the finish-queue window paired with this
// one by a shared id as a row without a competitor, and appended to the finish-times file of
// the queue's lane. Several may be open at once, each with its own queue window.

#include "common/ui/KBXForms.h"
#include "finish/TimeMeasureDevices.h"
#include "platform/ComPort.h"

#include <QtCore/QList>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class TMyIniFile;

class TFFinishTimes : public TKBXForm
{
    Q_OBJECT
public:
    // The sources of `rgDevice`.
    enum TSource { srcButton = 0, srcPort = 1, srcFile = 2 };

    explicit TFFinishTimes(QWidget *parent = nullptr);
    ~TFFinishTimes() override;

    QGroupBox *rgDevice;
    QButtonGroup *devices;
    QPushButton *btTime;
    QComboBox *cbRound;
    QCheckBox *chbCOMET;
    QSpinBox *seCOM;
    QComboBox *cbDevices;
    QLineEdit *edChanel;
    QLabel *lbTime;
    QLabel *lbLastTime;
    QLabel *lbID;
    QListWidget *lbxTimes;
    QTimer *Timer1;
    TComPort *ComPort1;

    int Id() const { return FId; }
    void SetId(int id);
    int Source() const;
    const TDeviceLayout &Layout() const { return reader.Layout; }
    // The byte offset of the first unread line of the channel's time file.
    qint64 TimeFileOffset() const { return FOffset; }

    // Rounds the time and hands it to the paired queue window and its finish-times file.
    void SubmitTime(TMinSec x);
    void UpdateDeviceControls();
    // One tick of the timer, as the timer runs it.
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rgDeviceClick();
    void chbCOMETClick();
    void btTimeClick();
    void cbRoundChange();
    void cbDevicesChange();
    void edChanelChange();
    void ComPort1RxChar(const QByteArray &bytes);
    void ComPortError(int code, const QString &message);
    void ComPortLineError(TComLineErrors errors);
    void listTime(const QString &text);
    void loadDevices();
    // Leaves the list of open windows and frees the paired queue window.
    void leave();

    std::unique_ptr<TMyIniFile> ini;
    TDeviceLineReader reader;
    qint64 FOffset = 0;
    TMinSec lastRawTime = 0;
    int FId = 0;
    bool closing = false;
};

// One more times-reading window.
TFFinishTimes *ShowFinishTimes(QWidget *parent = nullptr);
// The open window with that id, or nullptr.
TFFinishTimes *FindFinishTimesWindow(int id);
const QList<TFFinishTimes *> &FinishTimesWindows();
// Lets a new finish-queue window claim a times window that waits for a queue, dock it and free
// it again (FinishQueueDocks).
void InstallFinishTimes();
