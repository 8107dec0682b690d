// The plotter driver dialog under the offscreen platform, over a real drivers folder: what it
// shows of a definition, what Save writes, choosing, Set as default and the serial settings.

#include "common/DefPrint.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "maps/ui/PlotrDef.h"
#include "platform/Folders.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

// TRELKIN_FIXTURES has to be a string literal set by the build, as it is joined with the text
// beside it at compile time.
QByteArray fixture(const QString &name)
{
    return ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/plotter/") + name);
}

// As the user picks a name from the drop-down list.
void choose(TFPlotrDef &dlg, const QString &name)
{
    // A name not in the list gives -1, which leaves the box with nothing selected.
    const int index = dlg.cbDrivers->findText(name);
    dlg.cbDrivers->setCurrentIndex(index);
    // Setting the index from code doesn't emit activated, which Qt keeps for a choice made by the
    // user, so it is emitted by hand.
    Q_EMIT dlg.cbDrivers->activated(index);
}

} // namespace

// The dialog works on globals: the settings folder, the startup settings and the current plotter
// definition. They are set up before each test and reset after it, with the files kept in a
// temporary folder that goes away with the test object.
class TestPlotrDef : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

    QString drivers() const { return GetDriversFolder(); }

private Q_SLOTS:
    // Removing the old folder also drops drivers saved by an earlier test, such as HP.PLT; with
    // them the counts of two drivers would be wrong. The drivers folder is then made again before
    // the two fixtures are copied into it.
    void init()
    {
        SettingsFolder = root.filePath(QStringLiteral("settings"));
        QDir(SettingsFolder).removeRecursively();
        QDir().mkpath(drivers());
        WriteFileBytes(
            drivers() + QStringLiteral("/COMPLOT.PLT"), fixture(QStringLiteral("COMPLOT.PLT")));
        WriteFileBytes(
            drivers() + QStringLiteral("/DEFAULT.PLT"), fixture(QStringLiteral("DEFAULT.PLT")));
        ResetStartupSettings();
        // Set after the reset, which would otherwise undo it. This is the driver the dialog opens
        // on.
        StartupSettings.PlotterDriverName = QStringLiteral("COMPLOT");
        ResetPlotterDefinition();
    }
    void cleanup()
    {
        SettingsFolder.clear();
        ResetStartupSettings();
        ResetPlotterDefinition();
    }

    void opensOnTheDefaultDriver()
    {
        TFPlotrDef dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Internal plotter driver"));
        QCOMPARE(dlg.HelpContext, 978);
        // Building the dialog is enough to make the default driver the current definition.
        QCOMPARE(CurrentPlotterDefinition().Name(), QStringLiteral("COMPLOT"));
        QCOMPARE(dlg.cbDrivers->count(), 2);
        QCOMPARE(dlg.cbDrivers->itemText(0), QStringLiteral("COMPLOT"));
        QCOMPARE(dlg.cbDrivers->itemText(1), QStringLiteral("DEFAULT"));
        QCOMPARE(dlg.cbDrivers->currentText(), QStringLiteral("COMPLOT"));
        QCOMPARE(dlg.lbDefName->text(), QStringLiteral("COMPLOT"));

        QCOMPARE(dlg.meName->text(), QStringLiteral("COMPLOT"));
        QCOMPARE(dlg.edDescr->text(), QStringLiteral("Pen plotter on COM2"));
        // Commands are edited as decimal character codes, with the label beside them showing the
        // text: 73 78 59 is "IN;" and 83 80 49 59 is "SP1;".
        QCOMPARE(dlg.edInit->text(), QStringLiteral("73 78 59 83 80 49 59"));
        QCOMPARE(dlg.lbInit->text(), QStringLiteral("IN;SP1;"));
        QCOMPARE(dlg.edDone->text(), QStringLiteral("83 80 48 59 80 71 59"));
        QCOMPARE(dlg.seStep->value(), 0.025);
        // Four decimals are needed for a step such as 0.0125, which is saved in another test.
        QCOMPARE(dlg.seStep->decimals(), 4);
        QCOMPARE(dlg.sePens->value(), 6);
        QCOMPARE(dlg.seAngle->value(), 5);
        QCOMPARE(dlg.seDelay->value(), 0.2);
        QVERIFY(!dlg.chbAlways->isChecked());
        QCOMPARE(dlg.rgRotate->checkedId(), 1);
        QCOMPARE(dlg.rgConnect->checkedId(), int(pmCOM2));
        QVERIFY(dlg.btComm->isEnabled());
        QVERIFY(dlg.chbUseMovePen->isChecked());
        QVERIFY(dlg.edMovePen->isEnabled());
        // The dialog is not shown yet, so isVisible would be false for any control. isVisibleTo
        // tells whether it would appear once the dialog does.
        QVERIFY(!dlg.rgUARTBox->isVisibleTo(&dlg));

        // The picture for the reviewers, in the test's working folder.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.grab().save(QStringLiteral("PlotterDriverDialog.png")));
    }

    // The button for the serial settings is enabled for the COM connections only, and the pen
    // command can be edited only while its box is ticked.
    void controlsFollowTheirSwitches()
    {
        TFPlotrDef dlg;
        dlg.rgConnect->button(pmFile)->click();
        QVERIFY(!dlg.btComm->isEnabled());
        dlg.rgConnect->button(pmCOM1)->click();
        QVERIFY(dlg.btComm->isEnabled());
        dlg.rgConnect->button(pmLPT1)->click();
        QVERIFY(!dlg.btComm->isEnabled());

        dlg.chbUseMovePen->setChecked(false);
        QVERIFY(!dlg.edMovePen->isEnabled());
        QVERIFY(!dlg.lbMovePen->isVisibleTo(&dlg));
        dlg.chbUseMovePen->setChecked(true);
        QVERIFY(dlg.edMovePen->isEnabled());
        QVERIFY(dlg.lbMovePen->isVisibleTo(&dlg));

        // Only the groups of digits count; the comma, the spaces and the x just separate them.
        // Code 27 can't be printed and is shown as <27>, while 46 and 66 appear as "." and "B".
        dlg.edBuffer->setText(QStringLiteral("27, 46 x 66"));
        QCOMPARE(dlg.lbBuffer->text(), QStringLiteral("<27>.B"));
    }

    void saveStoresTheEditedDefinition()
    {
        ScriptedDialogs boxes;
        TFPlotrDef dlg;
        // The path part is dropped from the name, so the driver is saved as HP in the drivers
        // folder and listed under that name.
        dlg.meName->setText(QStringLiteral("../HP"));
        dlg.edDescr->setText(QStringLiteral("HP 7475A"));
        dlg.edInit->setText(QStringLiteral("27, 46 73 78 59"));
        // A text without any number gives an empty command and is not an error.
        dlg.edRotate->setText(QStringLiteral("no digits"));
        dlg.chbAlways->setChecked(true);
        dlg.seStep->setValue(0.0125);
        dlg.sePens->setValue(8);
        dlg.seAngle->setValue(12);
        dlg.seDelay->setValue(0.5);
        dlg.rgRotate->button(0)->click();
        dlg.rgConnect->button(pmFile)->click();
        dlg.edExtDrv->setText(QStringLiteral("PLOT.OUT"));
        dlg.btSave->click();

        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].message, QStringLiteral("Driver has been saved"));
        QCOMPARE(boxes.boxes[0].type, mtInformation);
        QVERIFY(!QFile::exists(SettingsFolder + QStringLiteral("/HP.PLT")));
        const QByteArray saved = ReadFileBytes(drivers() + QStringLiteral("/HP.PLT"));
        QCOMPARE(saved.size(), PlotterFileSize);
        // The length is given because the text contains a zero byte, at which it would otherwise
        // end: 3 bytes and 19 characters make 22. The literal is split so that the D of "Define"
        // is not read as part of the hex number before it.
        QVERIFY(saved.startsWith(QByteArray("\x66\x00\x13"
                                            "Define plotter file",
            22)));
        QCOMPARE(dlg.cbDrivers->count(), 3);
        QCOMPARE(dlg.cbDrivers->currentText(), QStringLiteral("HP"));

        // Forgets the definition held in memory, so the values checked below can only come from
        // the saved file.
        ResetPlotterDefinition();
        LoadPlotterDefinition(QStringLiteral("HP"));
        const TPlotterDefinition &d = CurrentPlotterDefinition();
        QCOMPARE(d.Name(), QStringLiteral("HP"));
        QCOMPARE(d.Description(), QStringLiteral("HP 7475A"));
        QCOMPARE(d.InitCommand(), QByteArray("\x1b.IN;"));
        QCOMPARE(d.RotateCommand(), QByteArray());
        // Not edited in the dialog: the done command, the parity and the pen move settings must
        // carry over from COMPLOT, from which the dialog started.
        QCOMPARE(d.DoneCommand(), QByteArray("SP0;PG;"));
        QVERIFY(d.Always());
        // Compared with a tolerance, as the step needn't come back from the file as exactly the
        // same double.
        QVERIFY(qAbs(d.Step() - 0.0125) < 1e-9);
        QCOMPARE(d.Pens(), 8);
        QCOMPARE(d.CircleAngle(), 12);
        QVERIFY(qAbs(d.Delay() - 0.5) < 1e-9);
        QVERIFY(!d.Rotate());
        QCOMPARE(d.Connection(), int(pmFile));
        QCOMPARE(d.ExternalDriver(), QStringLiteral("PLOT.OUT"));
        QCOMPARE(d.SerialSettings().Parity, uint8_t(3));
        QVERIFY(d.ForcePenMove());
        QCOMPARE(d.PenMoveCommand(), QByteArray("PU;"));
    }

    void saveRefusesWhatCannotBeStored()
    {
        ScriptedDialogs boxes;
        TFPlotrDef dlg;
        dlg.meName->setText(QStringLiteral("NEW"));
        // A command is stored as bytes, so 300 is beyond the largest possible value of 255. The
        // save is refused as a whole: no file is written and COMPLOT stays current.
        dlg.edDone->setText(QStringLiteral("80 300"));
        dlg.btSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].type, mtError);
        QVERIFY(!QFile::exists(drivers() + QStringLiteral("/NEW.PLT")));
        QCOMPARE(CurrentPlotterDefinition().Name(), QStringLiteral("COMPLOT"));

        // The command is put right first, so that the name is the only reason left for refusing.
        // Without its path part, "../" leaves no name at all.
        dlg.edDone->setText(QStringLiteral("80"));
        dlg.meName->setText(QStringLiteral("../"));
        dlg.btSave->click();
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes[1].message, QStringLiteral("Invalid name"));
        QCOMPARE(QDir(drivers()).entryList(QDir::Files).size(), 2);
    }

    // Choosing a driver makes it current at once, and it stays so after the dialog is gone. Text
    // typed but not saved must not reach it, which is why all the bytes are compared.
    void chosenDefinitionStaysCurrentAfterClose()
    {
        {
            TFPlotrDef dlg;
            choose(dlg, QStringLiteral("DEFAULT"));
            QCOMPARE(dlg.meName->text(), QStringLiteral("DEFAULT"));
            QCOMPARE(dlg.rgConnect->checkedId(), int(pmLPT1));
            QVERIFY(!dlg.btComm->isEnabled());
            dlg.edDescr->setText(QStringLiteral("never saved"));
            dlg.btClose->click();
        }
        QCOMPARE(CurrentPlotterDefinition().Bytes, DefaultPlotterDefinition().Bytes);
    }

    void setAsDefaultWritesTheSetting()
    {
        TFPlotrDef dlg;
        choose(dlg, QStringLiteral("DEFAULT"));
        dlg.btSetDefault->click();
        QCOMPARE(dlg.lbDefName->text(), QStringLiteral("DEFAULT"));
        QCOMPARE(CurrentPlotterDefinition().Name(), QStringLiteral("DEFAULT"));
        // Clears the settings in memory and loads them again, which shows that the choice was
        // written to disk.
        ResetStartupSettings();
        QVERIFY(LoadStartupSettings());
        QCOMPARE(StartupSettings.PlotterDriverName, QStringLiteral("DEFAULT"));
    }

    // The dialog stands on COM2, so the port is given by the connection and can't be changed in
    // the serial dialog; the other settings can.
    void commOpensTheSerialSettingsOfTheConnection()
    {
        TFPlotrDef dlg;
        const bool seen = WithModal<TFSerPort>([&] { dlg.btComm->click(); },
            [](TFSerPort &w) {
                QVERIFY(!w.cbPort->isEnabled());
                QCOMPARE(w.cbPort->currentText(), QStringLiteral("COM 2"));
                QCOMPARE(w.cbBaud->currentText(), QStringLiteral("9600"));
                QCOMPARE(w.cbParity->currentText(), QStringLiteral("Even"));
                QCOMPARE(w.cbFlow->currentText(), QStringLiteral("Software"));
                w.cbBaud->setCurrentIndex(w.cbBaud->findText(QStringLiteral("115200")));
                // Stop bits are stored as the position in the list plus one, so position 2 becomes
                // 3. Flow control is stored as the position itself, so 1 stays 1.
                w.cbStopBits->setCurrentIndex(2);
                w.cbFlow->setCurrentIndex(1);
                w.btOK->click();
            });
        QVERIFY(seen);
        // BaudRate holds a position in the list of rates, not the rate, so it is translated before
        // the comparison.
        QCOMPARE(BaudRateAtPosition(dlg.SerialSettings.BaudRate), 115200);
        QCOMPARE(dlg.SerialSettings.StopBits, uint8_t(3));
        QCOMPARE(dlg.SerialSettings.FlowControl, uint8_t(1));
        QCOMPARE(dlg.SerialSettings.PortNumber, 2);
    }

    // With 0 as the port the user may choose one, and the list starts at the port in the settings,
    // here COM 4.
    void serialDialogCancelAndFreePort()
    {
        TSerialPortSettings s;
        s.PortNumber = 4;
        s.BaudRate = 99; // no such position: the first one is shown
        const bool seen = WithModal<TFSerPort>([&] { QVERIFY(!ShowSerialPortDialog(0, s)); },
            [](TFSerPort &w) {
                QVERIFY(w.cbPort->isEnabled());
                QCOMPARE(w.cbPort->currentText(), QStringLiteral("COM 4"));
                QCOMPARE(w.cbBaud->currentIndex(), 0);
                // A change made before Cancel, to show that it is thrown away. Even the value 99,
                // which the list can't show, must come back as it was.
                w.cbPort->setCurrentIndex(0);
                w.btCancel->click();
            });
        QVERIFY(seen);
        QCOMPARE(s.PortNumber, 4);
        QCOMPARE(s.BaudRate, uint8_t(99));
    }
};

QTEST_MAIN(TestPlotrDef)
#include "tst_plotrdef.moc"
