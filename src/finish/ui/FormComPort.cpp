/*
 * Simulates an SI station on a serial port for a program at the other end of the line. Received
 * bytes gather in pending, Timer1 hands them to the simulator one step at a time, and the answer
 * goes out through SendFrame, which also counts and lists what was sent. TimerCardIn and the
 * buttons send frames unasked, as a station does when a card is inserted. The port settings are
 * applied only on opening, and SetPortControls then enables the controls by the port's real state.
 * Both timers and the data file live until done stops and closes them.
 */
#include "finish/ui/FormComPort.h"

#include "common/CommandGuard.h"
#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "platform/CodePage.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPortInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Milliseconds from the end of one simulator step to the next, so requests are answered at most
// about twice a second.
constexpr int StepIntervalMs = 500;
constexpr int SerialPortCount = 9;

QString defaultItem()
{
    return LangText("Výchozí", "Default");
}

QString onOff(bool on)
{
    return on ? LangText("Zap", "On") : LangText("Vyp", "Off");
}

// Used in the constructor's initializer list, so the status bar must already be built when the
// first label is made. The bar owns the label.
QLabel *statusLabel(QStatusBar *bar)
{
    auto *label = new QLabel(bar);
    bar->addWidget(label);
    return label;
}

} // namespace

// Builds the window with the port closed. The signals are connected only after the controls have
// their first values, so no slot runs during the setup; the calls at the end bring the timer, the
// controls and the data file in line with those values.
TFormComPort::TFormComPort(QWidget *parent)
    : TKBXForm(parent), ComPort(new TComPort(this)), ComboBoxDeviceName(new QComboBox(this)),
      ComboBoxBaudRate(new QComboBox(this)), ComboBoxDataBits(new QComboBox(this)),
      ComboBoxStopBits(new QComboBox(this)), ComboBoxParity(new QComboBox(this)),
      SpeedButtonOpenClose(new QPushButton(this)), Memo(new QPlainTextEdit(this)),
      Memo1(new QPlainTextEdit(this)), Edit(new QLineEdit(this)),
      SpeedButtonSend(new QPushButton(this)), Button1(new QPushButton(this)),
      btCard5(new QPushButton(this)), btCard67(new QPushButton(this)),
      Button4(new QPushButton(this)), CheckBox1(new QCheckBox(this)),
      CheckBox2(new QCheckBox(this)), SpinEdit1(new QSpinBox(this)),
      rbVersion5(new QRadioButton(this)), rbVersion67(new QRadioButton(this)),
      rbMix(new QRadioButton(this)), chbAutosend(new QCheckBox(this)), seHours(new QSpinBox(this)),
      seMinutes(new QSpinBox(this)), lbStatus(new QLabel(this)), lbCount(new QLabel(this)),
      lbLogFile(new QLabel(this)), StatusBar(new QStatusBar(this)),
      sbReadBytes(statusLabel(StatusBar)), sbWriteBytes(statusLabel(StatusBar)),
      sbCTS(statusLabel(StatusBar)), sbDSR(statusLabel(StatusBar)), sbRing(statusLabel(StatusBar)),
      sbRLSD(statusLabel(StatusBar)), Timer1(new QTimer(this)), TimerCardIn(new QTimer(this))
{
    setObjectName(QStringLiteral("FormComPort"));
    setWindowTitle(LangText("Simulátor zařízení SPORTident, verze 1.05",
        "Simulator of SPORTident equipment, version 1.05"));

    // The device path of the port: the configured serial ports and those the system knows.
    ComboBoxDeviceName->setEditable(true);
    QStringList devices;
    for (int n = 1; n <= SerialPortCount; ++n)
        devices.append(ComPortDevice(n));
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices.append(info.systemLocation());
    // A port may be both configured and reported by the system. The first occurrence stays, so the
    // configured ports keep their place at the top.
    devices.removeDuplicates();
    ComboBoxDeviceName->addItems(devices);
    ComboBoxDeviceName->setCurrentText(ComPortDevice(1));

    // The first item of this box and of the next three means that applyPortSettings leaves the
    // setting as the port has it.
    ComboBoxBaudRate->addItem(defaultItem());
    for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 10400, 14400, 19200, 28800, 38400,
             56000, 57600, 115200, 128000, 256000})
        ComboBoxBaudRate->addItem(QString::number(rate));
    ComboBoxBaudRate->setCurrentText(QStringLiteral("4800"));
    ComboBoxDataBits->addItem(defaultItem());
    for (int bits = 4; bits <= 8; ++bits)
        ComboBoxDataBits->addItem(QString::number(bits));
    ComboBoxDataBits->setCurrentText(QStringLiteral("8"));
    // The order must match the stopBits array in applyPortSettings, which is read by index - 1:
    // "1_5" is item 2 and gives stopBits[1], OneAndHalf.
    ComboBoxStopBits->addItems(
        {defaultItem(), QStringLiteral("1"), QStringLiteral("1_5"), QStringLiteral("2")});
    ComboBoxStopBits->setCurrentText(QStringLiteral("1"));
    // The names change with the language, so the choice is read by position. The order must match
    // the parities array in applyPortSettings.
    ComboBoxParity->addItems({defaultItem(), LangText("Žádná", "None"), LangText("Lichá", "Odd"),
        LangText("Sudá", "Even"), LangText("Značka", "Mark"), LangText("Mezera", "Space")});
    ComboBoxParity->setCurrentIndex(1);
    SpeedButtonOpenClose->setText(LangText("&Otevřít port", "&Open port"));

    Memo->setReadOnly(true);
    Memo1->setReadOnly(true);
    Edit->setText(QStringLiteral("Hello"));
    SpeedButtonSend->setText(LangText("Odeslat", "Send"));
    Button1->setText(LangText("Pošli: Jaká verze?", "Send: What version?"));
    btCard5->setText(LangText("Pošli: Vložen průkaz 5.", "Send: Card 5 inserted."));
    btCard67->setText(LangText("Pošli: Vložen průkaz 6/7", "Send: Card 6/7 inserted"));
    Button4->setText(LangText("Pošli: Průkaz v autosend", "Send: Card in autosend"));
    CheckBox1->setText(LangText("Simulátor aktivní", "Simulator active"));
    CheckBox1->setChecked(true);
    CheckBox2->setText(LangText("Opakovat vložení průkazu", "Repeat card insertion"));
    SpinEdit1->setRange(2, 9);
    SpinEdit1->setValue(4);
    SpinEdit1->setSuffix(QStringLiteral(" s"));
    rbVersion5->setText(LangText("Verze 5", "Version 5"));
    rbVersion67->setText(LangText("Verze 6/7", "Version 6/7"));
    rbMix->setText(LangText("Mix", "Mix"));
    rbMix->setChecked(true);
    chbAutosend->setText(LangText("Režim autosend", "Autosend mode"));
    seHours->setRange(0, 23);
    seMinutes->setRange(0, 59);

    auto *port = new QGroupBox(LangText("Port", "Port"), this);
    auto *portForm = new QFormLayout(port);
    portForm->addRow(LangText("Zařízení", "Device"), ComboBoxDeviceName);
    portForm->addRow(LangText("Rychlost", "Baud rate"), ComboBoxBaudRate);
    portForm->addRow(LangText("Datové bity", "Data bits"), ComboBoxDataBits);
    portForm->addRow(LangText("Stop bity", "Stop bits"), ComboBoxStopBits);
    portForm->addRow(LangText("Parita", "Parity"), ComboBoxParity);
    portForm->addRow(SpeedButtonOpenClose);

    auto *rgTypeOfCard = new QGroupBox(LangText("Typ průkazů", "Type of cards"), this);
    auto *typeLayout = new QVBoxLayout(rgTypeOfCard);
    typeLayout->addWidget(rbVersion5);
    typeLayout->addWidget(rbVersion67);
    typeLayout->addWidget(rbMix);

    auto *startTime = new QHBoxLayout;
    startTime->addWidget(new QLabel(LangText("Startovní čas", "Start time"), this));
    startTime->addWidget(seHours);
    startTime->addWidget(new QLabel(QStringLiteral(":"), this));
    startTime->addWidget(seMinutes);
    startTime->addStretch();

    auto *repeat = new QHBoxLayout;
    repeat->addWidget(CheckBox2);
    repeat->addWidget(SpinEdit1);
    repeat->addStretch();

    auto *controls = new QVBoxLayout;
    controls->addWidget(Button1);
    controls->addWidget(btCard5);
    controls->addWidget(btCard67);
    controls->addWidget(Button4);
    controls->addWidget(CheckBox1);
    controls->addLayout(repeat);
    controls->addWidget(rgTypeOfCard);
    controls->addWidget(chbAutosend);
    controls->addLayout(startTime);
    controls->addWidget(lbLogFile);
    controls->addWidget(lbStatus);
    controls->addWidget(lbCount);
    controls->addStretch();

    auto *send = new QHBoxLayout;
    send->addWidget(Edit, 1);
    send->addWidget(SpeedButtonSend);

    auto *memos = new QVBoxLayout;
    memos->addWidget(new QLabel(LangText("Přijatá data", "Received data"), this));
    memos->addWidget(Memo, 1);
    memos->addWidget(
        new QLabel(LangText("Odeslaná data (dekadicky)", "Sent data (decimal)"), this));
    memos->addWidget(Memo1, 1);
    memos->addLayout(send);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(port);
    left->addLayout(controls, 1);
    top->addLayout(left);
    top->addLayout(memos, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(LangText("Podporovány jsou SI kontroly verze 3 a 4 a SI průkazy verze 5,6,7",
                       "SI stations version 3 and 4 and SI cards version 5,6,7 are supported"),
            this));
    layout->addLayout(top, 1);
    layout->addWidget(StatusBar);
    resize(760, 560);

    Timer1->setInterval(StepIntervalMs);
    // The spin box is not connected yet, so its first value is taken over here: 4 s gives 4000 ms.
    TimerCardIn->setInterval(SpinEdit1->value() * 1000);

    connect(SpeedButtonOpenClose, &QPushButton::clicked, this,
        &TFormComPort::SpeedButtonOpenCloseClick);
    connect(SpeedButtonSend, &QPushButton::clicked, this, &TFormComPort::SpeedButtonSendClick);
    connect(Button1, &QPushButton::clicked, this, &TFormComPort::Button1Click);
    connect(btCard5, &QPushButton::clicked, this, &TFormComPort::btCard5Click);
    connect(btCard67, &QPushButton::clicked, this, &TFormComPort::btCard67Click);
    connect(Button4, &QPushButton::clicked, this, &TFormComPort::Button4Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormComPort::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TFormComPort::CheckBox2Click);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TFormComPort::SpinEdit1Change);
    connect(chbAutosend, &QCheckBox::toggled, this, &TFormComPort::chbAutosendClick);
    connect(Timer1, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("Timer1"), this, &TFormComPort::Timer1Timer));
    connect(TimerCardIn, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("TimerCardIn"), this, &TFormComPort::TimerCardInTimer));
    connect(ComPort, &TComPort::DataReceived, this, &TFormComPort::ComPortRxChar);
    connect(ComPort, &TComPort::PortError, this, &TFormComPort::ComPortError);
    connect(ComPort, &TComPort::LineError, this, &TFormComPort::ComPortLineError);
    connect(ComPort, &TComPort::ModemLinesChanged, this, &TFormComPort::UpdateStatusBar);

    RememberPosition = true;
    FormCreate();
    SetPortControls();
    // The box was checked before its signal was connected, so this call is what starts Timer1,
    // even though the port is still closed.
    CheckBox1Click();
    OpenDataFile();
}

TFormComPort::~TFormComPort() = default;

// The three buttons share one parent and exclude each other; when neither of the first two is
// checked, the answer is the mix.
TSimulatedCardType TFormComPort::TypeOfCard() const
{
    if (rbVersion5->isChecked()) return sctVersion5;
    if (rbVersion67->isChecked()) return sctVersion67;
    return sctMix;
}

// Stops the timers first, so that no tick can use the port or the data file once they are closed.
// The base class finishes the dialog last.
void TFormComPort::done(int result)
{
    Timer1->stop();
    TimerCardIn->stop();
    ComPort->Close();
    Simulator.CloseDataFile();
    TKBXForm::done(result);
}

// Opens the data file that belongs to the current autosend setting. It runs once at the start and
// again whenever that setting changes. A missing file is only reported; the window stays usable.
void TFormComPort::OpenDataFile()
{
    const bool autosend = chbAutosend->isChecked();
    const QString name = TSISimulator::DataFileName(autosend);
    lbLogFile->setText(LangText("SOUBOR LOGU: ", "LOG FILE: ") + name);
    // The box names the folder too: the file is looked for in the data folder, not beside the
    // program.
    if (!Simulator.OpenDataFile(autosend))
        MyMessageDlg(QString(),
            LangText("Soubor %s nebyl nalezen", "File %s not found")
                .replace(QStringLiteral("%s"), TSISimulator::DataFilePath(autosend)),
            mtError, mbOK, 0);
}

// Copies the chosen settings to the port and returns false if any of them was refused. An item at
// index 0 is skipped. Example: parity "Odd" is item 2, so parities[1] is set.
bool TFormComPort::applyPortSettings()
{
    ComPort->SetDeviceName(ComboBoxDeviceName->currentText().trimmed());
    bool ok = true;
    if (ComboBoxBaudRate->currentIndex() > 0)
        ok = ComPort->SetBaudRate(ComboBoxBaudRate->currentText().toInt()) && ok;
    if (ComboBoxDataBits->currentIndex() > 0)
        ok = ComPort->SetDataBits(ComboBoxDataBits->currentText().toInt()) && ok;
    static const TStopBits stopBits[] = {TStopBits::One, TStopBits::OneAndHalf, TStopBits::Two};
    if (ComboBoxStopBits->currentIndex() > 0)
        ok = ComPort->SetStopBits(stopBits[ComboBoxStopBits->currentIndex() - 1]) && ok;
    static const TParity parities[]
        = {TParity::None, TParity::Odd, TParity::Even, TParity::Mark, TParity::Space};
    if (ComboBoxParity->currentIndex() > 0)
        ok = ComPort->SetParity(parities[ComboBoxParity->currentIndex() - 1]) && ok;
    return ok;
}

// With a refused setting the port is not opened at all. The result of Open is not needed here,
// because SetPortControls asks the port itself whether it is active.
void TFormComPort::SpeedButtonOpenCloseClick()
{
    if (ComPort->Active())
        ComPort->Close();
    else if (applyPortSettings())
        ComPort->Open();
    SetPortControls();
}

// Divides the controls into two groups: sending and simulating need an open port, while the port
// settings can be changed only when it is closed. Only the enabled state changes; the timers keep
// running as their check boxes say.
void TFormComPort::SetPortControls()
{
    const bool open = ComPort->Active();
    SpeedButtonOpenClose->setText(
        open ? LangText("&Zavřít port", "&Close port") : LangText("&Otevřít port", "&Open port"));
    for (QWidget *w : std::initializer_list<QWidget *> {SpeedButtonSend, Button1, btCard5, btCard67,
             Button4, CheckBox1, CheckBox2, SpinEdit1, Edit, Memo})
        w->setEnabled(open);
    for (QWidget *w : std::initializer_list<QWidget *> {ComboBoxDeviceName, ComboBoxBaudRate,
             ComboBoxDataBits, ComboBoxStopBits, ComboBoxParity})
        w->setEnabled(!open);
    UpdateStatusBar();
}

void TFormComPort::UpdateStatusBar()
{
    sbReadBytes->setText(LangText("Přečteno bajtů: ", "Read bytes: ") + QString::number(readBytes));
    sbWriteBytes->setText(
        LangText("Zapsáno bajtů: ", "Write bytes: ") + QString::number(writeBytes));
    const bool open = ComPort->Active();
    // The modem lines are asked for only on an open port. On a closed one the labels show the name
    // with nothing after the colon, which differs from "Off".
    const TModemLines lines = open ? ComPort->ModemStatus() : 0;
    auto show = [open](QLabel *label, const char *name, bool on) {
        label->setText(QLatin1String(name) + QStringLiteral(": ") + (open ? onOff(on) : QString()));
    };
    show(sbCTS, "CTS", lines & mlCTS);
    show(sbDSR, "DSR", lines & mlDSR);
    show(sbRing, "Ring", lines & mlRing);
    show(sbRLSD, "RLSD", lines & mlRLSD);
}

// The common way out for every frame. An empty frame or a failed write leaves no trace in the
// counter, the list or the status, so these show only what the port accepted.
void TFormComPort::SendFrame(const QString &title, const QByteArray &bytes)
{
    if (bytes.isEmpty() || !ComPort->Write(bytes)) return;
    writeBytes += bytes.size();
    QString line = title + QStringLiteral(": ");
    for (char c : bytes)
        line += QString::number(uint8_t(c)) + QLatin1Char('.');
    Memo1->appendPlainText(line);
    lbStatus->setText(title);
    UpdateStatusBar();
}

// Called before SendFrame in both timer slots, so the notes of a step stand above the frame it
// produced.
void TFormComPort::showSimulatorNotes()
{
    for (const QString &note : Simulator.TakeNotes())
        Memo1->appendPlainText(note);
}

void TFormComPort::SpeedButtonSendClick()
{
    // The carriage return is added even to an empty text, so the button then still sends one byte.
    SendFrame(Edit->text(), ToAnsi(Edit->text()) + '\r');
}

void TFormComPort::Button1Click()
{
    SendFrame(LangText("Jaká verze?", "What version?"), QByteArray::fromHex("027103"));
}

// Only announces the card. Its data goes out later, when Timer1Timer gets a data action from the
// simulator.
void TFormComPort::btCard5Click()
{
    SendFrame(
        LangText("Vložen průkaz 5", "Card 5 inserted"), Simulator.CardInsertionFrame(sctVersion5));
}

void TFormComPort::btCard67Click()
{
    SendFrame(LangText("Vložen průkaz 6/7", "Card 6/7 inserted"),
        Simulator.CardInsertionFrame(sctVersion67));
}

void TFormComPort::Button4Click()
{
    // The simulator keeps its own start time, so the fields are copied into it just before a frame
    // is made. The same is done in the timer slots.
    Simulator.Hours = seHours->value();
    Simulator.Minutes = seMinutes->value();
    SendFrame(LangText("ODESLÁNO: SI průkaz v autosend", "SENT: SI card IN autosend"),
        Simulator.SendAutosendPunch(4101, 31, 123.45));
}

// Bytes left in pending are not dropped here; they wait for the first step after the simulator is
// switched on again.
void TFormComPort::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void TFormComPort::CheckBox2Click()
{
    if (CheckBox2->isChecked())
        TimerCardIn->start();
    else
        TimerCardIn->stop();
}

void TFormComPort::SpinEdit1Change()
{
    // If the timer is running, Qt starts counting the new interval from this moment.
    TimerCardIn->setInterval(SpinEdit1->value() * 1000);
}

void TFormComPort::chbAutosendClick()
{
    // Each mode has its own data file, so the open one has to be replaced.
    OpenDataFile();
}

// One step of the simulator: it gets the bytes received so far, and the action it returns decides
// the title under which the answer is sent.
void TFormComPort::Timer1Timer()
{
    // Stopped for the length of the step, so that a message box or another event loop inside it
    // cannot start a second step over the same pending bytes.
    Timer1->stop();
    Simulator.Hours = seHours->value();
    Simulator.Minutes = seMinutes->value();
    const TSimulatorAnswer answer = Simulator.SimulatorStep(pending);
    showSimulatorNotes();
    switch (answer.Action) {
    case TSimulatorAction::Version:
        SendFrame(LangText("Poslal jsem verzi", "I sent version"), answer.Bytes);
        break;
    case TSimulatorAction::Card5In:
        SendFrame(
            LangText("FI 5 - SI průkaz vložen, žádám data", "FI 5 - SI card in, require data"),
            answer.Bytes);
        break;
    case TSimulatorAction::Card6In:
        SendFrame(
            LangText("FI 6 - SI průkaz vložen, žádám data", "FI 6 - SI card in, require data"),
            answer.Bytes);
        break;
    case TSimulatorAction::Card5Data:
        SendFrame(LangText("Posílám data v.5", "Sending data v.5")
                + (answer.Warning.isEmpty() ? QString() : QStringLiteral(" - ") + answer.Warning),
            answer.Bytes);
        break;
    case TSimulatorAction::Card6Data:
        SendFrame(LangText("Posílám data v.6/7, blok ", "Sending data v.6/7, block ")
                + QString::number(answer.Block),
            answer.Bytes);
        break;
    // Nothing to answer: the status keeps the title of the last frame sent.
    case TSimulatorAction::None:
        break;
    }
    lbCount->setText(QString::number(Simulator.CardCount()));
    // The box is read again because it may have been cleared during the step; an unconditional
    // start would switch the simulator back on.
    if (CheckBox1->isChecked()) Timer1->start();
}

// Repeats a card insertion. In autosend mode the next punch frame is sent, otherwise only the
// announcement of a card of the chosen type. The timer rests meanwhile, so the interval counts
// from the end of one insertion to the next.
void TFormComPort::TimerCardInTimer()
{
    TimerCardIn->stop();
    if (chbAutosend->isChecked()) {
        Simulator.Hours = seHours->value();
        Simulator.Minutes = seMinutes->value();
        const QByteArray frame = Simulator.NextAutosendFrame();
        showSimulatorNotes();
        SendFrame(LangText("ODESLÁNO: SI průkaz v autosend", "SENT: SI card IN autosend"), frame);
    } else {
        const QByteArray frame = Simulator.CardInsertionFrame(TypeOfCard());
        // With the mix chosen, the simulator decides the card type, so the title is found by
        // comparing the frame with that of a version 5 card.
        SendFrame(frame == Simulator.CardInsertionFrame(sctVersion5)
                ? LangText("Vložen průkaz 5", "Card 5 inserted")
                : LangText("Vložen průkaz 6/7", "Card 6/7 inserted"),
            frame);
    }
    // Checked again for the same reason as in Timer1Timer: the repeating may have been switched
    // off in the meantime.
    if (CheckBox2->isChecked()) TimerCardIn->start();
}

void TFormComPort::ComPortRxChar(const QByteArray &bytes)
{
    // Only a running simulator consumes what arrives.
    if (CheckBox1->isChecked()) pending += bytes;
    // Counted even when the simulator is off, so the status bar shows all the traffic received.
    readBytes += bytes.size();
    const QString text = FromAnsi(bytes);
    // Bytes that make only white space are counted but add no row: a lone line end raises the
    // count and leaves Memo as it was.
    if (!text.trimmed().isEmpty()) Memo->appendPlainText(text);
    UpdateStatusBar();
}

void TFormComPort::ComPortError(int code, const QString &message)
{
    ShowComPortError(code, message);
}

void TFormComPort::ComPortLineError(TComLineErrors errors)
{
    ShowComLineErrors(errors);
    // The controls follow the port's state after the error: if it is no longer active, the
    // settings are enabled and the button offers opening again.
    SetPortControls();
}

// Keeps one simulator window. The hours and minutes are used only when it is created; calling
// again with a window open brings it to the front and leaves the start time set there.
TFormComPort *ShowSISimulator(int hours, int minutes)
{
    static QPointer<TFormComPort> simulator;
    if (simulator.isNull()) {
        simulator = new TFormComPort(QApplication::activeWindow());
        // Closing deletes the window, which clears the static pointer, so the next call builds a
        // new one with port closed and counters fresh.
        simulator->setAttribute(Qt::WA_DeleteOnClose);
        simulator->setModal(false);
        simulator->seHours->setValue(hours);
        simulator->seMinutes->setValue(minutes);
    }
    simulator->show();
    simulator->raise();
    simulator->activateWindow();
    return simulator;
}
