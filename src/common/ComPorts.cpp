#include "common/ComPorts.h"

#include "common/ProgramIni.h"
#include "platform/MyIniFile.h"

namespace {

int portNumber(int n)
{
    return n < 1 ? 1 : n;
}

} // namespace

QString ComPortName(int n)
{
    return QStringLiteral("COM") + QString::number(portNumber(n));
}

QString ComPortDevice(int n)
{
    const QString fallback = QStringLiteral("/dev/ttyS") + QString::number(portNumber(n) - 1);
    const QString fileName = ProgramIniReadFileName();
    if (fileName.isEmpty()) return fallback;
    const TMyIniFile ini(fileName);
    const QString device
        = ini.ReadString(QStringLiteral("SerialPorts"), ComPortName(n), QString()).trimmed();
    return device.isEmpty() ? fallback : device;
}
