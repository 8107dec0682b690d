/*
 * Drives the station simulator window, once against a real reader and otherwise alone. In the
 * first test the window opens one end of a pty pair and a reader the other, and a card travels
 * from a line of data.epl through the port into the reader's log. The other tests cover the
 * messages for missing data files and the opening from the main menu. They share the program's
 * global settings, so init resets these and makes a new temporary folder before a window is built.
 */
#include "app/ui/Main.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "finish/ElPunObj.h"
#include "finish/ui/FormComPort.h"
#include "platform/Folders.h"

#include "support/PtyPair.h"
#include "support/ScriptedDialogs.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <memory>

class TestFormComPort : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    // The file is closed on return, so the text is on disk before the caller goes on. A failed
    // open fails the test, but QVERIFY leaves only this helper.
    void writeFile(const QString &name, const QByteArray &text)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    void init()
    {
        // Assigning a new QTemporaryDir destroys the previous test's one together with its files,
        // so no data.epl or trkn.ini is carried over.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        SettingsFolder = dir->filePath(QStringLiteral("settings"));
        QVERIFY(QDir().mkpath(SettingsFolder));
        ResetProgramOptions();
        ResetStartupSettings();
        StartupSettings.DataFolderSetting = dir->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(StartupSettings.DataFolderSetting));
        CurrentStage = 1;
        EventSettingsBuf = TEventSettings();
    }
    void cleanup()
    {
        ResetStartupSettings();
        SettingsFolder.clear();
    }

    void simulatorWindowServesAReader()
    {
        ScriptedDialogs dialogs;
        // Card 312345: check, start and finish, one punch, after a start time of 10:00; the
        // line before it has no card number.
        writeFile(StartupSettings.DataFolderSetting + QStringLiteral("/data.epl"),
            "2026.05.17 10:00:00 abcde    0.00   1.00  25.30 31   5.10\r\n"
            "2026.05.17 10:00:00312345    0.00   1.00  25.30 31   5.10\r\n");
        PtyPair pty;
        QVERIFY(pty.start());
        writeFile(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")),
            "[SerialPorts]\r\nCOM1=" + pty.B().toUtf8() + "\r\n");

        // data.epl has to be written before this line: the constructor already looks for it, and a
        // missing file would add a message box.
        TFormComPort form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("version 1.05")));
        QCOMPARE(form.lbLogFile->text(), QStringLiteral("LOG FILE: data.epl"));
        QVERIFY(!form.btCard5->isEnabled());
        QCOMPARE(form.sbCTS->text(), QStringLiteral("CTS: "));
        // The file's times are minutes and seconds counted from this hour: start 1.00 is logged as
        // 10:01:00, punch 5.10 as 10:05:10 and finish 25.30 as 10:25:30.
        form.seHours->setValue(10);
        // The form takes the device path itself, while the reader reaches the other end through
        // the COM1 entry of trkn.ini.
        form.ComboBoxDeviceName->setCurrentText(pty.A());
        form.ComboBoxBaudRate->setCurrentText(QStringLiteral("38400"));
        QTest::mouseClick(form.SpeedButtonOpenClose, Qt::LeftButton);
        QVERIFY(form.ComPort->Active());
        QCOMPARE(form.ComPort->BaudRate(), 38400);
        QCOMPARE(form.SpeedButtonOpenClose->text(), QStringLiteral("&Close port"));
        QVERIFY(form.btCard5->isEnabled());
        QVERIFY(!form.ComboBoxDeviceName->isEnabled());
        QCOMPARE(form.sbCTS->text(), QStringLiteral("CTS: Off"));

        TElPunObj reader;
        reader.EventName = dir->filePath(QStringLiteral("Race"));
        reader.SetStationActive(true, 1, 1);
        QVERIFY(reader.Port().Active());

        QTest::mouseClick(form.btCard5, Qt::LeftButton);
        const QString cardLog = ReadoutLogFileName(reader.EventName, 1, 1, true, false);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cardLog), 20000);
        QFile log(cardLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Everything after the first 23 characters must match to the end of the file, so this also
        // proves that the line without a card number logged nothing.
        QCOMPARE(log.readAll().mid(23),
            QByteArray("    312345 12h C/10:00:00 S/10:01:00 F/10:25:30   1  31/10:05:10\r\n"));
        QCOMPARE(form.lbCount->text(), QStringLiteral("1"));

        // The memo keeps the order of events: the insertion is announced, the bad line is passed
        // over, then the data goes out.
        const QStringList sent = form.Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(sent.at(0), QStringLiteral("Card 5 inserted: 2.70.73.3."));
        QCOMPARE(sent.at(1),
            QStringLiteral("Line 1 of %1/data.epl skipped: no card number in columns 20-25 (at "
                           "most 6 digits)")
                .arg(StartupSettings.DataFolderSetting));
        QVERIFY(sent.at(2).startsWith(QStringLiteral("Sending data v.5: 2.49.16.1.")));
        QCOMPARE(form.lbStatus->text(), QStringLiteral("Sending data v.5"));
        // The read command and the acknowledgement.
        QTRY_COMPARE_WITH_TIMEOUT(form.sbReadBytes->text(), QStringLiteral("Read bytes: 6"), 5000);

        QTest::mouseClick(form.SpeedButtonOpenClose, Qt::LeftButton);
        QVERIFY(!form.ComPort->Active());
        QVERIFY(!form.btCard5->isEnabled());
        QVERIFY(form.ComboBoxDeviceName->isEnabled());
        QCOMPARE(form.sbRLSD->text(), QStringLiteral("RLSD: "));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void missingDataFilesAreReported()
    {
        ScriptedDialogs dialogs;
        TFormComPort form;
        QCOMPARE(dialogs.boxes.size(), 1);
        // Named with the folder where it is looked for.
        const QString folder = StartupSettings.DataFolderSetting;
        QCOMPARE(
            dialogs.boxes.at(0).message, QStringLiteral("File %1/data.epl not found").arg(folder));
        // Switching to autosend looks for its own file at once, and the label takes the new name
        // even though that file is missing.
        form.chbAutosend->setChecked(true);
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(1).message,
            QStringLiteral("File %1/dataauto.txt not found").arg(folder));
        QCOMPARE(form.lbLogFile->text(), QStringLiteral("LOG FILE: dataauto.txt"));
    }

    void opensFromTheMainMenuAtTheZeroTime()
    {
        ScriptedDialogs dialogs;
        // Set before the menu command runs, because the window takes its hours and minutes from
        // here when it opens.
        EventSettingsBuf.StageTimes[1][1] = {9, 30, 0, 0};
        TMainForm main;
        auto *action = main.findChild<QAction *>(QStringLiteral("SimulatorofSPORTident1"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Simulator of SPORTident..."));
        action->trigger();
        // Modeless: the menu command returns with the simulator open beside the other windows.
        TFormComPort *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *simulator = qobject_cast<TFormComPort *>(w)) form = simulator;
        }
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(form->seHours->value(), 9);
        QCOMPARE(form->seMinutes->value(), 30);
        // A second call raises the same window.
        QCOMPARE(ShowSISimulator(10, 0), form);
        // The 10 passed above does not overwrite the hour of a window that is already open.
        QCOMPARE(form->seHours->value(), 9);
        // The window is deleted some time after close(), from the event loop. The QPointer turns
        // null then, while the plain pointer would be left dangling.
        QPointer<TFormComPort> closed(form);
        form->close();
        QTRY_VERIFY(closed.isNull());
    }
};

QTEST_MAIN(TestFormComPort)
#include "tst_formcomport.moc"
