/*
 * Checks the step from port numbers to names and device paths, first with the fallbacks alone and
 * then with a settings file. Each test begins with fresh folders, because trkn.ini is looked up
 * through SettingsFolder, a global shared with the code under test.
 */
#include "common/ComPorts.h"
#include "platform/Folders.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>

class TestComPorts : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

private Q_SLOTS:
    void init()
    {
        UseFreshFolders(root);
    }
    void cleanupTestCase()
    {
        SettingsFolder.clear();
        ProgramFolder.clear();
    }

    void namesKeepTheWindowsForm()
    {
        QCOMPARE(ComPortName(4), QStringLiteral("COM4"));
        QCOMPARE(ComPortName(12), QStringLiteral("COM12"));
        // An out-of-range 0 becomes 1, as -3 does for the device below.
        QCOMPARE(ComPortName(0), QStringLiteral("COM1"));
    }

    void devicesComeFromTheSettings()
    {
        // Without a settings file the built-in serial ports stand behind the names.
        QCOMPARE(ComPortDevice(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(LptPortDevice(), QStringLiteral("/dev/lp0"));
        QCOMPARE(ComPortDevice(-3), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(ComPortDevice(4), QStringLiteral("/dev/ttyS3"));

        QFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The entries differ on purpose: keys match in either case, blanks around a value are
        // dropped, and the empty COM3 counts as unset, so port 3 falls back to /dev/ttyS2, one
        // below its number.
        ini.write("[serialports]\r\ncom4=/dev/ttyUSB0\r\nCOM12= /dev/serial/by-id/si-station \r\n"
                  "COM3=\r\nlpt1=/var/spool/trelkin/tickets.prn\r\n");
        ini.close();
        QCOMPARE(ComPortDevice(4), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(ComPortDevice(12), QStringLiteral("/dev/serial/by-id/si-station"));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        QCOMPARE(ComPortDevice(5), QStringLiteral("/dev/ttyS4"));
        QCOMPARE(LptPortDevice(), QStringLiteral("/var/spool/trelkin/tickets.prn"));
    }
};

QTEST_APPLESS_MAIN(TestComPorts)
#include "tst_comports.moc"
