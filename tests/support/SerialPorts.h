#pragma once
// The serial ports a test's windows open, kept off the machine's own.

#include "support/TestFiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

// Writes the settings file (trkn.ini of SettingsFolder) anew: COM1 to COM32 name the devices
// given, every other one a device that is not there, so no window of the test opens a serial
// port of this machine (another test may hold its lock meanwhile). `more` follows: further
// sections of the settings file.
inline void WriteSerialPorts(const QMap<int, QString> &devices = {}, const QByteArray &more = {})
{
    const QString nowhere = SettingsFolder + QStringLiteral("/no-device");
    QByteArray ini = "[SerialPorts]\r\n";
    for (int n = 1; n <= 32; ++n)
        ini += "COM" + QByteArray::number(n) + '=' + devices.value(n, nowhere).toUtf8() + "\r\n";
    WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"), ini + more);
}
