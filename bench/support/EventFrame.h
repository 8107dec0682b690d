#pragma once
// Generated events written as working files record by record in one go, packed into an event
// file, and opened as the event frame opens them (InitData through the stage switch), without
// a window.

#include "FailWithFigures.h"
#include "app/MainData.h"
#include "common/MyMessageDlg.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

class HeadlessMainData : public TMainData
{
public:
    void ShowCaption() override { }
};

// The table engine sorts big indexes in files of the system's temporary folder; a benchmark
// keeps them in a folder of its own. Made in main, before the first table opens.
class TableSortFolder
{
public:
    TableSortFolder() { qputenv("SQLITE_TMPDIR", dir.path().toLocal8Bit()); }

private:
    QTemporaryDir dir;
};

// The main of a benchmark on events: an application object, boxes answered without a user, the
// event tables installed and the table engine's sort files kept in a folder of their own. A
// benchmark of a window passes QApplication.
template <class Application = QCoreApplication>
int RunEventBenchmarks(int argc, char **argv)
{
    TableSortFolder sortFolder;
    Application app(argc, argv);
    AutoAnswerDialogs = true;
    InstallEventTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return GoalMissed() ? 1 : 0;
}

// Table mode or own-file mode for the competitor kinds, as start-up sets them.
inline void useTables(bool tables)
{
    UseDBTables = tables;
    for (int kind = rkClub; kind <= rkTeam; ++kind)
        KindUsesTable[kind] = tables;
}

// Appends the kind's buffer, under the next id, to a working file being written.
class PartWriter
{
public:
    PartWriter(const QString &base, TRecordKind kind)
        : kind(kind), file(WorkingFileName(base, kind))
    {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write a part");
    }
    ~PartWriter() { file.write(block); }
    void add()
    {
        SetBufferId(kind, ++count);
        if (kind == rkPerson) PersonBuf.Id_Comp = uint16_t(count);
        QByteArray bytes;
        EncodeBuffer(kind, bytes);
        block += bytes;
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }

private:
    TRecordKind kind;
    QFile file;
    QByteArray block;
    int32_t count = 0;
};

// A new event saved in own-file mode under `base`: its settings as `settings` leaves the settings
// buffer, its parts as `parts` writes them into its working files, which are removed once packed.
template<class Settings, class Parts>
void packOwnFileEvent(const QString &base, Settings settings, Parts parts)
{
    ResetRecordStore();
    InstallEventTables();
    ResetEventFiles();
    useTables(false);
    CurrentEventName = base;
    AssignWorkingFiles();
    CreateWorkingFiles();
    InitEventSettingsBuffer();
    settings(EventSettingsBuf);
    SaveEventSettings();
    CloseEventFiles();
    parts(base);
    if (!PackEventFile(base)) qFatal("cannot pack the event");
    DeleteWorkingFiles(base);
}
