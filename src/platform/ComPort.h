#pragma once
// The serial port behind every device the program talks to over a line: readout stations,
// radio controls, timing devices, ticket printers and plotters. A thin layer over QSerialPort
// that keeps the program's way of using a port: settings first, then open; bytes go out with
// Write and come in through DataReceived, always from the event loop, never by waiting.
//
// Errors come in two kinds. PortError: an operation failed (opening, a setting the device
// refuses, writing to a closed port); it is reported at once, inside the failing call, which
// answers false. LineError: an open line broke down (reading or writing failed, typically a
// device that was unplugged); the port is closed first, because a lost device keeps failing
// every read, and the error is reported once, from the event loop. Every error reported has
// already been written to "ComPortErr.log" in the settings folder: handlers show it and do not
// log it again.
//
// Modem lines: DTR and RTS are set, CTS, DSR, ring and RLSD read. A device without modem lines
// (a pseudo-terminal, a simple adapter) ignores these calls; that is not an error and the port
// stays usable.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>
#include <optional>

class QSerialPort;
class QTimer;

enum class TParity : uint8_t { None, Odd, Even, Mark, Space };
enum class TStopBits : uint8_t { One, OneAndHalf, Two };
enum class TFlowControl : uint8_t { None, Hardware, Software };

// Line errors, one bit each, in the order handlers test them (lowest bit first).
enum TComLineError : uint16_t {
    leBreak = 1 << 0,
    leDeviceNotSelected = 1 << 1,
    leFrame = 1 << 2,
    leIO = 1 << 3,
    leMode = 1 << 4,
    leOutOfPaper = 1 << 5,
    leOverrun = 1 << 6,
    leDeviceTimeout = 1 << 7,
    leRxOverflow = 1 << 8,
    leParity = 1 << 9,
    leTxFull = 1 << 10,
};
using TComLineErrors = uint16_t;
inline constexpr int ComLineErrorCount = 11;

enum TModemLine : uint8_t { mlCTS = 1 << 0, mlDSR = 1 << 1, mlRing = 1 << 2, mlRLSD = 1 << 3 };
using TModemLines = uint8_t;

class TComPort : public QObject
{
    Q_OBJECT

public:
    // Closed, 4800 baud, 8 data bits, no parity, 1 stop bit, no flow control.
    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override;

    // The device path ("/dev/ttyUSB0"); takes effect at the next Open.
    void SetDeviceName(const QString &device);
    QString DeviceName() const;

    // The setters apply at once on an open port; false (and a PortError) when the device
    // refuses the value, which then stays as it was.
    bool SetBaudRate(int baud);
    int BaudRate() const;
    bool SetDataBits(int bits); // 5..8
    int DataBits() const;
    bool SetParity(TParity parity);
    TParity Parity() const;
    bool SetStopBits(TStopBits stopBits);
    TStopBits StopBits() const;
    bool SetFlowControl(TFlowControl flow);
    TFlowControl FlowControl() const;

    // True when the port is open afterwards (an open port stays open).
    bool Open();
    void Close();
    bool Active() const;

    // Queues the bytes for sending; false when the port is not open.
    bool Write(const QByteArray &bytes);
    // Bytes queued and not yet handed to the device.
    qint64 BytesToWrite() const;

    // Kept while the port is closed and set again at every Open.
    void SetDTR(bool on);
    void SetRTS(bool on);
    // The input lines; none while closed or when the device has no modem lines.
    TModemLines ModemStatus();
    // False while closed and once the open device turned out to have no modem lines (it is
    // known after Open, which sets DTR and RTS and reads the input lines).
    bool HasModemLines() const;

Q_SIGNALS:
    // Every byte that arrived since the last emission, in order.
    void DataReceived(const QByteArray &bytes);
    // code: the QSerialPort error number; message: what failed, with the device.
    void PortError(int code, const QString &message);
    void LineError(TComLineErrors errors);
    // CTS, DSR, ring or RLSD changed; watched only while something is connected here.
    void ModemLinesChanged(TModemLines lines);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void onErrorOccurred(int error);
    void onReadyRead();
    void reportPortError(int code, const QString &reason);
    void lineBrokeDown(int error, const QString &reason);
    template<typename F> bool captured(F &&operation);
    void applyModemLines();
    TModemLines readModemLines();
    void pollModemLines();
    void startModemPoll();

    QSerialPort *port;
    QString device;
    QTimer *modemPoll;
    bool modemLinesMissing = false;
    std::optional<bool> dtr;
    std::optional<bool> rts;
    TModemLines lastModemLines = 0;
    // While set, QSerialPort's errors are collected here instead of reported one by one.
    bool capturing = false;
    int capturedError = 0;
    QString capturedReason;
    bool lineFailed = false;
    // Counts Open and Close, so a breakdown noticed on an earlier opening is not reported late.
    uint32_t openings = 0;
};

// "Break detected", "Frame error", ... for one line error.
QString ComLineErrorText(TComLineError error);
// The English text whatever the language: what the platform's own error boxes say.
QString ComLineErrorEnglishText(TComLineError error);
// The same with "ComPort - " before it, as the station reader reports it.
QString ComPortLineErrorText(TComLineError error);

// SettingsFolder + "/ComPortErr.log"; empty while the settings folder is unknown.
QString ComPortErrLogFileName();
// Appends the current date and time, a blank and the text as one line; failures are ignored.
void AppendComPortErrLog(const QString &text);
