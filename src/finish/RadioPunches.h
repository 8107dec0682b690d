#pragma once
// Punches that reach the finish area before the runner: records of radio-linked stations on a
// serial port, or lines a radio system appends to a text file. Each becomes the split time of
// the run that uses the card, stored and relayed to the live results.
//
// A split keeps the running time at the control in AbsTime, as the card readout stores it, and
// the leg time in SplitTime when the previous control's split is known.

#include "data/Times.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

// SIRadioVersion (0 automatic, 1, 2, 3) as a firmware number (0 unknown yet, 2, 4, 5).
int RadioFirmwareOfSetting(int setting);
QString RadioFirmwareText(int firmware);

// A complete record, or an overflowing buffer that was dropped.
struct TRadioFrame
{
    bool Overflow = false;
    QByteArray Bytes; // STX first, ETX last, unescaped
    int Firmware = 0; // whose layout the record has
};

// Cuts the received bytes into records. In automatic mode every record start outside a record
// decides the firmware by the byte after its STX (D3 firmware 5, else 4), so leading noise or a
// reading begun inside a record never settles it for the rest of the session.
class TRadioFramer
{
public:
    int Setting = 0;
    int Firmware = 0;
    QByteArray Pending;

    QList<TRadioFrame> Feed(const QByteArray &bytes);
    void Clear();

private:
    QByteArray m_buffer;
    bool m_started = false;
    bool m_escape = false;
    // Automatic mode: an STX began a record and the next byte tells its firmware.
    bool m_deciding = false;
};

struct TRadioRecord
{
    bool Valid = false; // sum or CRC right
    bool ErrorRecord = false; // time-high byte F9..FE
    int32_t Card = 0;
    int32_t Code = 0;
    int32_t Seconds = 0; // of the day
};
TRadioRecord DecodeRadioRecord(int firmware, const QByteArray &frame);

// Stores one punch (a race time since the zero time) as the split of the current stage's run
// with the card (card use 0) at the last course position with the code, and relays it. False
// when nothing was stored: no such run, no course, a code not on it, no start time, or a time
// not after the start.
bool StoreRadioPunch(int32_t cardNo, int32_t code, TMinSec time);

// The list line of a record and whether it was stored; the punch goes through StoreRadioPunch
// unless it is bad, an error record, or 500 minutes or more after the zero time. `received`
// goes to the radio log with a bad record.
QString HandleRadioRecord(const TRadioRecord &record, const QByteArray &received = {});

// The radio log "trkn-radio.log" in the settings folder.
void WriteRadioLog(const QString &text);

// The file that keeps how far the radio-system file was read: the read-pointer file's name of
// reader 1, port 1 with "S" for its second-to-last letter (".RSC" in the radio-system mode of
// the card logs, else ".ESC").
QString RadioOffsetFileName();

// Reads the radio system's file one line a tick. A line ends with LF, CR LF or a CR alone; a
// last line without its end (or ending in a CR that an LF may follow) is taken once the file has
// not grown for a tick, since the radio system may be writing it right now. Each tick reads only
// the bytes added since the last one, so a long file without line ends costs no more each time.
class TRadioFilePoll
{
public:
    QString FileName;
    QString OffsetFile;
    bool CountBytes = false;
    qint64 Offset = 0;

    void LoadOffset();
    // The line taken this tick, empty when none; `missing` tells the file is not there.
    QString Tick(bool *missing = nullptr);

private:
    void saveOffset(qint64 offset);

    // The bytes from FScanFrom (the offset they were read from) to FScanTo hold no line end.
    qint64 FScanFrom = -1;
    qint64 FScanTo = 0;
    qint64 FLastSize = -1;
    // How the last line taken ended when the file ended with it: an LF after its CR, or any
    // line end after it, belongs to it and makes no line of its own.
    enum { TakenClosed, TakenAfterCr, TakenWithoutEnd } FTakenOpen = TakenClosed;
};

// "card code time" columns of a radio-system line into a stored punch; the list text. A line
// whose card or code is not digits only or not above 0, whose time is not "hh:mm:ss", or whose
// time is before the zero time or 500 minutes or more after it stores nothing and is listed
// with "Err ".
QString HandleRadioFileLine(const QString &line);
