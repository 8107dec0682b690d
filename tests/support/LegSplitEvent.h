#pragma once
// The small event of the leg split times and the animation: stage 1 with S1 (100,100) ->
// 31 (100,160) -> 32 (180,160) -> 33 (180,100) -> F21 (140,100), course "C1" of class H21;
// class W21 (or D21) has no course. Clubs with the countries CZE and SWE. The runners of H21 start
// at 10.00 (Fiala at 10.05) with their splits (time from the start, leg time):
//   Adam  CZE  5.00/5.00  12.00/7.00  18.00/6.00  finish 20.00
//   Bek   SWE  4.30/4.30  (none)      17.00/-     finish 21.00
//   Cap   CZE  6.00/6.00  12.30/6.30  19.00/6.30  finish 22.00
//   Eben  -    (none)     13.00/8.00  20.00/7.00  finish 25.00
//   Fiala SWE  5.10/5.10  12.10/7.00  18.10/6.00  finish 20.10 (card 99, started 10.05)
//   Gold  CZE  disqualified (a status): in neither list
//   Hora  CZE  no finish time: not in the animation's list
// W21 (or D21): "Ida" finished in 30.00.

#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/ResultStatus.h"
#include "data/Times.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtCore/QHash>

struct LegSplitEvent
{
    int32_t h21 = 0;
    int32_t d21 = 0;
    int32_t course = 0;
    QHash<QString, int32_t> runs; // by name
    QHash<QString, int32_t> persons;

    static TPackedTime t(TMinSec minSec) { return MinSecToPacked(minSec); }

    // Classes are listed by name: the class without a course is W21, or D21 before H21 with
    // `courselessFirst`.
    void build(bool courselessFirst = false)
    {
        CurrentStage = 1;
        for (const auto &[number, x, y] : std::initializer_list<std::tuple<int, double, double>> {
                 {1, 100, 100}, {31, 100, 160}, {32, 180, 160}, {33, 180, 100}, {21, 140, 100}})
            CourseFixture::addPoint(number, x, y);
        course
            = CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("C1"), {31, 32, 33}));
        h21 = EventStore::addClass(QStringLiteral("H21"), {course});
        d21 = EventStore::addClass(courselessFirst ? QStringLiteral("D21") : QStringLiteral("W21"));
        const auto club = [](const char *shortName, const char *country) {
            InitClubBuffer();
            ClubBuf.ShortName = QLatin1String(shortName);
            ClubBuf.Country = QLatin1String(country);
            return AppendCurrentRecord(rkClub) ? GetBufferId(rkClub) : -1;
        };
        const int32_t cze = club("LPU", "CZE");
        const int32_t swe = club("OKS", "SWE");

        struct Split
        {
            int Position;
            TMinSec Acc;
            TMinSec Leg;
        };
        const auto add = [&](const char *name, int32_t classId, int32_t club, TPackedTime runTime,
                             TMinSec start, TMinSec finish, int card,
                             std::initializer_list<Split> splits) {
            const QString n = QLatin1String(name);
            const int32_t person = EventStore::addPerson(n, club);
            const int32_t run = EventStore::addRun(1, 0, 0, person, classId, [&](TRunRecord &r) {
                r.Run = true;
                r.StartTime = t(start);
                r.RunTime = runTime;
                r.FinishTime = finish == 0 ? NoTime : t(finish);
                r.ChipNo = card;
            });
            for (const Split &s : splits)
                StoreSplit(1, run, s.Position, s.Acc, s.Leg);
            runs.insert(n, run);
            persons.insert(n, person);
        };
        add("Adam", h21, cze, t(20.00), 10.00, 30.00, 101,
            {{1, 5.00, 5.00}, {2, 12.00, 7.00}, {3, 18.00, 6.00}, {4, 20.00, 2.00}});
        add("Bek", h21, swe, t(21.00), 10.00, 31.00, 102, {{1, 4.30, 4.30}, {3, 17.00, 0}});
        add("Cap", h21, cze, t(22.00), 10.00, 32.00, 103,
            {{1, 6.00, 6.00}, {2, 12.30, 6.30}, {3, 19.00, 6.30}, {4, 22.00, 3.00}});
        add("Eben", h21, 0, t(25.00), 10.00, 35.00, 104, {{2, 13.00, 8.00}, {3, 20.00, 7.00}});
        add("Fiala", h21, swe, t(20.10), 10.05, 30.15, 99,
            {{1, 5.10, 5.10}, {2, 12.10, 7.00}, {3, 18.10, 6.00}, {4, 20.10, 2.00}});
        add("Gold", h21, cze, TPackedTime {int16_t(rsDisqualified), 0, 0}, 10.00, 31.00, 106,
            {{1, 4.00, 4.00}});
        add("Hora", h21, cze, t(23.00), 10.00, 0, 107, {{1, 7.00, 7.00}});
        add("Ida", d21, cze, t(30.00), 10.00, 40.00, 108, {});
    }
};
