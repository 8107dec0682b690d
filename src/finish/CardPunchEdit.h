#pragma once
// The stored punches of one run's card and the run's split times, as their two small editors
// change them row by row, without a window.
//
// Punches: row n is punch n of (stage, card, card use); the run's punch count says how many rows
// there are. A run without punches shows one empty row that is stored only when the user edits
// it or inserts a row, so looking at a run changes nothing. Inserting and deleting move the codes
// and times between the punch numbers (the records keep their keys). Punch numbers from 97 on
// belong to the card's check, start and finish, so the rows stop at 96.
//
// Splits: row q is the split at course position q of the run's course, the last row the finish.

#include "data/Times.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

// The run of a punch or split editor: the run in the current stage, with its person, class and
// course (in WorkCourse). False when the run or its course is missing; with `warnClass` a class
// without a course in the stage is told to the user first.
struct TEditedRun
{
    int Stage = 0;
    int32_t RunId = 0;
    int32_t CardNo = 0;
    int CardUse = 0;
    TMinSec Start = 32000;
    TMinSec Finish = 32000;
    QString Name;
    // The codes of the course's controls 1..n, kept: other work may load another course while
    // an editor is open.
    QList<int> CourseCodes;
    bool Load(int32_t runId, bool warnClass);
    // The code of control n; 0 beyond the course.
    int CourseCode(int n) const
    {
        return n >= 1 && n <= CourseCodes.size() ? CourseCodes.at(n - 1) : 0;
    }
};

class TCardPunchRows
{
public:
    static constexpr int MaxRows = 96;
    enum TColumn { pcCourse = 1, pcCode = 2, pcTime = 3 };

    bool Open(int32_t runId);
    const TEditedRun &Run() const { return FRun; }
    // The run's punch count; never below 1 row.
    int Count() const { return FCount; }
    int RowCount() const { return qMax(1, FCount); }
    QString CellText(int col, int row) const;
    void SetCellText(int col, int row, const QString &text);
    // A row before `row`: the punches from there on move one number up and punch `row` is empty.
    // False when the card holds no more rows.
    bool InsertRow(int row);
    // The punches after `row` move one number down and the last one goes.
    void DeleteRow(int row);
    // Something was written (or "Write to splittimes" asked for it).
    bool Changed = false;
    // When changed: the stored punches checked against the course again, splits written.
    void Close();

private:
    // A run without punches gets its one empty punch before the first change.
    void materialise();
    void setCount(int count);
    void writePunch(int punchNo, int code, TPackedTime time);

    TEditedRun FRun;
    int FCount = 0;
};

class TSplitRows
{
public:
    enum TColumn { scCode = 1, scSplit = 2, scPlace = 3, scLap = 4, scLapPlace = 5 };

    bool Open(int32_t runId);
    const TEditedRun &Run() const { return FRun; }
    // The course's controls and the finish, and the rows added since.
    int RowCount() const { return FRows; }
    QString CellText(int col, int row) const;
    // Split and lap times; 0 or an empty text is no time. A row without its record is left.
    void SetCellText(int col, int row, const QString &text);
    // A split record at the next position; the run's punch count grows. The new row.
    int AddRow();
    void DeleteRow(int row);

private:
    TEditedRun FRun;
    int FRows = 1;
};
