// The card logs: names, the lines of one card and of raw frames, and reading a line back.
#include "finish/ECardRecord.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cmath>
#include <limits>

// Shared by the file name functions and ParseReadOutLogLine, so a change of RacomEPL also changes
// how every later line is parsed.
TCardLogSettings CardLogSettings;

namespace {

const QString OptionsSection = QStringLiteral("Options");
// Checked after a byte is added, so a line may end slightly above it. With a prefix of 27 and
// three characters a byte, the 21,835th byte brings the line to 65,532 and closes it.
constexpr int RawLineLimit = 65530;
constexpr int RawPrefixWidth = 27;

// Columns `from`..`from + count - 1` (1-based); empty beyond the line.
QString field(const QString &line, int from, int count)
{
    // QString counts from 0 and the layouts from 1, hence the minus one. A line that ends early
    // gives a shorter or empty text and no error.
    return line.mid(from - 1, count);
}

int wholeField(const QString &line, int from, int count)
{
    return StrToIntRound(field(line, from, count).trimmed());
}

double realField(const QString &line, int from, int count)
{
    return StrToReal(field(line, from, count).trimmed());
}

// The card number of a line, rounded; false, with no card, when the number lies beyond the
// range of card numbers (it would be cut to another card's number).
bool cardNoField(const QString &line, int from, int count, int32_t &cardNo)
{
    const double value = realField(line, from, count);
    // The strict comparison also leaves room for rounding: 2147483646.7 passes and becomes
    // 2147483647, which still fits. A value that is not a number fails the comparison and is
    // refused too.
    const bool inRange = std::fabs(value) < double(std::numeric_limits<int32_t>::max());
    cardNo = inRange ? int32_t(std::nearbyint(value)) : 0;
    return inRange;
}

QString stageText()
{
    return QString::number(CurrentStage);
}

QString eventPart(const QString &eventName, bool withFolder)
{
    return withFolder ? eventName : StripPath(eventName);
}

void tooManyPunches(int count)
{
    QString message = LangText("Údaj počet řažení v e-průkazu (%d) je větší než možná hodnota "
                               "(%d). Údaje budou ignorovány.",
        "The number of punches (%d) in e-card is higher than possible value (%d). Values will be "
        "ignored.");
    // The first %d is replaced alone, by position, because the replacement after it changes every
    // %d that is left. In the other order both places would show the maximum.
    const qsizetype first = message.indexOf(QLatin1String("%d"));
    if (first >= 0) message.replace(first, 2, QString::number(count));
    message.replace(QLatin1String("%d"), QString::number(MaxECardPunches));
    MyMessageDlg(QString(), message, mtError, mbOK, 0);
}

// The older layouts end the punches at the first code 0 that the line holds; a line without one
// counts them all.
void noteFirstZeroCode(TECardRecord &card, int p, bool &counted)
{
    // Codes 31, 45, 0 give a PunchCount of 2, set at p = 3. The callers go on reading later
    // punches, and `counted` keeps a second zero from changing the count.
    if (counted || card.Punches[p - 1].Code != 0) return;
    card.PunchCount = p - 1;
    counted = true;
}

// Reads the columns that ReadoutLogLine writes, so the two must change together. The card number
// is in columns 24 to 33, the clock mode from 35, the three clocks at 41, 52 and 63, and the punch
// count in 72 to 74.
bool parseV1(const QString &line, TECardRecord &card, bool full)
{
    if (!cardNoField(line, 24, 10, card.CardNo)) return false;
    // True here does not promise a usable card: a number of 0 or less also ends this way, with the
    // rest of the record left cleared. Callers have to test CardNo themselves.
    if (card.CardNo <= 0 || !full) return true;
    // Must be set before the times below, which are worked out from it. Anything other than 24 is
    // taken as a 12-hour clock.
    card.ClockMode = wholeField(line, 35, 2) == 24 ? 24 : 12;
    bool okCheck = false;
    bool okStart = false;
    bool okFinish = false;
    card.CheckClock = ParseCardClock(field(line, 41, 8), &okCheck);
    card.StartClock = ParseCardClock(field(line, 52, 8), &okStart);
    card.FinishClock = ParseCardClock(field(line, 63, 8), &okFinish);
    if (!okCheck || !okStart || !okFinish) return false;
    card.CheckEntry.Time = CardClockSinceZero(card.CheckClock, card.ClockMode);
    card.StartEntry.Time = CardClockSinceZero(card.StartClock, card.ClockMode);
    card.FinishEntry.Time = CardClockSinceZero(card.FinishClock, card.ClockMode);
    int count = wholeField(line, 72, 3);
    if (count > MaxECardPunches) {
        tooManyPunches(count);
        count = MaxECardPunches;
    }
    // A negative count becomes 0, so together with the cut above the loop stays within the punch
    // arrays.
    card.PunchCount = qMax(count, 0);
    for (int p = 1; p <= card.PunchCount; ++p) {
        // Punch p ends at column 13 * p + 74, so the first needs 87 characters: code in 75 to 78,
        // a slash, clock in 80 to 87. A punch beyond the end of the line stays as cleared but
        // still counts in PunchCount.
        if (line.size() < 13 * p + 74) continue;
        bool ok = false;
        // All four columns: codes of 1000 and more fill the first one.
        card.Punches[p - 1].Code = wholeField(line, 13 * p + 62, 4);
        card.PunchClocks[p - 1] = ParseCardClock(field(line, 13 * p + 67, 8), &ok);
        if (!ok) return false;
        card.Punches[p - 1].Time = CardClockSinceZero(card.PunchClocks[p - 1], card.ClockMode);
    }
    return true;
}

// A race time written as a number; false when it lies outside the range of race times.
bool timeField(const QString &line, int from, int count, TMinSec &time)
{
    time = realField(line, from, count);
    return IsReadTimeInRange(time);
}

// This layout holds race times as numbers, not clocks, so the clock fields of the card stay
// cleared. Punch p has its code at column 11 * p + 37 and its time at 11 * p + 41; for the first
// punch that is 48 to 50 and 52 to 57.
bool parseOlder(const QString &line, TECardRecord &card, bool full)
{
    if (!cardNoField(line, 20, 6, card.CardNo)) return false;
    if (card.CardNo <= 0 || !full) return true;
    card.ClockMode = 12;
    if (!timeField(line, 27, 7, card.CheckEntry.Time)
        || !timeField(line, 34, 7, card.StartEntry.Time)
        || !timeField(line, 41, 7, card.FinishEntry.Time))
        return false;
    bool counted = false;
    for (int p = 1; p <= MaxECardPunches && line.size() >= 11 * p + 46; ++p) {
        card.Punches[p - 1].Code = wholeField(line, 11 * p + 37, 3);
        if (!timeField(line, 11 * p + 41, 6, card.Punches[p - 1].Time)) return false;
        noteFirstZeroCode(card, p, counted);
    }
    if (!counted) card.PunchCount = MaxECardPunches;
    return true;
}

// A clock of the radio system's layout as a race time; false when a field of hours, minutes or
// seconds holds anything but digits (a sign, a point, an exponent), which no clock has.
bool radioTimeField(const QString &line, int from, TMinSec &time)
{
    const QString text = field(line, from, 8);
    time = CardTimeTextSinceZero12h(text);
    // CardTimeTextSinceZero12h has already turned this text into ECardNoTime. It must be accepted
    // before the digit check, which its letters would fail.
    if (text.trimmed() == QLatin1String("No time")) return true;
    // Hours, minutes and seconds start at columns 1, 4 and 7. Each is trimmed first, so " 9"
    // passes and so does a blank field; the separators between them are not checked.
    for (int at : {1, 4, 7})
        for (QChar c : field(text, at, 2).trimmed())
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The card number fills columns 1 to 8 and the three times start at 13, 24 and 35. Punch p has its
// code at 13 * p + 35 and its time at 13 * p + 39, so the first one needs a line of at least 59
// characters.
bool parseRadio(const QString &line, TECardRecord &card, bool full)
{
    if (!cardNoField(line, 1, 8, card.CardNo)) return false;
    if (card.CardNo <= 0 || !full) return true;
    card.ClockMode = 12;
    if (!radioTimeField(line, 13, card.CheckEntry.Time)
        || !radioTimeField(line, 24, card.StartEntry.Time)
        || !radioTimeField(line, 35, card.FinishEntry.Time))
        return false;
    bool counted = false;
    for (int p = 1; p <= MaxECardPunches && line.size() >= 13 * p + 46; ++p) {
        card.Punches[p - 1].Code = wholeField(line, 13 * p + 35, 3);
        if (!radioTimeField(line, 13 * p + 39, card.Punches[p - 1].Time)) return false;
        noteFirstZeroCode(card, p, counted);
    }
    if (!counted) card.PunchCount = MaxECardPunches;
    return true;
}

} // namespace

// ---- Settings

void LoadCardLogSettings(const TMyIniFile &ini)
{
    // Supplies the backup folder for an options file that does not name one, so the default is
    // kept in TCardLogSettings alone.
    const TCardLogSettings defaults;
    CardLogSettings.RacomEPL = ini.ReadBool(OptionsSection, QStringLiteral("RacomEPL"), false);
    CardLogSettings.RacomEPLFile
        = ini.ReadString(OptionsSection, QStringLiteral("RacomEPLFile"), QString());
    CardLogSettings.BackupFolder
        = ini.ReadString(OptionsSection, QStringLiteral("BackupFolder"), defaults.BackupFolder);
}

void ResetCardLogSettings()
{
    CardLogSettings = TCardLogSettings();
}

namespace {
// The constant exists for its initializer, which registers both functions at program start. It
// stands below CardLogSettings and OptionsSection because objects of one source file are
// initialized in order, and the reader uses both.
[[maybe_unused]] const bool optionsAdded
    = AddProgramOptionsReader(&LoadCardLogSettings, &ResetCardLogSettings);
} // namespace

// ---- Clocks as text

TMinSec CardTimeTextSinceZero12h(const QString &text)
{
    if (text.trimmed() == QLatin1String("No time")) return ECardNoTime;
    // The sum is in minutes with the seconds as hundredths. For 13:05:30 the hours give 780,
    // folded to 60, and the result is 60 + 5 + 0.30 = 65.30 before the event's zero time is
    // applied. Exactly 720 is not folded, so 12 o'clock stays 720.
    double hours = StrToReal(field(text, 1, 2).trimmed()) * 60;
    if (hours > 720) hours -= 720;
    const double minutes = StrToReal(field(text, 4, 2).trimmed());
    const double seconds = StrToReal(field(text, 7, 2).trimmed());
    int zeroHours = 0;
    int zeroMinutes = 0;
    CurrentZeroTime(zeroHours, zeroMinutes);
    return CardTimeSinceZero12h(zeroHours, zeroMinutes, hours + minutes + seconds / 100);
}

// ---- File names

QString ReadoutLogFileName(
    const QString &eventName, int reader, int port, bool withFolder, bool useFixedFile)
{
    if (CardLogSettings.RacomEPL && useFixedFile) return CardLogSettings.RacomEPLFile;
    // Stage, reader and port are joined without separators: event "race", stage 1, reader 2 and
    // port 3 give "race12COM3.EPL".
    return eventPart(eventName, withFolder) + stageText() + QString::number(reader)
        + QStringLiteral("COM") + QString::number(port) + QStringLiteral(".EPL");
}

QString ReadPointerFileName(
    const QString &eventName, int reader, int port, bool withFolder, bool useFixedFile)
{
    // The fixed file's name says nothing of the event, so the pointer is named after the event
    // instead. It always keeps the event's folder here, whatever withFolder says, and leaves out
    // the port.
    if (CardLogSettings.RacomEPL && useFixedFile)
        return eventName + stageText() + QString::number(reader) + QStringLiteral(".RPC");
    // Asks for the event's own log name, never the fixed one, and swaps its last letter: ".EPL"
    // becomes ".EPC".
    QString name = ReadoutLogFileName(eventName, reader, port, withFolder, false);
    name.chop(1);
    return name + QLatin1Char('C');
}

QString RawFrameLogFileName(const QString &eventName, int reader, int port)
{
    return ReadoutLogFileName(eventName, reader, port, true, false) + QLatin1Char('B');
}

QString ChangeLogFileName(const QString &eventName, int reader, bool withFolder)
{
    return eventPart(eventName, withFolder) + stageText() + QString::number(reader)
        + QStringLiteral(".CNG");
}

QString FinishTimesFileName(const QString &eventName, int lane)
{
    // Always without a folder; LoadFinishTimes puts the event's folder in front before it opens
    // the file.
    return StripPath(eventName) + stageText() + QString::number(lane) + QStringLiteral(".FTL");
}

QString LogBackupFileName(const QString &logName)
{
    // An empty result means that no backup is wanted or possible, and WriteReadoutLogLine then
    // skips the copy without a log entry.
    const QString setting = CardLogSettings.BackupFolder.trimmed();
    if (setting.isEmpty() || !EventWantsLogBackup()) return QString();
    QString folder = setting;
    if (!folder.startsWith(QLatin1Char('/'))) {
        // Never relative to whatever the current folder happens to be.
        if (DocumentsFolder.isEmpty()) return QString();
        folder = DocumentsFolder + QLatin1Char('/') + setting;
    }
    return folder + QLatin1Char('/') + StripPath(logName);
}

bool AppendLogLines(const QString &fileName, const QStringList &lines)
{
    if (fileName.isEmpty()) return false;
    // The folder may not exist yet, as with a backup folder just entered in the options, and
    // opening a file for append does not create it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString reason;
    const TAppendResult result = AppendToFile(fileName, AnsiLines(lines), &reason);
    // The lines wait in memory for the next append; the user hears of it once.
    if (result == TAppendResult::Failed)
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor %s nelze zapsat: %s", "File %s cannot be written: %s"),
                {fileName, reason}),
            mtError, mbOK, 0);
    // Only Failed opens the message above, but anything other than Written returns false, so
    // callers can log each line that did not reach the file.
    return result == TAppendResult::Written;
}

// ---- Lines

QString ReadoutLogLine(const TECardRecord &card, const QDateTime &written)
{
    // PunchCount is limited to the size of the punch arrays before it controls the loop, and the
    // limited number is also the one written to the line.
    const int count = qBound(0, card.PunchCount, MaxECardPunches);
    // The fixed widths are what parseV1 relies on: the prefix, date and time take 23 characters,
    // so the padded card number starts at column 24. A longer text in any place would shift all
    // the columns after it.
    QString line = QStringLiteral("v1 ") + written.toString(QStringLiteral("yyyy.MM.dd"))
        + QLatin1Char('T') + written.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ')
        + PadLeft(QString::number(card.CardNo), 10) + QLatin1Char(' ')
        + (card.ClockMode == 24 ? QStringLiteral("24h ") : QStringLiteral("12h "))
        + QStringLiteral("C/") + CardClockToStr(card.CheckClock) + QStringLiteral(" S/")
        + CardClockToStr(card.StartClock) + QStringLiteral(" F/") + CardClockToStr(card.FinishClock)
        + QLatin1Char(' ') + PadLeft(QString::number(count), 3);
    // Each punch adds 13 characters: four for the code, a slash and eight for the clock.
    line.reserve(line.size() + 13 * count);
    for (int p = 1; p <= count; ++p)
        line += PadLeft(QString::number(card.Punches[p - 1].Code), 4) + QLatin1Char('/')
            + CardClockToStr(card.PunchClocks[p - 1]);
    return line;
}

bool WriteReadoutLogLine(const QString &eventName, int reader, int port, const TECardRecord &card)
{
    // Built once, so that the log and its backup copy carry the same line with the same time of
    // writing.
    const QStringList lines {ReadoutLogLine(card, QDateTime::currentDateTime())};
    // The fixed file is ruled out here, so cards read by this program go to the event's own log
    // even while RacomEPL is on.
    const QString name = ReadoutLogFileName(eventName, reader, port, true, false);
    const bool written = AppendLogLines(name, lines);
    if (!written)
        WriteLog(QStringLiteral("Card %1 could not be written to the card log %2")
                     .arg(card.CardNo)
                     .arg(name),
            1);
    // The copy is tried even when the main log failed, which may leave it as the only record of
    // the card. Its own failure is only logged; the return value speaks for the main log.
    const QString backup = LogBackupFileName(name);
    if (!backup.isEmpty() && !AppendLogLines(backup, lines))
        WriteLog(QStringLiteral("Card %1 could not be written to the backup copy %2")
                     .arg(card.CardNo)
                     .arg(backup),
            1);
    return written;
}

QStringList RawFrameLogLines(const QByteArray &bytes, const QDateTime &written)
{
    // The prefix must stay RawPrefixWidth characters long: 3 for the version, 10 for the date, 1
    // for the T, 8 for the time, 3 for the point and hundredths and 2 spaces make 27.
    const QString prefix = QStringLiteral("v2 ") + written.toString(QStringLiteral("yyyy.MM.dd"))
        + QLatin1Char('T') + written.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('.')
        + IntToStr2(written.time().msec() / 10) + QStringLiteral("  ");
    QStringList lines;
    QString line = prefix;
    bool pending = true; // the first line is written even without bytes
    for (char byte : bytes) {
        line += ByteToHex(uint8_t(byte)) + QLatin1Char(' ');
        pending = true;
        if (line.size() > RawLineLimit) {
            lines.append(line);
            // Continuation lines begin with blanks as wide as the prefix, so their bytes stand
            // under those of the first line. Clearing `pending` below keeps a frame that ends
            // exactly at the break from adding a line of blanks.
            line = Spaces(RawPrefixWidth);
            pending = false;
        }
    }
    if (pending) lines.append(line);
    return lines;
}

void WriteRawFrameLines(QIODevice &log, const QByteArray &bytes)
{
    log.write(AnsiLines(RawFrameLogLines(bytes, QDateTime::currentDateTime())));
}

// Raw frames get no backup copy, unlike the card lines.
bool WriteRawFrameLog(const QString &eventName, int reader, int port, const QByteArray &bytes)
{
    const QString name = RawFrameLogFileName(eventName, reader, port);
    if (AppendLogLines(name, RawFrameLogLines(bytes, QDateTime::currentDateTime()))) return true;
    WriteLog(QStringLiteral("Station bytes could not be written to %1").arg(name), 1);
    return false;
}

QString FinishTimesLine(TMinSec time)
{
    // The lead is five characters wide, and FinishTimesLineTime drops exactly five before it reads
    // the time.
    return QStringLiteral("   0 ") + MinSecToStrPrec(1, time);
}

bool ParseReadOutLogLine(const QString &line, TECardRecord &card, bool full)
{
    // The parsers fill only what their layout and the line hold, and may give up halfway. Clearing
    // first keeps punches and times of the card parsed before out of this one.
    ClearECardRecord(card);
    // The log holds no owner, so none of an earlier card may stay with this one.
    card.LastName.clear();
    card.FirstName.clear();
    card.Club.clear();
    // The setting decides before the line's own mark does: with RacomEPL on, even a line starting
    // with "v1" is read by the radio layout's columns. With `full` false only the card number is
    // read, which RereadCardLog uses to pick its lines before it parses them completely.
    if (CardLogSettings.RacomEPL) return parseRadio(line, card, full);
    if (line.startsWith(QLatin1String("v1"))) return parseV1(line, card, full);
    return parseOlder(line, card, full);
}
