/*
 * Checks the logic behind the event options dialog without a window: which port choices collide,
 * how typed layout names turn into files, and what accepting the dialog stores. The port tests
 * write the serial port section of the ini first, because both the collision check and the
 * acceptance check resolve ports to devices through it. Option tests start from
 * LoadEventAdminOptions, change a few fields and hand the structure on. A ScriptedDialogs object
 * is created before the calls that may show a message, and records the boxes.
 */
#include "common/ComPorts.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/EventSettings.h"
#include "entries/OptEvAdmin.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

class TestOptEvAdmin : public QObject
{
    Q_OBJECT

    EventStore event;

    void writeSerialPorts(const QByteArray &lines)
    {
        // Opening with WriteOnly truncates, so the ini holds nothing but this section afterwards.
        // The local QFile closes on return, which flushes the lines before the code under test
        // reads them.
        QFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SerialPorts]\r\n" + lines);
    }

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup() { event.close(); }

    void portCollision_data()
    {
        QTest::addColumn<int>("station1"); // list items: COM1 = 0
        QTest::addColumn<int>("station2");
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("printerPort");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("collide");
        const QString none;
        QTest::newRow("station and printer on COM3") << 2 << 3 << 1 << 2 << none << true;
        QTest::newRow("system printer ignores its port") << 2 << 3 << 0 << 2 << none << false;
        QTest::newRow("both stations on COM5") << 4 << 4 << 0 << 0 << none << true;
        // Printer port items run beside the station items only up to a point: item 6 is LPT1 here,
        // not COM7, and item 5 in the next rows stands for the typed name. Equal item numbers
        // therefore do not prove a collision.
        QTest::newRow("LPT1 beside COM7") << 6 << 0 << 1 << 6 << none << false;
        QTest::newRow("other beside COM6") << 5 << 0 << 1 << 5 << "\\\\.\\COM18" << false;
        QTest::newRow("other names COM7") << 6 << 0 << 2 << 5 << "com7" << true;
        QTest::newRow("other in Windows form") << 6 << 0 << 2 << 5 << "\\\\.\\COM7" << true;
        // Station item 6 is COM7, which the ini maps to /dev/ttyUSB4, so naming that device
        // directly hits the same hardware although the two texts differ.
        QTest::newRow("other names the device") << 1 << 6 << 3 << 5 << "/dev/ttyUSB4" << true;
        QTest::newRow("COM2 and COM4 share a device") << 1 << 3 << 0 << 0 << none << true;
    }
    void portCollision()
    {
        QFETCH(int, station1);
        QFETCH(int, station2);
        QFETCH(int, printer);
        QFETCH(int, printerPort);
        QFETCH(QString, other);
        QFETCH(bool, collide);
        // The same mapping is in force for every row, so rows expecting no collision also have to
        // hold with mapped ports present.
        writeSerialPorts("COM7=/dev/ttyUSB4\r\nCOM2=/dev/ttyACM0\r\nCOM4=/dev/ttyACM0\r\n");
        QCOMPARE(PortsCollide(station1, station2, printer, printerPort, other), collide);

        // OK refuses a collision with the error and leaves the settings as they were.
        ScriptedDialogs dialogs;
        TEventAdminOptions options = LoadEventAdminOptions();
        options.StationPortItem1 = station1;
        options.StationPortItem2 = station2;
        options.TicketPrinter = uint8_t(printer);
        options.TicketPrinterPort = uint8_t(printerPort);
        options.TicketPortName = other;
        QCOMPARE(CheckEventAdminPorts(options), !collide);
        QCOMPARE(dialogs.boxes.size(), collide ? 1 : 0);
        if (collide) QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Port colision"));
    }

    // A device chosen in the dialog and not written yet counts as the port's device: OK is
    // refused before anything is written.
    void chosenDevicesCollideBeforeTheyAreWritten()
    {
        writeSerialPorts("COM7=/dev/ttyUSB4\r\n");
        // The hash is keyed by port number counted from 1, while the station items count from 0:
        // key 2 is COM2, which is item 1 below.
        const QHash<int, QString> chosen {{2, QStringLiteral("/dev/ttyUSB4")}};
        QVERIFY(!PortsCollide(6, 1, 0, 0, QString()));
        QVERIFY(PortsCollide(6, 1, 0, 0, QString(), chosen));
        // The ticket printer on COM2 meets the station on COM7 the same way.
        QVERIFY(PortsCollide(6, 0, 1, 1, QString(), chosen));
        ScriptedDialogs dialogs;
        TEventAdminOptions options = LoadEventAdminOptions();
        options.StationPortItem1 = 6;
        options.StationPortItem2 = 1;
        options.ChosenDevices = chosen;
        QVERIFY(!CheckEventAdminPorts(options));
        QCOMPARE(dialogs.boxes.size(), 1);
        // COM2 has no line in the ini, so its default device comes back. This shows that the
        // refused choice was not stored.
        QCOMPARE(ComPortDevice(2), QStringLiteral("/dev/ttyS1"));
    }

    void portLinkedToAnother()
    {
        // A device reached through a link is the same device.
        const QString target = SettingsFolder + QStringLiteral("/station");
        // The temporary QFile creates an empty target and closes at the end of the statement, so
        // the link points to an existing file.
        QFile(target).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(target, SettingsFolder + QStringLiteral("/link")));
        writeSerialPorts("COM1=" + (SettingsFolder + QStringLiteral("/link")).toUtf8() + "\r\n");
        // Station item 0 is COM1, which leads to the link, while printer port item 5 uses the
        // typed path of the target. The texts differ, so only resolving the link reveals the
        // match.
        QVERIFY(PortsCollide(0, 1, 1, 5, target));
    }

    void layoutNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Mine"
                               << "Mine";
        QTest::newRow("parent folder") << "../x"
                                       << "x";
        QTest::newRow("absolute") << "/tmp/evil.IEF"
                                  << "evil";
        QTest::newRow("backslashes") << "..\\..\\y"
                                     << "y";
        // The 17 letters typed are cut to the 15 that a layout name may have.
        QTest::newRow("long") << "ABCDEFGHIJKLMNOPQ"
                              << "ABCDEFGHIJKLMNO";
        QTest::newRow("dots only") << ".."
                                   << "";
    }
    void layoutNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(ImportLayoutName(typed), name);
        const QString file = ImportLayoutFileName(typed);
        if (name.isEmpty()) {
            QVERIFY(file.isEmpty());
        } else {
            // Whatever folder was typed, the resulting file must lie directly in the formats
            // folder; absolute paths are compared so that a relative spelling makes no difference.
            QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(GetFormatsFolder()).absoluteFilePath());
        }
    }

    void layoutFiles()
    {
        // This is a copy, so the presets applied below leave the event's own columns alone.
        TImportColumns columns = EventSettingsBuf.ImportColumns;
        QCOMPARE(columns[icECard].Begin, uint8_t(46));
        QCOMPARE(columns[icECard].End, uint8_t(55));
        ApplyImportPreset(ipRanking, columns);
        QCOMPARE(columns[icECard].Begin, uint8_t(46));
        QCOMPARE(columns[icECard].End, uint8_t(51));
        QCOMPARE(columns[icRankingPoints].Begin, uint8_t(40));
        // A span set by hand lets the reload be told apart from a plain preset, and both ends
        // still fit the 8-bit fields.
        columns[icCountry] = TColumnSpan {200, 202};

        QVERIFY(SaveImportLayout(QStringLiteral("../x"), columns));
        QVERIFY(QFile::exists(GetFormatsFolder() + QStringLiteral("/x.IEF")));
        QVERIFY(!QFile::exists(GetFormatsFolder() + QStringLiteral("/../x.IEF")));
        QCOMPARE(ImportLayoutNames(), QStringList {QStringLiteral("x")});

        TImportColumns loaded;
        QVERIFY(LoadImportLayout(QStringLiteral("x"), loaded));
        for (int i = 1; i <= 14; ++i) {
            QCOMPARE(loaded[i].Begin, columns[i].Begin);
            QCOMPARE(loaded[i].End, columns[i].End);
        }
        // A missing layout changes nothing.
        QVERIFY(!LoadImportLayout(QStringLiteral("nothing"), loaded));
        QCOMPARE(loaded[icCountry].End, uint8_t(202));

        // A registration layout keeps the ranking points where they were.
        ApplyImportPreset(ipRegistration, loaded);
        QCOMPARE(loaded[icRankingPoints].Begin, uint8_t(40));
        QCOMPARE(loaded[icECard].End, uint8_t(93));
    }

    void applyWritesEventAndProgramOptions()
    {
        TEventAdminOptions options = LoadEventAdminOptions();
        options.StationPortItem1 = 6;
        options.StationBaud1 = 0;
        options.FeeCount = 3;
        options.FeeNames[7] = QStringLiteral("A fee name longer than twenty");
        options.FeeAmounts[7] = 12.5;
        options.BackupDrive = QStringLiteral("Dx");
        options.TicketPortName = QStringLiteral("/dev/usb/lp0-long");
        // Cleared first, so that a true value afterwards can only come from applying the options.
        DataChanged = false;
        ApplyEventAdminOptions(options);
        QVERIFY(DataChanged);
        // Item 6 is stored as port 7, in the event and in the program configuration alike; loading
        // at the end of the test turns it back into item 6.
        QCOMPARE(EventSettingsBuf.StationPort1, uint8_t(7));
        QCOMPARE(TrknConfig.SIPortStation1, 7);
        QCOMPARE(TrknConfig.SIBaudRateStation1, 0);
        // Fee rows beyond the count are still stored.
        QCOMPARE(EventSettingsBuf.FeeNames[7], QStringLiteral("A fee name longer th"));
        QCOMPARE(EventSettingsBuf.FeeAmounts[7], 12.5f);
        QCOMPARE(EventSettingsBuf.BackupDrive, QStringLiteral("D"));
        // Texts are cut to the width of their field: 10 characters here, 20 for a fee name and 1
        // for the backup drive.
        QCOMPARE(EventSettingsBuf.TicketPortName, QStringLiteral("/dev/usb/l"));
        QCOMPARE(LoadEventAdminOptions().StationPortItem1, 6);
    }
};

QTEST_GUILESS_MAIN(TestOptEvAdmin)
#include "tst_optevadmin.moc"
