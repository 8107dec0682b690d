/*
 * Plays the station's side of a card readout from recorded data lines. SimulatorStep recognises a
 * reader command, has BuildSimulatedCardData parse a line and write it into a 128-byte image, and
 * wraps that image with checksum, DLE stuffing and frame bytes. A card 6 is sent in blocks, so
 * block 0 must be asked for first: it takes a new line and stores it in SimulatorLastLine, from
 * which blocks 6 and 7 are filled. Autosend punches take a shorter path from a line straight to a
 * frame. Both paths read through the one open file, and lines passed over end up in the log and in
 * the notes for the user.
 */
#include "finish/SISimulator.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "finish/ECardRecord.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QFile>
#include <algorithm>
#include <utility>

namespace {

constexpr int ImageSize = 128;
constexpr int HalfDay = 43200;
// Punches 31 to 36 of a card 5 carry a code but no time; FillCard5Image puts them into the spare
// first byte of each 16-byte row.
constexpr int Card5MaxPunches = 36;
constexpr int Card5TimedPunches = 30;
// 16:59:26, what old card logs wrote for a card-5 time of EE EE.
constexpr int64_t NoTimeMarkerHundredths = (1019 * 60 + 26) * 100;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QString field(const QString &line, int from, int count)
{
    // Columns count from 1 as in the data layout, while mid counts from 0. Columns beyond the end
    // of the line give an empty text.
    return line.mid(from - 1, count).trimmed();
}

int wholeField(const QString &line, int from, int count)
{
    return StrToIntRound(field(line, from, count));
}

TMinSec timeField(const QString &line, int from, int count)
{
    return StrToReal(field(line, from, count));
}

// Seconds of the day of a data time: minutes.seconds after the start time.
int64_t unreducedSeconds(TMinSec time, int hours, int minutes)
{
    // Hundredths are cut off. The sum is not folded into a day or half day, which lets
    // PutCard6Time still tell afternoon from morning.
    return MinSecToHundredths(time) / 100 + int64_t(hours) * 3600 + int64_t(minutes) * 60;
}

void putByte(QByteArray &image, int position, int value)
{
    // Keeps the low 8 bits only, so callers can pass a shifted number without masking it; a
    // position outside the image is ignored.
    if (position >= 0 && position < image.size()) image[position] = char(value & 0xFF);
}

void ensureImage(QByteArray &image)
{
    if (image.size() < ImageSize) image.append(ImageSize - image.size(), '\0');
}

QByteArray withChecksum(const QByteArray &image, int extra)
{
    // `extra` stands for header bytes that the sum covers although they are not part of the image.
    int sum = extra;
    for (char c : image)
        sum += uint8_t(c);
    return image + char(sum & 0xFF);
}

} // namespace

QByteArray StuffDLE(const QByteArray &bytes)
{
    QByteArray stuffed;
    stuffed.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Keeps data bytes from being taken for frame marks such as STX or ETX. The DLE value is
        // itself below 20 hexadecimal, so 10 becomes 10 10.
        if (uint8_t(c) < 0x20) stuffed += char(0x10);
        stuffed += c;
    }
    return stuffed;
}

bool IsSimulatorNoTime(TMinSec time, int hours, int minutes)
{
    // Data times count from the start time, so the old marker has to be shifted by it. With a
    // start time of 10:00 the marker 16:59:26 appears in the data as 419.26.
    if (time == ECardNoTime) return true;
    return MinSecToHundredths(time)
        == NoTimeMarkerHundredths - (int64_t(hours) * 60 + minutes) * 6000;
}

void PutCard5Time(QByteArray &image, int position, TMinSec time, int hours, int minutes)
{
    if (IsSimulatorNoTime(time, hours, minutes)) {
        putByte(image, position, 0xEE);
        putByte(image, position + 1, 0xEE);
        return;
    }
    // The remainder of a negative number is negative in C++, hence the second step: 60 seconds
    // before midnight becomes 43140. With start time 10:00, a time of 130.15 is 43815 seconds,
    // folded to 615 and written as 02 67.
    const int64_t s = ((unreducedSeconds(time, hours, minutes) % HalfDay) + HalfDay) % HalfDay;
    putByte(image, position, int(s >> 8));
    putByte(image, position + 1, int(s));
}

void PutCard6Time(QByteArray &image, int position, TMinSec time, int hours, int minutes)
{
    // The two time bytes are folded to 12 hours, so the afternoon test below goes back to the
    // unfolded seconds. A morning time leaves the time-data byte as it was, which is why the
    // images must hold zero there beforehand.
    PutCard5Time(image, position, time, hours, minutes);
    // The record is time-data, code, time high, time low.
    if (IsSimulatorNoTime(time, hours, minutes))
        putByte(image, position - 2, 0xEE);
    else if (unreducedSeconds(time, hours, minutes) >= HalfDay)
        putByte(image, position - 2, 0x01);
}

TSimulatedCard ParseSimulatorCardLine(const QString &line)
{
    TSimulatedCard card;
    card.CardNo = wholeField(line, 20, 6);
    const QString number = field(line, 20, 6);
    // Digits in both column 25 and column 26 mean the number is longer than its field, and cutting
    // it would yield a different card.
    const bool runsOn = line.size() > 25 && line.at(25).isDigit() && line.at(24).isDigit();
    card.NumberFits = card.CardNo > 0 && !runsOn
        && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    card.Check = timeField(line, 27, 7);
    card.Start = timeField(line, 34, 7);
    card.Finish = timeField(line, 41, 7);
    // Each punch takes 11 columns: punch 1 has its code in columns 48-50 and its time in 52-57.
    // The length test asks for the complete time field, so a cut-off last punch is not read.
    for (int p = 1; p <= SimulatedMaxPunches && line.size() >= 11 * p + 46; ++p) {
        card.Codes[p - 1] = wholeField(line, 11 * p + 37, 3);
        card.Times[p - 1] = timeField(line, 11 * p + 41, 6);
        // Counts up to the last punch with a code, gaps included: codes 31, 0, 45 give a count of
        // 3.
        if (card.Codes[p - 1] != 0) card.PunchCount = p;
    }
    // One time out of range rejects the whole card. Punches the line did not reach are tested too,
    // with their initial 0.
    card.Valid = IsReadTimeInRange(card.Check) && IsReadTimeInRange(card.Start)
        && IsReadTimeInRange(card.Finish)
        && std::all_of(card.Times.begin(), card.Times.end(), IsReadTimeInRange);
    return card;
}

TAutosendPunch ParseAutosendLine(const QString &line)
{
    TAutosendPunch punch;
    punch.Time = timeField(line, 1, 6);
    // Code (columns 8-10) and card number (11-17) touch, so only the column positions separate
    // them.
    punch.Code = wholeField(line, 8, 3);
    punch.CardNo = wholeField(line, 11, 7);
    punch.Valid = IsReadTimeInRange(punch.Time);
    return punch;
}

// Sent as it stands, this is the card 4101 that nextCardLine announces when the data has run out.
QByteArray Card5Template()
{
    QByteArray image(ImageSize, '\0');
    const QByteArray head = hex("AA2A0001100501");
    image.replace(0, head.size(), head);
    const QByteArray tail = hex("651005EEEEEEEE0156EEEE1E01160101");
    image.replace(0x10, tail.size(), tail);
    return image;
}

QByteArray Card6Block0Template()
{
    QByteArray image(ImageSize, '\0');
    const QByteArray head = hex("01010101EDEDEDED55AA00001005000000000001");
    image.replace(0, head.size(), head);
    image.replace(0x30, 7, "Unknown");
    image.replace(0x44, 7, "Unknown");
    return image;
}

bool Card5CarriesNumber(int32_t cardNo)
{
    const int32_t series = cardNo / 100000;
    const int32_t number = cardNo % 100000;
    // Mirrors how Card5Number puts the number together again: the part below 100000 must fit two
    // bytes, and only series 2 to 4 count in hundred thousands. 312345 passes; 270000 fails
    // because 70000 needs more than 16 bits, and 170000 because series 1 adds nothing.
    return cardNo > 0 && number <= 65535 && (series == 0 || (series >= 2 && series <= 4));
}

void FillCard5Image(QByteArray &image, const TSimulatedCard &card, int hours, int minutes)
{
    ensureImage(image);
    const int32_t number = card.CardNo % 100000;
    putByte(image, 0x04, number >> 8);
    putByte(image, 0x05, number);
    // Below 200000 the template's series byte stays in place.
    if (card.CardNo > 199999) putByte(image, 0x06, card.CardNo / 100000);
    // The card stores the position of the next punch, one more than the count: 12 punches give 13.
    putByte(image, 0x17, card.PunchCount + 1);
    PutCard5Time(image, 0x13, card.Start, hours, minutes);
    PutCard5Time(image, 0x15, card.Finish, hours, minutes);
    PutCard5Time(image, 0x19, card.Check, hours, minutes);
    const int count = qMin(card.PunchCount, Card5MaxPunches);
    for (int p = 1; p <= count; ++p) {
        if (p <= Card5TimedPunches) {
            // Five three-byte punches fill a 16-byte row after its first byte. Punch 1 lands at 21
            // hexadecimal, punch 7 at 34, and punch 30 at 7D, ending exactly with the image.
            const int at = 0x20 + 16 * ((p - 1) / 5) + 1 + 3 * ((p - 1) % 5);
            putByte(image, at, card.Codes[p - 1]);
            PutCard5Time(image, at + 1, card.Times[p - 1], hours, minutes);
        } else {
            // Punch 31 goes to 20 hexadecimal and punch 36 to 70, the row starts that the timed
            // punches leave free.
            putByte(image, 0x20 + 16 * (p - 31), card.Codes[p - 1]);
        }
    }
}

void FillCard6Image(
    QByteArray &image, const TSimulatedCard &card, int block, int hours, int minutes)
{
    ensureImage(image);
    if (block == 0) {
        putByte(image, 0x0B, card.CardNo >> 16);
        putByte(image, 0x0C, card.CardNo >> 8);
        putByte(image, 0x0D, card.CardNo);
        putByte(image, 0x12, card.PunchCount);
        putByte(image, 0x13, card.PunchCount + 1);
        // The + 2 steps over the time-data and code bytes, because PutCard6Time wants the position
        // of the time and reaches back for the time-data byte.
        PutCard6Time(image, 0x14 + 2, card.Finish, hours, minutes);
        PutCard6Time(image, 0x18 + 2, card.Start, hours, minutes);
        PutCard6Time(image, 0x1C + 2, card.Check, hours, minutes);
        return;
    }
    if (block != 6 && block != 7) return;
    const int first = block == 6 ? 1 : 33;
    // A block holds 32 records of four bytes. Block 6 takes punches 1-32 and block 7 takes 33-64;
    // with 32 punches or fewer the loop does not run for block 7 and its image stays as it came.
    const int last = qMin(card.PunchCount, first + 31);
    for (int p = first; p <= last; ++p) {
        const int at = 4 * (p - first);
        putByte(image, at + 1, card.Codes[p - 1]);
        PutCard6Time(image, at + 2, card.Times[p - 1], hours, minutes);
    }
}

QByteArray AutosendPunchFrame(int32_t cardNo, int32_t code, TMinSec time, int hours, int minutes)
{
    // Must match the way Card5Number adds the series back. 312345 is sent as series 3 and 12345,
    // while 500000 is sent as series 7 and 41248.
    const int32_t divisor = cardNo < 500000 ? 100000 : 65536;
    const int32_t series = cardNo / divisor;
    const int32_t number = cardNo % divisor;
    QByteArray bytes(11, '\0');
    putByte(bytes, 1, code);
    putByte(bytes, 2, series);
    putByte(bytes, 3, number >> 8);
    putByte(bytes, 4, number);
    PutCard5Time(bytes, 6, time, hours, minutes);
    // Only the payload is stuffed; the frame's own STX and ETX must stay bare to be recognised.
    return hex("0253") + StuffDLE(bytes) + hex("03");
}

// ---- TSISimulator

TSISimulator::TSISimulator() = default;
// Defined here because the header only forward-declares QFile, and unique_ptr needs the complete
// type to delete it.
TSISimulator::~TSISimulator() = default;

QString TSISimulator::DataFileName(bool autosend)
{
    return autosend ? QStringLiteral("dataauto.txt") : QStringLiteral("data.epl");
}

bool TSISimulator::OpenDataFile(bool autosend, const QString &folder)
{
    // Closing first means that a failed open leaves no file open, rather than the previous one.
    // The card count and the collected notes carry on across files.
    CloseDataFile();
    auto file = std::make_unique<QFile>(DataFilePath(autosend, folder));
    if (!file->open(QIODevice::ReadOnly)) return false;
    m_file = std::move(file);
    m_lineNo = 0;
    return true;
}

QString TSISimulator::DataFilePath(bool autosend, const QString &folder)
{
    const QString dir = folder.isEmpty() ? GetDataFolder() : folder;
    return ResolveNoCase(dir + QLatin1Char('/') + DataFileName(autosend));
}

void TSISimulator::CloseDataFile()
{
    m_file.reset();
}

bool TSISimulator::DataFileOpen() const
{
    return m_file != nullptr;
}

bool TSISimulator::nextLine(QString &line)
{
    if (!m_file || m_file->atEnd()) return false;
    QByteArray bytes = m_file->readLine();
    // Blank and refused lines count as well, so the number in a message matches the line in the
    // file.
    ++m_lineNo;
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = FromAnsi(bytes);
    return true;
}

void TSISimulator::refuseLine(const QString &line, bool noCardNumber)
{
    const QString file = m_file ? m_file->fileName() : QString();
    // All four texts go into a single arg call, so a percent sign with a digit inside the data
    // line is not taken for a placeholder.
    WriteLog(QStringLiteral("Simulator data %1, line %2: %3, line skipped: %4")
                 .arg(file, QString::number(m_lineNo),
                     noCardNumber ? QStringLiteral("no card number in columns 20-25")
                                  : QStringLiteral("time out of range"),
                     line.left(80)),
        1);
    const QString reason = noCardNumber
        ? LangText("ve sloupcích 20-25 není číslo průkazu (nejvýše 6 číslic)",
            "no card number in columns 20-25 (at most 6 digits)")
        : LangText("čas mimo rozsah", "a time out of range");
    m_notes << LangText("Řádek %1 souboru %2 přeskočen: %3", "Line %1 of %2 skipped: %3")
                   .arg(QString::number(m_lineNo), file, reason);
}

bool TSISimulator::nextCardLine(TSimulatedCard &card, QString &line)
{
    while (nextLine(line)) {
        if (line.trimmed().isEmpty()) continue;
        card = ParseSimulatorCardLine(line);
        // When both the number and a time are bad, the number is the reason given. On a false
        // return `card` may hold a refused line and must not be used.
        if (card.NumberFits && card.Valid) return true;
        refuseLine(line, !card.NumberFits);
    }
    if (m_file)
        m_notes << LangText("Soubor %1 nemá další průkaz, posílám průkaz 4101 ze šablony.",
            "File %1 has no further card, sending card 4101 of the template.")
                       .arg(m_file->fileName());
    return false;
}

QStringList TSISimulator::TakeNotes()
{
    return std::exchange(m_notes, QStringList());
}

TSimulatorAnswer TSISimulator::SimulatorStep(QByteArray &pending)
{
    TSimulatorAnswer answer;
    // The version query must be the whole input, whereas the other commands are searched for
    // within it. Only the first match is answered, and the buffer is then emptied, so a second
    // command in the same bytes gets no reply.
    if (pending == hex("027103") || pending == hex("02027103")) {
        answer.Bytes = hex("0271100C5303");
        answer.Action = TSimulatorAction::Version;
    } else if (pending.contains(hex("02464903"))) {
        answer.Bytes = hex("023103");
        answer.Action = TSimulatorAction::Card5In;
    } else if (pending.contains(hex("0266"))) {
        answer.Bytes = hex("02610003");
        answer.Action = TSimulatorAction::Card6In;
    } else if (pending.contains(hex("023103")) || pending.contains(hex("023203"))) {
        QByteArray image = Card5Template();
        // Cleared first so that a template sent at the end of the data does not repeat the warning
        // of the card before it.
        m_card5No = 0;
        BuildSimulatedCardData(image, Hours, Minutes, 0, 5);
        // The 1 adds the header's 01 to the checksum. The checksum is appended before stuffing
        // because it may itself need a DLE.
        answer.Bytes = hex("02311001") + StuffDLE(withChecksum(image, 1)) + hex("03");
        answer.Action = TSimulatorAction::Card5Data;
        if (m_card5No != 0 && !Card5CarriesNumber(m_card5No))
            answer.Warning = LangText("Průkaz %1 nelze poslat jako průkaz 5, čtečka přečte jiné "
                                      "číslo (průkaz 5: 1-65535, 200000-265535, 300000-365535, "
                                      "400000-465535). Pošlete ho jako průkaz 6/7.",
                "Card %1 cannot be sent as a card 5, the reader reads another number (card 5: "
                "1-65535, 200000-265535, 300000-365535, 400000-465535). Send it as a card 6/7.")
                                 .arg(m_card5No);
        ++m_cardCount;
    } else if (const qsizetype at = pending.indexOf(hex("0261")); at >= 0) {
        // The block number follows the DLE of the reader's command.
        const int block = at + 3 < pending.size() ? uint8_t(pending.at(at + 3)) : 0;
        QByteArray image = block == 0 ? Card6Block0Template() : QByteArray(ImageSize, '\0');
        if (block == 0 || block == 6 || block == 7)
            BuildSimulatedCardData(image, Hours, Minutes, block, 6);
        // The sum also covers the header's 01 and the block number, so block 6 starts from 7. The
        // header already ends in a DLE, which is why the block number is added without stuffing.
        answer.Bytes = hex("0261100110") + char(block) + StuffDLE(withChecksum(image, block + 1))
            + hex("03");
        answer.Action = TSimulatorAction::Card6Data;
        answer.Block = block;
        // A card 6 is read in several blocks but counts once, with block 0.
        if (block == 0) ++m_cardCount;
    }
    pending.clear();
    return answer;
}

void TSISimulator::BuildSimulatedCardData(
    QByteArray &image, int hours, int minutes, int block, int family)
{
    QString line;
    if (family == 5 || block == 0) {
        TSimulatedCard card;
        // With no line left the image keeps its template content, and SimulatorLastLine is not
        // replaced.
        if (!nextCardLine(card, line)) return;
        if (family == 5) {
            FillCard5Image(image, card, hours, minutes);
            m_card5No = card.CardNo;
            return;
        }
        SimulatorLastLine = line;
    } else if (block == 6 || block == 7) {
        line = SimulatorLastLine;
    } else {
        return;
    }
    FillCard6Image(image, ParseSimulatorCardLine(line), block, hours, minutes);
}

QByteArray TSISimulator::SendAutosendPunch(int32_t cardNo, int32_t code, TMinSec time) const
{
    return AutosendPunchFrame(cardNo, code, time, Hours, Minutes);
}

QByteArray TSISimulator::NextAutosendFrame()
{
    QString line;
    while (nextLine(line)) {
        if (line.trimmed().isEmpty()) continue;
        const TAutosendPunch punch = ParseAutosendLine(line);
        // The time is the only thing checked here, so refuseLine is told that the card number is
        // not the reason.
        if (punch.Valid) return SendAutosendPunch(punch.CardNo, punch.Code, punch.Time);
        refuseLine(line, false);
    }
    return QByteArray();
}

QByteArray TSISimulator::CardInsertionFrame(TSimulatedCardType type) const
{
    // The count rises when card data is sent, not when a card is announced. A mixed run therefore
    // starts with a card 6 and changes kind only after the announced card has been read.
    const bool card5 = type == sctVersion5 || (type == sctMix && m_cardCount % 2 != 0);
    return card5 ? hex("02464903") : hex("0266100155AA1000101E854803");
}
