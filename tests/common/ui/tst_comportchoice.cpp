#include "common/ComPorts.h"
#include "common/ui/ComPortChoice.h"
#include "platform/Folders.h"
#include "support/TestFiles.h"
#include "platform/MyIniFile.h"
#include "support/PtyPair.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

class TestComPortChoice : public QObject
{
    Q_OBJECT
    QTemporaryDir root;
    QList<TSerialDevice> present;

private Q_SLOTS:
    void init()
    {
        UseFreshFolders(root);
        present.clear();
        SetSerialDeviceLister([this] { return present; });
    }
    void cleanupTestCase()
    {
        SetSerialDeviceLister(nullptr);
        SettingsFolder.clear();
        ProgramFolder.clear();
    }

    // A station plugged in while the window is open shows when the list opens again; choosing
    // it puts it behind the port for every window that opens the port later.
    void aDetectedDeviceIsOfferedAndWrittenForThePort()
    {
        PtyPair pty;
        if (!pty.start()) QSKIP("socat is not available");

        TComPortChoice choice;
        choice.SetPort(3);
        choice.show();
        QComboBox *box = choice.DeviceBox();
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/ttyS2"));

        present = {{QStringLiteral("/dev/ttyS0"), QString()},
            {pty.A(), QStringLiteral("SPORTident BSM7")}};
        box->showPopup();
        box->hidePopup();
        const int station = box->findData(pty.A());
        QVERIFY(station >= 0);
        QVERIFY(box->itemText(station).contains(QStringLiteral("SPORTident BSM7")));
        // The port's present device stays listed though the system does not report it.
        QVERIFY(box->findData(QStringLiteral("/dev/ttyS2")) >= 0);

        box->setCurrentIndex(station);
        Q_EMIT box->activated(station);
        QCOMPARE(ComPortDevice(3), pty.A());
        TMyIniFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        QCOMPARE(ini.ReadString(QStringLiteral("SerialPorts"), QStringLiteral("COM3"), QString()),
            pty.A());
        QCOMPARE(ComPortDevice(4), QStringLiteral("/dev/ttyS3"));

        // Another port shows its own device; back on COM3 the choice is the station.
        choice.SetPort(4);
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/ttyS3"));
        choice.SetPort(3);
        QCOMPARE(box->currentData().toString(), pty.A());

        // Unplugged, it stays shown as the port's device.
        present.clear();
        box->showPopup();
        box->hidePopup();
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->currentData().toString(), pty.A());
    }
};

QTEST_MAIN(TestComPortChoice)
#include "tst_comportchoice.moc"
