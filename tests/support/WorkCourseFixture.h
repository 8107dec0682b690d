#pragma once
// A work course as the course loader leaves it, for the checks of read-out cards: start 1, the
// given codes, finish 21. Codes 31..599 are numbered controls; group and free-order marks sit
// on the given positions (from 1).

#include "data/WorkCourse.h"

#include <QtCore/QList>

inline void SetWorkCourse(const QList<int> &codes, const QList<int> &groupPositions = {},
    const QList<int> &freeOrderPositions = {}, bool freeSequence = false)
{
    ResetWorkCourse();
    TCourseSequence &c = WorkCourse;
    c.Codes[0] = 1;
    c.CodesByNumber[0] = 1;
    int number = 0;
    int pos = 0;
    for (int code : codes) {
        c.Codes[size_t(++pos)] = uint16_t(code);
        if (code >= 31 && code <= 599) {
            c.ControlNumbers[size_t(pos)] = uint16_t(++number);
            c.CodesByNumber[size_t(number)] = uint16_t(code);
        }
    }
    c.Codes[size_t(pos + 1)] = 21;
    c.CodesByNumber[size_t(number + 1)] = 21;
    c.ControlCount = number;
    c.PositionCount = pos;
    c.PunchCount = number;
    for (int p : groupPositions) {
        c.GroupMarks[size_t(p)] = 1;
        c.GroupPresent = 1;
    }
    for (int p : freeOrderPositions) {
        c.FreeOrderMarks[size_t(p)] = 1;
        c.FreeOrderPresent = 1;
    }
    c.FreeSequence = freeSequence ? 1 : 0;
}
