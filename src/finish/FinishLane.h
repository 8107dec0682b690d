#pragma once
// The work of the finish window without its window: the lane it serves, the reading of its
// stations' card logs into the lane's finish queue (one line a tick, the readers in turn), the
// status buttons with their change log, the finish times it takes by button or from the timing
// files of an outside clock, and the finish record it sends to the application server.
//
// Finish record: "STARTFINISH", the 12-character split payload (run id in 6, control order in
// 3, control code in 3, right-aligned), one byte holding the sum of the payload bytes modulo
// 256, "ENDFINISH": 33 bytes, no line end. The order is one past the last control of the run's
// course, the code that of its finish.
//
// Timing files: every plain file of the timing folder is read once. The mark file
// "trkn-mark.dat" in that folder lists the full paths of the files already read, one a line;
// a file's path is added once it has been read, so the next import passes it over.

#include "data/Times.h"
#include "finish/CardLogTailer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QTcpSocket;
class TCilFrontaRows;
struct TCompetitorResultTexts;

// The lane of the finish window: 1 unless the user named another one; kept while the program
// runs.
extern int FinishLane;

// ---- Finish record

// The split payload: the three numbers right-aligned in 6, 3 and 3 characters.
QByteArray FinishFramePayload(int32_t runId, int order, int code);
// The finish record of the run, built from its own course; empty when the run or its course
// is missing, or a number does not fit its field (logged).
QByteArray BuildFinishFrame(int32_t runId);

// The client side of the link to the application server. Address: host, ":" and port (no ":":
// port 0).
class TFinishServerLink : public QObject
{
    Q_OBJECT
public:
    explicit TFinishServerLink(QObject *parent = nullptr);
    ~TFinishServerLink() override;

    void Connect(const QString &address);
    void Disconnect();
    bool Active() const;
    // Writes the bytes when connected; false when not.
    bool Send(const QByteArray &bytes);
    QTcpSocket &Socket() const { return *FSocket; }

Q_SIGNALS:
    void Connected();
    void Disconnected();
    void Error(const QString &message);

private:
    QTcpSocket *FSocket;
};

// ---- Reading the card logs

class TFinishLaneReader
{
public:
    enum TTickResult {
        frNothing, // no new line in the log whose turn it was
        frSkipped, // a line that is no card
        frRefused, // no queue row for the card, or the user did not want it read again
        frProcessed,
    };

    // `logReader` is the reader number in the names of the logs followed: the lane for the
    // window's own readers, the e-card view's for its readers.
    TFinishLaneReader(int lane, int logReader);

    TCardLogTailer &Tailer() { return FTailer; }
    int Lane() const { return FLane; }
    // Which readers' logs are followed (the reader boxes); with `Alternate` both in turn
    // whatever the boxes say (the e-card view's readers).
    bool ReaderOn[2] = {false, false};
    bool Alternate = false;
    int CurrentReader() const { return FReader; }

    // One tick: a line of the current reader's log, then the next reader's turn. `rows` is the
    // lane's finish queue.
    TTickResult Tick(TCilFrontaRows &rows);
    int32_t LastCard() const { return FLastCard; }
    int32_t LastRun() const { return FLastRun; }

    // "Print result": the ticket of a processed card is buffered.
    bool PrintTickets = false;
    // Told of every card processed with its run (-1: nobody's card).
    std::function<void(int32_t runId, bool rented)> OnCardProcessed;

private:
    TTickResult process(const QString &line, TCilFrontaRows &rows);
    void nextReader();

    int FLane = 1;
    int FReader = 1;
    TCardLogTailer FTailer;
    int32_t FLastCard = 0;
    int32_t FLastRun = -1;
};

// ---- Status buttons

// The buttons of the finish window: 1 "Disq.", 2 "DNF", 3 "Aver.", 4 "DNS", 5 "Calculate".
enum TFinishStatusButton {
    fbDisqualified = 1,
    fbDidNotFinish = 2,
    fbAverage = 3,
    fbDidNotStart = 4,
    fbCalculate = 5,
};
// 31950, 31960, 31970, 32000; 0 for "Calculate", which recomputes from the boxes.
int FinishStatusOfButton(int button);
// Writes the run's result as the button says from the boxes (mistakes and points as typed),
// stores the card's punches and splits again with SPORTident punching, and appends the status
// change line to the lane's change log (and its backup copy). False when the run is missing or
// a typed time is refused.
bool SetFinishStatus(int lane, int32_t runId, int button, const TCompetitorResultTexts &texts);

// ---- Finish times

// The finish time the "Write time" button takes now: the stage's running time, in tenths as
// the finish-times file keeps it.
TMinSec FinishButtonTime();
// Appends a queue row with the time and the line of the lane's finish-times file.
bool WriteFinishButtonTime(int lane, TMinSec time, TCilFrontaRows &rows);

// The time of day of a timing-file line: 12 characters from column `begin` (1 for the first),
// "hh?mm?ss?ttt" with thousandths; false when they are not numbers.
bool ParseTimingFileTime(const QString &line, int begin, TMinSec &time);
// Reads every timing file of the folder that is not in its mark file: each good line gives a
// queue row with its time; a line whose confirm column (from 1, 0 none) holds another character
// is passed over; a line that is no time is told to the user and passed over. Every file read is
// added to the mark file. The number of rows added.
int ImportFinishTimeFiles(
    const QString &folder, int begin, int confirmPos, QChar confirmChar, TCilFrontaRows &rows);
// The mark file of a timing folder.
QString TimingMarkFileName(const QString &folder);
