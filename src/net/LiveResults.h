#pragma once
// Live results at a control and spectator controls, without their windows. A live-results
// list shows the runs of one class at one control, sorted by their time there, one fixed-column
// line each; a spectator list collects everyone who passes one control code. Both are fed by
// the main window's split timer: at each tick every record that has arrived is shown.
//
// The lists live in the window lists below from their construction to their destruction; the
// windows derive from them and draw what the hooks hand them. Every time shown at a control
// comes from one rule (TLiveResults::TimeOfRun), in the initial fill and for new records alike.
// The records of a tick are shown under LiveSplitBusy, which is cleared however the showing ends.

#include "data/Times.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class TLiveSplitDisplay;
struct TRunRecord;

// ---- The lines of a live-results list

inline constexpr int LiveRunIdWidth = 6;

// "5-3.control 45", "Finish", "Start" (English) for a window by order; by code the code, or
// "Cíl" / "Finish", and "-" + the previous code when it differs.
QString LiveControlCaption(int order, int previousOrder, int code, int previousCode, bool byCode);
// Whether a line carries the run id; the id ends every line, right-aligned in 6.
bool IsRunListed(const QStringList &lines, int32_t runId);

// One run of a live-results list. Runs with a time come first, in the order of their times (an
// equal time after the runs that have it); equal times share a place, as in the printed results
// (1, 2, 2, 4). A run with a status (missing punch, disqualified, not competing, ...) follows
// them without a place.
struct TLiveEntry
{
    int32_t RunId = 0;
    TMinSec Time = 0;
    bool Placed = true;
    // The line after its place column: the time, the club text, the name and the run id.
    QString Body;
};
// The line after the place column: time, club text (a longer one is not cut), name in 40, run id.
QString LiveLineBody(int32_t runId, const QString &clubText, TMinSec time, const QString &name);
// The 0-based index where a new entry goes.
int LiveEntryIndex(const QList<TLiveEntry> &entries, TMinSec time, bool placed);
// The place of entry index: 0 for a run with a status, else the place of the first placed
// entry whose shown time equals its own.
int LivePlace(const QList<TLiveEntry> &entries, int index);
// The lines: a place column as wide as the largest place (at least 3) before every body, blank
// for a run without a place.
QStringList LiveLines(const QList<TLiveEntry> &entries);

// ---- Pictures

// The photo and flag of a shown record, found in the images folder without regard to letter
// case: the photo is club text + registration code + ".bmp", the flag club text + ".bmp", else
// country + ".bmp"; "EVENT.BMP" stands in for either. Empty when nothing is there: the picture
// is left blank. A name holding a "/" is not looked up.
struct TLivePictures
{
    QString Photo;
    QString Flag;
};
TLivePictures FindLivePictures(
    const QString &clubText, const QString &natCode, const QString &country);

// ---- A live-results list

// What the user asked for when opening the window: positions in the class's course (0 start,
// N + 1 finish) for a course of one leg, control codes for a course of more legs.
struct TLiveRequest
{
    int32_t ClassId = 0;
    int ControlOrder = 0;
    int PreviousOrder = 0;
    int ControlCode = 0;
    int PreviousCode = 0;
    bool ByCode = false;
};

// Asks for the class (its course in the current stage) and then, in two boxes, the control
// order and the previous order, or for a course of more legs the code and the previous code.
// False when cancelled, when the class has no course (told by the class check) or when an
// order lies outside the course (told here).
bool AskLiveRequest(TLiveRequest &request);

// What a newly shown record brings to its window.
struct TLiveShown
{
    int32_t RunId = 0;
    // 0 for a run with a status, which takes no place.
    int Place = 0;
    QString ClubText;
    TLivePictures Pictures;
    // The place is within the limit (or no limit, or always on top).
    bool BringForward = false;
};

// Milliseconds on a monotonic clock, for how long new lines stay marked.
qint64 LiveClockMs();

class TLiveResults
{
public:
    // Takes the class's course of the current stage and the codes at the positions asked for,
    // and makes the caption; appends itself to LiveResultsWindows().
    explicit TLiveResults(const TLiveRequest &request);
    virtual ~TLiveResults();
    TLiveResults(const TLiveResults &) = delete;
    TLiveResults &operator=(const TLiveResults &) = delete;

    int32_t ClassId = 0;
    int32_t CourseId = 0;
    int ControlOrder = 0;
    int ControlCode = 0;
    int PreviousOrder = 0;
    int PreviousCode = 0;
    bool StartFlag = false;
    bool ByCode = false;
    // 0: no limit, else the places that bring the window forward.
    int Limit = 0;
    bool AlwaysOnTop = false;
    QString ClassName;
    QString ControlCaption;
    // False when the class had no course: the window stays empty.
    bool HasCourse = false;

    QList<TLiveEntry> Entries;
    // The entries as the window shows them.
    QStringList Lines;
    int Selected = -1;
    // Runs whose lines are marked as new, with the LiveClockMs at which the mark ends: every
    // line shown by a tick stays marked for the event's minimum display time.
    QHash<int32_t, qint64> Marks;
    // The rows marked at `now`; marks that have ended are forgotten.
    QList<int> MarkedRows(qint64 now);
    // When the next mark ends; 0 when none is left.
    qint64 NextMarkEnd() const;

    // The initial fill from the runs of the class in the current stage.
    void LoadLiveResults();
    // The time of the run at this window's control: at the window's positions (by code: the
    // positions of its codes in the run's own course), the leg from the previous control when
    // that differs, the start time added for a start control or, with "Passing time", a
    // window by code. False when there is none.
    bool TimeOfRun(const TRunRecord &run, TMinSec &time) const;
    // Puts a new record into the lines; false when the run has no time here (nothing
    // changes). The hooks are not called: the caller draws once it has read all it needs.
    bool ShowRun(const TRunRecord &run, TLiveShown &shown);

protected:
    // The lines changed (Selected is the line to select).
    virtual void LinesChanged() { }
    // A new record is in the lines: pictures, club, bringing forward and the map.
    virtual void RecordShown(const TLiveShown &) { }

    friend bool ShowLiveRecords(const QList<QByteArray> &payloads, bool *tablesBusy);
};

// ---- A spectator list

class TSpectatorControl
{
public:
    // Appends itself to SpectatorWindows().
    explicit TSpectatorControl(int code);
    virtual ~TSpectatorControl();
    TSpectatorControl(const TSpectatorControl &) = delete;
    TSpectatorControl &operator=(const TSpectatorControl &) = delete;

    int Code = 0;
    bool AllControls = false;
    QStringList Lines;

    // The line of the run at the control with its running time there, the class, the person
    // and the club being in their buffers.
    QString SpectatorLine(const TRunRecord &run, int code, TMinSec time) const;

protected:
    virtual void LineAdded(const QString &) { }

    friend bool ShowLiveRecords(const QList<QByteArray> &payloads, bool *tablesBusy);
};

// ---- The windows and the records

// In the order they were opened.
QList<TLiveResults *> &LiveResultsWindows();
QList<TSpectatorControl *> &SpectatorWindows();

// Shows the split records (run id, control order, control code) of one tick of the split
// timer, every one of them: each in the first live-results list whose class, code and run fit,
// and in every spectator list of the code. What the records need is read first, in one read of
// the event's tables for the whole tick, and the windows draw only after that read has ended,
// so a station writing to the shared event is held up once per tick at most. Of the lists that
// a record brings forward, the one with the latest record comes forward. True when one did.
// Nothing while LiveSplitBusy is set. While another computer is writing the tables nothing is
// read or shown and `tablesBusy` is set: the caller offers the records again shortly.
bool ShowLiveRecords(const QList<QByteArray> &payloads, bool *tablesBusy = nullptr);
bool ShowLiveRecord(const QByteArray &payload);
// The display that the split timer hands its records to (ShowLiveRecords); the main window
// installs it with SetLiveSplitDisplay.
TLiveSplitDisplay *LiveResultsDisplay();
// The beep of a shown record; the windows install the system beep, nullptr silences it.
void SetLiveBeep(std::function<void()> beep);
