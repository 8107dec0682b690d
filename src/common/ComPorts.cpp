/*
 * Turns the program's port numbers into device paths, lists the serial devices present and shows
 * port errors. ComPortDevice and LptPortDevice both go through portDevice, which opens the
 * settings file anew on every call and keeps nothing in memory. WriteComPortDevice writes the same
 * keys of the same section. The only state held between calls is the replaceable device lister.
 */
#include "common/ComPorts.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "platform/MyIniFile.h"

#include <QtSerialPort/QSerialPortInfo>
#include <algorithm>

namespace {

std::function<QList<TSerialDevice>()> &deviceLister()
{
    // Empty until SetSerialDeviceLister fills it; while it is empty, DetectedSerialDevices asks
    // Qt.
    static std::function<QList<TSerialDevice>()> lister;
    return lister;
}

QString describe(const QSerialPortInfo &info)
{
    // A product text equal to the maker is dropped, so the same words don't appear twice; with
    // neither known the result is empty.
    QStringList parts;
    if (!info.manufacturer().isEmpty()) parts << info.manufacturer();
    if (!info.description().isEmpty() && info.description() != info.manufacturer())
        parts << info.description();
    return parts.join(QStringLiteral(" "));
}

int portNumber(int n)
{
    // Name and default path both pass through here and so stay on the same port: 0 gives COM1 and
    // /dev/ttyS0.
    return n < 1 ? 1 : n;
}

// The key's device; the fallback while the key is missing or empty.
QString portDevice(const QString &key, const QString &fallback)
{
    const QString fileName = ProgramIniReadFileName();
    if (fileName.isEmpty()) return fallback;
    const TMyIniFile ini(fileName);
    // Trimmed before the test below, so a value of blanks also takes the fallback.
    const QString device = ini.ReadString(QStringLiteral("SerialPorts"), key, QString()).trimmed();
    return device.isEmpty() ? fallback : device;
}

} // namespace

QString ComPortName(int n)
{
    return QStringLiteral("COM") + QString::number(portNumber(n));
}

QString ComPortDevice(int n)
{
    // The built-in ports count from 0, hence the minus one: COM3 falls back to /dev/ttyS2.
    return portDevice(
        ComPortName(n), QStringLiteral("/dev/ttyS") + QString::number(portNumber(n) - 1));
}

void WriteComPortDevice(int n, const QString &device)
{
    // A blank device is stored as an empty value, which portDevice treats as no choice.
    PrepareProgramIniForWriting();
    TMyIniFile(ProgramIniFileName())
        .WriteString(QStringLiteral("SerialPorts"), ComPortName(n), device.trimmed());
}

QList<TSerialDevice> DetectedSerialDevices()
{
    QList<TSerialDevice> devices;
    if (deviceLister()) {
        devices = deviceLister()();
    } else {
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : ports)
            devices.append({info.systemLocation(), describe(info)});
    }
    // Sorts the replacement list too, so callers get the same order from either source.
    std::sort(devices.begin(), devices.end(),
        [](const TSerialDevice &a, const TSerialDevice &b) { return a.Device < b.Device; });
    return devices;
}

void SetSerialDeviceLister(std::function<QList<TSerialDevice>()> lister)
{
    deviceLister() = std::move(lister);
}

QString LptPortDevice()
{
    return portDevice(QStringLiteral("LPT1"), QStringLiteral("/dev/lp0"));
}

void ShowComPortError(int code, const QString &message)
{
    MyMessageDlg(QString(),
        LangText("Chyba ", "Error ") + QString::number(code) + QStringLiteral(": ") + message,
        mtError, mbOK, 0);
}

void ShowComLineErrors(TComLineErrors errors)
{
    // Tests one bit at a time from the lowest: a value of 5 shows two messages, for 1 and for 4.
    for (int bit = 0; bit < ComLineErrorCount; ++bit) {
        const auto error = TComLineError(1 << bit);
        if (errors & error) MyMessageDlg(QString(), ComLineErrorText(error), mtError, mbOK, 0);
    }
}
