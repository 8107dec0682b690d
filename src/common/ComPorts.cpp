#include "common/ComPorts.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "platform/MyIniFile.h"

namespace {

int portNumber(int n)
{
    return n < 1 ? 1 : n;
}

// The key's device; the fallback while the key is missing or empty.
QString portDevice(const QString &key, const QString &fallback)
{
    const QString fileName = ProgramIniReadFileName();
    if (fileName.isEmpty()) return fallback;
    const TMyIniFile ini(fileName);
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
    return portDevice(
        ComPortName(n), QStringLiteral("/dev/ttyS") + QString::number(portNumber(n) - 1));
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
    for (int bit = 0; bit < ComLineErrorCount; ++bit) {
        const auto error = TComLineError(1 << bit);
        if (errors & error) MyMessageDlg(QString(), ComLineErrorText(error), mtError, mbOK, 0);
    }
}
