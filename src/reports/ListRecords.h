#pragma once
// The records a list reads again and again (persons, their individual runs, classes, clubs,
// courses), read once per list: the persons and runs in large blocks straight from their file
// or table, the others on first use. A list of tens of thousands of competitors would otherwise
// seek every record one by one, which a table answers query by query.

#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <cstdint>
#include <functional>

// Every live record of a kind 11..17 in the kind's buffer, in storage order; the buffer is as
// before afterwards. Straight from the table or the own file; record by record when neither
// can be read in blocks.
void ScanLiveRecords(TRecordKind kind, const std::function<void()> &visit);

class TListRecords
{
public:
    // A record read once; Found false for one that is missing or deleted.
    template<class Rec> struct Cached
    {
        bool Found = false;
        Rec Record;
    };
    // Every live person, in id order; each visited record advances `counter`.
    void LoadPersons(int &counter);
    // The individual runs (no team) of the stages first..last.
    void LoadRuns(int firstStage, int lastStage, int &counter);

    const QList<int32_t> &PersonIds() const { return personIds; }
    const TPersonRecord *Person(int id) const;
    // The competitor's individual run of the stage; the first stored one when there are two.
    const TRunRecord *Run(int stage, int competitorId) const;
    // nullptr for a missing or deleted record.
    const TClassRecord *Class(int id);
    const TClubRecord *Club(int id);
    const TCourseRecord *Course(int id);

private:
    QList<int32_t> personIds;
    QHash<int32_t, TPersonRecord> persons;
    QHash<int64_t, TRunRecord> runs;
    QHash<int32_t, Cached<TClassRecord>> classes;
    QHash<int32_t, Cached<TClubRecord>> clubs;
    QHash<int32_t, Cached<TCourseRecord>> courses;
};
