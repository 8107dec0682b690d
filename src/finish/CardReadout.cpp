/*
 * Builds the commands that read a card's memory from a station, collects the replies block by
 * block and decodes the stored bytes into a card record. For each block the path is
 * ReadBlockCommand, a receiver's Feed, the checksum test and TCardData::StoreBlock; the step
 * functions say which blocks a card needs. DecodeCardData then works on the stored bytes alone,
 * with zero time and stage date coming from a TCardDecodeContext. The card number has to be
 * decoded before the rest, because it decides the layout of the card-8 family. Slots count from 1
 * and card blocks from 0, so slot 1 holds block 0.
 */
#include "finish/CardReadout.h"

#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "platform/CodePage.h"

#include <QtCore/QDate>
#include <tuple>

namespace {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t DLE = 0x10;
constexpr uint8_t NAK = 0x15;
// Counts every byte received while waiting for a block, including those before its header, so
// endless noise ends in failure.
constexpr int LegacyReplyLimit = 512;
constexpr uint32_t LegacyCardOut = 0x02464F03; // STX "FO" ETX
constexpr uint8_t CardRemovedCommand = 0xE7;
constexpr int ExtendedRemovedBytes = 10; // E7, length, 6 data bytes, CRC; STX and ETX not stored
constexpr int Card5MaxPunches = 36;
constexpr int Card5TimedPunches = 30;
constexpr int Card6MaxPunches = 192;
constexpr int Card6MaxSteps = 7;
constexpr int TCardRecords = 25;

// Card byte positions (hexadecimal, as the card memory is described).
namespace card5 {
constexpr int Number = 0x04;
constexpr int Series = 0x06;
constexpr int Start = 0x13;
constexpr int Finish = 0x15;
constexpr int Pointer = 0x17;
constexpr int Check = 0x19;
constexpr int Punches = 0x20;
} // namespace card5
namespace card6 {
constexpr int Number = 0x0A;
constexpr int PunchCount = 0x12;
constexpr int Finish = 0x14;
constexpr int Start = 0x18;
constexpr int Check = 0x1C;
constexpr int LastName = 0x30;
constexpr int FirstName = 0x44;
constexpr int Club = 0x5C;
} // namespace card6
namespace card8 {
constexpr int Check = 0x08;
constexpr int Start = 0x0C;
constexpr int Finish = 0x10;
constexpr int PunchCount = 0x16;
constexpr int Number = 0x18;
constexpr int PersonalText = 0x20;
constexpr int Ring = 0x38; // first punch of a card 9, first dated record of a type-91 card
} // namespace card8
constexpr int BlockSize = 128;

// The card-8 family's layouts by card-number range.
enum class Card8Layout {
    Unknown, // no punch positions known: no punches
    Card9, // 1,000,000-1,999,999
    Card8, // 2,000,000-2,999,999
    PCard, // 4,000,000-4,999,999
    TCard, // 6,000,000-6,999,999: the dated ring
    Card10, // 7,000,001-7,999,999, 8,000,001-8,999,999, 9,000,001-9,999,999
};

Card8Layout card8Layout(int32_t cardNo)
{
    switch (CardTypeByNumber(cardNo)) {
    case 9:
        return Card8Layout::Card9;
    case 8:
        return Card8Layout::Card8;
    case 81:
        return Card8Layout::PCard;
    case 91:
        return Card8Layout::TCard;
    default:
        break;
    }
    // The bounds are exclusive: 7,000,000 has no known layout, while 7,000,001 is a Card10.
    for (int32_t millions = 7; millions <= 9; ++millions) {
        const int32_t base = millions * 1000000;
        if (cardNo > base && cardNo < base + 1000000) return Card8Layout::Card10;
    }
    return Card8Layout::Unknown;
}

// Caps the count byte at the number of punches the layout has room for, so a damaged byte cannot
// lead the decoder past the punch area.
int card8MaxPunches(Card8Layout layout, int countByte)
{
    switch (layout) {
    case Card8Layout::Card9:
        return qMin(countByte, 50);
    case Card8Layout::Card8:
        return qMin(countByte, 30);
    case Card8Layout::PCard:
        return qMin(countByte, 20);
    case Card8Layout::TCard:
        // The byte is halved to give a record number of the ring: 12 and 13 both give record 6,
        // while 0 and 1 give none.
        return qMin(countByte / 2, TCardRecords);
    case Card8Layout::Card10:
        return qMin(countByte, 128);
    case Card8Layout::Unknown:
        break;
    }
    return 0;
}

// Where punch p's four-byte record lies on a card of the family; false when it has no place.
bool card8PunchAt(Card8Layout layout, int p, int &slot, int &n)
{
    switch (layout) {
    case Card8Layout::Card9:
        // The first 18 punches fill the rest of block 0: punch 18 lies at 56 + 68 = 124, the last
        // four bytes. Punch 19 starts the next block at 0.
        if (p <= 18) {
            slot = 1;
            n = card8::Ring + 4 * (p - 1);
        } else {
            slot = 2;
            n = 4 * (p - 19);
        }
        return true;
    case Card8Layout::Card8:
        slot = 2;
        n = 0x08 + 4 * (p - 1);
        return true;
    case Card8Layout::PCard:
        slot = 2;
        n = 0x30 + 4 * (p - 1);
        return true;
    case Card8Layout::Card10:
        // Thirty-two punches fit in a block, and they start at slot 5. Punch 32 is at slot 5, byte
        // 124, and punch 33 at slot 6, byte 0.
        slot = 4 + (p - 1) / 32 + 1;
        n = 4 * ((p - 1) % 32);
        return true;
    case Card8Layout::TCard:
    case Card8Layout::Unknown:
        break;
    }
    return false;
}

TMinSec secondsToMinSec(int32_t s)
{
    // Gives minutes with the seconds as hundredths, not a decimal fraction of a minute: 754
    // seconds become 12.34.
    return double(s / 60) + double(s % 60) / 100.0;
}

uint16_t wordAt(const TCardData &data, int slot, int n)
{
    return BytesToWord(data.CardByte(slot, n), data.CardByte(slot, n + 1));
}

// The four-byte record (time-data, code, time high, time low) at n: its decoded seconds.
int32_t recordSeconds(const TCardData &data, int slot, int n)
{
    return DecodeSITime(
        data.CardByte(slot, n), data.CardByte(slot, n + 2), data.CardByte(slot, n + 3));
}

// A blank-padded text field, trimmed of blanks and control bytes at both ends.
QString cardText(const TCardData &data, int n, int size, int capacity)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(data.CardByte(1, n + i));
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    // The cast to an unsigned byte matters: where char is signed, accented letters would be
    // negative and be trimmed off as control bytes.
    while (begin < end && uint8_t(bytes.at(begin)) <= ' ')
        ++begin;
    while (end > begin && uint8_t(bytes.at(end - 1)) <= ' ')
        --end;
    return FromAnsi(bytes.mid(begin, end - begin)).left(capacity);
}

// First name, ";", last name, ";" and further fields, within block 0 and before the punch
// records that a card 9 or a type-91 card keeps there (a code 59 is a ";"). With fewer than two
// ";" the names stay empty.
void card8Names(const TCardData &data, Card8Layout layout, TECardRecord &card)
{
    const int end
        = layout == Card8Layout::Card9 || layout == Card8Layout::TCard ? card8::Ring : BlockSize;
    QByteArray text;
    for (int n = card8::PersonalText; n < end; ++n)
        text += char(data.CardByte(1, n));
    const qsizetype first = text.indexOf(';');
    const qsizetype second = first < 0 ? -1 : text.indexOf(';', first + 1);
    // In "AB;CD;" the separators are at 2 and 5, so the first name is "AB" and the last name is
    // the two characters from position 3.
    if (second < 0) return;
    card.FirstName = FromAnsi(text.left(first)).left(20);
    card.LastName = FromAnsi(text.mid(first + 1, second - first - 1)).left(20);
}

QString diagnosticLine(int p, int code, TMinSec time, int32_t s)
{
    return PadLeft(QString::number(p), 6) + QStringLiteral("   ") + QString::number(code)
        + QStringLiteral("  ") + RealToStrF(7, 2, time) + QLatin1Char(' ') + QString::number(s)
        + QLatin1Char(' ') + RealToStrF(7, 2, s / 100.0) + QLatin1Char(' ')
        + RealToStrF(7, 2, s / 60.0);
}

struct DatedRecord
{
    int code = 0;
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    // Together with code 0 this marks an empty record, which the date filter skips or stops at.
    int32_t seconds = SINoTime24;

    // Compares by year, month, day and then seconds, which is order of time. The code is left out,
    // so two punches in the same second count as equal.
    auto key() const { return std::tie(year, month, day, seconds); }
};

} // namespace

// ---- TCardData

void TCardData::Clear()
{
    for (auto &slot : Bytes)
        slot.fill(0);
}

uint8_t TCardData::At(int k, int slot) const
{
    // Positions outside the store read as 0, so the decoding functions need no range checks of
    // their own.
    if (slot < 1 || slot > CardDataSlots || k < 1 || k > CardDataRows) return 0;
    return Bytes[slot - 1][k - 1];
}

// Bytes after the end of a short reply keep what was there before. Call Clear before a new card,
// or data from the last one can remain.
void TCardData::StoreBlock(int slot, const QByteArray &stored)
{
    if (slot < 1 || slot > CardDataSlots) return;
    const int count = int(qMin<qsizetype>(stored.size(), CardDataRows));
    for (int k = 0; k < count; ++k)
        Bytes[slot - 1][k] = uint8_t(stored.at(k));
}

uint8_t TCardData::CardByte(int slot, int n) const
{
    // Turns a zero-based card address into a one-based position behind the frame's header. With a
    // DataOffset of 5, card byte 0 is read from position 6.
    return At(DataOffset + n + 1, slot);
}

TCardDecodeContext CurrentCardDecodeContext()
{
    TCardDecodeContext context;
    CurrentZeroTime(context.ZeroHours, context.ZeroMinutes);
    // With no valid stage selected the date fields keep their defaults, and StageDates is not
    // indexed.
    if (CurrentStage >= 1 && CurrentStage <= MaxStages) {
        const TDateRec &date = EventSettingsBuf.StageDates[CurrentStage];
        context.StageYear = date.Year;
        context.StageMonth = date.Month;
        context.StageDay = date.Day;
    }
    context.CurrentYear = QDate::currentDate().year();
    return context;
}

// ---- Reading

int32_t FrameDataOffset(TStationProtocol protocol, int32_t cardFamily)
{
    // The offset is the number of header bytes the receiver stores before the card's data. It has
    // to match both protocol and family, since every card address is counted from it; unknown
    // combinations give 0.
    if (protocol == spLegacy) {
        if (cardFamily == 5) return 1;
        if (cardFamily == 6) return 2;
    } else if (protocol == spExtended) {
        if (cardFamily == 5) return 4;
        if (cardFamily == 6 || cardFamily == 8) return 5;
    }
    return 0;
}

// An empty result means that there is no command for this family. Family 5 is read in one go, so
// `block` is ignored for it.
QByteArray ReadBlockCommand(TStationProtocol protocol, int32_t cardFamily, int block)
{
    QByteArray command;
    if (protocol == spExtended) {
        QByteArray body;
        if (cardFamily == 5) {
            // The second byte of the body is the number of parameter bytes: 00 here, and 01 for
            // the other families, where the block number follows.
            body = QByteArray::fromHex("B100");
        } else if (cardFamily == 6 || cardFamily == 8) {
            body = QByteArray::fromHex(cardFamily == 6 ? "E101" : "EF01");
            body += char(block);
        } else {
            return command;
        }
        command += char(STX);
        command += body;
        // The CRC covers the body alone, without STX and ETX, and is sent high byte first.
        command += WordToBytesBE(SICrc(body, 1, int(body.size())));
        command += char(ETX);
    } else if (cardFamily == 5) {
        command = QByteArray::fromHex("FF020231") + char(ETX);
    } else if (cardFamily == 6) {
        command = QByteArray::fromHex("FF02026110") + char(block) + char(ETX);
    }
    return command;
}

int32_t Card6BlockForStep(int step)
{
    // Step 1 is the block with the card's own data. The punches start in slots 7 and 8 and go on
    // in 3 to 6, so a card with up to 64 punches needs three steps at most. DecodeCardData uses
    // the same table to find them again.
    static constexpr int32_t slots[] = {1, 7, 8, 3, 4, 5, 6};
    if (step < 1 || step > Card6MaxSteps) return 0;
    return slots[step - 1];
}

int32_t Card6StepCount(int punchCount)
{
    if (punchCount <= 0) return 1;
    // One step for the card data and one for each 32 punches begun: 32 punches take 2 steps, 33
    // take 3 and 192 take all 7.
    return qMin((punchCount - 1) / 32 + 2, Card6MaxSteps);
}

int32_t Card8BlockForStep(int32_t cardNo, int step)
{
    if (card8Layout(cardNo) == Card8Layout::Card10) {
        if (step == 1) return 1;
        // Leads to the same slots as card8PunchAt, 5 to 8; the two have to be changed together.
        if (step >= 2 && step <= 5) return step + 3; // blocks 4..7
        return 0;
    }
    return step == 1 || step == 2 ? step : 0;
}

int32_t Card8StepCount(int32_t cardNo, int punchCountByte)
{
    switch (card8Layout(cardNo)) {
    case Card8Layout::Card10: {
        const int count = qBound(0, punchCountByte, 128);
        // Without punches the first block is enough. A count of 32 gives 2 steps and 33 gives 3.
        return count == 0 ? 1 : (count - 1) / 32 + 2;
    }
    case Card8Layout::Card9:
        // Up to 18 punches lie in block 0, so the second block is not needed for them.
        return punchCountByte <= 18 ? 1 : 2;
    default:
        // The remaining layouts keep punches in the second block, so it is read whatever the count
        // says.
        return 2;
    }
}

TLegacyBlockReceiver::TLegacyBlockReceiver(int32_t cardFamily)
    : m_header(cardFamily == 5 ? 0x31 : 0x61)
{
}

TLegacyBlockReceiver::TState TLegacyBlockReceiver::Feed(const QByteArray &reply)
{
    // A reply may arrive in pieces: the state carries over from call to call, while m_used counts
    // the bytes taken from this piece. Bytes after the end of the block are left to the caller.
    m_used = 0;
    for (const char c : reply) {
        if (m_state != Receiving) break;
        ++m_used;
        const uint8_t b = uint8_t(c);
        if (++m_count > LegacyReplyLimit) {
            m_state = Failed;
            break;
        }
        // Until STX and the header byte arrive, nothing is stored. The last four bytes are kept in
        // a sliding window meanwhile, so the card-removed message is recognised wherever it starts
        // and even when split between two calls.
        if (!m_inData) {
            m_inData = m_previous == STX && b == m_header;
            m_previous = b;
            m_lastFour = m_lastFour << 8 | b;
            if (m_lastFour == LegacyCardOut) m_state = CardRemoved;
            continue;
        }
        bool store = false;
        // The byte after a DLE is data whatever its value. This lets a stored 03 through without
        // ending the block.
        if (m_afterDle) {
            m_afterDle = false;
            store = true;
        } else if (b == DLE) {
            m_afterDle = true;
        } else if (b == ETX) {
            // The length is taken before the ETX is appended, so it does not count that byte,
            // although m_stored contains it.
            m_length = int(m_stored.size());
            store = true;
            m_state = Received;
        } else if (b == NAK) {
            m_state = Failed;
        } else if (b > 0x1F) {
            // Control bytes that are neither escaped nor handled above are dropped.
            store = true;
        }
        if (!store) continue;
        // More than a block's reply can hold is no block.
        if (m_stored.size() >= CardDataRows) {
            m_state = Failed;
            break;
        }
        m_stored += char(b);
    }
    return m_state;
}

bool LegacyBlockChecksumOK(const QByteArray &stored, int length, int32_t cardFamily)
{
    // An empty or overlong length fails here, before it is used to index the stored bytes.
    if (length < 1 || length > stored.size()) return false;
    unsigned sum = 0;
    const int last = cardFamily == 5 ? length : length - 1;
    for (int i = 1; i <= last; ++i)
        if (cardFamily != 5 || i != 130) sum += uint8_t(stored.at(i - 1));
    return uint8_t(sum) == uint8_t(stored.at(length - 1));
}

// This protocol has no escape bytes, so the end of a block is found by counting to BlockBytes and
// an ETX value inside the data means nothing. The closing ETX may come in a later call, which is
// why a received block still accepts that one byte.
TExtendedBlockReceiver::TState TExtendedBlockReceiver::Feed(const QByteArray &reply)
{
    m_used = 0;
    for (const char c : reply) {
        if (m_state == CardRemoved || m_etx) break;
        if (m_state == Received) {
            // Only the ETX of the reply is taken after it; anything else is the next frame's.
            if (uint8_t(c) != ETX) break;
            m_etx = true;
            ++m_used;
            break;
        }
        ++m_used;
        // An STX is dropped only before the first stored byte; later the same value is data.
        if (m_stored.isEmpty() && uint8_t(c) == STX) continue;
        m_stored += c;
        if (m_stored.size() >= BlockBytes) m_state = Received;
        // E7, length 6, station code, card number and CRC: the card has been taken out.
        if (m_stored.size() == ExtendedRemovedBytes && uint8_t(m_stored.at(0)) == CardRemovedCommand
            && m_stored.at(1) == 6 && SICrc(m_stored, 1, 8) == GetWordBE(m_stored, 9)) {
            m_state = CardRemoved;
            if (m_used < reply.size() && uint8_t(reply.at(m_used)) == ETX) ++m_used;
        }
    }
    return m_state;
}

bool ExtendedBlockCrcOK(const QByteArray &stored, int32_t cardFamily)
{
    // Four header bytes and 128 of data for family 5, or five and 128 for the others, which carry
    // a block number too. The CRC follows directly, so at least 134 or 135 bytes are needed.
    const int covered = cardFamily == 5 ? 132 : 133;
    if (stored.size() < covered + 2) return false;
    return SICrc(stored, 1, covered) == GetWordBE(stored, covered + 1);
}

// ---- Decoding

TCardClock SecondsToCardClock(int32_t seconds)
{
    const uint32_t hours = uint32_t(seconds / 3600) & 0xFF;
    const uint32_t minutes = uint32_t((seconds % 3600) / 60);
    const uint32_t secs = uint32_t(seconds % 60);
    // Hours are in the lowest byte, then minutes, then seconds: 37230 seconds is 10:20:30 and
    // becomes 0x1E140A. Packed values therefore do not sort by time.
    return hours | minutes << 8 | secs << 16;
}

int32_t DecodeCardNumber(const TCardData &data, int32_t cardFamily)
{
    switch (cardFamily) {
    case 5:
        return Card5Number(data.CardByte(1, card5::Series), data.CardByte(1, card5::Number),
            data.CardByte(1, card5::Number + 1));
    case 6:
    // Families 6 and 8 store the number in the same four-byte form at different places. An unknown
    // family gives 0.
    case 8: {
        const int n = cardFamily == 6 ? card6::Number : card8::Number;
        return BytesToInt24(data.CardByte(1, n), data.CardByte(1, n + 1), data.CardByte(1, n + 2),
            data.CardByte(1, n + 3));
    }
    default:
        return 0;
    }
}

void DecodeCard5Time(const TCardData &data, int position, TMinSec &time, TCardClock &clock,
    const TCardDecodeContext &context)
{
    const uint16_t s = wordAt(data, 1, position);
    // With no time on the card both outputs are left untouched, so they must already hold their
    // "none" values; DecodeCardData clears the record first. DecodeCard6Time works the same way.
    if (s == SINoTime16) return;
    // `time` counts from the event's zero time, while `clock` keeps the time of day as the card
    // has it.
    time = CardTimeSinceZero12h(context.ZeroHours, context.ZeroMinutes, secondsToMinSec(s));
    clock = SecondsToCardClock(s);
}

void DecodeCard6Time(const TCardData &data, int position, int slot, TMinSec &time,
    TCardClock &clock, const TCardDecodeContext &context)
{
    const int32_t s = recordSeconds(data, slot, position);
    if (s == SINoTime24) return;
    time = CardTimeSinceZero24h(context.ZeroHours, context.ZeroMinutes, secondsToMinSec(s));
    clock = SecondsToCardClock(s);
}

// `card` must come in with its CardNo set, since the layout of a family 8 card is chosen from it.
// The other fields are rebuilt, so what an earlier readout left in the names does not survive.
void DecodeCardData(const TCardData &data, int32_t cardFamily, TECardRecord &card,
    const TCardDecodeContext &context, QStringList *diagnostics)
{
    ClearECardRecord(card);
    card.LastName.clear();
    card.FirstName.clear();
    card.Club.clear();
    const Card8Layout layout = cardFamily == 8 ? card8Layout(card.CardNo) : Card8Layout::Unknown;

    int count = 0;
    if (cardFamily == 5)
        count = qBound(0, data.CardByte(1, card5::Pointer) - 1, Card5MaxPunches);
    else if (cardFamily == 6)
        count = qMin(int(data.CardByte(1, card6::PunchCount)), Card6MaxPunches);
    else if (cardFamily == 8)
        count = card8MaxPunches(layout, data.CardByte(1, card8::PunchCount));
    card.PunchCount = count;

    for (int p = 1; p <= count; ++p) {
        TECardPunch &punch = card.Punches[p - 1];
        TCardClock &clock = card.PunchClocks[p - 1];
        int32_t s = 0;
        int slot = 0;
        int n = 0;
        if (cardFamily == 5) {
            if (p <= Card5TimedPunches) {
                // Each row of 16 bytes holds five punches of three bytes after its first byte.
                // Punch 1 is at 0x21, punch 5 at 0x2D, punch 6 at 0x31 and punch 30 at 0x7D,
                // ending with the block.
                const int at = card5::Punches + 1 + 16 * ((p - 1) / 5) + 3 * ((p - 1) % 5);
                punch.Code = data.CardByte(1, at);
                if (punch.Code > 0) {
                    s = wordAt(data, 1, at + 1);
                    if (diagnostics)
                        diagnostics->append(QString::number(s) + QLatin1Char(' ')
                            + QString::number(data.CardByte(1, at + 1)) + QLatin1Char(' ')
                            + QString::number(data.CardByte(1, at + 2))
                            + QStringLiteral(" sekundy"));
                    // EE EE is the card's own "no time", never a time of day of a 12-hour card.
                    if (s != SINoTime16) {
                        punch.Time = CardTimeSinceZero12h(
                            context.ZeroHours, context.ZeroMinutes, secondsToMinSec(s));
                        clock = SecondsToCardClock(s);
                    }
                }
            } else {
                // Punches 31 to 36 have a code and no time. They use the first byte of each row,
                // which the timed punches leave free: 0x20 for 31, up to 0x70 for 36.
                punch.Code = data.CardByte(1, card5::Punches + 16 * (p - 31));
            }
        } else if (cardFamily == 6 || card8PunchAt(layout, p, slot, n)) {
            if (cardFamily == 6) {
                // Punches begin with the second step of the reading order: punch 1 is in slot 7,
                // punch 33 in slot 8 and punch 65 in slot 3.
                slot = Card6BlockForStep(2 + (p - 1) / 32);
                n = 4 * ((p - 1) % 32);
            }
            punch.Code = PunchCodeFromBytes(data.CardByte(slot, n), data.CardByte(slot, n + 1));
            s = recordSeconds(data, slot, n);
            if (s != SINoTime24) {
                punch.Time = CardTimeSinceZero24h(
                    context.ZeroHours, context.ZeroMinutes, secondsToMinSec(s));
                clock = SecondsToCardClock(s);
            }
        }
        if (diagnostics) diagnostics->append(diagnosticLine(p, punch.Code, punch.Time, s));
    }
    // The loop above finds no positions for this layout and leaves the punches empty. They are
    // filled in here, where `count` is not a number of punches but the ring position of the newest
    // record.
    if (layout == Card8Layout::TCard) FilterTCardPunchesByDate(data, count, card, context);

    if (cardFamily == 5) {
        card.ClockMode = 12;
        DecodeCard5Time(data, card5::Check, card.CheckEntry.Time, card.CheckClock, context);
        DecodeCard5Time(data, card5::Start, card.StartEntry.Time, card.StartClock, context);
        DecodeCard5Time(data, card5::Finish, card.FinishEntry.Time, card.FinishClock, context);
    } else if (cardFamily == 6 || cardFamily == 8) {
        card.ClockMode = 24;
        const bool six = cardFamily == 6;
        // Check, start and finish have the same four-byte form in families 6 and 8, so one
        // function serves both with different positions in slot 1.
        DecodeCard6Time(data, six ? card6::Check : card8::Check, 1, card.CheckEntry.Time,
            card.CheckClock, context);
        DecodeCard6Time(data, six ? card6::Start : card8::Start, 1, card.StartEntry.Time,
            card.StartClock, context);
        DecodeCard6Time(data, six ? card6::Finish : card8::Finish, 1, card.FinishEntry.Time,
            card.FinishClock, context);
    }

    if (cardFamily == 6) {
        card.LastName = cardText(data, card6::LastName, 20, 20);
        card.FirstName = cardText(data, card6::FirstName, 20, 20);
        card.Club = cardText(data, card6::Club, 36, 36);
    } else if (cardFamily == 8) {
        card8Names(data, layout, card);
    }
}

// The ring holds 25 dated records and may still contain punches from earlier events. The oldest
// record is found first, then the ring is followed in order of time to the first punch after the
// stage's zero time, and the records from there to the newest are kept.
void FilterTCardPunchesByDate(
    const TCardData &data, int newest, TECardRecord &card, const TCardDecodeContext &context)
{
    // Emptied before the checks, so each early return below leaves a card without punches.
    card.PunchCount = 0;
    card.Punches.fill(TECardPunch());
    card.PunchClocks.fill(NoCardClock);
    // A count byte of 0 or 1 names no newest record: the card holds no punches.
    if (newest < 1) return;
    newest = qMin(newest, TCardRecords);

    // The card's year is counted from the start of a 16-year period, which is chosen by the
    // current year. In 2025 the period starts at 2016, so a stored 9 means 2025.
    const int era = context.CurrentYear >= 2032 ? 2032 : context.CurrentYear >= 2016 ? 2016 : 2000;
    DatedRecord records[TCardRecords + 1];
    for (int k = 1; k <= TCardRecords; ++k) {
        // Nine records of eight bytes fit behind the ring's start in block 0, the ninth at 120.
        // Records 10 to 25 fill the next block from 0 to 127.
        const int slot = k <= 9 ? 1 : 2;
        const int n = k <= 9 ? card8::Ring + 8 * (k - 1) : 8 * (k - 10);
        DatedRecord &r = records[k];
        r.seconds = DecodeSIDatedTime(data.CardByte(slot, n + 3), data.CardByte(slot, n + 4),
            data.CardByte(slot, n + 5), data.CardByte(slot, n + 6), r.year, r.month, r.day);
        if (r.seconds == SINoTime24) {
            // Decoding may have filled in the date already, so the whole record is reset to make
            // it count as empty.
            r = DatedRecord();
        } else {
            r.code = data.CardByte(slot, n);
            r.year = uint16_t(r.year + era);
        }
    }

    int oldest = 0;
    for (int k = 1; k <= TCardRecords; ++k)
        if (records[k].code != 0 && (oldest == 0 || records[k].key() < records[oldest].key()))
            oldest = k;
    if (oldest == 0) return;

    // The code 1 is a filler, as key() does not look at it. What matters is the stage's date with
    // the zero time in seconds.
    const DatedRecord start {1, uint16_t(context.StageYear), uint16_t(context.StageMonth),
        uint16_t(context.StageDay), context.ZeroHours * 3600 + context.ZeroMinutes * 60};
    int first = 0;
    // Starts at the oldest record and wraps from 25 to 1, for at most one full round. Reaching an
    // empty record ends the search.
    for (int i = 0, k = oldest; i < TCardRecords; ++i, k = k % TCardRecords + 1) {
        if (records[k].code == 0) break;
        // The punch has to be later than the zero time; one in that very second is not taken as
        // the first.
        if (records[k].key() > start.key()) {
            first = k;
            break;
        }
    }
    if (first == 0) return;

    // Counts from first to newest inclusive, across the end of the ring if need be: 3 to 7 gives
    // 5, and 24 to 2 gives 2 - 24 + 26 = 4, the records 24, 25, 1 and 2.
    const int kept = first <= newest ? newest - first + 1 : newest - first + TCardRecords + 1;
    for (int j = 0; j < kept; ++j) {
        const DatedRecord &r = records[(first - 1 + j) % TCardRecords + 1];
        // A record without a time keeps its place as an empty punch, so the later ones do not move
        // up and the count stays at `kept`.
        if (r.seconds == SINoTime24) continue;
        card.Punches[j].Code = r.code;
        card.Punches[j].Time = CardTimeSinceZero24h(
            context.ZeroHours, context.ZeroMinutes, secondsToMinSec(r.seconds));
        card.PunchClocks[j] = SecondsToCardClock(r.seconds);
    }
    card.PunchCount = kept;
}
