#include "finish/RadioPunches.h"

#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/WorkCourse.h"
#include "finish/ECardRecord.h"
#include "finish/SIDefs.h"
#include "finish/SplitSender.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

constexpr TMinSec NoTimeValue = 32000;
constexpr int RecordBufferSize = 40;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char DLE = 0x10;

bool isNoTime(TMinSec x)
{
    return x >= NoTimeValue;
}

// 1-based, as the record table counts.
uint8_t at(const QByteArray &frame, int n)
{
    return n >= 1 && n <= frame.size() ? uint8_t(frame.at(n - 1)) : 0;
}

QString decimals(const QByteArray &bytes)
{
    QStringList out;
    for (char c : bytes)
        out.append(QString::number(uint8_t(c)));
    return out.join(QLatin1Char(' '));
}

} // namespace

int RadioFirmwareOfSetting(int setting)
{
    switch (setting) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 5;
    default:
        return 0;
    }
}

QString RadioFirmwareText(int firmware)
{
    return firmware == 0 ? QStringLiteral("FirmWare ?")
                         : QStringLiteral("FirmWare ") + QString::number(firmware);
}

void TRadioFramer::Clear()
{
    m_buffer.clear();
    m_started = false;
    m_escape = false;
    m_deciding = false;
    Firmware = RadioFirmwareOfSetting(Setting);
    Pending.clear();
}

QList<TRadioFrame> TRadioFramer::Feed(const QByteArray &bytes)
{
    QList<TRadioFrame> frames;
    Pending += bytes;
    if (Setting != 0) Firmware = RadioFirmwareOfSetting(Setting);
    if (LogLevel >= 3) WriteRadioLog(QStringLiteral("data0: ") + decimals(bytes));
    for (char c : bytes) {
        if (Setting == 0 && !m_started && m_buffer.isEmpty()) {
            // Outside a record only an STX counts, in either layout.
            if (c != STX) continue;
            m_buffer = QByteArray(1, STX);
            m_started = true;
            m_escape = false;
            m_deciding = true;
            continue;
        }
        if (m_deciding) {
            m_deciding = false;
            const int firmware = uint8_t(c) == 0xD3 ? 5 : 4;
            if (firmware != Firmware)
                WriteRadioLog(
                    decimals(Pending) + QStringLiteral("    ") + QString::number(firmware));
            Firmware = firmware;
        }
        bool complete = false;
        if (Firmware == 5) {
            // No escaping: the record ends with an ETX once it is long enough to hold one.
            if (m_buffer.isEmpty() && c != STX) continue;
            m_buffer.append(c);
            complete = c == ETX && m_buffer.size() > 18;
        } else {
            if (!m_escape && c == STX) {
                m_buffer.clear();
                m_started = true;
            }
            if (!m_started) continue;
            if (!m_escape && c == DLE) {
                m_escape = true;
                continue;
            }
            complete = !m_escape && c == ETX;
            m_escape = false;
            m_buffer.append(c);
        }
        if (complete) {
            WriteRadioLog(QStringLiteral("Data: ") + decimals(m_buffer));
            frames.append({false, m_buffer, Firmware});
            m_buffer.clear();
            m_started = false;
        } else if (m_buffer.size() >= RecordBufferSize) {
            frames.append({true, m_buffer, Firmware});
            m_buffer.clear();
            m_started = false;
        }
    }
    if (LogLevel >= 3) WriteRadioLog(QStringLiteral("data1: ") + decimals(m_buffer));
    if (Pending.size() >= 20) Pending.clear();
    return frames;
}

TRadioRecord DecodeRadioRecord(int firmware, const QByteArray &f)
{
    TRadioRecord r;
    uint8_t timeHigh = 0;
    if (firmware == 2) {
        r.Code = at(f, 3);
        r.Card = at(f, 4) * 256 + at(f, 5);
        timeHigh = at(f, 6);
        r.Seconds = DecodeSITime(0, at(f, 6), at(f, 7));
        int sum = 0;
        for (int n = 3; n <= 7; ++n)
            sum += at(f, n);
        r.Valid = f.size() >= 9 && uint8_t(sum) == at(f, 8);
    } else if (firmware == 5) {
        r.Code = at(f, 4) * 256 + at(f, 5);
        r.Card = BytesToInt24(0, at(f, 7), at(f, 8), at(f, 9));
        timeHigh = at(f, 11);
        r.Seconds = DecodeSITime(at(f, 10), at(f, 11), at(f, 12));
        r.Valid = f.size() >= 19 && SICrc(f, 2, 15) == (at(f, 17) << 8 | at(f, 18));
    } else {
        r.Code = at(f, 4);
        r.Card = Card5Number(at(f, 5), at(f, 6), at(f, 7));
        timeHigh = at(f, 9);
        r.Seconds = DecodeSITime(at(f, 3), at(f, 9), at(f, 10));
        // These records carry no check: a cut one is all that can be told.
        r.Valid = f.size() >= 11;
    }
    r.ErrorRecord = timeHigh >= 0xF9 && timeHigh <= 0xFE;
    return r;
}

bool StoreRadioPunch(int32_t cardNo, int32_t code, TMinSec time)
{
    if (cardNo <= 0 || code <= 0 || isNoTime(time)) return false;
    if (!FindRunByCardUse(CurrentStage, cardNo, 0)) return false;
    const TRunRecord run = RunBuf;
    const bool haveCourse = LoadRunCourse();
    RunBuf = run;
    if (!haveCourse) return false;
    const int count = std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
    int position = -1;
    for (int q = 0; q <= count + 1; ++q) {
        if (WorkCourse.CodesByNumber[size_t(q)] == code) position = q;
    }
    if (position < 1) return false;
    // Without a start the punch gives no running time, and one not after the start is wrong.
    const TMinSec start = PackedToMinSec(run.StartTime);
    if (isNoTime(start) || time <= start) return false;
    const TMinSec absTime = SubMinSec(time, start);
    TMinSec split = NoTimeValue;
    if (position == 1) {
        split = absTime;
    } else if (FindSplit(CurrentStage, run.Header.Id, position - 1)) {
        const TMinSec previous = PackedToMinSec(SplitBuf.AbsTime);
        if (!isNoTime(previous) && absTime > previous) split = SubMinSec(absTime, previous);
    }
    if (!StoreSplit(CurrentStage, run.Header.Id, position, absTime, split)) return false;
    SendSplitToServer(run.Header.Id, position, code);
    return true;
}

namespace {

// The stations' clocks go round the day: a punch read 500 minutes or more after the zero time,
// where one before the zero time lands too, belongs to no race of the stage.
bool isRaceTime(TMinSec t)
{
    return t < 500;
}

} // namespace

QString HandleRadioRecord(const TRadioRecord &record, const QByteArray &received)
{
    int zeroHours = 0;
    int zeroMinutes = 0;
    CurrentZeroTime(zeroHours, zeroMinutes);
    const int32_t s = record.Seconds;
    TMinSec t = NoTimeValue;
    if (s != SINoTime24)
        t = CardTimeSinceZero24h(zeroHours, zeroMinutes, s / 60 + (s % 60) / 100.0);
    const QString line = QString::number(record.Code).rightJustified(3)
        + QString::number(record.Card).rightJustified(9) + QLatin1Char(' ') + RealToStrF(6, 2, t);
    WriteRadioLog(QStringLiteral("Window: ") + line);
    if (!record.Valid) {
        WriteRadioLog(QStringLiteral("CS Error ") + line + QLatin1Char(' ') + decimals(received));
        return QStringLiteral("CS Error ") + line;
    }
    if (!record.ErrorRecord && isRaceTime(t)) StoreRadioPunch(record.Card, record.Code, t);
    WriteRadioLog(line);
    return (record.ErrorRecord ? QStringLiteral("Err ") : QString()) + line + QStringLiteral(" 0");
}

void WriteRadioLog(const QString &text)
{
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    AppendToFile(SettingsFolder + QStringLiteral("/trkn-radio.log"),
        (PadRight(stamp, 20) + text + QLatin1Char('\n')).toUtf8());
}

QString RadioOffsetFileName()
{
    QString name = ReadPointerFileName(CurrentEventName, 1, 1, true, true);
    if (name.size() >= 2) name[name.size() - 2] = QLatin1Char('S');
    return name;
}

void TRadioFilePoll::LoadOffset()
{
    Offset = 0;
    FScanFrom = -1;
    FLastSize = -1;
    FTakenOpen = TakenClosed;
    QFile file(OffsetFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    bool ok = false;
    const qint64 value = QString::fromLatin1(file.readAll()).trimmed().toLongLong(&ok);
    if (ok && value >= 0) Offset = value;
}

void TRadioFilePoll::saveOffset(qint64 offset)
{
    Offset = offset;
    WholeFile file(OffsetFile);
    if (file.open()) {
        file.write(QByteArray::number(Offset));
        file.finish();
    }
}

QString TRadioFilePoll::Tick(bool *missing)
{
    if (missing) *missing = false;
    if (!QFileInfo::exists(FileName)) {
        if (missing) *missing = true;
        return QString();
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    // The size of the open file is what a count of its bytes would give, without reading them.
    const qint64 size = CountBytes ? file.size() : QFileInfo(FileName).size();
    WriteLog(QStringLiteral("TFReadRadio.Timer1Timer 1 Size:") + QString::number(Offset)
            + QStringLiteral(" NewSize:") + QString::number(size),
        2);
    const bool grown = size != FLastSize;
    FLastSize = size;
    // A line taken at the end of the file without its whole end: the end that follows is its.
    if (FTakenOpen != TakenClosed && size > Offset && file.seek(Offset)) {
        const QByteArray next = file.read(2);
        const bool withoutEnd = FTakenOpen == TakenWithoutEnd;
        FTakenOpen = TakenClosed;
        if (next.startsWith('\n')) {
            saveOffset(Offset + 1);
        } else if (withoutEnd && next == "\r\n") {
            saveOffset(Offset + 2);
        } else if (withoutEnd && next.startsWith('\r')) {
            saveOffset(Offset + 1);
            // Its LF may still come.
            if (next.size() == 1) FTakenOpen = TakenAfterCr;
        }
    }
    if (Offset >= size) return QString();
    if (FScanFrom != Offset || FScanTo > size) {
        FScanFrom = Offset;
        FScanTo = Offset;
    }

    // Only the bytes not looked at before are read in search of the line's end.
    qint64 end = -1;
    if (!file.seek(FScanTo)) return QString();
    while (FScanTo < size) {
        const QByteArray chunk = file.read(qMin<qint64>(size - FScanTo, 64 * 1024));
        if (chunk.isEmpty()) return QString();
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            if (chunk.at(i) == '\n' || chunk.at(i) == '\r') {
                end = FScanTo + i;
                break;
            }
        }
        if (end >= 0) break;
        FScanTo += chunk.size();
    }

    qint64 next = -1;
    if (end < 0) {
        // No end yet: the line is taken once nothing was added to it for a tick.
        if (grown) return QString();
        end = size;
        next = size;
        FTakenOpen = TakenWithoutEnd;
    } else {
        char c = 0;
        if (!file.seek(end) || !file.getChar(&c)) return QString();
        if (c == '\n') {
            next = end + 1;
        } else if (end + 1 < size) {
            char after = 0;
            if (!file.getChar(&after)) return QString();
            next = after == '\n' ? end + 2 : end + 1;
        } else {
            // A CR that ends the file may still be followed by its LF.
            FScanTo = end;
            if (grown) return QString();
            next = size;
            FTakenOpen = TakenAfterCr;
        }
    }
    if (!file.seek(Offset)) return QString();
    const QByteArray bytes = file.read(end - Offset);
    if (bytes.size() != end - Offset) return QString();
    saveOffset(next);
    const QString line = FromAnsi(bytes);
    return line.isEmpty() ? QStringLiteral(" ") : line;
}

namespace {

// "hh:mm:ss" of a clock (00-23, 00-59, 00-59), the only time the radio system writes.
bool isClockText(const QString &text)
{
    static const QRegularExpression clock(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = clock.match(text);
    return m.hasMatch() && m.captured(1).toInt() <= 23 && m.captured(2).toInt() <= 59
        && m.captured(3).toInt() <= 59;
}

// A card or code field: digits only, so that a stray byte (a NUL, a sign) does not cut the
// number short or pass as part of it; 0 when it is not such a number.
int32_t fieldNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 9) return 0;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    return text.toInt();
}

} // namespace

QString HandleRadioFileLine(const QString &line)
{
    const QString card = line.mid(0, 8).trimmed();
    const QString code = line.mid(10, 3).trimmed();
    const QString time = line.mid(14, 10).trimmed();
    WriteLog(QStringLiteral("TFReadRadio.Timer1Timer 2 CardNo:") + card + QLatin1Char(' ') + code
            + QLatin1Char(' ') + time,
        3);
    const QString text = code + QLatin1Char(' ') + card + QLatin1Char(' ') + time;
    const int32_t cardNo = fieldNumber(card);
    const int32_t codeNo = fieldNumber(code);
    // A damaged line would read as midnight or as a punch of card or control 0.
    if (cardNo <= 0 || codeNo <= 0 || !isClockText(time)) return QStringLiteral("Err ") + text;
    // The file's clock runs to 23:59:59, so it is read as the stations' own clock is.
    const TMinSec t = CardClockSinceZero(ParseCardClock(time), 24);
    if (!isRaceTime(t)) return QStringLiteral("Err ") + text;
    StoreRadioPunch(cardNo, codeNo, t);
    return text;
}
