#pragma once
// An event for the finish queue: class H21 on course 31-32-33-34 (zero time 10:00), SPORTident
// with the finish read from the card, readers on ports 4 and 3, and runners with cards 101..106
// starting at 10.00. Card log lines are made as a station writes them: check 10:08, start 10:10,
// the four controls at 10:12:00, 10:15:30, 10:20:00, 10:25:10, and the finish given.

#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "finish/PlaceLists.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/TestFiles.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

// Answers the find-competitor dialog with `competitor` and keeps the card it was asked about.
class PickedCompetitor : public TCardAssignUi
{
public:
    int competitor = 0;
    int32_t card = 0;
    int FindCompetitorForCard(int, int32_t cardNo) override
    {
        card = cardNo;
        return competitor;
    }
};

class QueueEvent
{
public:
    EventStore store;
    int classId = 0;
    int32_t courseA = 0;
    QHash<int32_t, int32_t> runOfCard;

    bool open(StoreMode mode)
    {
        if (!store.open(mode)) return false;
        CurrentStage = 1;
        FreePlaceLists();
        ResetCardLogSettings();
        runOfCard.clear();
        TEventSettings &e = EventSettingsBuf;
        e.StageTimes[1][1].Hour = 10;
        e.StageTimes[1][1].Minute = 0;
        e.ElectronicPunching = 1;
        e.ReadFinishTime = 1;
        e.ReadStartTime = 0;
        e.CheckCheckTime = 0;
        e.CheckStartTime = 0;
        e.ECardAction = 0;
        e.QueueRecalc = 0;
        e.StationPort1 = 4;
        e.StationPort2 = 3;
        e.F3657[2] = 0;
        e.BackupDrive.clear();
        TrknConfig.ECardMultiUsage = true;
        TrknConfig.PlaySoundNumber = false;
        for (int code : {31, 32, 33, 34})
            if (!AddControl(code, TPointKind(1), QString(), code, 0)) return false;
        courseA = CourseFixture::store(
            CourseFixture::singleCourse(QStringLiteral("A"), {31, 32, 33, 34}));
        if (courseA <= 0) return false;
        classId = EventStore::addClass(QStringLiteral("H21"), {courseA});
        for (int32_t card = 101; card <= 106; ++card)
            addRunner(card, QStringLiteral("10.00"));
        return true;
    }

    void close()
    {
        FreePlaceLists();
        ResetCardLogSettings();
        store.close();
    }

    int32_t addRunner(int32_t card, const QString &start)
    {
        const int person = EventStore::addPerson(QStringLiteral("Runner %1").arg(card));
        const int32_t run = EventStore::addRun(1, 0, 0, person, classId, [&](TRunRecord &r) {
            r.ChipNo = card;
            r.StartTime = start.isEmpty() ? NoTime : StrToPackedTime(start);
            r.FinishTime = NoTime;
            r.RunTime = NoTime;
            r.CheckTime = NoTime;
            r.TotalTime = NoTime;
        });
        runOfCard[card] = run;
        return run;
    }

    static TECardRecord card(int32_t cardNo, const QString &finish, int punches = 4)
    {
        TECardRecord c;
        ClearECardRecord(c);
        c.CardNo = cardNo;
        c.ClockMode = 12;
        c.CheckClock = ParseCardClock(QStringLiteral("10:08:00"));
        c.StartClock = ParseCardClock(QStringLiteral("10:10:00"));
        c.FinishClock = ParseCardClock(finish);
        const QStringList clocks {QStringLiteral("10:12:00"), QStringLiteral("10:15:30"),
            QStringLiteral("10:20:00"), QStringLiteral("10:25:10")};
        c.PunchCount = punches;
        for (int i = 0; i < punches; ++i) {
            c.Punches[size_t(i)].Code = 31 + i;
            c.PunchClocks[size_t(i)] = ParseCardClock(clocks.at(i));
        }
        return c;
    }

    // The "v1" line of a card with CR LF.
    static QByteArray line(
        int32_t cardNo, const QString &finish = QStringLiteral("10:27:00"), int punches = 4)
    {
        const QDateTime written(QDate(2024, 5, 1), QTime(12, 0));
        return ReadoutLogLine(card(cardNo, finish, punches), written).toLatin1() + "\r\n";
    }

    // The card log of the lane and port, with the event's folder.
    static QString logName(int lane, int port)
    {
        return ReadoutLogFileName(CurrentEventName, lane, port, true, false);
    }
    static void appendBytes(const QString &path, const QByteArray &bytes)
    {
        WriteFileBytes(path, ReadFileBytes(path) + bytes);
    }

    static TRunRecord run(int32_t id) { return ReadRecordById(rkRun, id) ? RunBuf : TRunRecord(); }
    // The running time as "mmm.ss", the status code, or "-".
    static QString result(int32_t id)
    {
        const TRunRecord r = run(id);
        if (r.RunTime.Minutes == NoTime.Minutes) return QStringLiteral("-");
        if (r.RunTime.Minutes >= rsWrongPunch) return QString::number(r.RunTime.Minutes);
        return PackedTimeToStr(r.RunTime).trimmed();
    }

    // The entries of the queue and status as "run@time" in position order ("-" no time).
    static QStringList queue(int queueNo, int status = 0)
    {
        QStringList rows;
        for (int position = 1; position <= 20; ++position) {
            if (!FindFinishEntry(CurrentStage, queueNo, status, position)) continue;
            rows << QStringLiteral("%1:%2@%3")
                        .arg(position)
                        .arg(FinishBuf.Id_Run)
                        .arg(FinishBuf.FinishTime.Minutes == NoTime.Minutes
                                ? QStringLiteral("-")
                                : PackedTimeToStr(FinishBuf.FinishTime).trimmed());
        }
        return rows;
    }
};
