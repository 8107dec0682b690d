#pragma once
// Manual punch entry for a paper card with pin punches: the controls of the work course are
// marked where the card shows their punch, and on OK the card's punch records become the marked
// controls in course order.
//
// The marks belong to course positions 1..N (N the work course's control count); the grid shows
// them row by row, "Fields in row" to a row and as many rows as "Fields in card" needs, so
// positions beyond the grid are not shown but "All" still marks them. Punch records of the card
// use keep their numbers: the k-th marked position becomes punch k (its time kept, or none for a
// new punch) and the punches after the last one are deleted.

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

// The course position of grid cell (column, row), both from 1.
int PunchEntryCell(int col, int row, int columns);

class TPunchEntry
{
public:
    // Reads the marks from the card use's punches of the current stage: each punch 1..N marks the
    // first position with its code. The work course must hold the competitor's course.
    void Open(int32_t cardNo, int cardUse);

    int32_t CardNo() const { return FCardNo; }
    int ControlCount() const { return int(FMarks.size()); }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }

    // Position p (1..N); a position outside is no control and never marked.
    int Code(int p) const;
    // The control of the current stage with the position's code; false when there is none (or the
    // code is no control code).
    bool HasControl(int p) const;
    int ScorePoints(int p) const;
    QString PatternName(int p) const;
    bool Marked(int p) const;

    // Flips the mark of a position up to N; false for any other.
    bool Toggle(int p);
    void MarkAll(bool marked);
    // The score points of the controls at the marked positions.
    double Points() const;

    // Rewrites the card use's punches to the marked positions; the points.
    double Apply() const;

private:
    struct TControlInfo
    {
        bool Exists = false;
        int Points = 0;
        QString Pattern;
    };

    int32_t FCardNo = 0;
    int FCardUse = 0;
    int FColumns = 1;
    int FRows = 1;
    QList<int> FCodes;
    QList<TControlInfo> FControls;
    QList<bool> FMarks;
};
