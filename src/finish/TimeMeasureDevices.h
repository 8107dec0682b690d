#pragma once
// Finish-time devices (photo-cells, timers such as the COMET) send one text line per time over
// a serial port. "TimeMeasureDevices.cfg" describes, one section per device, where the fields
// of a line stand and how a line ends; TDeviceLineReader takes the port's bytes and gives every
// complete line as a channel and a time (minutes.seconds-hundredths after midnight of the
// device's clock). The COMET window writes each time to its channel's time file beside the
// event (".tdl", CR LF lines), and the times-reading windows follow that file from the byte
// offset kept in its ".tdc" file, so a restart takes up where the last run stopped.
//
// The bytes of a line are one character each (the 8-bit code page); positions are 1-based.

#include "data/Times.h"
#include "platform/ComPort.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QTime;
class TMyIniFile;

// The layout of one device's lines. A field whose begin is below 1 or whose length is 0 is
// empty and reads as 0. The line end is LF when EndLineLF is on, followed by CR when EndLineCR
// is on: with both on a line ends "LF CR", as the existing definition files expect.
struct TDeviceLayout
{
    uint8_t HoursBegin = 0;
    uint8_t HoursLength = 0;
    uint8_t MinutesBegin = 0;
    uint8_t MinutesLength = 0;
    uint8_t SecondsBegin = 0;
    uint8_t SecondsLength = 2;
    uint8_t SecondsPartBegin = 0;
    // Read from the file, but the fraction is always two characters (hundredths).
    uint8_t SecondsPartMaxLength = 2;
    uint8_t ChannelBegin = 0;
    uint8_t ChannelLength = 0;
    bool DayTime = false;
    QByteArray LineEnd = QByteArrayLiteral("\n\r");
};

// At most this many characters of the channel field are used.
inline constexpr int MaxChannelLength = 10;
// The longest time field of a device definition, in digits.
inline constexpr int MaxDeviceFieldDigits = 9;
// Received text without a line end is kept up to this size; older bytes are dropped beyond it.
inline constexpr qsizetype MaxPendingDeviceText = 4096;

// The user's "TimeMeasureDevices.cfg" in the settings folder; a copy in the program folder
// seeds it when it is missing there. Empty while the settings folder is not known.
// Timing devices speak 2400 baud, 8 data bits, no parity, one stop bit, no flow control; the
// port starts on COM1 until the user picks another.
void SetupDevicePort(TComPort &port);

QString DeviceDefinitionFileName();
// True when the file exists; otherwise the error box "Definition file %s was not found." with
// its path, and false.
bool CheckDeviceDefinitionFile();
// The keys of `section`; missing keys keep their defaults, values are cut to a byte. A time
// field longer than MaxDeviceFieldDigits is refused: the user is told which device and key,
// and the layout takes no lines at all (false).
bool LoadDeviceLayout(const TMyIniFile &ini, const QString &section, TDeviceLayout &layout);

// Event + "_" + channel + ".tdl" (`timeFile`) or ".tdc", in the event's folder (the data
// folder for an event not saved yet). Characters of the channel that would leave the folder
// or cannot stand in a file name become "_".
QString DeviceTimeFileName(const QString &channel, bool timeFile);

// One line of a device, parsed.
struct TDeviceTime
{
    QString Channel; // trimmed, at most MaxChannelLength characters
    TMinSec Time = 0; // h * 60 + m + s / 100 + f / 10,000
    QString Text; // the line without its end
    bool Valid = true; // false when the time lies outside the range of race times
};

// The fields of one line (without its end) by the layout; non-numeric fields read as 0, and a
// negative field makes the line not valid.
TDeviceTime ParseDeviceLine(const QByteArray &line, const TDeviceLayout &layout);

// Collects a port's bytes and cuts them into lines at the layout's line end.
class TDeviceLineReader
{
public:
    TDeviceLayout Layout;

    // Every complete line that the bytes finish, in order; the rest waits for more bytes. A line
    // whose time is out of range is logged and left out.
    QList<TDeviceTime> Feed(const QByteArray &bytes);
    void Clear() { pending.clear(); }
    const QByteArray &Pending() const { return pending; }

private:
    QByteArray pending;
};

// Appends the time's line (MinSecToStrPrec precision 2) to the channel's ".tdl" file, creating
// it when missing; false, with the run log told, when it cannot be written.
bool AppendDeviceTime(const QString &channel, TMinSec time);
// The offset kept in the channel's ".tdc" file; 0 when it is missing, empty or not a number.
qint64 ReadDeviceTimeOffset(const QString &channel);
void SaveDeviceTimeOffset(const QString &channel, qint64 offset);
// The line of the channel's ".tdl" file at `offset`, when the file holds a complete one there:
// `offset` then moves past it and its end. A line still being written waits.
bool ReadDeviceTimeLine(const QString &channel, qint64 &offset, QString &line);
// The time of a ".tdl" line ("    623.45,67"); the file always writes "," before the fraction.
// A line of another form (a sign, letters, other widths), a negative time or one outside the
// range of race times makes `valid` false.
TMinSec DeviceTimeLineTime(const QString &line, bool *valid = nullptr);

// The rounding choices of the times-reading window.
enum TFinishTimeRounding : int {
    frCutHundredths = 0,
    frRoundHundredths = 1,
    frCutTenths = 2,
    frRoundTenths = 3,
};
// The time with its hundredths cut or rounded to tenths, or its tenths cut or rounded to whole
// seconds (halves to the even tenth); a carry goes on into the seconds and the minutes.
TMinSec RoundFinishTime(TMinSec x, int rounding);

// Appends FinishTimesLine(time) to the finish-times file of the lane in the event's folder,
// creating it when missing; false, with the run log told, when it cannot be written.
bool AppendFinishTimesFile(int lane, TMinSec time);

// At log level 3: the bytes and the character 02 as one line of "TimeMeasureDevices.log" in the
// settings folder.
void LogDeviceBytes(const QByteArray &bytes);

// The running time of the current stage since its zero time (StageRunningMinutes), by the
// clock of the finish-time windows: the system clock unless a test installs its own.
TMinSec DeviceRaceTime(bool withHundredths);
using TDeviceClock = std::function<QTime()>;
// An empty clock restores the system clock.
void SetDeviceClock(TDeviceClock clock);
