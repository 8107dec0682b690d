#include "common/ComPorts.h"
#include "common/SubLan.h"
#include "common/ui/ComPortChoice.h"
#include "entries/ui/OptEvAdmin.h"
#include "platform/Folders.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

// The SPORTident page of the event-administration options.
class TestOptEvAdmin : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

private Q_SLOTS:
    void initTestCase()
    {
        LanguageIndex = 2;
        SettingsFolder = root.filePath(QStringLiteral("settings"));
        QDir().mkpath(SettingsFolder);
    }
    void cleanupTestCase()
    {
        SetSerialDeviceLister(nullptr);
        SettingsFolder.clear();
    }

    // Both version lists are named, each in its place.
    void versionsTextNamesBothLists()
    {
        TFOptEvAdmin dialog;
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("lbVersions"));
        QVERIFY(label);
        QCOMPARE(label->text(),
            QStringLiteral("SI stations version 3,4,6,7,8 and SI cards version 5,6,6*,7,8,9,pCard "
                           "are supported"));
    }

    // The device beside a station's port follows the port checked, and a device chosen there
    // is what the port opens from then on.
    void stationPortShowsAndTakesItsDevice()
    {
        SetSerialDeviceLister([] {
            return QList<TSerialDevice> {
                {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("SPORTident")}};
        });
        TFOptEvAdmin dialog;
        auto *ports = dialog.findChild<QButtonGroup *>(QStringLiteral("rgPort1"));
        auto *choice = dialog.findChild<TComPortChoice *>(QStringLiteral("Port1Device"));
        QVERIFY(ports);
        QVERIFY(choice);
        ports->button(2)->setChecked(true);
        QCOMPARE(choice->Port(), 3);
        QComboBox *box = choice->DeviceBox();
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/ttyS2"));
        const int usb = box->findData(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(usb >= 0);
        Q_EMIT box->activated(usb);
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyUSB0"));
    }
};

QTEST_MAIN(TestOptEvAdmin)
#include "tst_optevadmin.moc"
