#pragma once
// An event for ticket tests: class H21 on course 31-32-33-34 (zero time 10:00, own files), club
// ABC "Alpha Club", and two runners stored as finish processing leaves them. The best runner
// ran the legs in 2.00, 3.00, 4.00, 5.00 and 2.00 to the finish; Jan Novak lost 33 % on the
// first leg and 100 % on the second.

#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/PlaceLists.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class TicketEvent
{
public:
    // Punch clock times as minutes after the zero time.
    using Punches = QList<QPair<int, TMinSec>>;

    EventStore store;
    QTemporaryDir reports;
    int classId = 0;
    int clubId = 0;
    int32_t bestRun = 0;
    int32_t janRun = 0;
    int32_t courseA = 0;

    // Stores the run as finish processing leaves it: punches, splits, the check, finish and time.
    int32_t addRunner(const QString &name, int32_t card, TMinSec start, const Punches &punches,
        TMinSec finish, TMinSec check = 8.00, int team = 0, int leg = 0, int stage = 1)
    {
        const int person = EventStore::addPerson(name, clubId);
        const int32_t run
            = EventStore::addRun(stage, team, leg, person, classId, [&](TRunRecord &r) {
                  r.ChipNo = card;
                  r.StartTime = MinSecToPacked(start);
                  r.CheckTime = check < 0 ? NoTime : MinSecToPacked(check);
                  r.FinishTime = finish < 0 ? NoTime : MinSecToPacked(finish);
                  r.RunTime = finish < 0 ? TPackedTime {rsDidNotFinish, 0, 0}
                                         : MinSecToPacked(SubMinSec(finish, start));
                  r.TotalTime = NoTime;
              });
        TMinSec previous = start;
        int n = 0;
        for (const auto &[code, time] : punches) {
            AppendPunch(card, 0, ++n, code, time);
            // Controls of the course are 31..34; others are extra punches.
            if (code >= 31 && code <= 34 && n <= 4) {
                StoreSplit(stage, run, n, SubMinSec(time, start), SubMinSec(time, previous));
                previous = time;
            }
        }
        if (finish >= 0)
            StoreSplit(stage, run, 5, SubMinSec(finish, start), SubMinSec(finish, previous));
        return run;
    }

    // False (with the test failed) when the event cannot be set up.
    bool open(StoreMode mode = StoreMode::OwnFiles, int stages = 1)
    {
        if (!store.open(mode, stages)) return false;
        CurrentStage = 1;
        TEventSettings &e = EventSettingsBuf;
        e.StageTimes[1][1].Hour = 10;
        e.StageTimes[1][1].Minute = 0;
        e.ElectronicPunching = 1;
        e.ReadFinishTime = 1;
        e.PrintSplitTimes = 1;
        e.ControlLetters = 1;
        TrknConfig.Reports = reports.path();
        for (int code : {31, 32, 33, 34})
            if (!AddControl(code, TPointKind(1), QString(), code, 0)) return false;
        courseA = CourseFixture::store(
            CourseFixture::singleCourse(QStringLiteral("A"), {31, 32, 33, 34}));
        if (courseA <= 0) return false;
        classId = EventStore::addClass(QStringLiteral("H21"), {courseA});
        clubId = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Alpha Club"));
        bestRun = addRunner(QStringLiteral("Best Runner"), 100, 10.00,
            {{31, 12.00}, {32, 15.00}, {33, 19.00}, {34, 24.00}}, 26.00);
        janRun = addRunner(QStringLiteral("Jan Novak"), 200, 20.00,
            {{31, 22.40}, {32, 28.40}, {33, 32.40}, {34, 37.40}}, 39.40);
        BuildPlaceLists();
        return true;
    }

    void close()
    {
        FreePlaceLists();
        store.close();
        QDir(reports.path()).removeRecursively();
        QDir().mkpath(reports.path());
    }
};
