#pragma once
// What the start lists, result lists and exports share: the choices of the list wizards, the
// list titles, the bold line that opens every class, the collectors that turn competitors, runs
// and teams into sort lines, the lists of class or club names to print and the search for
// classes whose leading places can no longer change.
//
// Sort lines are fixed-width texts in a list sorted case-insensitively with duplicates dropped
// (SortListLines); their parts make the order of a list and are read back by position. A result
// part is ResultStatusNumber's text, so times come in order and statuses after them.

#include "reports/ReportSink.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class QTime;
struct TClassRecord;
class TListRecords;

// The choices of the result-list and start-list wizards, kept while the program runs.
struct TListOptions
{
    bool ResultNewPages = false;
    int ResultClasses = 0; // 0 all, 1 selected, 2 changed, 3 new closed, 4 all closed, 5 group
    int Delay = 5; // minutes added to the last start for final places and closed classes
    int PeopleRange = 0; // 0 all, 1 prize places, 2 news count, 3 Other
    int Other = 10;
    bool Punches = false;
    bool Points = false;
    int ChangeCode = 0;
    bool STPlaces = true;
    bool TotFinishedStage = false;
    bool IOFSplitTimes = true;
    bool IOFNatCodes = true;
    bool RelPlaces = false;
    bool RelTotal = true;
    bool RelSplitTimes = false;
    bool RelRegCode = false;
    bool ResultID = false;
    int ResultStage = 0;
    int ResultType = 0;
    bool RelayTypePending = true;
    bool StartNewPages = false;
    int StartClasses = 0; // 0 all, 1 selected
    bool Fees = true;
    bool DetailFees = true;
    bool LentCardsOnly = false;
    bool ClassesAllStages = false;
    bool StartNum = true;
    bool StartNumAll = false;
    bool Cards = true;
    bool CardsAll = false;
    bool ECardsLentOnly = false;
    bool RelNames = true;
    bool RelCards = true;
    bool AllStarts = true;
    int NoOfStart = 1;
    bool StartID = false;
    int StartStage = 0;
    int StartType = 0;
};
extern TListOptions ListOptions;
// Back to the values of program start (tests).
void ResetListOptions();

// The clock by which final places and closed classes are decided; the system clock unless a
// test installs another (nullptr puts the system clock back).
using TListClock = std::function<QTime()>;
void SetListClock(TListClock clock);
// The clock's time of day in minutes after the current stage's zero time; a time before the
// zero time counts as after midnight.
double ListMinutesNow();

// Flags of the event settings that the lists read.
bool FinalResultsSet();
bool ReportTemplatesUsed();

QString FinalOrPreliminaryText();
// total: 0 stage, 1 all stages; kind: 0 start list, 1 results.
QString ListTitle(int total, int kind, bool byGroup);

// Opens a class: a page break (newPage) or a blank line, the bold title with the class key,
// the stage column heads of total results, the course of the class (withCourse) and the info
// text, then a bold dash line. `width` grows to the title; `classId` gets the id of the class
// named by the key (-1 when none).
void WriteClassPageHeader(TReportLines &lines, int32_t &count, int &width, int total, int kind,
    bool byGroup, const QString &classKey, int32_t &classId, bool withCourse, bool newPage,
    int stageCount, const QString &info);

// Sorted case-insensitively, duplicates dropped.
void SortListLines(QStringList &lines);

// ---- Collectors. Each adds its sort lines to `result` (then sorted), advances `counter` by one
// per record visited and moves the progress gauge along. `classes` (class names; nullptr for
// all) limits the classes taken.

// Runs of one stage. filter: 2 a stage time or status, 3 a total, else all; timeKey: 0 start,
// 1 stage result, 2 total result; classKeyKind: 0 class id (right-aligned in
// RunLineClassIdWidth characters, room for any id), 1 class name; teamFilter: 0 individual runs,
// n > 0 team runs of leg n, negative all. The result keys are RunLineResultWidth characters.
constexpr int RunLineClassIdWidth = 11;
constexpr int RunLineResultWidth = 10;
void CollectRunLines(int filter, int timeKey, int classKeyKind, int teamFilter, QStringList &result,
    int stage, int &counter, const QStringList *classes);
// Competitors with their individual runs over the stages firstStage..lastStage (start lists
// from the first, results from the last); classKeyKind 1 keys by class group number.
void CollectPersonLines(int total, int kind, int classKeyKind, const QStringList *classes,
    int &counter, bool finishedStageOnly, int lastStage, int firstStage, QStringList &result);
// The same from records read before (persons, and the runs of the stages).
void CollectPersonLines(TListRecords &records, int total, int kind, int classKeyKind,
    const QStringList *classes, int &counter, bool finishedStageOnly, int lastStage, int firstStage,
    QStringList &result);
// Teams of the stage: start lists by their first leg's start, results by their total.
void CollectTeamLines(
    int kind, QStringList &result, int stage, const QStringList &classes, int &counter);

// what: 1 class names, 2 club short names; scope: 0 classes of the current stage, 1 all;
// filter: 0 all, 1 classes whose results changed since printed, 5 class group numbers.
QStringList GetClassOrClubList(int what, int scope, int filter);
// The lines of `sorted` from the key's place on whose first n characters, trimmed, are the key.
QStringList ExtractClassLines(const QStringList &sorted, const QString &key, int n);
// Leading lines of the class to print, 0 for all.
int ClassPrintLimit(const TListOptions &options, const TClassRecord &cls);
// Classes of the current stage whose prize places can no longer change by the list clock;
// marks them closed. Without `all` only those not marked closed before are named.
QStringList SearchClosedClasses(bool total, bool all);
