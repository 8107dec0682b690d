/*
 * Takes finish times from a button, a timer on a serial port or a timer's file, and passes them to
 * a queue window. The three ways meet in SubmitTime, which rounds the time, shows it and hands it
 * to the queue window that has the same id. Id 0 means unpaired; either side may be opened first,
 * because the constructor looks for a free queue window and InstallFinishTimes lets a queue window
 * claim a free times window. UpdateDeviceControls brings the port in line with the chosen source
 * and the read box, so it has to run after either changes.
 */
#include "finish/ui/FinishTimes.h"

#include "common/CommandGuard.h"
#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ui/ComPortChoice.h"
#include "finish/ui/FinishQueue.h"
#include "platform/MyIniFile.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// Plain pointers that own nothing: the constructor adds a window, and leave() removes it before it
// is gone, so the lookups below meet no deleted window.
QList<TFFinishTimes *> timesWindows;

const QString MeasureTimes = QStringLiteral("MeasureTimes");

} // namespace

TFFinishTimes::TFFinishTimes(QWidget *parent)
    : TKBXForm(parent), ini(std::make_unique<TMyIniFile>(DeviceDefinitionFileName()))
{
    setObjectName(QStringLiteral("FFinishTimes"));
    setWindowTitle(LangText("Měření cílových časů", "Finish times measuring"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 520;
    RememberPosition = true;

    auto *layout = new QGridLayout(this);
    rgDevice = new QGroupBox(LangText("Zařízení", "Device"), this);
    rgDevice->setObjectName(QStringLiteral("rgDevice"));
    devices = new QButtonGroup(this);
    auto *deviceLayout = new QVBoxLayout(rgDevice);
    const QStringList sources {LangText("Tlačítko", "Button"),
        LangText("Časomíra - COM", "Timer - COM"), LangText("Časomíra - soubor", "Timer - file")};
    for (int i = 0; i < sources.size(); ++i) {
        auto *item = new QRadioButton(sources.at(i), rgDevice);
        // The ids follow the order of the texts, so that order must agree with srcButton, srcPort
        // and srcFile, which Source() is compared with.
        devices->addButton(item, i);
        deviceLayout->addWidget(item);
    }
    devices->button(srcButton)->setChecked(true);
    btTime = new QPushButton(this);
    btTime->setObjectName(QStringLiteral("btTime"));
    cbRound = new QComboBox(this);
    cbRound->setObjectName(QStringLiteral("cbRound"));
    // The order matters: the index goes to RoundFinishTime as the kind of rounding and is also
    // stored as TimeType.
    cbRound->addItems({LangText("Setiny uřezat", "Cut hundredths"),
        LangText("Setiny zaokrouhlit", "Round hundredths"),
        LangText("Desetiny uřezat", "Cut tenths"),
        LangText("Desetiny zaokrouhlit", "Round tenths")});
    chbCOMET = new QCheckBox(LangText("Číst", "Read"), this);
    chbCOMET->setObjectName(QStringLiteral("chbCOMET"));
    chbCOMET->setChecked(true);
    seCOM = new QSpinBox(this);
    seCOM->setObjectName(QStringLiteral("seCOM"));
    seCOM->setRange(1, 8);
    seCOM->setPrefix(QStringLiteral("COM"));
    cbDevices = new QComboBox(this);
    cbDevices->setObjectName(QStringLiteral("cbDevices"));
    edChanel = new QLineEdit(QStringLiteral("A"), this);
    edChanel->setObjectName(QStringLiteral("edChanel"));
    edChanel->setMaxLength(5);
    lbTime = new QLabel(this);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    lbLastTime = new QLabel(this);
    lbLastTime->setObjectName(QStringLiteral("lbLastTime"));
    QFont big = lbLastTime->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lbLastTime->setFont(big);
    lbID = new QLabel(this);
    lbID->setObjectName(QStringLiteral("lbID"));
    lbxTimes = new QListWidget(this);
    lbxTimes->setObjectName(QStringLiteral("lbxTimes"));
    layout->addWidget(rgDevice, 0, 0, 4, 1);
    layout->addWidget(chbCOMET, 0, 1);
    layout->addWidget(seCOM, 0, 2);
    auto *comDevice = new TComPortChoice(this);
    comDevice->setObjectName(QStringLiteral("ComPortDevice"));
    connect(seCOM, &QSpinBox::valueChanged, comDevice, &TComPortChoice::SetPort);
    layout->addWidget(comDevice, 0, 3);
    layout->addWidget(cbDevices, 1, 1, 1, 2);
    layout->addWidget(edChanel, 2, 1);
    layout->addWidget(lbID, 2, 2);
    layout->addWidget(cbRound, 3, 1, 1, 2);
    layout->addWidget(btTime, 4, 0);
    layout->addWidget(lbTime, 4, 1);
    layout->addWidget(lbLastTime, 4, 2);
    layout->addWidget(lbxTimes, 5, 0, 1, 4);
    layout->setRowStretch(5, 1);
    resize(340, 320);

    ComPort1 = new TComPort(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    SetupDevicePort(*ComPort1);
    connect(ComPort1, &TComPort::DataReceived, this, &TFFinishTimes::ComPort1RxChar);
    connect(ComPort1, &TComPort::PortError, this, &TFFinishTimes::ComPortError);
    connect(ComPort1, &TComPort::LineError, this, &TFFinishTimes::ComPortLineError);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("Timer1"), this, &TFFinishTimes::Timer1Timer));

    loadDevices();
    // The list may have become shorter since the index was saved, so a value outside it is ignored
    // and the combo keeps its own selection.
    const int deviceIndex = ReadAppIniInteger(MeasureTimes, QStringLiteral("DeviceIndex"), 0);
    if (deviceIndex >= 0 && deviceIndex < cbDevices->count())
        cbDevices->setCurrentIndex(deviceIndex);
    const int timeType = ReadAppIniInteger(MeasureTimes, QStringLiteral("TimeType"), 0);
    cbRound->setCurrentIndex(timeType >= 0 && timeType < cbRound->count() ? timeType : 0);
    // Restoring the index runs no handler, so the layout of the selected device is loaded by a
    // direct call.
    cbDevicesChange();
    FOffset = ReadDeviceTimeOffset(edChanel->text());

    // A queue window that has no times window yet is paired with this one.
    if (TFFinishQueue *queue = FindFinishQueueWindow(0)) {
        // Both sides take the same fresh id, and from then on each finds the other by it.
        SetId(NewQueueId());
        queue->SetQueueId(FId);
    } else {
        SetId(0);
    }
    timesWindows.append(this);

    // These clicked, activated and idClicked signals do not fire for setChecked or
    // setCurrentIndex, so code that changes those controls must call the handler itself. The
    // textChanged of edChanel does fire in both cases.
    connect(devices, &QButtonGroup::idClicked, this, &TFFinishTimes::rgDeviceClick);
    connect(chbCOMET, &QCheckBox::clicked, this, &TFFinishTimes::chbCOMETClick);
    connect(btTime, &QPushButton::clicked, this, &TFFinishTimes::btTimeClick);
    connect(cbRound, &QComboBox::activated, this, &TFFinishTimes::cbRoundChange);
    connect(cbDevices, &QComboBox::activated, this, &TFFinishTimes::cbDevicesChange);
    connect(edChanel, &QLineEdit::textChanged, this, &TFFinishTimes::edChanelChange);
    UpdateDeviceControls();
    FormCreate();
    Timer1->start();
}

TFFinishTimes::~TFFinishTimes()
{
    leave();
}

// Ends the pairing from this side and frees the queue window for another times window. It runs
// from closeEvent and again from the destructor, which also covers a window destroyed without
// being closed. The second run finds nothing to remove and FId already 0.
void TFFinishTimes::leave()
{
    timesWindows.removeAll(this);
    if (FId != 0)
        if (TFFinishQueue *queue = FindFinishQueueWindow(FId)) queue->SetQueueId(0);
    FId = 0;
}

// Changes this side only. Whoever calls it must see that the queue window gets the same id, or 0
// when the pair is dissolved.
void TFFinishTimes::SetId(int id)
{
    FId = id;
    lbID->setText(QStringLiteral("ID:") + QString::number(id));
}

int TFFinishTimes::Source() const
{
    // With no button checked, checkedId() is -1, which becomes 0, the id of the first button.
    return qMax(0, devices->checkedId());
}

void TFFinishTimes::loadDevices()
{
    cbDevices->clear();
    cbDevices->addItems(ini->ReadSections());
}

// Can be called at any time: it compares the wanted state with the port's actual one and opens or
// closes only on a difference. Port number, device and channel are locked while the read box is
// checked, so they cannot be changed under an open port.
void TFFinishTimes::UpdateDeviceControls()
{
    const int source = Source();
    const bool reading = chbCOMET->isChecked();
    chbCOMET->setEnabled(source != srcButton);
    seCOM->setEnabled(!reading);
    cbDevices->setEnabled(!reading);
    edChanel->setEnabled(!reading);
    const bool open = reading && source == srcPort;
    if (open && !ComPort1->Active()) {
        ComPort1->SetDeviceName(ComPortDevice(seCOM->value()));
        // Emptied before opening, so that the first bytes received start from a clean reader.
        reader.Clear();
        // A port that does not open has already said why; reading goes off.
        if (!ComPort1->Open()) {
            // setChecked does not emit clicked, so this method is not entered again and the fields
            // locked above must be released here.
            chbCOMET->setChecked(false);
            seCOM->setEnabled(true);
            cbDevices->setEnabled(true);
            edChanel->setEnabled(true);
        }
    } else if (!open && ComPort1->Active()) {
        // Reached when reading is switched off and also when another source is chosen while the
        // port is open.
        ComPort1->Close();
    }
    // While the port is closed, its device name follows the number in the box.
    if (!ComPort1->Active()) ComPort1->SetDeviceName(ComPortDevice(seCOM->value()));
    btTime->setText(source == srcButton ? LangText("Zapsat čas", "Write time")
                                        : LangText("Duplikovat čas", "Duplicate time"));
}

void TFFinishTimes::rgDeviceClick()
{
    if (Source() != srcButton) {
        if (!CheckDeviceDefinitionFile()) {
            // Without a usable definition file the choice falls back to the button. This emits no
            // idClicked, and the update at the end of the method covers both outcomes.
            devices->button(srcButton)->setChecked(true);
        } else if (cbDevices->count() == 0) {
            // The file was made while the window was open.
            ini = std::make_unique<TMyIniFile>(DeviceDefinitionFileName());
            loadDevices();
            // Refilling the combo does not emit activated, so the layout of the newly selected
            // device has to be loaded explicitly.
            cbDevicesChange();
        }
    }
    UpdateDeviceControls();
}

void TFFinishTimes::chbCOMETClick()
{
    UpdateDeviceControls();
}

void TFFinishTimes::Timer1Timer()
{
    // Stopped for the length of the tick, because SubmitTime can show a message whose event loop
    // would otherwise let further ticks in.
    Timer1->stop();
    lbTime->setText(RealToStrF(6, 2, DeviceRaceTime(false)));
    // Lines are taken only while the paired queue window exists; without it the offset stays put
    // and the times wait in the file.
    if (Source() == srcFile && chbCOMET->isChecked() && FId != 0 && FindFinishQueueWindow(FId)) {
        const QString channel = edChanel->text();
        QString line;
        if (ReadDeviceTimeLine(channel, FOffset, line)) {
            // Saved before the line is checked, so a line with an invalid time is passed over once
            // and not met again on each tick.
            SaveDeviceTimeOffset(channel, FOffset);
            bool valid = true;
            const TMinSec time = DeviceTimeLineTime(line, &valid);
            if (valid) {
                SubmitTime(time);
                listTime(line);
            } else {
                WriteLog(
                    QStringLiteral("Device time out of range, line skipped: ") + line.left(80), 1);
            }
        }
    }
    // The window can be closed while the tick is still busy; without this test the timer would
    // start again on a closing window.
    if (!closing) Timer1->start();
}

void TFFinishTimes::ComPort1RxChar(const QByteArray &bytes)
{
    LogDeviceBytes(bytes);
    // Every line the bytes complete, so the last time of a burst does not wait for the next.
    for (const TDeviceTime &line : reader.Feed(bytes)) {
        WriteLog(QStringLiteral("TFFinishTimes.ComPort1RxChar1:") + line.Text, 3);
        SubmitTime(line.Time);
        listTime(line.Text);
    }
}

void TFFinishTimes::ComPortError(int code, const QString &message)
{
    ShowComPortError(code, message);
}

void TFFinishTimes::ComPortLineError(TComLineErrors errors)
{
    ShowComLineErrors(errors);
    // The port has closed itself: reading is off until the user switches it on again.
    chbCOMET->setChecked(false);
    // Unchecking the box by code runs no handler, so this call is what unlocks the port, device
    // and channel fields.
    UpdateDeviceControls();
}

void TFFinishTimes::btTimeClick()
{
    // With a device as the source, the button repeats the last time in its unrounded form, so the
    // rounding selected now is applied to it afresh.
    const TMinSec time = Source() == srcButton ? DeviceRaceTime(true) : lastRawTime;
    listTime(MinSecToStrPrec(2, time));
    SubmitTime(time);
}

void TFFinishTimes::SubmitTime(TMinSec x)
{
    const TMinSec rounded = RoundFinishTime(x, cbRound->currentIndex());
    lbLastTime->setText(MinSecToStrPrec(1, rounded));
    // Kept before the queue is looked up, so a device time that found no queue window can be sent
    // again with the duplicate button.
    lastRawTime = x;
    // Id 0 is no pair: such a window has no queue window of its own.
    TFFinishQueue *queue = FId != 0 ? FindFinishQueueWindow(FId) : nullptr;
    if (queue == nullptr) {
        MyMessageDlg(QString(),
            LangText("Čas nebyl zpracován. Není spuštěno okno fronty.",
                "The time has not been proceeded. Queue window is not opened.)"),
            mtWarning, mbOK, 0);
        return;
    }
    // The queue and the times file both get the rounded value, and the lane comes from the queue
    // window, since this window has none of its own.
    AddFinishTimeToQueue(queue, rounded);
    AppendFinishTimesFile(queue->Lane(), rounded);
}

void TFFinishTimes::cbRoundChange()
{
    RoundTenths = cbRound->currentIndex() == frRoundHundredths;
}

void TFFinishTimes::cbDevicesChange()
{
    // Reset first, so nothing of the previous device remains when no device is selected. The
    // reader is cleared afterwards because pending input belonged to the old layout.
    reader.Layout = TDeviceLayout();
    if (cbDevices->currentIndex() >= 0)
        LoadDeviceLayout(*ini, cbDevices->currentText(), reader.Layout);
    reader.Clear();
}

void TFFinishTimes::edChanelChange()
{
    // Offsets are kept per channel, so a changed name continues from the position saved for that
    // channel.
    FOffset = ReadDeviceTimeOffset(edChanel->text());
}

void TFFinishTimes::listTime(const QString &text)
{
    lbxTimes->addItem(text);
    // Making the new row current keeps the latest time in view as the list grows.
    lbxTimes->setCurrentRow(lbxTimes->count() - 1);
}

void TFFinishTimes::closeEvent(QCloseEvent *event)
{
    // Set before anything else, so that a tick still in progress does not restart the timer
    // stopped on the next line.
    closing = true;
    Timer1->stop();
    ComPort1->Close();
    // With no device selected this stores -1, which the constructor's range check ignores at the
    // next opening.
    WriteAppIniInteger(MeasureTimes, QStringLiteral("DeviceIndex"), cbDevices->currentIndex());
    WriteAppIniInteger(MeasureTimes, QStringLiteral("TimeType"), cbRound->currentIndex());
    // Gone from the list at once, so a new queue window cannot claim a window on its way out.
    leave();
    TKBXForm::closeEvent(event);
}

// Each call makes another window, so several can be open, each paired with its own queue window.
// They delete themselves on close, so a kept pointer is valid only until then.
TFFinishTimes *ShowFinishTimes(QWidget *parent)
{
    auto *window = new TFFinishTimes(parent);
    window->show();
    return window;
}

TFFinishTimes *FindFinishTimesWindow(int id)
{
    // Id 0 is shared by all unpaired windows, and the one opened first is returned. Any other id
    // belongs to one pair.
    for (TFFinishTimes *window : std::as_const(timesWindows))
        if (window->Id() == id) return window;
    return nullptr;
}

const QList<TFFinishTimes *> &FinishTimesWindows()
{
    return timesWindows;
}

void InstallFinishTimes()
{
    // The queue window passes the id it uses itself; the first free times window takes it over,
    // and null tells the caller that there was none.
    FinishQueueDocks().ClaimTimesWindow = [](int id) -> QWidget * {
        TFFinishTimes *window = FindFinishTimesWindow(0);
        if (window != nullptr) window->SetId(id);
        return window;
    };
    FinishQueueDocks().ReleaseTimesWindow = [](int id) {
        // 0 marks a window without a partner, so there is no pair to dissolve.
        if (id == 0) return;
        // Only the times window is reset here; the queue window's own id is not touched.
        if (TFFinishTimes *window = FindFinishTimesWindow(id)) window->SetId(0);
    };
}
