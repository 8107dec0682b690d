/*
 * Takes a lane's finish work from its inputs to stored results: lines of the card logs, status
 * buttons, times by button or from timing files, and the record for the application server. A tick
 * of the lane reader takes one log line, pairs its card with a finish time and a run, stores the
 * result, and then serves the ticket buffer, the callback and the finish log. Times that come
 * without a card become queue rows, from which the reader takes the next one when finish times are
 * not read from the card. Records pass through shared buffers such as RunBuf and FinishBuf, so a
 * run is copied or read again wherever a call in between may have changed them. The server link
 * stands apart from this and only carries bytes.
 */
#include "finish/FinishLane.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/WorkCourse.h"
#include "finish/CardToResult.h"
#include "finish/CilFrontaRows.h"
#include "finish/ECardRecord.h"
#include "finish/FinishCompetitor.h"
#include "finish/PlaceLists.h"
#include "finish/TicketPrinting.h"
#include "finish/TimeMeasureDevices.h"
#include "platform/CodePage.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QTcpSocket>

int FinishLane = 1;

namespace {

// Marks a missing time. The card processing starts from it, and both sources of a finish time
// replace it before the card goes further.
constexpr TMinSec NoTimeValue = 32000;

QString soundFile(const QString &name)
{
    return GetLanguageFolder(GetSoundsFolder()) + QLatin1Char('/') + name;
}

} // namespace

// ---- Finish record

QByteArray FinishFramePayload(int32_t runId, int order, int code)
{
    // Blanks fill each field on the left: run 1234, order 12 and code 250 give "  1234 12250". A
    // number with too many digits is not cut but makes the payload longer than 12 characters, and
    // BuildFinishFrame recognises it by that.
    return ToAnsi(QString::number(runId).rightJustified(6, QLatin1Char(' '))
        + QString::number(order).rightJustified(3, QLatin1Char(' '))
        + QString::number(code).rightJustified(3, QLatin1Char(' ')));
}

QByteArray BuildFinishFrame(int32_t runId)
{
    // The order of the calls matters: LoadRunCourse takes no run of its own and works from what
    // LoadRun has put in the buffers. The contents of WorkCourse are replaced, so a caller in the
    // middle of another run must load that run again.
    if (runId <= 0 || !LoadRun(runId, false, false) || !LoadRunCourse()) return QByteArray();
    // The finish counts as one more control: a course of 12 controls gives order 13, and the code
    // is then read from CodesByNumber[13].
    const int order = WorkCourse.ControlCount + 1;
    // Keeps the index used below within the course's positions. The empty result makes Send return
    // false.
    if (order >= SequencePositions) return QByteArray();
    const QByteArray payload
        = FinishFramePayload(runId, order, WorkCourse.CodesByNumber[size_t(order)]);
    // A number too long for its field would shift the others: the server refuses such a frame.
    if (payload.size() != 12) {
        WriteLog(
            QStringLiteral("Finish frame not sent, a number is too long: ") + FromAnsi(payload), 1);
        return QByteArray();
    }
    QByteArray frame;
    BuildChecksumFrame(
        payload, true, QByteArrayLiteral("STARTFINISH"), QByteArrayLiteral("ENDFINISH"), frame);
    return frame;
}

// The socket is a child of the link, so Qt deletes it together with the link. Its signals are
// passed on as the link's own, the error as readable text.
TFinishServerLink::TFinishServerLink(QObject *parent)
    : QObject(parent), FSocket(new QTcpSocket(this))
{
    connect(FSocket, &QTcpSocket::connected, this, &TFinishServerLink::Connected);
    connect(FSocket, &QTcpSocket::disconnected, this, &TFinishServerLink::Disconnected);
    connect(FSocket, &QTcpSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError) { Q_EMIT Error(FSocket->errorString()); });
}

TFinishServerLink::~TFinishServerLink()
{
    // The connections are cut first because abort() can emit disconnected, which would otherwise
    // be passed on by a link that is already being destroyed.
    FSocket->disconnect(this);
    FSocket->abort();
}

void TFinishServerLink::Connect(const QString &address)
{
    // The first colon divides the address: "server:5000" gives the host "server" and port 5000. A
    // port that is not a number becomes 0, and one above 65535 is held there, because the cast to
    // quint16 would otherwise wrap it round.
    const QString text = address.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? text : text.left(colon);
    const int port = colon < 0 ? 0 : text.mid(colon + 1).trimmed().toInt();
    // connectToHost needs an unconnected socket. An earlier connection is dropped at once, along
    // with bytes it has not sent yet.
    FSocket->abort();
    FSocket->connectToHost(host, quint16(qBound(0, port, 65535)));
}

void TFinishServerLink::Disconnect()
{
    // Unlike abort(), this lets Qt write the bytes still buffered before it closes, so
    // Disconnected may come after the call has returned.
    FSocket->disconnectFromHost();
}

bool TFinishServerLink::Active() const
{
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

bool TFinishServerLink::Send(const QByteArray &bytes)
{
    if (!Active() || bytes.isEmpty()) return false;
    // True means that the socket has taken all the bytes into its buffer, not that the server has
    // received them.
    return FSocket->write(bytes) == bytes.size();
}

// ---- Reading the card logs

TFinishLaneReader::TFinishLaneReader(int lane, int logReader)
    : FLane(qMax(lane, 1)), FTailer(qMax(logReader, 1))
{
}

// Decides whose log the next tick reads. With Alternate the turn goes 1, 2, 1, 2. Otherwise it
// passes only to a reader whose box is on, and RacomEPL keeps it from moving from reader 1 to
// reader 2. ReaderOn counts from 0 and readers from 1, so ReaderOn[1] is the box of reader 2.
void TFinishLaneReader::nextReader()
{
    if (Alternate) {
        FReader = FReader == 1 ? 2 : 1;
        return;
    }
    if (FReader == 1) {
        if (ReaderOn[1] && !CardLogSettings.RacomEPL) FReader = 2;
    } else if (ReaderOn[0]) {
        FReader = 1;
    }
}

// The index sums name the other reader: with FReader 1 its own box is ReaderOn[0], the other one
// ReaderOn[2 - 1], and 3 - 1 makes reader 2 current. With both boxes off the reader stays as it is
// and its log is still asked for a line.
TFinishLaneReader::TTickResult TFinishLaneReader::Tick(TCilFrontaRows &rows)
{
    // A reader whose box is off has no pointer taken up: its log would be read from the start.
    if (!Alternate && !CardLogSettings.RacomEPL && !ReaderOn[FReader - 1] && ReaderOn[2 - FReader])
        FReader = 3 - FReader;
    // Noted before the turn moves on, so that this tick reads the log whose turn it was. The turn
    // passes even when there is no new line, and a quiet reader cannot hold up the other.
    const int reader = FReader;
    nextReader();
    QString line;
    const TTickResult result = FTailer.ReadNextLine(reader, line) ? process(line, rows) : frNothing;
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 6"), 3);
    return result;
}

TFinishLaneReader::TTickResult TFinishLaneReader::process(const QString &line, TCilFrontaRows &rows)
{
    // Reset first, so that a skipped line does not show the card before it. After a refusal
    // LastCard names the card while LastRun is still -1.
    FLastCard = 0;
    FLastRun = -1;
    TECardRecord card;
    if (!ParseReadOutLogLine(line, card, true) || card.CardNo < 1) return frSkipped;
    const int32_t cardNo = card.CardNo;
    FLastCard = cardNo;
    const int stage = CurrentStage;

    TMinSec finish = NoTimeValue;
    // The finish comes from the card or from the next row of the lane's queue, which GetRow leaves
    // in FinishBuf. Without such a row there is no time to give the runner, so the card is refused
    // before anything is stored.
    if (EventSettingsBuf.ReadFinishTime != 0) {
        finish = card.FinishEntry.Time;
    } else if (rows.GetRow(rows.NextRow())) {
        finish = PackedToMinSec(FinishBuf.FinishTime);
    } else {
        MyMessageDlg(QString(),
            FormatS(LangText("Nelze načíst %s. řádek cílové fronty (čtení cílových časů bez SI)",
                        "It is not possible to read %s row of finish queue (reading finish "
                        "times without SI)"),
                {QString::number(rows.NextRow())}),
            mtError, mbOK, 0);
        return frRefused;
    }
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 2 CardNo:") + QString::number(cardNo), 3);

    // Asked before any result is written, so that the answer No leaves the earlier reading as it
    // was. The sound plays asynchronously and does not delay the question.
    if (FindPunch(stage, cardNo, 0, 1)) {
        PlayWav(soundFile(QStringLiteral("Read_again.wav")), SndAsync);
        const QString message = FormatS(LangText("E-průkaz %s už byl načten. Načíst ho znovu?",
                                            "E-card %s has already been read. Read it again?"),
            {QString::number(cardNo)});
        if (MyMessageDlg(QString(), message, mtConfirmation, mbYesNo, 0) != mrYes) return frRefused;
    }

    // A card read again belongs to the run it was read for, not to a new use of the card.
    const int use = SelectCompetitorForCard(cardNo);
    const int32_t runId = ProcessReadOutCard(cardNo, use, &rows, finish, FLane, card);
    FLastRun = runId;
    if (PrintTickets && runId > 0) BufferFinishTicket(runId, true, false);
    // RunBuf is read afresh, as processing the card and buffering the ticket may have left another
    // record in it. The run id is tested first because a card that belongs to nobody has no run to
    // read.
    const bool rented = runId > 0 && ReadRecordById(rkRun, runId) && RunBuf.ChipLent;
    if (OnCardProcessed) OnCardProcessed(runId, rented);
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 5"), 3);
    // Read once more because the callback may have loaded other records; the finish log must get
    // the result of this run.
    if (runId > 0 && ReadRecordById(rkRun, runId)) WriteFinishLog(RunBuf, FLane);
    return frProcessed;
}

// ---- Status buttons

int FinishStatusOfButton(int button)
{
    switch (button) {
    case fbDisqualified:
        return rsWrongPunch;
    case fbDidNotFinish:
        return rsDidNotFinish;
    case fbAverage:
        return rsAverage;
    // Not having started is stored as the very value that means no time.
    case fbDidNotStart:
        return NoTime.Minutes;
    default:
        // Zero is also the answer for a number that is no button, so the status alone does not
        // tell that case from "Calculate".
        return 0;
    }
}

bool SetFinishStatus(int lane, int32_t runId, int button, const TCompetitorResultTexts &texts)
{
    if (runId <= 0 || !ReadRecordById(rkRun, runId)) return false;
    // A copy, because storing the punches may change RunBuf, and the change log below needs the
    // competitor and leg of this run.
    const TRunRecord run = RunBuf;
    TPackedTime check;
    TPackedTime start;
    TPackedTime finish;
    // The typed times are checked before the first write, so a refused one leaves the punches, the
    // result and the change log untouched.
    if (!typedResultTimes(texts, check, start, finish)) return false;
    const int mistakes = StrToIntRound(texts.Mistakes);
    const double points = StrToReal(texts.Points);

    int status = FinishStatusOfButton(button);
    bool punchesOk = true;
    int missing = 0;
    int shortfall = 0;
    if (EventSettingsBuf.ElectronicPunching == 1) {
        // Runs before the result is written, because it fills in the missing controls and the
        // shortfall that go into the result.
        const int checked = StorePunchesAndSplits(runId, run.ChipNo, run.ChipUse,
            PackedToMinSec(start), PackedToMinSec(finish), false, missing, shortfall, nullptr);
        // "Calculate" has no status of its own: the times of the boxes are checked afresh.
        if (button == fbCalculate) punchesOk = checked != rsWrongPunch;
    }
    // For the buttons that set a status the typed number of mistakes replaces the count from the
    // punches. "Calculate" keeps that count, which is 0 without electronic punching.
    if (button != fbCalculate) missing = mistakes;
    WriteCompetitorResult(CurrentStage, runId, QString(), check, start, finish, status, punchesOk,
        missing, shortfall, points, true);

    const QString line = ChangeLogLine(QDateTime::currentDateTime(), button, run.Id_Comp, run.Leg,
        runId, check, start, finish, mistakes, points);
    const QString name = ChangeLogFileName(CurrentEventName, lane, true);
    // The result is already stored here, so a change log that cannot be written is only reported
    // and does not make the call fail. A relative name counts as not writable, which keeps the log
    // out of whatever the working directory happens to be.
    if (!QDir::isAbsolutePath(name) || !AppendLogLines(name, {line}))
        WriteLog(QStringLiteral("Change log cannot be written: ") + name, 1);
    const QString backup = LogBackupFileName(ChangeLogFileName(CurrentEventName, lane, false));
    if (!backup.isEmpty() && !AppendLogLines(backup, {line}))
        WriteLog(QStringLiteral("Change log cannot be written: ") + backup, 1);
    // Read again so that the finish log gets the result just written and not the state before the
    // button.
    if (ReadRecordById(rkRun, runId)) WriteFinishLog(RunBuf, lane);
    return true;
}

// ---- Finish times

TMinSec FinishButtonTime()
{
    return RoundFinishTime(DeviceRaceTime(true), frCutHundredths);
}

bool WriteFinishButtonTime(int lane, TMinSec time, TCilFrontaRows &rows)
{
    // The queue row comes first and stays even if the file cannot be written; the returned value
    // speaks for the file alone.
    rows.AppendQueueItem(0, time);
    return AppendFinishTimesFile(lane, time);
}

bool ParseTimingFileTime(const QString &line, int begin, TMinSec &time)
{
    // mid() returns fewer characters when the line ends early, so the length test covers both a
    // short line and a column past its end. A column below 1 is taken as 1.
    const QString text = line.mid(qMax(begin, 1) - 1, 12);
    if (text.size() < 12) return false;
    // The characters are tested one by one because toInt() would also accept a sign or blanks. The
    // separators at offsets 2, 5 and 8 are not looked at.
    const auto number = [&text](int from, int length, int &value) {
        const QString part = text.mid(from, length);
        for (QChar c : part)
            if (!c.isDigit()) return false;
        value = part.toInt();
        return true;
    };
    int hours = 0, minutes = 0, seconds = 0, thousandths = 0;
    if (!number(0, 2, hours) || !number(3, 2, minutes) || !number(6, 2, seconds)
        || !number(9, 3, thousandths))
        return false;
    // Thousandths are cut, not rounded, to hundredths: "10:15:30.456" gives 36930 seconds, then
    // 3693000 + 45 = 3693045 hundredths.
    time = HundredthsToMinSec(
        (int64_t(hours) * 3600 + minutes * 60 + seconds) * 100 + thousandths / 10);
    return true;
}

QString TimingMarkFileName(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("trkn-mark.dat"));
}

int ImportFinishTimeFiles(
    const QString &folder, int begin, int confirmPos, QChar confirmChar, TCilFrontaRows &rows)
{
    const QDir dir(folder);
    // An empty name is tested on its own because QDir takes it as the current directory, which
    // exists.
    if (folder.trimmed().isEmpty() || !dir.exists()) {
        MyMessageDlg(QString(),
            FormatS(LangText("Složka %s neexistuje", "Folder %s does not exist"), {folder}),
            mtError, mbOK, 0);
        return 0;
    }
    const QString markName = TimingMarkFileName(folder);
    QStringList marked;
    QFile markFile(markName);
    // A mark file that cannot be opened is no error: the folder then counts as not read yet.
    if (markFile.open(QIODevice::ReadOnly)) {
        for (const QString &line : SplitTextLines(FromAnsi(markFile.readAll()))) {
            if (!line.isEmpty()) marked.append(line);
        }
        markFile.close();
    }
    int added = 0;
    // Sorting by name fixes the order of the queue rows: file by file, and line by line within
    // each file.
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        // The mark file keeps 8-bit text: a path is compared as it reads back from there.
        const QString markedPath = AnsiRoundTrip(path);
        if (info.fileName() == QLatin1String("trkn-mark.dat") || marked.contains(markedPath))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            MyMessageDlg(QString(),
                FormatS(LangText("Soubor %s nelze otevřít", "File %s cannot be opened"), {path}),
                mtError, mbOK, 0);
            // A file that could not be opened is not marked, so the next import tries it again.
            continue;
        }
        // A file whose lines end in CR alone is not one line of its first time: the times
        // after it would be lost for good once the file is marked.
        const QStringList lines = SplitTextLines(FromAnsi(file.readAll()));
        file.close();
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.trimmed().isEmpty()) continue;
            if (confirmPos > 0 && line.size() >= confirmPos
                && line.at(confirmPos - 1) != confirmChar)
                continue;
            TMinSec time = 0;
            if (!ParseTimingFileTime(line, begin, time)) {
                // One bad line must not hold back the times after it, nor bring back the times
                // before it at the next import.
                MyMessageDlg(QString(),
                    FormatS(LangText("Chybný čas na řádku %s souboru %s: %s",
                                "Wrong time on line %s of file %s: %s"),
                        {QString::number(i + 1), path, line}),
                    mtWarning, mbOK, 0);
                continue;
            }
            rows.AppendQueueItem(0, time);
            ++added;
        }
        // Marked only after its lines have gone into the queue, and also when some of them were
        // bad. Marking it earlier could lose its times if the import broke off.
        if (!AppendLogLines(markName, {path}))
            WriteLog(QStringLiteral("Timing mark file cannot be written: ") + markName, 1);
        marked.append(markedPath);
    }
    return added;
}
