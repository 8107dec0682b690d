#pragma once
// A new empty event in a temporary folder, opened in the record store as an event opening
// leaves it, with small builders for the records a test needs. The competitor kinds (11..17)
// are kept as the mode says; data-driven tests take the mode as their "mode" column.

#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/LineRecord.h"
#include "data/TeamRecords.h"
#include "platform/Folders.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <initializer_list>

enum class StoreMode { OwnFiles, Tables };
Q_DECLARE_METATYPE(StoreMode)

class EventStore
{
public:
    EventStore() = default;
    ~EventStore()
    {
        close();
        SettingsFolder.clear();
    }
    EventStore(const EventStore &) = delete;
    EventStore &operator=(const EventStore &) = delete;

    static void addModeColumn() { QTest::addColumn<StoreMode>("mode"); }
    static QList<QPair<const char *, StoreMode>> modes()
    {
        return {{"own files", StoreMode::OwnFiles}, {"tables", StoreMode::Tables}};
    }
    // A row named "<what>, <mode name>" of a table whose first column is the mode.
    static QTestData &modeRow(const char *modeName, StoreMode mode, const char *what)
    {
        return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                   QString::fromUtf8(what), QString::fromUtf8(modeName))))
            << mode;
    }
    // One row per mode for a test whose only column is the mode.
    static void modeRows()
    {
        addModeColumn();
        for (const auto &[name, mode] : modes())
            QTest::newRow(name) << mode;
    }

    // A new event of `stages` stages; the data and import folders lie in the event's folder.
    bool open(StoreMode mode, int stages = 1)
    {
        close();
        if (!dir.isValid()) return false;
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ResetRecordStore();
        // The settings folder is the temporary one, so notices the user silences stay there.
        SettingsFolder = dir.path();
        InitEventSettingsBuffer(EventSettingsBuf, QDate(2024, 5, 1), TNewEventOptions());
        EventSettingsBuf.StageCount = int16_t(stages);
        StartupSettings.DataFolderSetting = dataFolder();
        TrknConfig.Imports = importFolder();
        QDir().mkpath(dataFolder());
        QDir().mkpath(importFolder());
        CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
        for (TRecordKind kind :
            {rkEventSettings, rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine,
                rkLinePoint, rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam}) {
            switch (mode) {
            case StoreMode::OwnFiles:
                KindUsesTable[kind] = false;
                break;
            case StoreMode::Tables:
                KindUsesTable[kind] = kind >= rkClub;
                break;
            }
            const QString file = WorkingFileName(CurrentEventName, kind);
            if (!OpenRecordFile(kind, file, true)) return false;
        }
        if (mode == StoreMode::Tables) {
            InstallEventTables();
            if (!CreateEventDatabase(CurrentEventName)) return false;
        }
        CreateAllIndexes();
        // As an opening does: the line point keys of an earlier event would point past the
        // new one's records.
        LoadLinePointKeys();
        return true;
    }

    void close()
    {
        ResetRecordStore();
        CloseEventDatabase();
        ResetStartupSettings();
        ResetProgramOptions();
    }

    QString dataFolder() const { return dir.filePath(QStringLiteral("data")); }
    QString importFolder() const { return dir.filePath(QStringLiteral("import")); }

    // A fixture file copied into a folder of the event under its own or another name.
    bool copyFixture(const QString &fixture, const QString &folder, const QString &name) const
    {
        const QString target = folder + QLatin1Char('/') + name;
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(TRELKIN_FIXTURES "/") + fixture, target)) return false;
        return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }

    // ---- Builders; each returns the new record's id (-1 when it was refused).

    static int32_t addCourse(int stage, const QString &name, int legs = 1,
        std::initializer_list<int> codes = {}, int controls = 0)
    {
        const int32_t saved = CurrentStage;
        CurrentStage = stage;
        InitCourseBuffer();
        CurrentStage = saved;
        CourseBuf.Stage = uint16_t(stage);
        CourseBuf.Name = name;
        CourseBuf.Legs = uint8_t(legs);
        size_t position = 1;
        for (int code : codes)
            CourseBuf.Code[position++][1] = uint16_t(code);
        CourseBuf.Controls = int16_t(controls);
        if (!AppendCurrentRecord(rkCourse)) return -1;
        return GetBufferId(rkCourse);
    }

    // A class running in every stage with the course of each stage given (0 none).
    static int32_t addClass(const QString &name, std::initializer_list<int> courses = {})
    {
        InitClassBuffer();
        ClassBuf.Name = name;
        int stage = 1;
        for (int course : courses)
            ClassBuf.Course[stage++] = int16_t(course);
        if (!AppendCurrentRecord(rkClass)) return -1;
        return GetBufferId(rkClass);
    }

    static int32_t addClub(const QString &shortName, const QString &name = QString())
    {
        InitClubBuffer();
        ClubBuf.ShortName = shortName;
        ClubBuf.Name = name;
        if (!AppendCurrentRecord(rkClub)) return -1;
        return GetBufferId(rkClub);
    }

    static int32_t addPerson(const QString &name, int clubId = 0)
    {
        InitPersonBuffer();
        PersonBuf.Name = name;
        PersonBuf.Id_Club = uint16_t(clubId);
        if (!AppendCurrentRecord(rkPerson)) return -1;
        return GetBufferId(rkPerson);
    }

    // A run with its key fields, class and e-card; `edit` may set further fields first.
    template<class Edit>
    static int32_t addRun(int stage, int teamId, int leg, int competitorId, int classId, Edit edit)
    {
        InitRunBuffer();
        RunBuf.StageNo = uint16_t(stage);
        RunBuf.Id_Team = uint16_t(teamId);
        RunBuf.Leg = uint8_t(leg);
        RunBuf.Id_Comp = uint16_t(competitorId);
        RunBuf.Id_Categ = uint16_t(classId);
        edit(RunBuf);
        if (!AppendCurrentRecord(rkRun)) return -1;
        return GetBufferId(rkRun);
    }
    static int32_t addRun(int stage, int teamId, int leg, int competitorId, int classId = 0)
    {
        return addRun(stage, teamId, leg, competitorId, classId, [](TRunRecord &) {});
    }

    // The variant run by the team, or the individual, with that number in the class.
    static bool addTeamVariant(int classId, int teamNo, int variant)
    {
        InitTeamVariantBuffer();
        TeamVariantBuf.ClassId = int16_t(classId);
        TeamVariantBuf.TeamNo = int16_t(teamNo);
        TeamVariantBuf.VariantNo = variant;
        return AppendCurrentRecord(rkTeamVariant);
    }
    static int32_t addTeam(int stage, int classId, int teamNo, int noInClass = 1)
    {
        const int32_t saved = CurrentStage;
        CurrentStage = stage;
        InitTeamBuffer();
        CurrentStage = saved;
        TeamBuf.Id_Categ = uint16_t(classId);
        TeamBuf.TeamNo = teamNo;
        TeamBuf.NoInCateg = int16_t(noInClass);
        if (!AppendCurrentRecord(rkTeam)) return -1;
        return GetBufferId(rkTeam);
    }

    // ---- Readers

    // The ids of the live records of a kind, in key order.
    static QList<int32_t> liveIds(TRecordKind kind)
    {
        QList<int32_t> ids;
        for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
            ReadCurrentRecord(kind);
            if (!IsRecordDeleted(kind)) ids.append(GetBufferId(kind));
        }
        return ids;
    }

    // The runs as "stage/team/leg/competitor:class".
    static QStringList runList()
    {
        QStringList runs;
        for (int32_t id : liveIds(rkRun)) {
            ReadRecordById(rkRun, id);
            runs << QStringLiteral("%1/%2/%3/%4:%5")
                        .arg(RunBuf.StageNo)
                        .arg(RunBuf.Id_Team)
                        .arg(RunBuf.Leg)
                        .arg(RunBuf.Id_Comp)
                        .arg(RunBuf.Id_Categ);
        }
        return runs;
    }

private:
    QTemporaryDir dir;
};
