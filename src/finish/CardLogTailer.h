#pragma once
// Follows the card logs of the two readout stations of a lane while the finish queue reads data:
// each tick takes at most one new line from one reader's log (the readers in turn; reader 1 only
// when the finish reads the radio system's fixed log), processes its card and puts it into the
// queue as the event's e-card action says.
//
// The byte offset up to which a log has been processed is kept in its read-pointer file and
// written after every line, so a restart goes on where it stopped. Only complete lines are taken:
// a last line without its end is left until a later tick finds it whole, and the offset moves on
// by the bytes the line took in the file. A line that cannot be read as a card is passed over.

#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

class TMyIniFile;
class TCilFrontaRows;

// Settings of the finish queue.
struct TFinishQueueSettings
{
    // Ms between two ticks; at least 300.
    int Interval = 1000;
    // A card read again is processed without asking.
    bool DoNotAskReadAgain = false;
};
extern TFinishQueueSettings FinishQueueSettings;
// FinishQueueInterval of section Options and DoNotAskReadAgain of section Testing.
void LoadFinishQueueSettings(const TMyIniFile &ini);
void ResetFinishQueueSettings();

class TCardLogTailer
{
public:
    enum TTickResult {
        tkNothing, // no new complete line
        tkSkipped, // a line that is no card
        tkRefused, // a card left unprocessed (not to be read again, or no row for it)
        tkProcessed,
    };

    explicit TCardLogTailer(int lane = 1);

    int Lane() const { return FLane; }
    // The reader whose log the next tick reads.
    int CurrentReader() const { return FReader; }
    // The processed bytes of the reader's log (1 or 2).
    qint64 Offset(int reader) const;
    void SetOffset(int reader, qint64 offset);

    // The reader's station port, its card log and read-pointer file in the event's folder.
    static int ReaderPort(int reader);
    // The port whose log a reader's turn reads, when not the event's station port of the reader
    // (the finish window follows the ports its station readers really opened).
    std::function<int(int reader)> PortOf;
    QString LogName(int reader) const;
    QString PointerName(int reader) const;

    // Takes the reader's saved offset and, with `ask`, offers to read the cards it has not read
    // yet; an offset beyond the log's end is offered for correction.
    void CheckReaderQueue(bool ask, int reader);

    // One tick: the current reader's next line, then the other reader's turn. `grid` is the
    // queue the cards go into.
    TTickResult Tick(TCilFrontaRows &grid);
    // The reader's next complete line, the offset moved past it and saved; false when there is
    // none yet.
    bool ReadNextLine(int reader, QString &line);
    // The card and the run of the last line processed (-1 when none).
    int32_t LastCard() const { return FLastCard; }
    int32_t LastRun() const { return FLastRun; }

    // What the window shows and does for a card: the return-card mark (red for a rented card),
    // and "Tisk lístečků".
    std::function<void(bool rented)> OnRentedCard;
    bool PrintTickets = false;
    std::function<void(int32_t runId)> OnPrintTicket;

private:
    TTickResult processLine(const QString &line, TCilFrontaRows &grid);
    void signalRentedCard(int32_t runId, int32_t cardNo);

    int FLane = 1;
    int FReader = 1;
    qint64 FOffsets[2] = {0, 0};
    int32_t FLastCard = 0;
    int32_t FLastRun = -1;
};
