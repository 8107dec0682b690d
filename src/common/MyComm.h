#pragma once
// The output port of plotters and receipt printers: one port at a time carries raw device
// bytes to LPT1 or to the serial port COM1 or COM2 (mode 0, 2 or 3; mode 1, the plotter file,
// is written by the plotter output itself and does nothing here).
//
// LPT1 is the device LptPortDevice names: a printer device or an existing file, which then
// collects the output of every run. COM1 and COM2 are the devices ComPortDevice names.
//
// Serial handshakes, by the definition's flow control: 1 raises DTR and sends a block only while
// the device holds DSR on (watched from the event loop; bytes that arrive while DSR is off are
// dropped). The serial driver has no DTR/DSR flow control of its own, so DSR is looked at between
// blocks, not within one. A device without modem lines counts as always ready; one that keeps DSR
// off for 30 s does not get the block. 2 sends the buffer query before each block and waits up to
// 11 x 0.1 s while the device's latest answer, read as a number, is 80 or more; a device that
// does not answer gets the block after the first 0.1 s. The waits let the event loop run, so the
// caller's own handlers may run meanwhile.
//
// Failures: a port that cannot be opened is reported once, when it is opened (the serial
// port's errors in the platform's English boxes, shown even in unattended mode); every
// write to it afterwards answers false and goes to the run log, so a run never counts output
// as printed that went nowhere.

#include "platform/ComPort.h"

#include <QtCore/QByteArray>
#include <cstdint>

struct TSerialPortSettings;

class TMyComm : public TComPort
{
    Q_OBJECT

public:
    explicit TMyComm(QObject *parent = nullptr);

    // Set before OpenPort.
    QByteArray BufferQuery;
    int HandshakeMode = 0; // 0 none, 1 DTR/DSR, 2 buffer query

    // Opens the port with the modem lines of the handshake (and RTS raised when the option RTS
    // is on); false when it did not open.
    bool OpenPort();
    // Sends one block after the handshake of the mode; false when it was not sent.
    bool SendBlock(const QByteArray &data);

private:
    void MyRxChar(const QByteArray &bytes);
    void MyError(int code, const QString &message);
    void MyLineError(TComLineErrors errors);
    void MyModemLines(TModemLines lines);

    bool dsrOn = true;
    bool polling = false;
    QByteArray pollReply;
};

// The line settings of a definition (1-based list positions; 0 the default: 9600 baud, 8 data
// bits, no parity, one stop bit), flow control off; false when the port refused one of them.
bool ApplySerialSettings(TComPort &port, const TSerialPortSettings &settings);

// True when the port is open (always for mode 1).
bool OpenPlotterPort(int mode, const TSerialPortSettings &settings, const QByteArray &bufferQuery);
// True when the bytes were handed to the port; nothing happens for mode 1 or no bytes.
bool WritePlotterData(int mode, const QByteArray &data);
// Lets the program run for the given seconds, then returns what the serial device sent
// meanwhile and since the last call (the answers to buffer queries excepted) and empties it.
QByteArray ReadPortReply(double seconds);
void ClosePlotterPort(int mode);
// Bytes sent on the serial port since the program started.
int64_t PlotterBytesSent();
