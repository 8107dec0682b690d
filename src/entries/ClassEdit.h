#pragma once
// The rules of the classes editor apart from its window: the classes grid (names, course,
// planned count, stage membership of the current stage), the page grids of start intervals,
// fees, draw settings, reports and result evaluation, and the checks behind them. Every change
// is written to the class record at once; per-stage values are those of the current stage.
//
// Start times and intervals are minutes.seconds (1.30 is a minute and a half) and are counted
// in time arithmetic, as the start-list draw counts them.

#include "common/EditGrid.h"
#include "data/RecordFields.h"
#include "data/Times.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// FirstStart + Interval x (Count - 1), never before FirstStart.
TMinSec ClassLastStart(TMinSec firstStart, TMinSec interval, int count);
// A start time or interval as typed: minutes.seconds, seconds of 60 or more carried into the
// minutes; text that is not a number gives 0.
TMinSec ClassTimeOfText(const QString &text);
// Whole minutes without decimals, else minutes.seconds ("10", "1.30").
QString ClassTimeText(TMinSec x);

using TOmitLegs = TArray1<uint8_t, 7>;

// The "Omit leg" text: up to 7 ascending leg numbers 1..69 separated by ",". A text that breaks
// a rule is refused with the rule's message and `legs` is left alone; an empty text clears it.
bool ParseOmitLegs(const QString &text, TOmitLegs &legs);
// The legs up to the first 0, joined by ",".
QString OmitLegsText(const TOmitLegs &legs);

inline constexpr int MaxReportNameLength = 20;
// The template name of a chosen report file: its name without folder and extension. Longer than
// MaxReportNameLength characters: the user is told and the answer is false.
bool ReportTemplateName(const QString &fileName, QString &name);

// Whether the event has a class for the start-intervals grid (mode 2) or the event's class
// pages (mode 3) of the classes editor; without one the user is told so, with where classes
// are made, since a new event has none and neither window can add one.
bool ClassesDefinedFor(int mode);

// The first run of any stage that uses the class, told to the user; false when none does.
bool ClassInUse(int32_t classId);

enum TClassRename { knRenamed, knUnchanged, knDuplicate };
// Another class found under the trimmed text (as typed, upper or lower case) refuses it with an
// error; the class itself found there changes nothing.
TClassRename RenameClass(int32_t classId, const QString &text);

// One column of a classes grid.
struct TClassColumn
{
    QString Heading;
    TEditColKind Kind = ekText;
    int Width = 60;
    int MaxLength = 0;
    bool Editable = true;
};

// The classes grid: one row per class, by class id in name order (row 1 the first data row), so
// new classes whose names are still empty stay apart.
class TClassRows
{
public:
    // The live classes in key order; an event without classes gets one new class first.
    void Fill();
    int Count() const { return int(FIds.size()); }
    int32_t Id(int row) const;
    // The row's class in ClassBuf with the position on it; the defaults of a new class when the
    // row has none.
    bool ReadRow(int row);

    // Column 0 is the row number; the layout depends on whether the current stage is a relay
    // stage.
    static int ColumnCount();
    static TClassColumn Column(int col);

    QString CellText(int col, int row);
    // An empty text in the course column is its button: the course is picked.
    void SetCellText(int col, int row, const QString &text);
    // The name must not be blank.
    bool CellValid(int col, int row);
    void AddRow();
    // False, with the user told, when a run uses the class.
    bool CanDeleteRow(int row);
    void DeleteRow(int row);

private:
    QList<int32_t> FIds;
};

// The page grids: row r is the r-th class in key order; rows are neither added nor deleted.
enum TClassPage { cpIntervals, cpFees, cpDraw, cpDraw2, cpReports, cpResults };

int ClassPageColumnCount(TClassPage page);
TClassColumn ClassPageColumn(TClassPage page, int col);
int ClassPageDefaultWidth(TClassPage page);
// The column selected first.
int ClassPageFirstColumn(TClassPage page);
int ClassPageRowCount();

QString ClassPageCellText(TClassPage page, int col, int row);
void SetClassPageCell(TClassPage page, int col, int row, const QString &text);

// The captions of a pick-list column (empty for other columns), the row's current item and the
// storing of a chosen item; items count from 1.
QStringList ClassPageChoices(TClassPage page, int col);
int ClassPageChoice(TClassPage page, int col, int row);
void SetClassPageChoice(TClassPage page, int col, int row, int item);
// The report template columns: a report file is chosen and its name stored; false when nothing
// changed.
bool ChooseClassReport(int col, int row);
