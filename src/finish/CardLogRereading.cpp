#include "finish/CardLogRereading.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "finish/CardToResult.h"
#include "finish/CilFrontaRows.h"
#include "finish/ECardRecord.h"
#include "finish/FinishQueue.h"
#include "finish/PlaceLists.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QSet>

namespace {

constexpr TMinSec NoTimeValue = 32000;

void fileNotFound(const QString &name)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Soubor %s nebyl nalezen", "File %s not found"), {name}), mtError, mbOK,
        0);
}

// The lines of a text file, ended by CR LF, LF or CR alone; the last one also without its end.
// The mark of a UTF-8 file is no part of the first line.
QStringList fileLines(const QString &name, bool &read)
{
    QFile file(name);
    read = file.open(QIODevice::ReadOnly);
    if (!read) return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return SplitTextLines(FromAnsi(bytes));
}

// Asks the lane (default 1); false when cancelled.
bool askLane(int &lane)
{
    QString text = QStringLiteral("1");
    if (!MyInputQuery(
            LangText("Číst pro koridor", "Read for lane"), LangText("Koridor", "Lane"), text))
        return false;
    lane = qMax(1, StrToIntRound(text.trimmed()));
    return true;
}

void deleteIds(TRecordKind kind, const QList<int32_t> &ids, int &done)
{
    for (int32_t id : ids) {
        GaugeStep(++done);
        if (GetRecordById(kind, id)) DeleteRecord(kind);
    }
}

// What the cards left in the stage: their punches, splits and results; with the finish read
// from the card, their entries in the lane's finish queue too. A log holds one port's cards, so
// the cards it does not hold keep what other readers gave them.
void deleteCardResults(const QSet<int32_t> &cards, int lane)
{
    const int stage = CurrentStage;
    const bool queueToo = EventSettingsBuf.ReadFinishTime != 0;
    const TTableBatch batch({rkPunch, rkSplit, rkRun, rkFinishQueue});
    GaugeStart(LangText("Mazání ražení...", "Deleting punches..."),
        RecordCount(rkPunch) + RecordCount(rkSplit) + RecordCount(rkRun)
            + RecordCount(rkFinishQueue));
    int done = 0;
    deleteIds(rkPunch,
        LiveRecordIds(
            rkPunch, [&] { return PunchBuf.StageNo == stage && cards.contains(PunchBuf.ChipNo); }),
        done);

    QList<int32_t> runs;
    QSet<int32_t> cardRuns;
    for (int32_t card : cards) {
        WalkCardRuns(stage, card, [&] {
            if (!cardRuns.contains(RunBuf.Header.Id)) {
                cardRuns.insert(RunBuf.Header.Id);
                runs.append(RunBuf.Header.Id);
            }
            return false;
        });
    }
    deleteIds(
        rkSplit, LiveRecordIds(rkSplit, [&] { return cardRuns.contains(SplitBuf.Id_Run); }), done);

    for (int32_t id : runs) {
        GaugeStep(++done);
        if (!GetRecordById(rkRun, id)) continue;
        TRunRecord &r = RunBuf;
        r.PunchesNo = 0;
        r.RunTime = NoTime;
        r.FinishTime = NoTime;
        r.Place = 32000;
        r.TotalPlace = 32000;
        if (r.Id_Team != 0 && r.Leg > 1) r.StartTime = NoTime;
        WriteRecord(rkRun);
    }

    if (queueToo) {
        QList<int32_t> entries;
        for (int32_t id : QueueEntryIds(lane, 0)) {
            if (GetRecordById(rkFinishQueue, id) && cardRuns.contains(FinishBuf.Id_Run))
                entries.append(id);
        }
        deleteIds(rkFinishQueue, entries, done);
        if (TCilFrontaRows *rows = FinishQueueRows()) rows->Reload();
    }
    GaugeStop();
    // The places and best legs of the cleared results are gone with them.
    BuildPlaceLists();
}

QString eventFolderFile(const QString &name)
{
    if (!QDir::isAbsolutePath(CurrentEventName)) return name;
    return ResolveNoCase(QFileInfo(CurrentEventName).absolutePath() + QLatin1Char('/') + name);
}

// A name without a folder (an event not saved yet) is never looked for in the current folder.
bool hasFolder(const QString &name)
{
    return QDir::isAbsolutePath(name);
}

} // namespace

void ReadCompetitorsFromLog()
{
    const bool all = MyMessageDlg(QString(),
                         LangText("Načíst všechny závodníky ze souboru logu",
                             "Read all competitors from log file"),
                         mtConfirmation, mbYesNo, 0)
        == mrYes;
    int cardNo = 0;
    if (!all) {
        QString text;
        if (!MyInputQuery(LangText("Zadej číslo e-průkazu", "Enter e-card number"),
                LangText("e-průkaz", "e-card"), text))
            return;
        cardNo = StrToIntRound(text.trimmed());
        if (cardNo <= 0) return;
    }
    QString portText = QString::number(EventSettingsBuf.StationPort1);
    if (!MyInputQuery(LangText("Zadej číslo COM portu", "Enter com port number"),
            LangText("COM port", "COM port"), portText))
        return;
    const int port = StrToIntRound(portText.trimmed());
    if (port <= 0) return;
    bool deleteFirst = false;
    if (all)
        deleteFirst = MyMessageDlg(QString(),
                          FormatS(LangText("Smazat všechna ražení a výsledky etapy %s",
                                      "Delete all punches and results from the stage %s"),
                              {QString::number(CurrentStage)}),
                          mtConfirmation, mbYesNo, 0)
            == mrYes;
    int lane = 1;
    if (deleteFirst && EventSettingsBuf.ReadFinishTime != 0 && NetworkMode && !askLane(lane))
        return;
    RereadCardLog(cardNo, port, deleteFirst, lane);
}

bool RereadCardLog(int cardNo, int port, bool deleteFirst, int lane)
{
    const QString log = ResolveNoCase(ReadoutLogFileName(CurrentEventName, lane, port, true, true));
    bool read = false;
    const QStringList lines
        = hasFolder(log) && MyFileExists(log) ? fileLines(log, read) : QStringList();
    if (!read) {
        fileNotFound(log);
        return false;
    }
    // A card number read from a line (0 for none) is one of the cards asked for.
    const auto taken = [cardNo](int32_t lineCardNo) {
        return lineCardNo >= 1 && (cardNo == 0 || lineCardNo == cardNo);
    };
    if (deleteFirst) {
        QSet<int32_t> cards;
        for (const QString &line : lines) {
            TECardRecord card;
            ParseReadOutLogLine(line, card, false);
            if (taken(card.CardNo)) cards.insert(card.CardNo);
        }
        deleteCardResults(cards, lane);
    }

    const TEventSettings &e = EventSettingsBuf;
    const int stage = CurrentStage;
    TCilFrontaRows *rows = FinishQueueRows();
    // Entries the log does not give back keep their rows; the log's entries come after them.
    const int kept = rows || !deleteFirst ? 0 : MaxQueuePosition(lane, 0);
    GaugeStart(LangText("Čtení logu...", "Reading log..."), RecordCount(rkPerson));
    int lineNo = 0;
    const auto skipped = [&log, &lineNo](const QString &why) {
        WriteLog(
            QStringLiteral("Card log %1, line %2: %3, skipped").arg(log).arg(lineNo).arg(why), 1);
    };
    for (const QString &line : lines) {
        ++lineNo;
        GaugeStep(lineNo);
        TECardRecord card;
        if (!ParseReadOutLogLine(line, card, false)) {
            skipped(QStringLiteral("card number out of range"));
            continue;
        }
        if (!taken(card.CardNo)) continue;
        if (!ParseReadOutLogLine(line, card, true)) {
            skipped(QStringLiteral("a clock or time cannot be read"));
            continue;
        }
        const TMinSec finish = e.ReadFinishTime != 0 ? card.FinishEntry.Time : NoTimeValue;
        const int use = SelectCompetitorForCard(card.CardNo);
        const int32_t runId = ProcessReadOutCard(card.CardNo, use, rows, finish, lane, card);
        if (rows) continue;
        const int position = cardNo == 0 ? kept + lineNo : CountFinishEntries(stage, lane, 0) + 1;
        AppendQueueEntry(lane, 0, position, qMax(runId, 0),
            e.ReadFinishTime != 0 ? card.FinishEntry.Time : NoTimeValue);
    }
    GaugeStop();
    return true;
}

void LoadFinishTimesFile()
{
    int lane = 1;
    if (NetworkMode && !askLane(lane)) return;
    LoadFinishTimes(lane);
}

TMinSec FinishTimesLineTime(const QString &line, bool *valid)
{
    if (valid) *valid = true;
    QString text = line.mid(5).trimmed();
    if (!text.contains(QLatin1Char(','))) {
        // Tenths after a second "." as the file of a "." locale writes them; none at all.
        const qsizetype first = text.indexOf(QLatin1Char('.'));
        const qsizetype last = text.lastIndexOf(QLatin1Char('.'));
        if (first >= 0 && last > first)
            text[last] = QLatin1Char(',');
        else
            text += QStringLiteral(",0");
    }
    const TMinSec time = DecimalStrToMinSec(text, QStringLiteral(","));
    if (!IsReadTimeInRange(time)) {
        if (valid) *valid = false;
        return NoTimeValue;
    }
    return MinSecToHundredths(time) == 0 ? NoTimeValue : time;
}

bool LoadFinishTimes(int lane)
{
    const QString name = eventFolderFile(FinishTimesFileName(CurrentEventName, lane));
    bool read = false;
    const QStringList lines
        = hasFolder(name) && MyFileExists(name) ? fileLines(name, read) : QStringList();
    if (!read) {
        fileNotFound(name);
        return false;
    }
    // Only the finish queue takes finish times; the lane's start queue keeps its own.
    const QList<int32_t> entries = QueueEntryIds(lane, 0);
    const TTableBatch batch({rkFinishQueue});
    for (int i = 0; i < lines.size(); ++i) {
        bool valid = true;
        const TMinSec time = FinishTimesLineTime(lines.at(i), &valid);
        if (!valid) {
            // The line keeps its place: the entries after it still take the times of theirs.
            WriteLog(QStringLiteral("Finish times %1, line %2: time out of range, skipped")
                         .arg(name)
                         .arg(i + 1),
                1);
            continue;
        }
        if (i < entries.size() && GetRecordById(rkFinishQueue, entries.at(i))) {
            FinishBuf.FinishTime = time == NoTimeValue ? NoTime : MinSecToPacked(time);
            WriteRecord(rkFinishQueue);
        } else {
            AppendQueueEntry(lane, 0, i + 1, 0, time);
        }
    }
    if (TCilFrontaRows *rows = FinishQueueRows()) rows->Reload();
    return true;
}
