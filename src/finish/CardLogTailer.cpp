/*
 * Polls the card logs of a lane's two readers and turns each new line into a processed card in the
 * finish queue. Tick chooses the reader, ReadNextLine hands over one complete line and moves the
 * offset, and processLine takes the card through finish processing and on to the queue grid. Much
 * of the state is shared: processLine works through the global record buffers FinishBuf and
 * RunBuf, so a call between filling and using one of them can change what is used.
 * CheckReaderQueue has to run before the first tick if reading is to go on from the saved
 * position, since the offsets start at 0.
 */
#include "finish/CardLogTailer.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "finish/CardToResult.h"
#include "finish/CilFrontaRows.h"
#include "finish/ECardRecord.h"
#include "finish/FinishQueue.h"
#include "finish/PlaceLists.h"
#include "platform/InOutError.h"
#include "platform/MyIniFile.h"

#include <QtCore/QDir>

TFinishQueueSettings FinishQueueSettings;

void LoadFinishQueueSettings(const TMyIniFile &ini)
{
    const TFinishQueueSettings defaults;
    // An interval below 300 in the ini file is raised, so 100 becomes 300 while 1000 stays.
    FinishQueueSettings.Interval = qMax(300,
        ini.ReadInteger(
            QStringLiteral("Options"), QStringLiteral("FinishQueueInterval"), defaults.Interval));
    FinishQueueSettings.DoNotAskReadAgain
        = ini.ReadBool(QStringLiteral("Testing"), QStringLiteral("DoNotAskReadAgain"), false);
}

void ResetFinishQueueSettings()
{
    FinishQueueSettings = TFinishQueueSettings();
}

namespace {

// Exists for its side effect: initialising the constant registers the two functions with the
// program options before main starts, so no other code has to call them.
[[maybe_unused]] const bool optionsAdded
    = AddProgramOptionsReader(&LoadFinishQueueSettings, &ResetFinishQueueSettings);

constexpr TMinSec NoTimeValue = 32000;

QString soundFile(const QString &name)
{
    return GetLanguageFolder(GetSoundsFolder()) + QLatin1Char('/') + name;
}

QString sizeSuffix(qint64 size, qint64 offset)
{
    // The suffix shows log size and then offset in bytes, for example " [5200,4800]" for a log
    // with 400 bytes still unread.
    return QStringLiteral(" [") + QString::number(size) + QLatin1Char(',') + QString::number(offset)
        + QLatin1Char(']');
}

} // namespace

TCardLogTailer::TCardLogTailer(int lane) : FLane(qMax(lane, 1)) { }

qint64 TCardLogTailer::Offset(int reader) const
{
    // A number other than 2 counts as reader 1, here and in SetOffset, so the array index stays
    // within its two entries.
    return reader == 2 ? FOffsets[1] : FOffsets[0];
}

// Negative offsets become 0. This moves the position in memory; the read-pointer file is written
// by ReadNextLine.
void TCardLogTailer::SetOffset(int reader, qint64 offset)
{
    (reader == 2 ? FOffsets[1] : FOffsets[0]) = qMax<qint64>(offset, 0);
}

int TCardLogTailer::ReaderPort(int reader)
{
    return reader == 2 ? EventSettingsBuf.StationPort2 : EventSettingsBuf.StationPort1;
}

// The lane stands for the reader in the names: the stations of a lane log under its number.
// An event without a folder has no logs: nothing is looked for in the current folder.
QString TCardLogTailer::LogName(int reader) const
{
    if (!QDir::isAbsolutePath(CurrentEventName)) return QString();
    // The port is chosen the same way here and in PointerName. The two must stay in step, or a
    // saved offset would be applied to another port's log.
    return ReadoutLogFileName(
        CurrentEventName, FLane, PortOf ? PortOf(reader) : ReaderPort(reader), true, true);
}

QString TCardLogTailer::PointerName(int reader) const
{
    if (!QDir::isAbsolutePath(CurrentEventName)) return QString();
    return ReadPointerFileName(
        CurrentEventName, FLane, PortOf ? PortOf(reader) : ReaderPort(reader), true, true);
}

// Without a pointer file the offset in memory is kept. The size is taken after that, so both
// questions compare the log with the position that reading will really start from.
void TCardLogTailer::CheckReaderQueue(bool ask, int reader)
{
    const QString pointer = PointerName(reader);
    if (!pointer.isEmpty() && MyFileExists(pointer)) {
        QString text;
        ReadFirstLine(pointer, text);
        // Text that is not a number converts to 0, which means reading the log from its beginning.
        SetOffset(reader, text.trimmed().toLongLong());
    }
    const qint64 size = CountFileBytes(LogName(reader), CardLogSettings.RacomEPL);
    const QString readerText = QString::number(reader);
    if (ask && Offset(reader) < size) {
        const QString message
            = FormatS(LangText("Ve frontě čtecí jednotky č. %s jsou nepřečtené e-průkazy. "
                               "Přečíst je?",
                          "Nonread e-cards are in the queue of readout unit No. %s. Read them?"),
                  {readerText})
            + sizeSuffix(size, Offset(reader));
        // Answering No puts the offset at the end of the log, so the waiting cards are passed over
        // and the next tick looks for lines added after them.
        if (MyMessageDlg(QString(), message, mtWarning, mbYesNo, 0) == mrNo)
            SetOffset(reader, size);
    }
    // This check does not depend on `ask`, because with an offset past the end ReadNextLine finds
    // nothing until the log has grown beyond it. With size 4000 and offset 4500, the next 500
    // bytes written would go unread.
    if (size < Offset(reader)) {
        const QString message
            = FormatS(LangText("Ukazatel ve frontě e-průkazů čtecí jednotky č. %s je větší než "
                               "velikost fronty. Opravit?",
                          "Pointer to number in e-cards queue of readout unit No. %s is higher "
                          "than queue size. Correct it?"),
                  {readerText})
            + sizeSuffix(size, Offset(reader));
        if (MyMessageDlg(QString(), message, mtWarning, mbYesNo, 0) == mrYes)
            SetOffset(reader, size);
    }
}

bool TCardLogTailer::ReadNextLine(int reader, QString &line)
{
    const QString log = LogName(reader);
    // A log is not read unless its pointer file has a name too, as the new position could not be
    // saved.
    if (log.isEmpty() || PointerName(reader).isEmpty() || !MyFileExists(log)) return false;
    const qint64 size = CountFileBytes(log, CardLogSettings.RacomEPL);
    const qint64 offset = Offset(reader);
    // Comparing sizes first means that an idle tick does not open the log for a line.
    if (size <= offset) return false;
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 1 Size:") + QString::number(offset)
            + QStringLiteral(" Reeader:") + QString::number(reader) + QStringLiteral(" NewSize:")
            + QString::number(size),
        2);
    qint64 consumed = 0;
    bool complete = false;
    try {
        line = ReadLineAt(log, offset, &consumed, &complete);
    } catch (const EInOutError &) {
        return false;
    }
    // A line still being written leaves the offset alone, so a later tick reads it again from its
    // first byte.
    if (!complete || consumed <= 0) return false;
    // The offset moves and is saved before the card is processed, so a line that is then skipped
    // or refused does not come back on the next tick. From offset 400, a line that took 60 bytes
    // leaves 460.
    SetOffset(reader, offset + consumed);
    try {
        SaveStringToFile(QString::number(Offset(reader)), PointerName(reader));
    } catch (const EInOutError &) {
        // A failed write is logged and the line is still delivered. Reading goes on from the
        // offset in memory, but a restart would begin at the older position in the file.
        WriteLog(QStringLiteral("Read pointer cannot be written: ") + PointerName(reader), 1);
    }
    WriteLog(
        QStringLiteral("TfEditCile.Timer1Timer 1a Size:") + QString::number(Offset(reader)), 3);
    return true;
}

TCardLogTailer::TTickResult TCardLogTailer::Tick(TCilFrontaRows &grid)
{
    const int reader = CardLogSettings.RacomEPL ? 1 : FReader;
    // The turn passes on before the log is read and whether or not it holds a line, so an idle
    // reader cannot hold up the other. The condition groups as (RacomEPL or reader 2) ? 1 : 2,
    // which gives 1, 2, 1, 2 normally and 1 each time with the fixed log.
    FReader = CardLogSettings.RacomEPL || reader == 2 ? 1 : 2;
    QString line;
    TTickResult result = tkNothing;
    if (ReadNextLine(reader, line)) result = processLine(line, grid);
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 6"), 3);
    return result;
}

TCardLogTailer::TTickResult TCardLogTailer::processLine(const QString &line, TCilFrontaRows &grid)
{
    // Reset first, so that after an early return LastCard and LastRun do not still describe the
    // card before.
    FLastCard = 0;
    FLastRun = -1;
    TECardRecord card;
    if (!ParseReadOutLogLine(line, card, true) || card.CardNo <= 0) return tkSkipped;
    const int32_t cardNo = card.CardNo;
    FLastCard = cardNo;
    const TEventSettings &e = EventSettingsBuf;
    const int stage = CurrentStage;

    // The card's own finish time counts only when the event is set to read it; otherwise
    // processing gets 32000, no time.
    TMinSec finish = e.ReadFinishTime != 0 ? card.FinishEntry.Time : NoTimeValue;
    // With action 1 the finish times are already in the queue and each card is matched to the next
    // row. The row is checked before anything is stored, because without it the card would have no
    // finish time.
    if (e.ECardAction == 1) {
        if (!grid.GetRow(grid.NextRow())) {
            MyMessageDlg(QString(),
                FormatS(LangText("Nelze načíst %s. řádek cílové fronty (čtení cílových časů bez "
                                 "SI)",
                            "It is not possible to read %s row of finish queue (reading finish "
                            "times without SI)"),
                    {QString::number(grid.NextRow())}),
                mtError, mbOK, 0);
            // NextRow is not advanced here, so the next card tries the same row.
            return tkRefused;
        }
        // The time in the queue row replaces the one taken from the card, whatever ReadFinishTime
        // says.
        finish = PackedToMinSec(FinishBuf.FinishTime);
    }
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 2 CardNo:") + QString::number(cardNo), 3);

    int lastUse = 0;
    if (LastReadCardUse(cardNo, lastUse) > 0 && !FinishQueueSettings.DoNotAskReadAgain
        && LastCardUseWithRun(cardNo, lastUse) == 1) {
        // Played without waiting, so the sound is heard while the question is already on the
        // screen.
        PlayWav(soundFile(QStringLiteral("Read_again.wav")), SndAsync);
        const QString message = FormatS(LangText("E-průkaz %s už byl načten. Načíst ho znovu a "
                                                 "přepsat uložená data?",
                                            "E-card %s has already been read. Read it again and "
                                            "overwrite existing data?"),
            {QString::number(cardNo)});
        // Closing the question without Yes counts as a refusal, and the earlier readout stays as
        // it was because nothing has been stored yet.
        if (MyMessageDlg(QString(), message, mtConfirmation, mbYesNo, 0) != mrYes) return tkRefused;
    }

    const int use = SelectCompetitorForCard(cardNo);
    const int32_t runId = ProcessReadOutCard(cardNo, use, nullptr, finish, FLane, card);
    FLastRun = runId;
    if (FindRunByCard(stage, cardNo)) ShowFinishCompetitor(RunBuf.Header.Id);

    switch (e.ECardAction) {
    case 1:
        // FinishBuf is shared and the card has been processed since the first check, so the row is
        // fetched again before the run is written into it.
        if (grid.GetRow(grid.NextRow())) {
            FinishBuf.Id_Run = runId;
            WriteCurrentRecord(rkFinishQueue);
        }
        grid.AdvanceNextRow();
        break;
    case 2:
        // The grid is reloaded only when the stored queue has more positions than the grid has
        // rows.
        if (grid.RowCount() < MaxQueuePosition(grid.QueueNumber(), 0)) grid.Reload();
        break;
    default:
        // A card nobody was named for waits in the queue without a competitor.
        grid.AppendQueueItem(qMax(runId, 0), card.FinishEntry.Time);
        break;
    }
    grid.RepaintCurrentRow();
    signalRentedCard(runId, cardNo);
    // The run is read again because the steps above work in RunBuf too. It is then copied, since
    // the ticket callback may load another record before the log line is written.
    if (runId > 0 && ReadRecordById(rkRun, runId)) {
        const TRunRecord run = RunBuf;
        if (PrintTickets && OnPrintTicket) OnPrintTicket(runId);
        WriteFinishLog(run, FLane);
    }
    return tkProcessed;
}

void TCardLogTailer::signalRentedCard(int32_t runId, int32_t cardNo)
{
    const bool rented = runId > 0 && ReadRecordById(rkRun, runId) && RunBuf.ChipLent;
    // Called for cards that are not rented as well, so the window can take down the mark left by
    // the previous card.
    if (OnRentedCard) OnRentedCard(rented);
    if (!rented) return;
    const QString file = soundFile(QStringLiteral("Return_Card.wav"));
    if (TrknConfig.PlaySoundNumber) {
        // The number is spoken straight after, so this sound has to finish first; the tick waits
        // for it. Without a spoken number it can play in the background.
        PlayWav(file, SndSync);
        SayNumber(cardNo, GetLanguageFolder(GetSoundsFolder()));
    } else {
        PlayWav(file, SndAsync);
    }
}
