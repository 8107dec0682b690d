#pragma once
// The big generated event of the opening benchmark, for every benchmark that needs a large event
// as a user would have it: 5 stages, 500 clubs and 50 classes; every run is finished with 20
// punches and 20 split times, stored in the order the cards were read out (no order at all).
// It is saved once in own-file mode and once in table mode, in a folder of its own that also
// serves as documents and settings folder, and opened on stage 3.

#include "EventFrame.h"
#include "common/Product.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "platform/Folders.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace BigEvent {

constexpr int Stages = 5;
constexpr int Clubs = 500;
constexpr int Classes = 50;
constexpr int PunchesPerCard = 20;
constexpr int OpenStage = 3;

inline int cardOf(int competitor)
{
    return 2000000 + competitor * 13;
}

inline void writeParts(const QString &base, int competitors)
{
    std::mt19937 random(11);
    {
        PartWriter classes(base, rkClass);
        for (int c = 1; c <= Classes; ++c) {
            InitClassBuffer();
            ClassBuf.Name = QStringLiteral("K%1").arg(c);
            classes.add();
        }
    }
    {
        PartWriter clubs(base, rkClub);
        for (int c = 1; c <= Clubs; ++c) {
            ClearRecord(rkClub);
            ClubBuf.ShortName = QStringLiteral("CLB%1").arg(c);
            ClubBuf.Name = QStringLiteral("Orienteering club %1").arg(c);
            clubs.add();
        }
    }
    {
        PartWriter persons(base, rkPerson);
        for (int p = 1; p <= competitors; ++p) {
            ClearRecord(rkPerson);
            PersonBuf.Name = QStringLiteral("Competitor %1").arg(p);
            PersonBuf.Id_Club = uint16_t(1 + random() % Clubs);
            persons.add();
        }
    }
    {
        PartWriter runs(base, rkRun);
        for (int s = 1; s <= Stages; ++s) {
            for (int p = 1; p <= competitors; ++p) {
                ClearRecord(rkRun);
                RunBuf.StageNo = uint16_t(s);
                RunBuf.Id_Comp = uint16_t(p);
                RunBuf.Id_Categ = uint16_t(1 + p % Classes);
                RunBuf.Run = true;
                RunBuf.ChipNo = cardOf(p);
                RunBuf.StartNo = QString::number(p);
                RunBuf.StartTime = {int16_t(p % 180), 0, 0};
                RunBuf.RunTime = MinSecToPacked(40 + int(random() % 6000) / 100.0);
                RunBuf.FinishTime = RunBuf.RunTime;
                runs.add();
            }
        }
    }
    std::vector<int> order(static_cast<size_t>(competitors));
    std::iota(order.begin(), order.end(), 1);
    PartWriter punches(base, rkPunch);
    PartWriter splits(base, rkSplit);
    for (int s = 1; s <= Stages; ++s) {
        std::shuffle(order.begin(), order.end(), random);
        for (int p : order) {
            const int32_t run = (s - 1) * competitors + p;
            for (int n = 1; n <= PunchesPerCard; ++n) {
                ClearRecord(rkPunch);
                PunchBuf.StageNo = uint8_t(s);
                PunchBuf.ChipNo = cardOf(p);
                PunchBuf.PunchNo = uint8_t(n);
                PunchBuf.ContCode = uint16_t(30 + n);
                PunchBuf.PunchTime = {int16_t(n * 3), int8_t(n), 0};
                punches.add();
                ClearRecord(rkSplit);
                SplitBuf.Id_Run = run;
                SplitBuf.ContNo = uint8_t(n);
                SplitBuf.AbsTime = {int16_t(n * 3), int8_t(n), 0};
                SplitBuf.SplitTime = MinSecToPacked(2 + int(random() % 400) / 100.0);
                splits.add();
            }
        }
    }
}

// The generated event of one size, saved once in own-file mode ("OWN.QVR") and once in table
// mode ("TAB.QVR"), in a folder of its own that also serves as documents and settings folder,
// so nothing is written outside it.
struct Event
{
    QTemporaryDir dir;
    QString own() const { return dir.filePath(QStringLiteral("OWN")); }
    QString tab() const { return dir.filePath(QStringLiteral("TAB")); }
    QString open() const { return dir.filePath(QStringLiteral("OPEN")); }

    explicit Event(int competitors)
    {
        DocumentsFolder = dir.path();
        SettingsFolder = dir.path();
        packOwnFileEvent(
            own(),
            [](TEventSettings &s) {
                s.StageCount = Stages;
                CurrentStage = OpenStage;
            },
            [competitors](const QString &base) { writeParts(base, competitors); });

        // Opened in table mode and saved there: the table files packed whole.
        QFile::copy(own() + Product::EventFileExt, tab() + Product::EventFileExt);
        useTables(true);
        HeadlessMainData main;
        CurrentEventName = tab();
        if (!main.InitData()) qFatal("cannot open the event in table mode");
        if (!main.SaveData(tab())) qFatal("cannot save the event in table mode");
        main.DoneData(false);
        CloseEventDatabase();
    }
};

inline Event &event(int competitors)
{
    static std::map<int, std::unique_ptr<Event>> events;
    auto &e = events[competitors];
    if (!e) e = std::make_unique<Event>(competitors);
    return *e;
}

// The event saved in the mode copied to a working file and opened in that mode, as a user opens
// it; false when it cannot be opened.
inline bool openWorkingCopy(Event &e, bool tables, HeadlessMainData &main)
{
    QFile::remove(e.open() + Product::EventFileExt);
    QFile::copy(
        (tables ? e.tab() : e.own()) + Product::EventFileExt, e.open() + Product::EventFileExt);
    ResetRecordStore();
    InstallEventTables();
    ResetEventFiles();
    useTables(tables);
    CurrentEventName = e.open();
    return main.CanIInitData(CurrentEventName + Product::EventFileExt) && main.InitData();
}

// Gives classes 1..`classes` of the open stage a course through the controls of the cards
// (31..) with the finish at PunchesPerCard, as the analysis needs one; false when it cannot be
// stored.
inline bool giveClassesACourse(int classes)
{
    constexpr int controls = PunchesPerCard - 1;
    InitCourseBuffer();
    CourseBuf.Name = QStringLiteral("BENCH");
    for (int p = 1; p <= controls; ++p)
        CourseBuf.Code[size_t(p)][1] = uint16_t(30 + p);
    CourseBuf.Code[size_t(controls) + 1][1] = 21;
    CourseBuf.LastPosition = controls;
    CourseBuf.Controls = controls;
    if (!AppendCurrentRecord(rkCourse)) return false;
    const int32_t course = GetBufferId(rkCourse);
    for (int32_t id = 1; id <= classes; ++id) {
        if (!GetRecordById(rkClass, id)) return false;
        ClassBuf.Course[OpenStage] = int16_t(course);
        WriteRecord(rkClass);
    }
    return true;
}

} // namespace BigEvent
