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

    // The device beside a station's port follows the port checked, and a device chosen there
    // (or typed: a pseudo-terminal the system does not list) is what the port opens from then
    // on, once the dialog is confirmed; Cancel writes nothing.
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
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        dialog.reject();
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));

        TFOptEvAdmin again;
        again.findChild<QButtonGroup *>(QStringLiteral("rgPort1"))->button(2)->setChecked(true);
        choice = again.findChild<TComPortChoice *>(QStringLiteral("Port1Device"));
        box = choice->DeviceBox();
        QVERIFY(box->isEditable());
        box->lineEdit()->setText(QStringLiteral("/dev/pts/7"));
        Q_EMIT box->lineEdit()->editingFinished();
        ports = again.findChild<QButtonGroup *>(QStringLiteral("rgPort1"));
        ports->button(0)->setChecked(true);
        ports->button(2)->setChecked(true);
        QCOMPARE(box->currentData().toString(), QStringLiteral("/dev/pts/7"));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyS2"));
        ScriptedDialogs dialogs;
        again.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/pts/7"));
    }
};

QTEST_MAIN(TestOptEvAdmin)
#include "tst_optevadmin.moc"
