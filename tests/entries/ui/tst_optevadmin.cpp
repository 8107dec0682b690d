#include "archive/ui/ArchiveDefinitionControl.h"
#include "common/ComPorts.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/ComPortChoice.h"
#include "entries/ui/OptEvAdmin.h"
#include "platform/Folders.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// The files of the formats folder with their bytes.
QMap<QString, QByteArray> formatFiles()
{
    QMap<QString, QByteArray> files;
    const QDir folder(GetFormatsFolder());
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

} // namespace

// The SPORTident and import pages of the event-administration options.
class TestOptEvAdmin : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

    // Station 1 on COM4, station 2 on COM5, and one SPORTident station on USB in the list.
    static void stationsOnCom4And5WithOneUsbDevice()
    {
        SetSerialDeviceLister([] {
            return QList<TSerialDevice> {
                {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("SPORTident")}};
        });
        EventSettingsBuf.StationPort1 = 4;
        EventSettingsBuf.StationPort2 = 5;
    }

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
    // Every test begins without a settings file.
    void cleanup() { QFile::remove(ProgramIniFileName()); }

    // Enter pressed in an edit of the import page presses no button: it neither saves the
    // column layout over its file nor lets a preset overwrite the typed columns, nor saves a
    // definition.
    void enterOnTheImportPagePressesNoButton()
    {
        TFOptEvAdmin dialog;
        dialog.OpenPage(EvAdminPageImport);
        dialog.ArchiveDefinitionControl1->Initialize();
        const QMap<QString, QByteArray> filesBefore = formatFiles();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList clicked;
        for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
            QObject::connect(
                b, &QPushButton::clicked, &dialog, [&clicked, b] { clicked << b->objectName(); });
        }
        int edits = 0;
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
            if (!edit->isVisible() || !edit->isEnabled()) continue;
            ++edits;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY2(clicked.isEmpty(), qPrintable(edit->objectName() + u' ' + clicked.join(u',')));
            QVERIFY(dialog.isVisible());
        }
        // The 28 column edits, the layout name, the format name and the rest.
        QVERIFY(edits >= 30);
        QCOMPARE(formatFiles(), filesBefore);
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

    // The device beside a station's or the ticket printer's port follows the port checked, and
    // a device chosen there (or typed: a pseudo-terminal the system does not list) is what the
    // port opens from then on, once the dialog is confirmed; Cancel writes nothing.
    void portShowsAndTakesItsDevice_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("device");
        QTest::newRow("readout station 1")
            << QStringLiteral("rgPort1") << QStringLiteral("Port1Device");
        QTest::newRow("ticket printer")
            << QStringLiteral("rgPrinterPort") << QStringLiteral("PrinterPortDevice");
    }
    void portShowsAndTakesItsDevice()
    {
        QFETCH(QString, group);
        QFETCH(QString, device);
        stationsOnCom4And5WithOneUsbDevice();
        EventSettingsBuf.TicketPrinter = PrinterWindows;
        // COM3 checked, for the ticket printer once a receipt printer is chosen.
        const auto checkCom3 = [&group](TFOptEvAdmin &dialog) {
            dialog.rgPrinter->button(1)->click();
            QAbstractButton *com3 = dialog.findChild<QButtonGroup *>(group)->button(2);
            QVERIFY(com3->isEnabled());
            com3->click();
        };
        TFOptEvAdmin dialog;
        checkCom3(dialog);
        auto *choice = dialog.findChild<TComPortChoice *>(device);
        QVERIFY(choice);
        QCOMPARE(choice->Port(), 3);
        QComboBox *box = choice->DeviceBox();
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/ttyS2"));
        const int usb = box->findData(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(usb >= 0);
        Q_EMIT box->activated(usb);
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        dialog.btCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));

        TFOptEvAdmin again;
        checkCom3(again);
        choice = again.findChild<TComPortChoice *>(device);
        box = choice->DeviceBox();
        QVERIFY(box->isEditable());
        const auto type = [box](const QString &text) {
            box->lineEdit()->setText(text);
            Q_EMIT box->lineEdit()->editingFinished();
        };
        type(QStringLiteral("/dev/pts/7"));
        auto *ports = again.findChild<QButtonGroup *>(group);
        ports->button(0)->click();
        ports->button(2)->click();
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/pts/7"));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        QFile ini(ProgramIniFileName());
        QVERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("/dev/pts/7"));
        ini.close();
        // The other station's device typed here collides before anything is written.
        ScriptedDialogs dialogs;
        type(QStringLiteral("/dev/ttyS4"));
        again.btOK->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Port colision"));
        QVERIFY(again.result() != int(QDialog::Accepted));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        dialogs.boxes.clear();
        type(QStringLiteral("/dev/pts/7"));
        again.btOK->click();
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/pts/7"));
    }

    // A device typed into the box beside the port, as the user types it: the keys, then Tab or
    // Enter. A path the system does not list is taken as typed; the start of a listed device,
    // completed from the list, is that device without its description. Nothing is written
    // before OK, and Cancel writes nothing.
    void typedDeviceIsTakenOnOK_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("device");
        const QString pts = QStringLiteral("/dev/pts/7");
        const QString usb = QStringLiteral("/dev/ttyUSB0");
        QTest::newRow("path, Tab") << pts << int(Qt::Key_Tab) << true << pts;
        QTest::newRow("path, Enter") << pts << int(Qt::Key_Return) << true << pts;
        QTest::newRow("listed device begun, Enter")
            << QStringLiteral("/dev/ttyU") << int(Qt::Key_Return) << true << usb;
        // Once a letter on the closed list chose another device and wrote it at once.
        QTest::newRow("letter, Cancel")
            << QStringLiteral("u") << int(Qt::Key_Tab) << false << QStringLiteral("/dev/ttyS2");
    }
    void typedDeviceIsTakenOnOK()
    {
        QFETCH(QString, keys);
        QFETCH(int, end);
        QFETCH(bool, ok);
        QFETCH(QString, device);
        stationsOnCom4And5WithOneUsbDevice();
        TFOptEvAdmin dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QButtonGroup *>(QStringLiteral("rgPort1"))->button(2)->click();
        auto *choice = dialog.findChild<TComPortChoice *>(QStringLiteral("Port1Device"));
        QComboBox *box = choice->DeviceBox();
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/ttyS2"));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key(end));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        if (dialog.isVisible()) (ok ? dialog.btOK : dialog.btCancel)->click();
        QCOMPARE(ComPortDevice(3), device);
    }
};

QTEST_MAIN(TestOptEvAdmin)
#include "tst_optevadmin.moc"
