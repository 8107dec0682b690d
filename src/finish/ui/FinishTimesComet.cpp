/*
 * Takes the bytes a finish-time device sends over a serial port and turns them into entries of the
 * channels' time files. ComPort1 delivers bytes to ComPort1RxChar, the line reader cuts them into
 * times, and WriteDeviceTime shows, stores and logs each one. The check box holds the reading
 * state: chbCOMETClick opens or closes the port by it, and a failed open or a line error clears
 * it. The layout chosen in the device list has to be in the reader before the port opens, so the
 * constructor loads it first and starts reading last.
 */
#include "finish/ui/FinishTimesComet.h"

#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/ui/ComPortChoice.h"
#include "platform/MyIniFile.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

// Becomes null by itself when the window is deleted on closing, so the next ShowFinishTimesComet
// creates a new one instead of touching a dead pointer.
QPointer<TFFinishTimesComet> cometWindow;

} // namespace

TFFinishTimesComet::TFFinishTimesComet(QWidget *parent)
    : TKBXForm(parent), ini(std::make_unique<TMyIniFile>(DeviceDefinitionFileName()))
{
    setObjectName(QStringLiteral("FFinishTimesComet"));
    setWindowTitle(QStringLiteral("COMET"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 520;
    RememberPosition = true;

    auto *layout = new QGridLayout(this);
    chbCOMET = new QCheckBox(LangText("Číst", "Read"), this);
    chbCOMET->setObjectName(QStringLiteral("chbCOMET"));
    chbCOMET->setChecked(true);
    seCOM = new QSpinBox(this);
    seCOM->setObjectName(QStringLiteral("seCOM"));
    seCOM->setRange(1, 8);
    seCOM->setPrefix(QStringLiteral("COM"));
    cbDevices = new QComboBox(this);
    cbDevices->setObjectName(QStringLiteral("cbDevices"));
    lbTime = new QLabel(this);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    QFont big = lbTime->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lbTime->setFont(big);
    lbPreviousTime = new QLabel(this);
    lbPreviousTime->setObjectName(QStringLiteral("lbPreviousTime"));
    lbxTimes = new QListWidget(this);
    lbxTimes->setObjectName(QStringLiteral("lbxTimes"));
    btTest = new QPushButton(QStringLiteral("Test"), this);
    btTest->setObjectName(QStringLiteral("btTest"));
    // A developer's button: it writes a time nobody measured.
    btTest->setVisible(
        ReadAppIniBool(QStringLiteral("Development"), QStringLiteral("TimeDeviceTest"), false));
    layout->addWidget(chbCOMET, 0, 0);
    layout->addWidget(seCOM, 0, 1);
    layout->addWidget(cbDevices, 0, 2);
    layout->addWidget(btTest, 0, 3);
    auto *comDevice = new TComPortChoice(this);
    comDevice->setObjectName(QStringLiteral("ComPortDevice"));
    connect(seCOM, &QSpinBox::valueChanged, comDevice, &TComPortChoice::SetPort);
    layout->addWidget(comDevice, 1, 0, 1, 4);
    layout->addWidget(lbTime, 2, 0, 1, 4);
    layout->addWidget(lbPreviousTime, 3, 0, 1, 4);
    layout->addWidget(lbxTimes, 4, 0, 1, 4);
    layout->setRowStretch(4, 1);
    resize(320, 300);

    ComPort1 = new TComPort(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    SetupDevicePort(*ComPort1);
    connect(ComPort1, &TComPort::DataReceived, this, &TFFinishTimesComet::ComPort1RxChar);
    connect(ComPort1, &TComPort::PortError, this, &TFFinishTimesComet::ComPortError);
    connect(ComPort1, &TComPort::LineError, this, &TFFinishTimesComet::ComPortLineError);

    cbDevices->addItems(ini->ReadSections());
    if (cbDevices->count() > 0) cbDevices->setCurrentIndex(0);
    // Setting the index from code does not emit activated, and the slot is not connected yet, so
    // the layout of the first device is loaded by this direct call.
    cbDevicesChange();

    // clicked and activated come from the user only. Code can therefore clear the check box
    // without running chbCOMETClick again.
    connect(chbCOMET, &QCheckBox::clicked, this, &TFFinishTimesComet::chbCOMETClick);
    connect(seCOM, &QSpinBox::valueChanged, this, &TFFinishTimesComet::seCOMChange);
    connect(cbDevices, &QComboBox::activated, this, &TFFinishTimesComet::cbDevicesChange);
    connect(btTest, &QPushButton::clicked, this, &TFFinishTimesComet::btTestClick);
    FormCreate();
    // The check box starts checked, so this opens the port at once. It stays last because data may
    // arrive as soon as the port is open.
    chbCOMETClick();
}

TFFinishTimesComet::~TFFinishTimesComet() = default;

// The display and the second log line use the text made with precision 2, while the file gets the
// time value as it came, without going through that text.
void TFFinishTimesComet::WriteDeviceTime(const QString &channel, TMinSec time)
{
    const QString text = MinSecToStrPrec(2, time);
    // The old text has to move down before lbTime is overwritten.
    lbPreviousTime->setText(lbTime->text());
    lbTime->setText(channel + QLatin1Char(' ') + text);
    AppendDeviceTime(channel, time);
    WriteLog(QStringLiteral("TFFinishTimesComet.WriteTime1:") + RealToStrF(10, 4, time), 3);
    WriteLog(QStringLiteral("TFFinishTimesComet.WriteTime2:") + text, 3);
}

void TFFinishTimesComet::ComPort1RxChar(const QByteArray &bytes)
{
    LogDeviceBytes(bytes);
    // One chunk of bytes need not match one line: the loop handles no time, one time or several
    // from a single call.
    for (const TDeviceTime &line : reader.Feed(bytes)) {
        WriteLog(QStringLiteral("TFFinishTimesComet.ComPort1RxChar1:") + line.Text, 3);
        WriteDeviceTime(line.Channel, line.Time);
        lbxTimes->addItem(line.Text);
        // Selecting the last row keeps the newest time in view as the list grows.
        lbxTimes->setCurrentRow(lbxTimes->count() - 1);
        WriteLog(QStringLiteral("TFFinishTimesComet.ComPort1RxChar2:") + line.Text, 3);
    }
}

void TFFinishTimesComet::ComPortError(int code, const QString &message)
{
    ShowComPortError(code, message);
}

void TFFinishTimesComet::ComPortLineError(TComLineErrors errors)
{
    ShowComLineErrors(errors);
    // The port has closed itself: reading is off until the user switches it on again.
    chbCOMET->setChecked(false);
    // setChecked does not emit clicked, so the port number and the device list must be enabled
    // again here.
    updateControls();
}

void TFFinishTimesComet::chbCOMETClick()
{
    if (chbCOMET->isChecked()) {
        ComPort1->SetDeviceName(ComPortDevice(seCOM->value()));
        // Drops the rest of a line left from earlier reading, which would otherwise be joined to
        // the first new bytes.
        reader.Clear();
        // A port that does not open has already said why; reading stays off.
        if (!ComPort1->Open()) chbCOMET->setChecked(false);
    } else {
        ComPort1->Close();
    }
    updateControls();
}

void TFFinishTimesComet::seCOMChange()
{
    // An open port keeps its device name; chbCOMETClick sets the name again before each opening.
    if (!ComPort1->Active()) ComPort1->SetDeviceName(ComPortDevice(seCOM->value()));
}

void TFFinishTimesComet::cbDevicesChange()
{
    // Starting from a fresh layout keeps nothing of the previous device. With no device in the
    // list the default layout stands.
    reader.Layout = TDeviceLayout();
    if (cbDevices->currentIndex() >= 0)
        LoadDeviceLayout(*ini, cbDevices->currentText(), reader.Layout);
    // Bytes gathered under the old layout must not be cut by the new one.
    reader.Clear();
}

void TFFinishTimesComet::btTestClick()
{
    // Takes the same way as a received time, so it really is appended to the file of channel A,
    // but it adds no row to lbxTimes.
    WriteDeviceTime(QStringLiteral("A"), DeviceRaceTime(true));
}

void TFFinishTimesComet::updateControls()
{
    const bool reading = chbCOMET->isChecked();
    // The port number and the device are locked while reading, so the layout cannot change in the
    // middle of a line.
    seCOM->setEnabled(!reading);
    cbDevices->setEnabled(!reading);
}

TFFinishTimesComet *ShowFinishTimesComet(QWidget *parent)
{
    // The check comes before the constructor, which reads the device names from that file. The
    // parent matters only when a window is created.
    if (!CheckDeviceDefinitionFile()) return nullptr;
    if (!cometWindow) cometWindow = new TFFinishTimesComet(parent);
    cometWindow->show();
    cometWindow->raise();
    return cometWindow;
}
