/*
 * Turns the raw bytes of a timing device into times and keeps them in files beside the open event.
 * A layout loaded from the definition file tells the line reader where lines end and the parser
 * which columns hold the time and channel. Accepted times go line by line into a channel's .tdl
 * file, while its .tdc file holds the byte offset up to which they have been read, so reading can
 * resume after a restart. Separate helpers round a time, append it to a lane's finish times and
 * give the current race time.
 */
#include "finish/TimeMeasureDevices.h"

#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "finish/ECardRecord.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "platform/MyIniFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTime>

namespace {

const QString DefinitionFile = QStringLiteral("TimeMeasureDevices.cfg");

// An empty function here means the system clock; DeviceRaceTime checks for that on each call.
TDeviceClock &deviceClock()
{
    static TDeviceClock clock;
    return clock;
}

// The cast keeps only the low eight bits, so 258 would become 2. LoadDeviceLayout therefore checks
// the lengths as full integers before it reads them through here.
uint8_t byteValue(const TMyIniFile &ini, const QString &section, const char *key, uint8_t def)
{
    return uint8_t(ini.ReadInteger(section, QLatin1String(key), def));
}

// The characters at `begin` (1-based), `length` of them; empty for a field that is not there.
QByteArray field(const QByteArray &line, int begin, int length)
{
    // Columns count from 1, so a begin of 0 marks a field the device does not send. A field that
    // runs past the end of the line is cut short, not refused.
    if (begin < 1 || length < 1 || begin > line.size()) return QByteArray();
    return line.mid(begin - 1, length);
}

// Blank or non-numeric text counts as 0, so an absent hours field simply adds nothing to the time.
// A minus sign survives the conversion, and ParseDeviceLine relies on that to reject the line.
int64_t number(const QByteArray &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// The folder of the open event's files; the data folder for an event that has none yet.
QString eventFolder()
{
    if (QDir::isAbsolutePath(CurrentEventName)) return QFileInfo(CurrentEventName).absolutePath();
    return GetDataFolder();
}

QString eventFile(const QString &name)
{
    const QString folder = eventFolder();
    if (folder.isEmpty()) return QString();
    return ResolveNoCase(folder + QLatin1Char('/') + name);
}

QString safeChannel(const QString &channel)
{
    QString safe = channel;
    // A separator in the channel would move the file into another folder, and control characters
    // do not belong in a file name. A channel "A/1" becomes "A_1".
    for (QChar &c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    return safe;
}

} // namespace

QString DeviceDefinitionFileName()
{
    if (SettingsFolder.isEmpty()) return QString();
    const QString fileName = ResolveNoCase(SettingsFolder + QLatin1Char('/') + DefinitionFile);
    // The program's own definition file is copied only while the settings folder has none, so a
    // file edited there is kept. The copy may fail, so the returned name is no proof that the file
    // exists.
    if (!QFileInfo::exists(fileName) && !ProgramFolder.isEmpty()) {
        const QString source = ResolveNoCase(ProgramFolder + QLatin1Char('/') + DefinitionFile);
        if (QFileInfo(source).isFile()) QFile::copy(source, fileName);
    }
    return fileName;
}

bool CheckDeviceDefinitionFile()
{
    const QString fileName = DeviceDefinitionFileName();
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) return true;
    const QString shown = fileName.isEmpty() ? DefinitionFile : QDir::toNativeSeparators(fileName);
    MyMessageDlg(QString(),
        FormatS(LangText("Definiční soubor %s nebyl nalezen.", "Definition file %s was not found."),
            {shown}),
        mtError, mbOK, 0);
    return false;
}

// Checks all four lengths before filling the layout. A refused definition leaves a default layout
// with an empty line end, with which TDeviceLineReader::Feed completes no lines.
bool LoadDeviceLayout(const TMyIniFile &ini, const QString &section, TDeviceLayout &layout)
{
    for (const char *key :
        {"HoursLength", "MinutesLength", "SecondsLength", "SecondsPartMaxLength"}) {
        // A missing key reads as 0 and passes; the defaults for absent keys are applied further
        // down.
        const int length = ini.ReadInteger(section, QLatin1String(key), 0);
        if (length < 0 || length > MaxDeviceFieldDigits) {
            layout = TDeviceLayout();
            layout.LineEnd.clear();
            WriteLog(QStringLiteral("Device definition %1: %2=%3 refused")
                         .arg(section, QLatin1String(key))
                         .arg(length),
                1);
            MyMessageDlg(QString(),
                FormatS(LangText("Definice zařízení %s: pole %s je delší než 9 číslic.",
                            "Device definition %s: the field %s is longer than 9 digits."),
                    {section, QLatin1String(key)}),
                mtError, mbOK, 0);
            return false;
        }
    }
    layout.HoursBegin = byteValue(ini, section, "HoursBegin", 0);
    layout.HoursLength = byteValue(ini, section, "HoursLength", 0);
    layout.MinutesBegin = byteValue(ini, section, "MinutesBegin", 0);
    layout.MinutesLength = byteValue(ini, section, "MinutesLength", 0);
    layout.SecondsBegin = byteValue(ini, section, "SecondsBegin", 0);
    layout.SecondsLength = byteValue(ini, section, "SecondsLength", 2);
    layout.SecondsPartBegin = byteValue(ini, section, "SecondsPartBegin", 0);
    layout.SecondsPartMaxLength = byteValue(ini, section, "SecondsPartMaxLength", 2);
    layout.ChannelBegin = byteValue(ini, section, "ChannelBegin", 0);
    layout.ChannelLength = byteValue(ini, section, "ChannelLength", 0);
    layout.DayTime = ini.ReadBool(section, QStringLiteral("DayTime"), false);
    layout.LineEnd.clear();
    if (ini.ReadBool(section, QStringLiteral("EndLineLF"), true)) layout.LineEnd += '\n';
    if (ini.ReadBool(section, QStringLiteral("EndLineCR"), true)) layout.LineEnd += '\r';
    return true;
}

QString DeviceTimeFileName(const QString &channel, bool timeFile)
{
    const QString name = StripPath(CurrentEventName) + QLatin1Char('_') + safeChannel(channel)
        + (timeFile ? QStringLiteral(".tdl") : QStringLiteral(".tdc"));
    return eventFile(name);
}

// Always returns a result, even for a damaged line; callers have to look at Valid before using
// Time.
TDeviceTime ParseDeviceLine(const QByteArray &line, const TDeviceLayout &layout)
{
    TDeviceTime result;
    result.Text = FromAnsi(line);
    result.Channel = FromAnsi(
        field(line, layout.ChannelBegin, qMin(int(layout.ChannelLength), MaxChannelLength)))
                         .trimmed();
    const int64_t h = number(field(line, layout.HoursBegin, layout.HoursLength));
    const int64_t m = number(field(line, layout.MinutesBegin, layout.MinutesLength));
    const int64_t s = number(field(line, layout.SecondsBegin, layout.SecondsLength));
    const int64_t f = number(field(line, layout.SecondsPartBegin, 2));
    // The whole part is minutes, the first two decimals are seconds and the next two hundredths.
    // For 1:02:03.45 this gives 60 + 2 + 0.03 + 0.0045 = 62.0345.
    result.Time = double(h) * 60 + double(m) + double(s) / 100 + double(f) / 10000;
    // A device counts up from its zero: a field with a minus is a damaged line.
    result.Valid = h >= 0 && m >= 0 && s >= 0 && f >= 0 && IsReadTimeInRange(result.Time)
        && result.Time != ECardNoTime;
    return result;
}

// Bytes may arrive in pieces of any size: an unfinished line stays in pending and is joined with
// the next call's bytes. When pending exceeds its limit, the oldest bytes are dropped and the
// newest kept.
QList<TDeviceTime> TDeviceLineReader::Feed(const QByteArray &bytes)
{
    pending += bytes;
    QList<TDeviceTime> lines;
    if (!Layout.LineEnd.isEmpty()) {
        // Every line the bytes complete: a burst of times must not leave its last one waiting
        // for bytes that may never come.
        qsizetype at = 0;
        qsizetype end = 0;
        while ((end = pending.indexOf(Layout.LineEnd, at)) >= 0) {
            const TDeviceTime line = ParseDeviceLine(pending.mid(at, end - at), Layout);
            if (line.Valid)
                lines.append(line);
            else
                WriteLog(
                    QStringLiteral("Device time out of range, line skipped: ") + line.Text.left(80),
                    1);
            at = end + Layout.LineEnd.size();
        }
        // Removes the finished lines in one go after the loop; the tail after the last line end
        // stays for the next call.
        pending.remove(0, at);
    }
    // A device sending no line end this layout knows must not grow the buffer for ever.
    if (pending.size() > MaxPendingDeviceText)
        pending.remove(0, pending.size() - MaxPendingDeviceText);
    return lines;
}

bool AppendDeviceTime(const QString &channel, TMinSec time)
{
    const QString name = DeviceTimeFileName(channel, true);
    if (AppendLogLines(name, {MinSecToStrPrec(2, time)})) return true;
    WriteLog(QStringLiteral("Device time could not be written to ") + name, 1);
    return false;
}

// A stored text that is not a positive number gives 0, which means reading the channel's times
// from the beginning.
qint64 ReadDeviceTimeOffset(const QString &channel)
{
    QString text;
    ReadFirstLine(DeviceTimeFileName(channel, false), text);
    bool ok = false;
    const qint64 offset = text.trimmed().toLongLong(&ok);
    return ok && offset > 0 ? offset : 0;
}

// A failed write is only logged, so the caller gets no sign that the offset was not stored.
void SaveDeviceTimeOffset(const QString &channel, qint64 offset)
{
    const QString name = DeviceTimeFileName(channel, false);
    try {
        SaveStringToFile(QString::number(offset), name);
    } catch (const EInOutError &) {
        WriteLog(QStringLiteral("Read pointer cannot be written: ") + name, 1);
    }
}

// Moves offset forward only when a complete line was read, so a failed call can be repeated with
// the same offset. The line argument may still be overwritten when the result is false.
bool ReadDeviceTimeLine(const QString &channel, qint64 &offset, QString &line)
{
    const QString name = DeviceTimeFileName(channel, true);
    if (name.isEmpty() || !MyFileExists(name) || CountFileBytes(name, true) <= offset) return false;
    qint64 consumed = 0;
    bool complete = false;
    try {
        line = ReadLineAt(name, offset, &consumed, &complete);
    } catch (const EInOutError &) {
        return false;
    }
    // A line still being written has no line end yet; it is left for a later call.
    if (!complete || consumed <= 0) return false;
    offset += consumed;
    return true;
}

// The returned time alone cannot reveal a damaged line, so pass valid to find out. "62.03,45" has
// the accepted form, while "62.3,45" does not.
TMinSec DeviceTimeLineTime(const QString &line, bool *valid)
{
    // The form AppendDeviceTime writes; the reading below takes a damaged part as 0.
    static const QRegularExpression written(QStringLiteral("^[0-9]+\\.[0-9]{2},[0-9]{2}$"));
    const TMinSec time = DecimalStrToMinSec(line, QStringLiteral(","));
    if (valid)
        *valid = written.match(line.trimmed()).hasMatch() && time >= 0 && IsReadTimeInRange(time)
            && time != ECardNoTime;
    return time;
}

TMinSec RoundFinishTime(TMinSec x, int rounding)
{
    // Whole hundredths avoid floating-point error, and rounding the magnitude treats negative
    // times as mirror images of positive ones.
    const int64_t total = MinSecToHundredths(x);
    const int64_t magnitude = total < 0 ? -total : total;
    const int64_t hundredths = magnitude % 100;
    int64_t rounded = magnitude - hundredths;
    switch (rounding) {
    case frCutHundredths:
        rounded += hundredths / 10 * 10;
        break;
    case frRoundHundredths:
        // Hundredths of 47 become 50, and 97 become 100, which carries into the next second.
        rounded += Round(double(hundredths) / 10) * 10;
        break;
    case frCutTenths:
        break;
    case frRoundTenths:
        if (hundredths >= 50) rounded += 100;
        break;
    default:
        // An unknown rounding mode leaves the time unchanged.
        rounded = magnitude;
        break;
    }
    return HundredthsToMinSec(total < 0 ? -rounded : rounded);
}

bool AppendFinishTimesFile(int lane, TMinSec time)
{
    const QString name = eventFile(FinishTimesFileName(CurrentEventName, lane));
    if (AppendLogLines(name, {FinishTimesLine(time)})) return true;
    WriteLog(QStringLiteral("Finish time could not be written to ") + name, 1);
    return false;
}

void LogDeviceBytes(const QByteArray &bytes)
{
    if (LogLevel < 3 || SettingsFolder.isEmpty()) return;
    // The 0x02 byte marks where each logged block of bytes ended.
    AppendLogLines(SettingsFolder + QStringLiteral("/TimeMeasureDevices.log"),
        {FromAnsi(bytes + QByteArray(1, '\x02'))});
}

TMinSec DeviceRaceTime(bool withHundredths)
{
    int hours = 0;
    int minutes = 0;
    CurrentZeroTime(hours, minutes);
    const QTime now = deviceClock() ? deviceClock()() : QTime::currentTime();
    return StageRunningMinutesAt(now, withHundredths, hours, minutes);
}

// Passing an empty function brings back the system clock.
void SetDeviceClock(TDeviceClock clock)
{
    deviceClock() = std::move(clock);
}

void SetupDevicePort(TComPort &port)
{
    port.SetBaudRate(2400);
    port.SetDataBits(8);
    port.SetParity(TParity::None);
    port.SetStopBits(TStopBits::One);
    port.SetFlowControl(TFlowControl::None);
    port.SetDeviceName(ComPortDevice(1));
}
