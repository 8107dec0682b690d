#pragma once
// Reading an e-card's memory from a station and decoding it, as pure functions on byte buffers:
// the read commands, the receipt of one block's reply (legacy replies with DLE stuffing and a
// checksum, extended replies with a CRC), the blocks as stored, and their decoding into a
// TECardRecord. The station reader moves the bytes between these and its port.
//
// A block reply is stored byte by byte from position 1 (TCardData); DataOffset says how many
// stored bytes of the reply header precede card byte 0, so card byte n of a block is stored at
// DataOffset + n + 1. Every read from the store is bounded: positions outside it read as 0, so
// a damaged reply or a card that claims more punches than it holds gives wrong values, never a
// read beyond the buffer.
//
// Card layouts by family: card 5 (one block, 12-hour times), card 6 (up to seven blocks), and
// the card-8 family, whose punch positions depend on the card-number range. Cards numbered
// 7,000,001 to 9,999,999 keep up to 128 punches in blocks 4 to 7; other card-8 numbers of no
// known layout yield no punches. Type-91 cards keep dated punches in a ring of 25 records, of
// which only those after the stage start are taken.

#include "finish/ECardRecord.h"
#include "finish/StationFrames.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

inline constexpr int CardDataRows = 256;
inline constexpr int CardDataSlots = 8; // block slot = card block number + 1
inline constexpr char SIAcknowledge = 0x06;

// The card blocks as received. Bytes[slot - 1][k - 1] is the k-th byte stored for a slot.
struct TCardData
{
    std::array<std::array<uint8_t, CardDataRows>, CardDataSlots> Bytes {};
    int32_t DataOffset = 0;

    // Every byte 0; the offset stays.
    void Clear();
    // Stored byte k (1-based) of a slot; 0 outside.
    uint8_t At(int k, int slot) const;
    // Stores a block's reply bytes from position 1 (at most CardDataRows of them).
    void StoreBlock(int slot, const QByteArray &stored);
    // Card byte n (0-based within the block) of the block in `slot`.
    uint8_t CardByte(int slot, int n) const;
};

// What the decoding takes from the open event and the calendar.
struct TCardDecodeContext
{
    int ZeroHours = 0;
    int ZeroMinutes = 0;
    int StageYear = 0; // the current stage's date
    int StageMonth = 0;
    int StageDay = 0;
    int CurrentYear = 0; // today's year: which 16-year era the dated records lie in
};
// Zero time and date of the current stage, and today's year.
TCardDecodeContext CurrentCardDecodeContext();

// ---- Reading

// How many stored reply bytes precede card byte 0: 1 or 2 for legacy replies of card 5 or 6,
// 4 or 5 for extended replies of card 5 or cards 6 and 8; 0 for anything else.
int32_t FrameDataOffset(TStationProtocol protocol, int32_t cardFamily);

// The command that asks the station for one block: extended commands for spExtended, legacy ones
// otherwise; empty for a family that has none.
QByteArray ReadBlockCommand(TStationProtocol protocol, int32_t cardFamily, int block);

// Card 6 is read in steps: block slots 1, 7, 8, 3, 4, 5, 6 (blocks 0, 6, 7, 2, 3, 4, 5); 0 for
// any other step.
int32_t Card6BlockForStep(int step);
// The steps a card 6 needs for its punch count (1 to 7).
int32_t Card6StepCount(int punchCount);
// The card-8 family: the block slot of a step and the steps needed, from the card number and
// the punch count byte. Cards of 7,000,001 to 9,999,999 read block 0, then blocks 4 onwards as
// far as their punches reach; a card 9 with up to 18 punches reads block 0 only; every other
// card reads blocks 0 and 1.
int32_t Card8BlockForStep(int32_t cardNo, int step);
int32_t Card8StepCount(int32_t cardNo, int punchCountByte);

// The bytes of one legacy block reply as the reader stores them. The data begins after the
// header STX 31 (card 5) or STX 61 (card 6); inside it a DLE makes the next byte data whatever it
// is, bytes above 1F are data, ETX is stored and ends the block, NAK refuses it, and other
// control bytes are dropped. More than 512 bytes for one block, or more data than a block
// holds, fail it. A card-removed frame ("FO") before the header ends the block at once: the card
// has gone and no reply will come.
//
// Feed takes bytes only until the block has ended; Used says how many of the last Feed it took,
// so what the station sent after the reply stays for whoever reads next.
class TLegacyBlockReceiver
{
public:
    enum TState { Receiving, Received, Failed, CardRemoved };

    explicit TLegacyBlockReceiver(int32_t cardFamily);
    TState Feed(const QByteArray &reply);
    TState State() const { return m_state; }
    // The block has ended, one way or the other: nothing more to wait for.
    bool Whole() const { return m_state != Receiving; }
    qsizetype Used() const { return m_used; }
    // The stored bytes, the ETX included.
    const QByteArray &Stored() const { return m_stored; }
    // The number of bytes stored before the ETX.
    int Length() const { return m_length; }

private:
    uint8_t m_header;
    TState m_state = Receiving;
    QByteArray m_stored;
    int m_length = 0;
    int m_count = 0;
    bool m_inData = false;
    bool m_afterDle = false;
    uint8_t m_previous = 0;
    // The last four bytes before the header, to see a card-removed frame.
    uint32_t m_lastFour = 0;
    qsizetype m_used = 0;
};
// The checksum of a legacy block: card 5 sums the stored bytes 1..length leaving out byte 130,
// card 6 the bytes 1..length - 1; the low byte must equal stored byte `length`.
bool LegacyBlockChecksumOK(const QByteArray &stored, int length, int32_t cardFamily);

// The bytes of one extended block reply: STX bytes before the first stored byte are left out;
// the block is complete with 135 stored bytes, and whole once the ETX after them has come too
// (it is taken, not stored). A card-removed frame (E7 with its CRC) in place of the reply ends
// the block at once. Feed and Used as for the legacy reply.
class TExtendedBlockReceiver
{
public:
    enum TState { Receiving, Received, CardRemoved };
    static constexpr int BlockBytes = 135;

    TState Feed(const QByteArray &reply);
    TState State() const { return m_state; }
    bool Whole() const { return m_state == CardRemoved || (m_state == Received && m_etx); }
    qsizetype Used() const { return m_used; }
    const QByteArray &Stored() const { return m_stored; }

private:
    TState m_state = Receiving;
    QByteArray m_stored;
    bool m_etx = false;
    qsizetype m_used = 0;
};
// The CRC of an extended block: over the stored bytes 1..132 for card 5 (1..133 for the other
// families), compared with the word that follows.
bool ExtendedBlockCrcOK(const QByteArray &stored, int32_t cardFamily);

// ---- Decoding

TCardClock SecondsToCardClock(int32_t seconds);

// The card number from block 0, by family; 0 for an unknown family.
int32_t DecodeCardNumber(const TCardData &data, int32_t cardFamily);

// Fills the record from the blocks: punch count, punches with their times and clocks, check,
// start and finish, and the owner's names. The card number must already be in the record.
// With `diagnostics` given, it receives the lines of the card's diagnostic text.
void DecodeCardData(const TCardData &data, int32_t cardFamily, TECardRecord &card,
    const TCardDecodeContext &context, QStringList *diagnostics = nullptr);

// The card-5 time word at `position` of block 0; EE EE leaves time and clock as they are.
void DecodeCard5Time(const TCardData &data, int position, TMinSec &time, TCardClock &clock,
    const TCardDecodeContext &context);
// The four-byte record at `position` of the block in `slot`; EE EE EE leaves them as they are.
void DecodeCard6Time(const TCardData &data, int position, int slot, TMinSec &time,
    TCardClock &clock, const TCardDecodeContext &context);

// The punches of a type-91 card: the records from the first one after the stage start to the
// newest record (1..25), cyclically. No punches when the newest record number is below 1 or no
// record lies after the stage start.
void FilterTCardPunchesByDate(
    const TCardData &data, int newest, TECardRecord &card, const TCardDecodeContext &context);
