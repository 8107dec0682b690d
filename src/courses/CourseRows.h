#pragma once
// The rows of the courses editor: one row per course of the current stage, in key order. A
// row keeps its course's record id, so a rename leaves the course in its row and an edit never
// lands on another course. Every edit is written at once; a refusal is told to the user and
// leaves the course as it was.

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

class TCourseRows
{
public:
    enum TColumn {
        ColName = 1,
        ColLength = 2,
        ColClimb = 3,
        ColControls = 4,
        ColRoute = 5,
        ColLegs = 6,
        ColFreeSeq = 7,
        ColDescRows = 8,
        ColCount = 9,
    };

    // Called after a rename or a delete: the course list of the course-setting bar follows.
    std::function<void()> RefreshCourseList;

    // The courses of the current stage, deleted ones left out.
    void Fill();
    int Count() const { return int(FIds.size()); }
    // Row 1 is the first data row; 0 when the row has no course.
    int32_t Id(int row) const;
    // The row's course in CourseBuf, the store left on it; a row without a course gives the
    // values of a new empty course and false.
    bool ReadRow(int row);

    static QString Caption(int col);
    // Whether the user may type into the column now: the name not in network mode, the length
    // and climb not while the event computes them.
    static bool ColumnEditable(int col);

    QString CellText(int col, int row);
    // Stores the value typed into the cell. False when nothing was written: the same name, a
    // name another course of the stage has (the user is told), a text that is no number, a
    // column that is never edited or a row without a course.
    bool SetCellText(int col, int row, const QString &text);

    // False, after the warning, when a class runs the row's course in its stage, as its own
    // course or as the course of a relay leg; false without a word for a row without a course.
    bool CanDeleteRow(int row);
    // Deletes the row's course and drops the row.
    void DeleteRow(int row);

private:
    bool rename(int32_t id, const QString &text);
    QList<int32_t> FIds;
};

// The short name of the first class (in storage order) that runs the course in the stage as
// its own course or as the course of one of its combined relay legs; empty when none. `step`
// is told the number of each class looked at.
QString ClassUsingCourse(int32_t courseId, int stage, const std::function<void(int)> &step = {});
