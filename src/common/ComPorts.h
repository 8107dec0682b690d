#pragma once
// Serial ports keep the names "COM1", "COM2", ... wherever the program shows or stores them
// (settings, event options, log file names). The device behind port n is the user's choice: key
// "COM<n>" of section SerialPorts in the settings file, by default the n-th built-in serial
// port (/dev/ttyS0 for COM1). The parallel port "LPT1" is named in the same section, by default
// the first printer port (/dev/lp0); the user may name any device or an existing file there.

#include "platform/ComPort.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

// "COM" + n; a port below 1 counts as 1.
QString ComPortName(int n);
// The device path of port n.
QString ComPortDevice(int n);
// Gives port n the device: key "COM<n>" of [SerialPorts] in the settings file.
void WriteComPortDevice(int n, const QString &device);

// A serial device the machine has, with what it tells of itself (maker, product).
struct TSerialDevice
{
    QString Device;
    QString Description;
};
// The serial devices present now (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS* and whatever else the
// system reports), sorted by path. USB stations come and go while the program runs, so every
// call looks again.
QList<TSerialDevice> DetectedSerialDevices();
// Tests give their own list (a pty pair is no device the system reports); nullptr restores it.
void SetSerialDeviceLister(std::function<QList<TSerialDevice>()> lister);

// The device path of LPT1.
QString LptPortDevice();

// The messages every window with a port shows when it fails: the error with its code, and one
// message per line error that the port reported.
void ShowComPortError(int code, const QString &message);
void ShowComLineErrors(TComLineErrors errors);
