#pragma once
// The climb of the legs of one course (or of one branch of a forked course) as the climb
// editor lists them. The climb of a leg is kept once per stage in the climb records, so a value
// typed here holds for every course that runs the same leg; the reverse leg is another record
// and is this leg's descent. Values are typed in metres, or in contour lines that are stored
// as metres (lines x interval).

#include "courses/SingleCourse.h"
#include "data/WorkCourse.h"

#include <QtCore/QString>

// The contour interval of the event in metres (1..100), kept in the event settings; an event
// that never stored one gets 5. A changed value marks the event changed.
int ContourInterval();
void SetContourInterval(int metres);

class TLegClimbTable
{
public:
    enum Column { ColControl = 1, ColCode = 2, ColClimb = 3, ColDescent = 4 };

    explicit TLegClimbTable(TCourseDisplayHooks hooks = {});

    // The legs of branch `branch` (1..) of the current stage's course of that name; false,
    // with no legs, when there is no such course.
    bool Load(const QString &courseName, int branch);
    const QString &CourseName() const { return FCourseName; }
    // One row per leg, 1..P + 1: row i runs from position i - 1 to position i, the last row to
    // the finish.
    int LegCount() const;
    // The codes at both ends of the leg of a row; 0 and 0 outside the rows.
    void LegCodes(int row, int &from, int &to) const;

    // Contours: values shown and typed in contour lines of `interval` metres.
    bool Contours = false;
    int Interval = 5;

    QString CellText(int col, int row) const;
    // Stores the value typed in the climb or descent column (empty stores 0), then recomputes
    // the course and writes it back.
    void SetCellText(int col, int row, const QString &text);

private:
    TCourseDisplayHooks FHooks;
    QString FCourseName;
    TCourseSequence FLegs;
};
