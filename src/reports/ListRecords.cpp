/*
 * Reads records into memory so that a list can look them up by id instead of seeking each one
 * again. One scan routine feeds the loaders of persons and runs, which copy what they need out of
 * the kind's shared buffer into hashes. Classes, clubs and courses are fetched singly at their
 * first lookup and remembered.
 */
#include "reports/ListRecords.h"

#include "data/Def_Zav.h"
#include "data/EventTables.h"

#include <algorithm>

namespace {

// Stage 2 and competitor 345 give 200345, so the stages stay apart for ids below 100000.
int64_t runKey(int stage, int competitorId)
{
    return int64_t(stage) * 100000 + competitorId;
}

template<class Rec>
const Rec *cachedRecord(
    QHash<int32_t, TListRecords::Cached<Rec>> &cache, TRecordKind kind, int id, Rec &buffer)
{
    auto at = cache.find(id);
    if (at == cache.end()) {
        // The read goes through the shared buffer, so its contents are put back for a caller still
        // working on the record there. A failed read is remembered too, with Found false, and is
        // not tried again.
        const Rec saved = buffer;
        TListRecords::Cached<Rec> entry;
        entry.Found = ReadRecordById(kind, id);
        entry.Record = buffer;
        buffer = saved;
        at = cache.insert(id, entry);
    }
    return at->Found ? &at->Record : nullptr;
}

} // namespace

void ScanLiveRecords(TRecordKind kind, const std::function<void()> &visit)
{
    const auto live = [&] {
        if (!IsRecordDeleted(kind)) visit();
    };
    if (KindUsesTable[kind]) {
        // A table scan that fails falls through to the record-by-record walk below.
        if (ScanTableRows(kind, live)) return;
    } else if (RecordFileOpen(kind)) {
        QByteArray saved;
        EncodeBuffer(kind, saved);
        ScanRecordFile(kind, [&](int32_t id, const QByteArray &bytes) {
            if (!DecodeBuffer(kind, bytes)) return;
            // The id comes beside the bytes, so it must be set before the visitor looks at the
            // buffer.
            SetBufferId(kind, id);
            live();
        });
        DecodeBuffer(kind, saved);
        return;
    }
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        ReadCurrentRecord(kind);
        live();
    }
}

void TListRecords::LoadPersons(int &counter)
{
    personIds.clear();
    persons.clear();
    ScanLiveRecords(rkPerson, [&] {
        ++counter;
        const int32_t id = PersonBuf.Header.Id;
        if (persons.contains(id)) return;
        personIds.append(id);
        persons.insert(id, PersonBuf);
    });
    std::sort(personIds.begin(), personIds.end());
}

void TListRecords::LoadRuns(int firstStage, int lastStage, int &counter)
{
    runs.clear();
    // Ids go up with every append, so the first stored run of a key is the one kept.
    QHash<int64_t, int32_t> idOf;
    ScanLiveRecords(rkRun, [&] {
        ++counter;
        const TRunRecord &run = RunBuf;
        if (run.Id_Team != 0 || run.Leg != 0) return;
        if (run.StageNo < firstStage || run.StageNo > lastStage) return;
        const int64_t key = runKey(run.StageNo, run.Id_Comp);
        const auto known = idOf.constFind(key);
        // A second run of the same key replaces the kept one only when its id is lower, since the
        // scan follows storage order.
        if (known != idOf.constEnd() && *known < run.Header.Id) return;
        idOf.insert(key, run.Header.Id);
        runs.insert(key, run);
    });
}

const TPersonRecord *TListRecords::Person(int id) const
{
    const auto at = persons.constFind(id);
    return at == persons.constEnd() ? nullptr : &*at;
}

const TRunRecord *TListRecords::Run(int stage, int competitorId) const
{
    const auto at = runs.constFind(runKey(stage, competitorId));
    return at == runs.constEnd() ? nullptr : &*at;
}

const TClassRecord *TListRecords::Class(int id)
{
    return cachedRecord(classes, rkClass, id, ClassBuf);
}

const TClubRecord *TListRecords::Club(int id)
{
    return cachedRecord(clubs, rkClub, id, ClubBuf);
}

const TCourseRecord *TListRecords::Course(int id)
{
    return cachedRecord(courses, rkCourse, id, CourseBuf);
}
