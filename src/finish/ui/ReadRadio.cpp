/*
 * Turns punches of radio stations into split times, from a serial port, from a text file polled by
 * a timer, or typed in by hand. Port bytes go through Framer, and the frames it completes are
 * decoded and handled; a line of the file goes to a handler of its own. Both ways end with a line
 * in the list box. sourceChanged() keeps the two sources apart: it stops the timer and closes the
 * port before it starts either.
 */
#include "finish/ui/ReadRadio.h"

#include "common/CommandGuard.h"
#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "platform/ComPort.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>

namespace {

// The window deletes itself on closing, which turns this pointer null; ShowReadRadio() then builds
// a new one.
QPointer<TFReadRadio> radioWindow;
std::function<void(QWidget *)> settingsDialog;
// In the order of the rbBaud buttons: the index of the checked button picks the speed.
constexpr int Bauds[3] = {4800, 38400, 57600};

} // namespace

TFReadRadio::TFReadRadio(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FReadRadio"));
    setWindowTitle(LangText("Čtení SI radiokontrol", "Read SI radio stations"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 564;

    auto *layout = new QGridLayout(this);
    edCode = new QLineEdit(this);
    edCard = new QLineEdit(this);
    edTime = new QLineEdit(this);
    btSubmit = new QPushButton(LangText("Zapsat", "Write"), this);
    layout->addWidget(new QLabel(LangText("Ručně", "Manual"), this), 0, 0);
    layout->addWidget(new QLabel(LangText("Kód", "Code"), this), 1, 0);
    layout->addWidget(edCode, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("SI-card"), this), 2, 0);
    layout->addWidget(edCard, 2, 1);
    layout->addWidget(new QLabel(LangText("Čas", "Time"), this), 3, 0);
    layout->addWidget(edTime, 3, 1);
    layout->addWidget(btSubmit, 4, 1);

    lbSIversion = new QLabel(this);
    lbSIversion->setObjectName(QStringLiteral("lbSIversion"));
    layout->addWidget(lbSIversion, 0, 2);
    auto *baud = new QGroupBox(QStringLiteral("Baudrate"), this);
    auto *baudLayout = new QVBoxLayout(baud);
    const char *baudTexts[3] = {"  4800", "38400", "57600"};
    for (int i = 0; i < 3; ++i) {
        rbBaud[i] = new QRadioButton(QString::fromLatin1(baudTexts[i]), baud);
        baudLayout->addWidget(rbBaud[i]);
    }
    rbBaud[0]->setChecked(true);
    layout->addWidget(baud, 1, 2, 3, 1);
    chbDTR = new QCheckBox(QStringLiteral("DTR"), this);
    layout->addWidget(chbDTR, 4, 2);
    auto *source = new QGroupBox(LangText("Zdroj", "Source"), this);
    auto *sourceLayout = new QVBoxLayout(source);
    rbPort = new QRadioButton(LangText("Port", "Port"), source);
    rbFile = new QRadioButton(LangText("Soubor", "File") + QStringLiteral(" RACOM"), source);
    sourceLayout->addWidget(rbPort);
    sourceLayout->addWidget(rbFile);
    layout->addWidget(source, 1, 3, 3, 1);
    lbRacom = new QLabel(StartupOptions.RacomSplitFile, this);
    layout->addWidget(lbRacom, 5, 0, 1, 4);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1, 6, 0, 1, 4);
    btSettings = new QPushButton(LangText("Nastavení", "Settings"), this);
    btSettings->setObjectName(QStringLiteral("btSettings"));
    // Decided once, while the window is built: a dialog installed later does not enable the button
    // of a window already open.
    btSettings->setEnabled(bool(settingsDialog));
    layout->addWidget(btSettings, 7, 3);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("PollRadioFile"), this, &TFReadRadio::PollRadioFile));
    ComPort = new TComPort(this);
    connect(ComPort, &TComPort::DataReceived, this, &TFReadRadio::ReadRadioRecord);
    // A new speed or DTR takes a reopened port.
    for (QRadioButton *b : rbBaud) {
        // A change of speed emits toggled twice, from the button going off and from the one going
        // on; testing "on" reopens the port just once.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on && rbPort->isChecked()) SetRadioPortActive(true);
        });
    }
    connect(chbDTR, &QCheckBox::toggled, this, [this] {
        if (rbPort->isChecked()) SetRadioPortActive(true);
    });
    connect(btSubmit, &QPushButton::clicked, this, &TFReadRadio::btSubmitClick);
    connect(btSettings, &QPushButton::clicked, this, &TFReadRadio::btSettingsClick);

    Framer.Setting = TrknConfig.SIRadioVersion;
    Framer.Firmware = RadioFirmwareOfSetting(Framer.Setting);
    FilePoll.FileName = StartupOptions.RacomSplitFile;
    FilePoll.CountBytes = StartupOptions.RacomFileSize;
    FilePoll.OffsetFile = RadioOffsetFileName();
    FilePoll.LoadOffset();
    FormCreate();
    // Checked before the connection below is made, so the start-up run of sourceChanged() comes
    // from the direct call alone.
    rbPort->setChecked(true);
    // The two source buttons share a group box and exclude each other, so the signal of this one
    // reports a change in either direction.
    connect(rbPort, &QRadioButton::toggled, this, &TFReadRadio::sourceChanged);
    sourceChanged();
}

TFReadRadio::~TFReadRadio()
{
    // ComPort is a child object, deleted by the base class only after Framer is gone, so the port
    // is closed while its receiver still exists.
    ComPort->Close();
    Framer.Clear();
}

// Also serves as a restart: the port is closed first in any case, and the device, speed and DTR
// are read anew from the settings and controls. The label is set to a red OFF beforehand, so a
// port that fails to open needs no handling of its own.
void TFReadRadio::SetRadioPortActive(bool active)
{
    ComPort->Close();
    lbSIversion->setText(QStringLiteral("OFF"));
    lbSIversion->setStyleSheet(QStringLiteral("color: red"));
    if (!active) return;
    // A port number of 0 in the settings is taken as port 1.
    ComPort->SetDeviceName(ComPortDevice(std::max(1, int(EventSettingsBuf.StationPort1))));
    for (int i = 0; i < 3; ++i) {
        if (rbBaud[i]->isChecked()) ComPort->SetBaudRate(Bauds[i]);
    }
    if (chbDTR->isChecked()) ComPort->SetDTR(true);
    Framer.Clear();
    if (!ComPort->Open()) return;
    lbSIversion->setText(RadioFirmwareText(Framer.Firmware));
    lbSIversion->setStyleSheet(QStringLiteral("color: green"));
}

void TFReadRadio::btSettingsClick()
{
    if (!settingsDialog) return;
    settingsDialog(this);
    // The firmware chosen there takes effect at once.
    Framer.Setting = TrknConfig.SIRadioVersion;
    Framer.Firmware = RadioFirmwareOfSetting(Framer.Setting);
}

void TFReadRadio::sourceChanged()
{
    const bool port = rbPort->isChecked();
    for (QRadioButton *b : rbBaud)
        b->setEnabled(port);
    lbRacom->setVisible(!port);
    Timer1->stop();
    SetRadioPortActive(port);
    if (port) return;
    // Counting from 0 again lets the message about a missing file appear once after each switch to
    // the file.
    m_ticks = 0;
    // After any answer but Yes the file stays selected, but neither the port nor the timer runs;
    // choosing the port and then the file again repeats the question.
    if (NetworkMode
        && MyMessageDlg(QString(),
               LangText("V síti nelze spustit načítaní ze souboru z více jak jednoho počítače. "
                        "Pokračovat?!",
                   "It is not possible to read split-times from file from more than one "
                   "computer during network processing. Continue?!"),
               mtConfirmation, mbYesNo, 0)
            != mrYes)
        return;
    Timer1->start();
}

void TFReadRadio::ReadRadioRecord(const QByteArray &bytes)
{
    // A chunk of serial data need not match a frame, so one call may yield no frame or several.
    const QList<TRadioFrame> frames = Framer.Feed(bytes);
    lbSIversion->setText(RadioFirmwareText(Framer.Firmware));
    for (const TRadioFrame &frame : frames) {
        if (frame.Overflow) {
            addLine(QStringLiteral("Array overflow"));
            continue;
        }
        lbSIversion->setStyleSheet(QStringLiteral("color: #b0a000"));
        addLine(HandleRadioRecord(DecodeRadioRecord(frame.Firmware, frame.Bytes), Framer.Pending));
        lbSIversion->setStyleSheet(QStringLiteral("color: green"));
    }
}

void TFReadRadio::PollRadioFile()
{
    // Stopped during the work, because a message box runs its own event loop and a further tick
    // could enter this method again. The restart at the end also makes the second count from the
    // end of one poll to the next, and is left out if the file is no longer the source.
    Timer1->stop();
    bool missing = false;
    const QString line = FilePoll.Tick(&missing);
    if (missing && m_ticks == 0)
        MyMessageDlg(QString(), QStringLiteral("File %1 not found").arg(FilePoll.FileName), mtError,
            mbOK, 0);
    if (!line.isEmpty()) addLine(HandleRadioFileLine(line));
    ++m_ticks;
    if (rbFile->isChecked()) Timer1->start();
}

void TFReadRadio::btSubmitClick()
{
    // An empty field or text that is no number is passed on as 0.
    StoreRadioPunch(edCard->text().trimmed().toInt(), edCode->text().trimmed().toInt(),
        edTime->text().trimmed().toDouble());
}

void TFReadRadio::addLine(const QString &text)
{
    ListBox1->addItem(text);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

TFReadRadio *ShowReadRadio(QWidget *parent)
{
    if (!radioWindow) radioWindow = new TFReadRadio(parent);
    radioWindow->show();
    radioWindow->raise();
    return radioWindow;
}

void SetRadioSettingsDialog(std::function<void(QWidget *)> dialog)
{
    settingsDialog = std::move(dialog);
}
