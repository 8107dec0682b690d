#pragma once
// A new empty event in a temporary folder: every working file created and every index built,
// as opening an event leaves the record store; the event settings hold a new event's defaults
// and the settings folder is the temporary one, so notices the user silences stay there.

#include "app/MyApp.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Index.h"

#include <QtCore/QDate>
#include <QtCore/QTemporaryDir>

class EventStore
{
public:
    EventStore() { open(); }
    ~EventStore()
    {
        ResetRecordStore();
        SettingsFolder.clear();
    }
    EventStore(const EventStore &) = delete;
    EventStore &operator=(const EventStore &) = delete;

    bool open()
    {
        ResetRecordStore();
        SettingsFolder = dir.path();
        CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
        InitEventSettingsBuffer(EventSettingsBuf, QDate(2024, 5, 1), TNewEventOptions());
        bool ok = true;
        for (int kind = 1; kind <= MaxRecordKind; ++kind) {
            if (!IsStoreKind(kind)) continue;
            KindUsesTable[kind] = false;
            const QString name = CurrentEventName + QStringLiteral(".$Q")
                + QLatin1Char(RecordFileLetter(TRecordKind(kind)));
            ok = OpenRecordFile(TRecordKind(kind), name, true) && ok;
        }
        CreateAllIndexes();
        return ok;
    }

    QTemporaryDir dir;
};
