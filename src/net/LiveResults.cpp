/*
 * Keeps lists of runs with their times at chosen controls and adds new split records to them as
 * they arrive. Both kinds of list enter a static window list when constructed and leave it when
 * destroyed, and ShowLiveRecords walks those window lists. It works in two phases: under one hold
 * on the tables it computes times and extends the lists, and after the hold has ended it calls the
 * drawing hooks. Records are read into shared buffers such as RunBuf, ClassBuf, PersonBuf and
 * ClubBuf, so a later read can replace what an earlier one left, and the order of reads matters.
 */
#include "net/LiveResults.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "net/AppSrv.h"
#include "net/SplitClient.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <exception>

namespace {

// The function is a local static, built at first use, so SetLiveBeep and beep() share one object
// whatever the order of start-up.
std::function<void()> &liveBeep()
{
    static std::function<void()> beep;
    return beep;
}

void beep()
{
    // Calling an empty std::function throws, so an unset beep is skipped; that is how nullptr
    // silences it.
    if (liveBeep()) liveBeep()();
}

// Holds LiveSplitBusy for the showing of one record, however it ends.
class TLiveSplitBusyGuard
{
public:
    // The destructor clears the flag instead of restoring its earlier value, so guards must not be
    // nested; ShowLiveRecords tests the flag before it makes one.
    TLiveSplitBusyGuard() { LiveSplitBusy = true; }
    ~TLiveSplitBusyGuard() { LiveSplitBusy = false; }
    TLiveSplitBusyGuard(const TLiveSplitBusyGuard &) = delete;
    TLiveSplitBusyGuard &operator=(const TLiveSplitBusyGuard &) = delete;
};

bool isFinishCode(int code)
{
    // Both ends belong to the range, which does not overlap the start codes 1 to 10, so a code is
    // never start and finish at once.
    return code >= 21 && code <= 30;
}

bool isStartCode(int code)
{
    return code >= 1 && code <= 10;
}

// A time that a split can hold: neither 0 nor "no time" nor a result status.
bool isShownTime(const TPackedTime &t)
{
    // Statuses are stored as minute values from rsWrongPunch upwards, so they must be sorted out
    // before the value is converted like a time.
    if (t.Minutes >= rsWrongPunch) return false;
    return PackedToMinSec(t) != 0;
}

// The time of the run's split at the position; false without one.
bool splitTimeAt(int32_t runId, int position, TMinSec &time)
{
    // FindSplit leaves the split it finds in SplitBuf. The caller's time is written only on
    // success.
    if (!FindSplit(CurrentStage, runId, position)) return false;
    if (!isShownTime(SplitBuf.AbsTime)) return false;
    time = PackedToMinSec(SplitBuf.AbsTime);
    return true;
}

// The first position of the code in the loaded work course; -1 when it is not there.
int positionOfCode(int code)
{
    // Searches WorkCourse as it stands, so the course of the run in question must have been loaded
    // just before.
    for (int p = 0; p < SequencePositions; ++p) {
        if (WorkCourse.Codes[size_t(p)] == code) return p;
    }
    return -1;
}

// A status (missing punch, disqualified, did not finish, ...) or not competing: such a run
// never takes a place, whatever its time at the control.
bool hasStatus(const TRunRecord &run)
{
    // The upper end is left out: a run whose result is still NoTime has merely not finished yet
    // and does take a place at the control.
    return run.NoOrder
        || (run.RunTime.Minutes >= rsWrongPunch && run.RunTime.Minutes < NoTime.Minutes);
}

// The club's short name or its country, as the photos are chosen.
QString clubText()
{
    return TrknConfig.ShowFace == 1 ? ClubBuf.ShortName : ClubBuf.Country;
}

bool readClub(int id)
{
    if (id > 0 && ReadRecordById(rkClub, id)) return true;
    // Clears the buffer, so a person without a readable club does not appear with the club read
    // before.
    InitClubBuffer();
    return false;
}

class TLiveDisplay : public TLiveSplitDisplay
{
public:
    TLiveShowing ShowLiveSplitRecords(const QList<QByteArray> &payloads) override
    {
        bool busy = false;
        // Only the busy flag is passed on, which tells the timer to offer the records again;
        // whether a window came forward is dropped here.
        ShowLiveRecords(payloads, &busy);
        return busy ? TLiveShowing::TablesBusy : TLiveShowing::Done;
    }
};

} // namespace

// ---- Lines

QString LiveControlCaption(int order, int previousOrder, int code, int previousCode, bool byCode)
{
    const QString finish = LangText("Cíl", "Finish");
    if (byCode) {
        // By code, control 45 alone gives "45", with previous code 31 "45-31", and code 21 with
        // previous code 45 "Finish-45".
        QString caption = isFinishCode(code) ? finish : QString::number(code);
        if (previousCode != code) caption += QLatin1Char('-') + QString::number(previousCode);
        return caption;
    }
    QString caption = isFinishCode(code) ? finish
        : isStartCode(code)              ? QStringLiteral("Start")
                                         : QString::number(order);
    if (previousOrder != order) caption += QLatin1Char('-') + QString::number(previousOrder);
    // The word is left out only for a start or finish without a different previous control. Order
    // 5 after 3 with code 45 gives "5-3.control 45", and the finish after control 3 gives
    // "Finish-3.control".
    if (previousOrder != order || (!isFinishCode(code) && !isStartCode(code)))
        caption += QLatin1Char('.') + LangText("kontrola", "control");
    // The finish goes without its code, but a start keeps it: code 1 alone reads "Start 1".
    if (!isFinishCode(code)) caption += QLatin1Char(' ') + QString::number(code);
    return caption;
}

bool IsRunListed(const QStringList &lines, int32_t runId)
{
    // Read from the end: a club text of other than three characters shifts the fixed column.
    return std::any_of(lines.begin(), lines.end(), [runId](const QString &line) {
        bool ok = false;
        const int32_t id = line.right(LiveRunIdWidth).trimmed().toInt(&ok);
        // A failed conversion yields 0, so without ok a line with no readable id would match run
        // id 0.
        return ok && id == runId;
    });
}

QString LiveLineBody(int32_t runId, const QString &clubText, TMinSec time, const QString &name)
{
    // The run id must stay last and right-aligned in LiveRunIdWidth characters, because
    // IsRunListed reads it back from there.
    return MinSecToStr(time) + QLatin1Char(' ') + clubText.leftJustified(3) + QLatin1Char(' ')
        + name.leftJustified(40) + QStringLiteral("  ")
        + QString::number(runId).rightJustified(LiveRunIdWidth);
}

// With placed times 10:00, 10:20, 10:20 and an unplaced 9:50, a new placed 10:20 passes the three
// and stops at the unplaced entry, index 3. An unplaced 10:00 passes all four and goes to the end,
// index 4. The entries must already be in this order.
int LiveEntryIndex(const QList<TLiveEntry> &entries, TMinSec time, bool placed)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TLiveEntry &e = entries.at(i);
        if (placed && !e.Placed) return int(i);
        if (placed == e.Placed && e.Time > time) return int(i);
    }
    return int(entries.size());
}

int LivePlace(const QList<TLiveEntry> &entries, int index)
{
    const TLiveEntry &e = entries.at(index);
    if (!e.Placed) return 0;
    // Equal as the spectators read them: the time shown on the line.
    const QString shown = MinSecToStr(e.Time);
    // Starts from the entry's own rank and steps back while the entry before shows the same time.
    // For 10:00, 10:20, 10:20, 10:40, index 2 starts at 3 and steps to 2, while index 3 stays at
    // 4. Placed entries stand in front, so the walk meets no run with a status.
    int place = index + 1;
    while (place > 1 && MinSecToStr(entries.at(place - 2).Time) == shown)
        --place;
    return place;
}

QStringList LiveLines(const QList<TLiveEntry> &entries)
{
    const auto placed = std::count_if(
        entries.begin(), entries.end(), [](const TLiveEntry &e) { return e.Placed; });
    // Taken from the number of placed runs, as no place can exceed it: 999 runs keep the width 3,
    // 1000 widen the column to 4. The lines are therefore all built anew after an insertion, which
    // also shifts the places behind it.
    const int width = std::max(3, int(QString::number(placed).size()));
    QStringList lines;
    lines.reserve(entries.size());
    for (int i = 0; i < int(entries.size()); ++i) {
        const TLiveEntry &e = entries.at(i);
        const QString column = e.Placed
            ? QString::number(LivePlace(entries, i)).rightJustified(width)
            : QString(width, u' ');
        lines.append(column + QLatin1Char(' ') + e.Body);
    }
    return lines;
}

qint64 LiveClockMs()
{
    // Starts at the first call, so the values mean something only relative to each other within
    // this run of the program.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// ---- Pictures

TLivePictures FindLivePictures(
    const QString &clubText, const QString &natCode, const QString &country)
{
    const QString folder = GetImagesFolder();
    const auto find = [&folder](const QString &name) -> QString {
        // A name from the data stays a name inside the images folder.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
            return QString();
        const QString path = ResolveNoCase(folder + QLatin1Char('/') + name);
        // A folder of that name counts as not found, so the caller goes on to the next choice.
        return QFileInfo(path).isFile() ? path : QString();
    };
    const QString stand = find(QStringLiteral("EVENT.BMP"));
    TLivePictures p;
    p.Photo = find(clubText + natCode + QStringLiteral(".bmp"));
    if (p.Photo.isEmpty()) p.Photo = stand;
    p.Flag = find(clubText + QStringLiteral(".bmp"));
    // Helps when the club text is the club's short name; when it is the country already, this
    // looks for the same name again.
    if (p.Flag.isEmpty()) p.Flag = find(country + QStringLiteral(".bmp"));
    if (p.Flag.isEmpty()) p.Flag = stand;
    return p;
}

// ---- A live-results list

namespace {

// The course of the class in ClassBuf in the current stage, into CourseBuf; 0 when none.
int32_t readClassCourse()
{
    int32_t id = ClassBuf.Course[CurrentStage];
    // A class without a course of its own in this stage takes that of its first leg.
    if (id <= 0) id = ClassCourseOfLeg(CurrentStage, 1);
    // A result above 0 also promises that CourseBuf holds that course, which callers rely on.
    return id > 0 && ReadRecordById(rkCourse, id) ? id : 0;
}

} // namespace

bool AskLiveRequest(TLiveRequest &request)
{
    if (!SelectClassDlg(LangText("Výsledky pro diváky", "Spectator results"))) return false;
    if (WarnClassWithoutCourse()) return false;
    // Resets the fields that will not be asked for to 0. From here on the request may be half
    // filled when false is returned, so callers must use it only after true.
    request = TLiveRequest();
    request.ClassId = ClassBuf.Header.Id;
    if (readClassCourse() == 0) return false;
    // The position after the last control is the finish: with LastPosition 12, the orders 0 to 13
    // are accepted.
    const int last = CourseBuf.LastPosition + 1;
    request.ByCode = CourseBuf.Legs > 1;
    const QString caption = LangText("Živé výsledky", "Live results");
    QString first;
    if (!MyInputQuery(caption,
            request.ByCode ? LangText("Kód kontroly", "Code of control")
                           : LangText("Pořadí kontroly v trati", "Number of control in a course"),
            first))
        return false;
    // The first answer is offered as the default; leaving it unchanged means no leg, so the list
    // shows the time at the control itself.
    QString second = first;
    if (!MyInputQuery(caption,
            request.ByCode ? LangText("Předchozí kód kontroly", "Previous code of control")
                           : LangText("Předchozí kontrola", "Previous control"),
            second))
        return false;
    const int a = StrToIntRound(first);
    const int b = StrToIntRound(second);
    // Codes are not checked here, because the courses differ between runs; TimeOfRun finds no time
    // for a run whose course lacks the code.
    if (request.ByCode) {
        request.ControlCode = a;
        request.PreviousCode = b;
        return true;
    }
    // The course is indexed with the orders: only its positions are taken.
    if (a < 0 || a > last || b < 0 || b > last) {
        MyMessageDlg(QString(),
            FormatS(LangText("Pořadí kontroly musí být od 0 do %s",
                        "Control order must be from 0 to %s"),
                {QString::number(last)}),
            mtError, mbOK, 0);
        return false;
    }
    request.ControlOrder = a;
    request.PreviousOrder = b;
    return true;
}

TLiveResults::TLiveResults(const TLiveRequest &request)
    : ClassId(request.ClassId), ControlOrder(request.ControlOrder),
      ControlCode(request.ControlCode), PreviousOrder(request.PreviousOrder),
      PreviousCode(request.PreviousCode), ByCode(request.ByCode)
{
    // Done before the class is read, so a list without a course is registered too and the
    // destructor can remove it in either case.
    LiveResultsWindows().append(this);
    if (ReadRecordById(rkClass, ClassId)) {
        ClassName = ClassBuf.Name;
        CourseId = readClassCourse();
    }
    HasCourse = CourseId > 0;
    if (!HasCourse) return;
    if (!ByCode) {
        // Reads CourseBuf, which still holds the course that readClassCourse loaded. An order
        // outside the array gives code 0.
        const auto codeAt = [](int order) {
            return order >= 0 && order < CoursePositions ? int(CourseBuf.Code[size_t(order)][1])
                                                         : 0;
        };
        ControlCode = codeAt(ControlOrder);
        PreviousCode = codeAt(PreviousOrder);
    }
    // Needs the control code, which for a list by order is known only after the lookup above.
    StartFlag = isStartCode(ControlCode);
    ControlCaption
        = LiveControlCaption(ControlOrder, PreviousOrder, ControlCode, PreviousCode, ByCode);
}

TLiveResults::~TLiveResults()
{
    LiveResultsWindows().removeOne(this);
}

bool TLiveResults::TimeOfRun(const TRunRecord &run, TMinSec &time) const
{
    const int32_t runId = run.Header.Id;
    int at = ControlOrder;
    int from = PreviousOrder;
    if (ByCode) {
        // The positions of the codes differ from team to team: each run's own course says.
        const TRunRecord saved = RunBuf;
        // LoadRunCourse takes its run from RunBuf, so the given run is lent to it there. The old
        // content goes back before the result is tested, so both ways out leave RunBuf as the
        // caller had it.
        RunBuf = run;
        const bool loaded = LoadRunCourse();
        RunBuf = saved;
        if (!loaded) return false;
        at = positionOfCode(ControlCode);
        // Equal codes share one position, so the test below sees no leg and nothing is subtracted.
        from = PreviousCode == ControlCode ? at : positionOfCode(PreviousCode);
        if (at < 0 || from < 0) return false;
    }
    TMinSec t = 0;
    if (!splitTimeAt(runId, at, t)) return false;
    // With splits of 45:30 here and 40:10 at the previous control, the list shows the leg time
    // 5:20. If the previous split is missing or the difference is 0, the run has no time here.
    if (from != at) {
        TMinSec previous = 0;
        if (!splitTimeAt(runId, from, previous)) return false;
        t = SubMinSec(t, previous);
        if (t == 0) return false;
    }
    // A start time holding a status value is not a time and must not be added. With a start at
    // 10:00, a split of 45:30 becomes 55:30.
    if ((StartFlag || (ByCode && TrknConfig.ShowRelayCourse == 1))
        && run.StartTime.Minutes < rsWrongPunch)
        t = AddMinSec(t, PackedToMinSec(run.StartTime));
    time = t;
    return true;
}

QList<int> TLiveResults::MarkedRows(qint64 now)
{
    // Erasing gives back the next position, so the iterator moves on by itself only when the mark
    // stays. A mark that ends exactly at now is over.
    for (auto it = Marks.begin(); it != Marks.end();) {
        if (it.value() <= now)
            it = Marks.erase(it);
        else
            ++it;
    }
    QList<int> rows;
    if (Marks.isEmpty()) return rows;
    // Lines are built from Entries in the same order, so an index here is also the row in the
    // window.
    for (qsizetype i = 0; i < Entries.size(); ++i)
        if (Marks.contains(Entries.at(i).RunId)) rows.append(int(i));
    return rows;
}

qint64 TLiveResults::NextMarkEnd() const
{
    // 0 can stand for "none", because ShowRun sets each end at least a second after the clock's
    // reading.
    qint64 next = 0;
    for (const qint64 end : Marks)
        if (next == 0 || end < next) next = end;
    return next;
}

void TLiveResults::LoadLiveResults()
{
    Entries.clear();
    Marks.clear();
    Selected = -1;
    // Without a course the list is still emptied and the hook called, so the window shows the
    // empty state.
    if (HasCourse) {
        WalkClassRuns(CurrentStage, ClassId, [this] {
            // A copy, because the reads that follow work through shared buffers.
            const TRunRecord run = RunBuf;
            TMinSec time = 0;
            if (!TimeOfRun(run, time)) return false;
            LoadCompetitor(run.Id_Comp, false);
            // The club's short name as it is, unlike the padded club text of a new record.
            Entries.append({run.Header.Id, time, !hasStatus(run),
                MinSecToStr(time) + QLatin1Char(' ') + ClubShortNameById(PersonBuf.Id_Club)
                    + QLatin1Char(' ') + PersonBuf.Name.leftJustified(40) + QStringLiteral("  ")
                    + QString::number(run.Header.Id).rightJustified(LiveRunIdWidth)});
            return false;
        });
        // Equal times in the order of their text, as a sorted list of the lines would give.
        std::sort(Entries.begin(), Entries.end(), [](const TLiveEntry &a, const TLiveEntry &b) {
            // The text decides only between equal times, so the club and then the name set the
            // order; the run id at its end separates even runs of the same name.
            if (a.Placed != b.Placed) return a.Placed;
            if (a.Time != b.Time) return a.Time < b.Time;
            return a.Body < b.Body;
        });
    }
    Lines = LiveLines(Entries);
    LinesChanged();
}

bool TLiveResults::ShowRun(const TRunRecord &run, TLiveShown &shown)
{
    TMinSec time = 0;
    // Tested before anything is touched, so a refused run leaves entries, marks and selection as
    // they were.
    if (!TimeOfRun(run, time)) return false;
    shown.RunId = run.Header.Id;
    const bool placed = !hasStatus(run);
    // The index is valid only for the list as it is now; the place is worked out after the
    // insertion, when the new entry stands among the others.
    const int index = LiveEntryIndex(Entries, time, placed);
    // The order is fixed: the competitor fills PersonBuf, whose club id fills ClubBuf, from which
    // the club text is taken.
    LoadCompetitor(run.Id_Comp, false);
    readClub(PersonBuf.Id_Club);
    shown.ClubText = clubText();
    Entries.insert(index,
        TLiveEntry {shown.RunId, time, placed,
            LiveLineBody(shown.RunId, shown.ClubText, time, PersonBuf.Name)});
    shown.Place = LivePlace(Entries, index);
    Lines = LiveLines(Entries);
    Selected = index;
    // At least one second, so a setting of 0 still marks the line for 1000 ms.
    Marks.insert(shown.RunId,
        LiveClockMs() + qint64(std::max(1, int(EventSettingsBuf.MinDisplaySeconds))) * 1000);
    shown.Pictures = FindLivePictures(shown.ClubText, PersonBuf.NatCode, ClubBuf.Country);
    // The placed test is needed because a run with a status has place 0, which would pass every
    // limit. With Limit 3, place 3 brings the window forward and place 4 does not, unless it is
    // always on top.
    shown.BringForward
        = Limit == 0 || (placed && shown.Place <= Limit) || AlwaysOnTop;
    return true;
}

// ---- A spectator list

TSpectatorControl::TSpectatorControl(int code) : Code(code)
{
    SpectatorWindows().append(this);
}

TSpectatorControl::~TSpectatorControl()
{
    SpectatorWindows().removeOne(this);
}

QString TSpectatorControl::SpectatorLine(const TRunRecord &run, int code, TMinSec time) const
{
    QString line;
    if (AllControls) line += QString::number(code).rightJustified(3);
    QString className = ClassBuf.Name;
    // Leading blanks would push the name to the right and use up part of the fixed class column.
    while (className.startsWith(QLatin1Char(' ')))
        className.remove(0, 1);
    line += className.leftJustified(EventSettingsBuf.ClassNameLength);
    // The team is read only in a team stage and for a run that has one; otherwise, or when the
    // read fails, the start number part is left out.
    if (EventSettingsBuf.TeamStage[CurrentStage] != 0 && run.Id_Team != 0
        && ReadRecordById(rkTeam, run.Id_Team)) {
        // NoInCateg counts from 1: with a first number of 101, team 5 gets 105, and its second leg
        // shows as "105/2".
        const int startNo = ClassBuf.FirstStartNo[CurrentStage] + TeamBuf.NoInCateg - 1;
        line += QLatin1Char(' ') + QString::number(startNo).rightJustified(4) + QLatin1Char('/')
            + QString::number(run.Leg) + QLatin1Char(' ');
    }
    line += QLatin1Char(' ') + MinSecToStr(time) + QLatin1Char(' ')
        + PersonBuf.Name.leftJustified(40) + QLatin1Char(' ') + ClubBuf.Name;
    return line;
}

// ---- The windows and the records

QList<TLiveResults *> &LiveResultsWindows()
{
    static QList<TLiveResults *> windows;
    return windows;
}

QList<TSpectatorControl *> &SpectatorWindows()
{
    static QList<TSpectatorControl *> windows;
    return windows;
}

bool ShowLiveRecords(const QList<QByteArray> &payloads, bool *tablesBusy)
{
    // Cleared first, so the early returns below do not look like busy tables.
    if (tablesBusy) *tablesBusy = false;
    // A hook or message box can let the timer run again while records are being shown; such a
    // nested call ends here.
    if (LiveSplitBusy) return false;
    const TLiveSplitBusyGuard busy;
    if (payloads.isEmpty()) return false;
    // With no list open the tables are not touched at all.
    if (LiveResultsWindows().isEmpty() && SpectatorWindows().isEmpty()) return false;

    // The latest record each list took, drawn once the read below has ended. Of the lists
    // that a record brought forward, the one of the latest record comes forward: shown one by
    // one, each would have hidden the one before.
    QHash<TLiveResults *, TLiveShown> taken;
    TLiveResults *lastForward = nullptr;
    QHash<TSpectatorControl *, QStringList> added;
    QStringList traces;
    bool any = false;
    // Copies, as windows can open or close meanwhile. Each pointer is looked up in the live list
    // before it is used, which compares addresses only and does not touch a destroyed window.
    const QList<TLiveResults *> windows = LiveResultsWindows();
    const QList<TSpectatorControl *> spectators = SpectatorWindows();
    {
        // One read of the tables for the whole tick: splits written by other stations are seen,
        // and the shared event is held for reading once, not once per record or window.
        const TTableReadHold hold({rkRun, rkSplit, rkPerson, rkClub, rkTeam});
        // No list has changed yet, so the same records can be offered again without showing twice.
        if (!hold.Held()) {
            if (tablesBusy) *tablesBusy = true;
            return false;
        }
        if (UseDBTables) SplitTable().Refresh();
        const auto showOne = [&](const QByteArray &payload) {
            const std::optional<TSplitFields> f = ReadSplitPayload(payload);
            if (!f) return;
            if (!LoadRun(f->RunId, false, false)) return;
            // Kept for all lists below, since showing the run in one of them reads further
            // records.
            const TRunRecord run = RunBuf;
            TMinSec splitTime = 0;
            // The payload only names the run and the position; the time itself comes from the
            // split table, and without one there the record is passed over.
            if (!splitTimeAt(run.Header.Id, f->ControlOrder, splitTime)) return;
            for (TLiveResults *w : windows) {
                if (!LiveResultsWindows().contains(w)) continue;
                if (StartupOptions.ShowTCPIPRead) {
                    traces << QStringLiteral("por:%1 %2 okno:%3")
                                  .arg(f->ControlOrder)
                                  .arg(f->ControlCode)
                                  .arg(w->ControlCode);
                }
                // A run already in this list is not added twice, but the search goes on to the
                // next list that fits.
                if (w->ClassId != run.Id_Categ || w->ControlCode != f->ControlCode
                    || IsRunListed(w->Lines, run.Header.Id))
                    continue;
                TLiveShown shown;
                // The first fitting list settles the record even when the run has no time there.
                if (!w->ShowRun(run, shown)) break;
                // Several records may reach one list in a tick. Their lines all stay in Entries,
                // but only the latest is handed to the window as the shown record.
                taken[w] = shown;
                if (shown.BringForward) lastForward = w;
                any = true;
                break;
            }

            // Unlike above there is no break: each matching spectator list gets its own line.
            for (TSpectatorControl *s : spectators) {
                if (!SpectatorWindows().contains(s)) continue;
                if (s->Code != f->ControlCode && !s->AllControls) continue;
                LoadCompetitor(run.Id_Comp, false);
                // The buffers may hold another class or club by now, so they are filled for this
                // run before SpectatorLine uses them.
                if (!ReadRecordById(rkClass, run.Id_Categ)) InitClassBuffer();
                readClub(PersonBuf.Id_Club);
                // Starts afresh from the split time for each list, so the start time is not added
                // twice. In a team stage, a runner who started at 35:00 with a split of 12:20 is
                // shown at 47:20.
                TMinSec time = splitTime;
                if (TrknConfig.ShowRelayCourse == 1
                    && EventSettingsBuf.TeamStage[CurrentStage] != 0
                    && run.StartTime.Minutes < rsWrongPunch)
                    time = AddMinSec(time, PackedToMinSec(run.StartTime));
                const QString line = s->SpectatorLine(run, f->ControlCode, time);
                s->Lines.append(line);
                // Remembered for the drawing phase, because LineAdded must not run while the
                // tables are held.
                added[s].append(line);
            }
        };
        for (const QByteArray &payload : payloads) {
            // A record that cannot be shown keeps none of the others from being shown.
            try {
                showOne(payload);
            } catch (const std::exception &e) {
                WriteLog(QStringLiteral("Live split record not shown: ") + FromAnsi(payload)
                        + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()),
                    1);
            }
        }
    }

    // Shown only now, since a box waiting for the user would otherwise keep the tables held.
    for (const QString &trace : std::as_const(traces))
        MyMessageDlg(QString(), trace, mtInformation, mbOK, 0);
    // One beep for the whole tick, however many records were shown in live-results lists.
    if (any) beep();
    bool forward = false;
    // A hook may close a window, which leaves its list: each is looked for before it draws.
    for (TLiveResults *w : windows) {
        const auto it = taken.constFind(w);
        if (it == taken.cend() || !LiveResultsWindows().contains(w)) continue;
        TLiveShown shown = it.value();
        // Overrides what ShowRun decided, so one window at most is asked to come forward.
        shown.BringForward = w == lastForward;
        forward = forward || shown.BringForward;
        // A window that fails to draw keeps the others from nothing; its lines are kept.
        try {
            w->LinesChanged();
            // Looked up again, because LinesChanged may itself have closed the window.
            if (LiveResultsWindows().contains(w)) w->RecordShown(shown);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("Live results window not drawn: ")
                    + QString::fromLocal8Bit(e.what()),
                1);
        }
    }
    for (TSpectatorControl *s : spectators) {
        for (const QString &line : added.value(s)) {
            // Tested before each line, as a LineAdded call can close its own window; the break
            // skips only the rest of that window's lines.
            if (!SpectatorWindows().contains(s)) break;
            s->LineAdded(line);
        }
    }
    return forward;
}

bool ShowLiveRecord(const QByteArray &payload)
{
    return ShowLiveRecords({payload});
}

TLiveSplitDisplay *LiveResultsDisplay()
{
    // Lives until the program ends, so the pointer stays valid and the caller must not delete it.
    static TLiveDisplay display;
    return &display;
}

void SetLiveBeep(std::function<void()> beep)
{
    liveBeep() = std::move(beep);
}
