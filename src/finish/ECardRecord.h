#pragma once
// One read-out e-card as it travels from the station reader through the card log to finish
// processing, and the card logs themselves: their file names, the "v1" line of one card, the
// older and the radio-system layouts that stay readable, the "v2" line of raw station frames and
// the line of the finish-times file.
//
// Card clocks are times of day as the card stored them (12 or 24 hours); race times are
// minutes.seconds after the zero time of the current stage. A card time that falls before the
// zero time is taken as the next turn of the clock.
//
// Log lines are ASCII and end with CR LF. A card log only ever grows: every write appends whole
// lines, so a reader that keeps a byte offset beside the log never sees a line change.

#include "data/Times.h"
#include "finish/SIDefs.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

class QDateTime;
class QIODevice;
class TMyIniFile;

inline constexpr int MaxECardPunches = 192;
// The race time of "no time".
inline constexpr TMinSec ECardNoTime = 32000;

// Whether a time read from a file or a device can stand as a race time: a number whose minutes
// lie below the status codes in either sign, or the "no time" value itself. Anything else is
// refused where it is read, before any arithmetic.
bool IsReadTimeInRange(TMinSec time);

struct TECardPunch
{
    int32_t Code = 0;
    TMinSec Time = ECardNoTime;
};

struct TECardRecord
{
    int32_t CardNo = 0; // 0 or less: no card
    int32_t ClockMode = 0; // 12 (card 5) or 24 hours
    TECardPunch FinishEntry;
    TECardPunch StartEntry;
    TECardPunch CheckEntry;
    TCardClock FinishClock = NoCardClock;
    TCardClock StartClock = NoCardClock;
    TCardClock CheckClock = NoCardClock;
    int32_t PunchCount = 0; // 0..MaxECardPunches
    // Punch p of the card (counted from 1) is Punches[p - 1], its clock PunchClocks[p - 1].
    std::array<TECardPunch, MaxECardPunches> Punches {};
    std::array<TCardClock, MaxECardPunches> PunchClocks = filledClocks();
    QString LastName; // at most 20 characters
    QString FirstName; // at most 20 characters
    QString Club; // at most 36 characters

private:
    static constexpr std::array<TCardClock, MaxECardPunches> filledClocks()
    {
        std::array<TCardClock, MaxECardPunches> clocks {};
        clocks.fill(NoCardClock);
        return clocks;
    }
};

// No punches, every time and clock "no time". The card number, the clock mode, the entry codes
// and the owner's names stay as they are.
void ClearECardRecord(TECardRecord &card);

// ---- Card clocks and race times

// The race time of a card time (minutes.seconds of the day) after the zero time, on a 12-hour or
// a 24-hour clock. A card time equal to the zero time is 0; an earlier one belongs to the next
// turn of the clock. 32000 gives 0.
TMinSec CardTimeSinceZero12h(int zeroHours, int zeroMinutes, TMinSec cardTime);
TMinSec CardTimeSinceZero24h(int zeroHours, int zeroMinutes, TMinSec cardTime);
// The zero time of the current stage, from the event settings.
void CurrentZeroTime(int &hours, int &minutes);
// A card clock as a race time of the current stage; 32000 for a clock without time.
TMinSec CardClockSinceZero(TCardClock clock, int clockMode);
// "hh:mm:ss" (hours in columns 1-2, minutes 4-5, seconds 7-8) or "No_Time". `ok` is false, and
// the result NoCardClock, when a field is not a whole number of 0 to 255.
TCardClock ParseCardClock(const QString &text, bool *ok = nullptr);
// The radio system's "hh:mm:ss" (or "No time") as a 12-hour race time of the current stage.
TMinSec CardTimeTextSinceZero12h(const QString &text);

// ---- Settings of the card logs (program settings, read with the program options)

struct TCardLogSettings
{
    // The finish reads one fixed card log written by a radio system, in its own layout.
    bool RacomEPL = false;
    QString RacomEPLFile;
    // Where the backup copies of the card logs, the card assignments and the change logs go; a
    // relative setting lies under the documents folder; empty: no copies.
    QString BackupFolder = QStringLiteral("Backup");
};
extern TCardLogSettings CardLogSettings;

// Keys RacomEPL, RacomEPLFile and BackupFolder of section Options.
void LoadCardLogSettings(const TMyIniFile &ini);
void ResetCardLogSettings();

// ---- File names. `eventName` is the open event's file name without extension, with its folder;
// the stage is the current stage. "COM" + port stays in the names whatever device the port is.

QString ReadoutLogFileName(
    const QString &eventName, int reader, int port, bool withFolder, bool useFixedFile);
QString ReadPointerFileName(
    const QString &eventName, int reader, int port, bool withFolder, bool useFixedFile);
QString RawFrameLogFileName(const QString &eventName, int reader, int port);
QString ChangeLogFileName(const QString &eventName, int reader, bool withFolder);
QString FinishTimesFileName(const QString &eventName, int lane);

// Whether the open event asks for backup copies (its backup mark is set).
bool EventWantsLogBackup();
// The backup copy of a log (given by its name without folder); empty when no copy is to be made.
QString LogBackupFileName(const QString &logName);
// Appends lines (each ended with CR LF) to a file, creating it and its folder when missing; false
// when it cannot be written. Lines the disk refused are kept and go out before the next ones;
// the first failure is shown to the user.
bool AppendLogLines(const QString &fileName, const QStringList &lines);

// ---- Lines

// The "v1" card log line of a card, without its CR LF.
QString ReadoutLogLine(const TECardRecord &card, const QDateTime &written);
// Appends the card's "v1" line to the card log of the reader and port, and to its backup copy when
// the event asks for one. False, with the run log told, when the card log could not be written.
bool WriteReadoutLogLine(const QString &eventName, int reader, int port, const TECardRecord &card);

// The "v2" lines of raw station bytes: a dated prefix, then each byte as two hexadecimal digits
// and a blank; a line that grows beyond 65,530 characters goes on in a new one behind 27 blanks.
QStringList RawFrameLogLines(const QByteArray &bytes, const QDateTime &written);
// Writes them to an open log (a card read keeps its raw log open).
void WriteRawFrameLines(QIODevice &log, const QByteArray &bytes);
// Opens the raw frame log of the reader and port, appends the bytes and closes it again.
bool WriteRawFrameLog(const QString &eventName, int reader, int port, const QByteArray &bytes);

// A line of the finish-times file: "   0", a blank, the time as "mmm.ss,t" in 10 columns.
QString FinishTimesLine(TMinSec time);

// Reads a card log line in the layout it has (the radio system's with RacomEPL on, else "v1" or
// the older one). With `full` false only the card number is read. False when the card number
// lies beyond the range of card numbers (the card number is then 0), or the line holds a clock
// that cannot be read (in the radio system's layout: a field of its clock holds more than
// digits) or a time outside the range of race times (older layout); the record is then not to
// be used.
bool ParseReadOutLogLine(const QString &line, TECardRecord &card, bool full);
