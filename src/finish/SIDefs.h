#pragma once
// Definitions shared by everything that touches SPORTident data: the station CRC, big-endian
// byte routines for station frames, card numbers and card families, decoding of the raw time
// bytes of stations and cards, and the packed card clock with its fixed-width text form.
//
// Byte texts hold one station byte per character. Positions outside a byte text read as 0, so
// a short or damaged frame from a port gives a wrong value (and a failing CRC), never a read
// beyond the buffer.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

// Time of day as read from a card: byte 0 hours, byte 1 minutes, byte 2 seconds, byte 3 zero.
// Seconds 99 mean "no time".
using TCardClock = uint32_t;
inline constexpr TCardClock NoCardClock = 0x00630000;

// Card family derived from the card number alone: 5, 6, 9, 8, 81, 91, 61, or 0 for none.
using TSICardType = int32_t;

// Raw "no time" of three station time bytes 0xEE (and, for card 5, of the word 0xEEEE).
inline constexpr int32_t SINoTime24 = 0xEEEEEE;
inline constexpr uint16_t SINoTime16 = 0xEEEE;

// When on, the afternoon bit of a station time adds 12 hours; when off, station times stay on a
// 12-hour clock. On by default; the settings set it at start-up.
extern bool Use24HourTimes;
// Back to the state of program start.
void ResetSIDefs();

// CRC of `count` bytes of `data` from the 1-based position `start` (polynomial 0x8005).
uint16_t SICrc(const QByteArray &data, int start, int count);

// Bytes p and p+1 (1-based) as a word, high byte first.
uint16_t GetWordBE(const QByteArray &data, int p);
// Bytes n, n+1, n+2 (0-based) as a 24-bit value, high byte first.
int32_t Get24BitBE(const QByteArray &data, int n);
// Two bytes: high, low.
QByteArray WordToBytesBE(uint16_t value);
// b2 b1 b0 as a 24-bit value; b3 is not used.
int32_t BytesToInt24(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0);
uint16_t BytesToWord(uint8_t high, uint8_t low);

int32_t Card5Number(uint8_t series, uint8_t high, uint8_t low);
// 10-bit control code: bits 6 and 7 of the time-data byte are its bits 8 and 9.
int32_t PunchCodeFromBytes(uint8_t timeData, uint8_t code);
TSICardType CardTypeByNumber(int32_t cardNo);

// Seconds of the day, or SINoTime24.
int32_t DecodeSITime(uint8_t timeData, uint8_t timeHigh, uint8_t timeLow);
// Seconds of the day with the record's date (year 0..15), or SINoTime24 with the date untouched.
int32_t DecodeSIDatedTime(
    uint8_t d1, uint8_t d2, uint8_t t1, uint8_t t2, uint16_t &year, uint16_t &month, uint16_t &day);

// "hh:mm:ss", or "No_Time " when the clock holds no valid time; always 8 characters.
QString CardClockToStr(TCardClock clock);

// Cards numbered from 1,000,000 need stations of firmware 5: the user is told so once through
// the notice that can be silenced. Always true: the card is accepted.
bool WarnCardNeedsNewFirmware(uint32_t cardNo);
