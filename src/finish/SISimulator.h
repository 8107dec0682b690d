#pragma once
// A readout station of the legacy protocol played in software, for testing the finish without
// a station: it answers the station query, announces inserted cards and answers the reader's
// card-read commands with card images built from recorded cards ("data.epl" in the data
// folder, lines of the older card-log layout), or sends radio-style punches of "dataauto.txt".
// Bytes in, bytes out: the window moves them between this and its port.
//
// Simulated times are minutes.seconds after a start time (hours, minutes) and go onto the card
// as seconds of a 12-hour clock; a card 6 marks afternoon times in its time-data byte. A data
// time equal to the old "no time" marker (16:59:26 minus the start time) counts as no time.
//
// What a card image cannot carry: codes above 255 (one code byte; card 6 keeps bits 8 and 9 in
// the time-data byte, which the images leave alone), card-5 numbers whose part below 100,000
// needs more than 16 bits, that lie in 100,000-199,999 (the series byte then stays 1) or from
// 500,000 on (the answer says so), and card-6 punches without time, whose time-data byte EE adds
// 768 to their code when decoded.

#include "data/Times.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>
#include <memory>

class QFile;

inline constexpr int SimulatedMaxPunches = 64;

// DLE before every byte below 20 hexadecimal.
QByteArray StuffDLE(const QByteArray &bytes);

// Whether a data time stands for "no time" with that start time.
bool IsSimulatorNoTime(TMinSec time, int hours, int minutes);
// The time as two bytes (high, low) at `position` of the image: seconds of the 12-hour clock,
// EE EE for no time.
void PutCard5Time(QByteArray &image, int position, TMinSec time, int hours, int minutes);
// The same for the four-byte record whose time starts at `position`; its time-data byte (two
// bytes before) becomes 01 for an afternoon time and EE for no time.
void PutCard6Time(QByteArray &image, int position, TMinSec time, int hours, int minutes);

// One recorded card of "data.epl".
struct TSimulatedCard
{
    int32_t CardNo = 0;
    TMinSec Check = 0;
    TMinSec Start = 0;
    TMinSec Finish = 0;
    int32_t PunchCount = 0; // the last punch with a code
    std::array<int32_t, SimulatedMaxPunches> Codes {};
    std::array<TMinSec, SimulatedMaxPunches> Times {};
    bool Valid = true; // false when a time lies outside the range of race times
    // false when columns 20-25 hold no card number, or digits run on into column 26 (a card
    // number there has at most 6 digits): the number read would be another card's
    bool NumberFits = true;
};
TSimulatedCard ParseSimulatorCardLine(const QString &line);

// One punch of "dataauto.txt".
struct TAutosendPunch
{
    TMinSec Time = 0;
    int32_t Code = 0;
    int32_t CardNo = 0;
    bool Valid = true; // false when the time lies outside the range of race times
};
TAutosendPunch ParseAutosendLine(const QString &line);

// The 128-byte images before a card is written into them.
QByteArray Card5Template();
QByteArray Card6Block0Template();
// Writes a recorded card into a card-5 image, or into a card-6 image of block 0, 6 or 7.
void FillCard5Image(QByteArray &image, const TSimulatedCard &card, int hours, int minutes);
void FillCard6Image(
    QByteArray &image, const TSimulatedCard &card, int block, int hours, int minutes);

// The autosend frame of one punch.
QByteArray AutosendPunchFrame(int32_t cardNo, int32_t code, TMinSec time, int hours, int minutes);

enum class TSimulatorAction {
    None, // nothing understood: the received bytes are dropped
    Version, // answered the station query
    Card5In, // a reader's card-5 insertion: asked for its data
    Card6In, // a reader's card-6 insertion: asked for its data
    Card5Data, // sent card-5 data
    Card6Data, // sent one card-6 block (Block)
};

struct TSimulatorAnswer
{
    QByteArray Bytes; // to send; empty for none
    TSimulatorAction Action = TSimulatorAction::None;
    int Block = 0;
    // Card-5 data of a card whose number a card 5 cannot carry: what the user is told.
    QString Warning;
};

// Whether a card 5 can carry the number: 1 to 65,535, or a series 2 to 4 (hundred thousands)
// with at most 65,535 above it.
bool Card5CarriesNumber(int32_t cardNo);

// The kind of cards that inserted-card frames announce.
enum TSimulatedCardType { sctVersion5 = 0, sctVersion67 = 1, sctMix = 2 };

class TSISimulator
{
public:
    TSISimulator();
    ~TSISimulator();
    TSISimulator(const TSISimulator &) = delete;
    TSISimulator &operator=(const TSISimulator &) = delete;

    // Start time of the simulated times.
    int Hours = 0;
    int Minutes = 0;
    // The last card line sent as card-6 block 0: blocks 6 and 7 come from it.
    QString SimulatorLastLine;

    static QString DataFileName(bool autosend);
    // Where OpenDataFile looks for it.
    static QString DataFilePath(bool autosend, const QString &folder = QString());
    // Opens "data.epl" or "dataauto.txt" in a folder (the data folder when none is given); false
    // when it is missing. The file before it is closed.
    bool OpenDataFile(bool autosend, const QString &folder = QString());
    void CloseDataFile();
    bool DataFileOpen() const;

    // Answers what was received since the last step; `pending` is emptied.
    TSimulatorAnswer SimulatorStep(QByteArray &pending);
    // Fills a 128-byte image from the next data line (block 0) or from SimulatorLastLine (blocks 6
    // and 7 of a card 6). At the end of the data the image keeps what it holds.
    void BuildSimulatedCardData(QByteArray &image, int hours, int minutes, int block, int family);
    // The frame that sends one punch in autosend mode.
    QByteArray SendAutosendPunch(int32_t cardNo, int32_t code, TMinSec time) const;
    // The frame of the next punch of "dataauto.txt"; empty at its end. A line whose time is out
    // of range is logged, noted and passed over, as is a card line of "data.epl".
    QByteArray NextAutosendFrame();
    // The inserted-card frame to send; with sctMix card 5 while the card count is odd.
    QByteArray CardInsertionFrame(TSimulatedCardType type) const;
    int CardCount() const { return m_cardCount; }
    // What the user is told since the last call: data lines passed over and why, and cards sent
    // from the template because the data file has no further card.
    QStringList TakeNotes();

private:
    bool nextLine(QString &line);
    // The next card line with a card number and times in range; the others are noted and
    // passed over, and so are blank lines, silently.
    bool nextCardLine(TSimulatedCard &card, QString &line);
    // Logs and notes a line passed over: for want of a card number, else for a time.
    void refuseLine(const QString &line, bool noCardNumber);

    std::unique_ptr<QFile> m_file;
    int m_lineNo = 0;
    QStringList m_notes;
    int m_cardCount = 0;
    int32_t m_card5No = 0; // the card number of the last card-5 image
};
