#pragma once
// Printing without a printer or a plotter: a printer that keeps what each sheet got, an A4
// page, and a plotter whose output goes into a file of an exports folder.

#include "common/DefPrint.h"
#include "common/ProgramIni.h"
#include "common/SubWin.h"
#include "maps/OutputDevices.h"
#include "maps/PrintOutput.h"
#include "support/EventStore.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtTest/QTest>

namespace PrintFixture {

// A printer that keeps what each sheet got.
struct RecordingSheets : TPrintSheetJobs
{
    TRecordingDevice device;
    QStringList events;
    bool open = false;

    bool BeginSheet(const QString &itemName) override
    {
        events << QStringLiteral("begin ") + itemName;
        open = true;
        return true;
    }
    TOutputDevice *Device() override { return open ? &device : nullptr; }
    void EndSheet() override
    {
        events << QStringLiteral("end");
        open = false;
    }
};

// A page of exactly 210 x 297 mm at 254 dpi (10 dots a mm).
inline TPrinterPage a4Page()
{
    return TPrinterPage {2100, 2970, 254, 254};
}

// `exports` becomes an exports folder beside the event's data folder (made, its path
// canonical), and the plotter driver "TXPFILE", a copy of the built-in definition, writes a
// plotter file.
inline void plotterWritesFiles(const EventStore &store, QString &exports)
{
    exports = QDir(store.dataFolder()).filePath(QStringLiteral("../export"));
    QVERIFY(QDir().mkpath(exports));
    exports = QDir(exports).canonicalPath();
    QVERIFY(QDir().mkpath(GetDriversFolder()));
    ResetPlotterDefinition();
    CurrentPlotterDefinition().SetConnection(pmFile);
    QVERIFY(SavePlotterDefinition(QStringLiteral("TXPFILE")));
}

} // namespace PrintFixture
