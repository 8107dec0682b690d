// The stage import dialog: the boxes that may be ticked follow the boxes before them, the file
// choice refuses the open event, and OK imports into the current stage.

#include "courses/ui/ImportStage.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

// "e" or "-" for enabled, then "x" or "o" for ticked.
QString boxState(const QCheckBox *box)
{
    return QStringLiteral("%1%2")
        .arg(box->isEnabled() ? "e" : "-")
        .arg(box->isChecked() ? "x" : "o");
}

// As a user's click: nothing on a box that is not enabled.
void click(QCheckBox *box)
{
    box->click();
}

} // namespace

class TestImportStageDialog : public QObject
{
    Q_OBJECT

    EventStore store;

private Q_SLOTS:
    void init() { QVERIFY(store.open(StoreMode::OwnFiles, 3)); }
    void cleanup() { store.close(); }

    // Import and Erase old ticked (classes not erased), Overwrite old and the multistage box
    // off; the target stage is the current one and cannot be changed; OK waits for a file.
    void startsAsTheImportIsUsuallyWanted()
    {
        CurrentStage = 2;
        TImportStage dialog;
        for (QCheckBox *box : {dialog.chbKonImp, dialog.chbKonVym, dialog.chbKatImp,
                 dialog.chbTraImp, dialog.chbTraVym, dialog.chbStoImp, dialog.chbStoVym,
                 dialog.chbLinImp, dialog.chbLinVym, dialog.chbTeaImp, dialog.chbTeaVym})
            QCOMPARE(boxState(box), QStringLiteral("ex"));
        QCOMPARE(boxState(dialog.chbKatVym), QStringLiteral("eo"));
        for (QCheckBox *box : {dialog.chbKonPre, dialog.chbTraPre, dialog.chbStoPre,
                 dialog.chbLinPre, dialog.chbTeaPre, dialog.chbNewKon})
            QCOMPARE(boxState(box), QStringLiteral("-o"));
        QCOMPARE(dialog.seStageTo->value(), 2);
        QVERIFY(!dialog.seStageTo->isEnabled());
        QCOMPARE(dialog.seStageFrom->value(), 1);
        QVERIFY(!dialog.btOk->isEnabled());
        QVERIFY(dialog.lbKat->isHidden());
        QCOMPARE(dialog.HelpContext, 450);
        CurrentStage = 1;
    }

    // Overwrite old opens once Erase old is off; the multistage box needs Overwrite old ticked;
    // taking Import away closes the row again.
    void boxesFollowTheirRow()
    {
        TImportStage dialog;
        dialog.show();
        click(dialog.chbKonVym);
        QCOMPARE(boxState(dialog.chbKonPre), QStringLiteral("eo"));
        QVERIFY(!dialog.chbNewKon->isEnabled());
        click(dialog.chbKonPre);
        QCOMPARE(boxState(dialog.chbNewKon), QStringLiteral("eo"));
        click(dialog.chbNewKon);
        TImportStageChoice choice = dialog.Choice();
        QVERIFY(choice.Controls.Import && !choice.Controls.Erase && choice.Controls.Overwrite);
        QVERIFY(choice.NewControl);
        click(dialog.chbKonImp);
        QCOMPARE(boxState(dialog.chbKonVym), QStringLiteral("-o"));
        QCOMPARE(boxState(dialog.chbKonPre), QStringLiteral("-x"));
        QCOMPARE(boxState(dialog.chbNewKon), QStringLiteral("-x"));
        choice = dialog.Choice();
        QVERIFY(!choice.Controls.Import && !choice.Controls.Overwrite && !choice.NewControl);

        click(dialog.chbLinVym);
        click(dialog.chbLinPre);
        click(dialog.chbLinVym);
        // Erase old ticked again: the overwrite box closes, and is not taken while closed.
        QCOMPARE(boxState(dialog.chbLinPre), QStringLiteral("-x"));
        choice = dialog.Choice();
        QVERIFY(choice.Lines.Erase && !choice.Lines.Overwrite);

        click(dialog.chbKatImp);
        QCOMPARE(boxState(dialog.chbKatVym), QStringLiteral("-o"));
        QVERIFY(!dialog.Choice().Classes.Import);
    }

    // The warning about classes and competitors shows while erasing classes, when there are
    // runs to lose them.
    void classWarningOnlyWithRuns_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::newRow("runs") << true;
        QTest::newRow("no runs") << false;
    }
    void classWarningOnlyWithRuns()
    {
        QFETCH(bool, runs);
        if (runs) EventStore::addRun(1, 0, 0, EventStore::addPerson(QStringLiteral("Anna")));
        TImportStage dialog;
        dialog.show();
        click(dialog.chbKatVym);
        QCOMPARE(dialog.lbKat->isVisible(), runs);
        click(dialog.chbKatVym);
        QVERIFY(dialog.lbKat->isHidden());
    }

    // The file dialog starts in the data folder; the open event is refused with a warning,
    // another event file is taken and lets OK go.
    void fileChoiceRefusesTheOpenEvent()
    {
        const QString other = store.dataFolder() + QStringLiteral("/OTHER");
        AssignWorkingFiles();
        QVERIFY(PackEventFile(other));
        QVERIFY(OpenEventFiles());
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.answers = {CurrentEventName + QStringLiteral(".QVR"), other + QStringLiteral(".QVR")};
        TImportStage dialog;
        dialog.btFindFileClick();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes[0].message, QStringLiteral("Import from current file is not allowed"));
        QVERIFY(dialog.edFileName->text().isEmpty());
        QVERIFY(!dialog.btOk->isEnabled());
        QCOMPARE(files.requests[0].Title, QStringLiteral("Import stage"));
        QCOMPARE(files.requests[0].InitialFolder, store.dataFolder());
        QVERIFY(
            files.requests[0].NameFilters.join(QLatin1Char(' ')).contains(QLatin1String("*.QVR")));
        dialog.btFindFileClick();
        QCOMPARE(dialog.edFileName->text(), other + QStringLiteral(".QVR"));
        QVERIFY(dialog.btOk->isEnabled());
        QCOMPARE(dialog.Choice().FileName, other + QStringLiteral(".QVR"));
    }

    // The menu command: OK imports stage 1 of the chosen event into the current stage, Cancel
    // imports nothing.
    void okImportsIntoTheCurrentStage()
    {
        InitControlBuffer();
        ControlBuf.Number = 31;
        QVERIFY(AppendCurrentRecord(rkControl));
        const QString other = store.dataFolder() + QStringLiteral("/OTHER");
        AssignWorkingFiles();
        QVERIFY(PackEventFile(other));
        QVERIFY(OpenEventFiles());
        CreateAllIndexes();
        CurrentStage = 3;
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.answers = {other + QStringLiteral(".QVR")};

        QVERIFY(WithModal<TImportStage>([] { QVERIFY(!ImportStageData(nullptr)); },
            [](TImportStage &dialog) { dialog.reject(); }));
        QVERIFY(!SeekControl(3, 31));

        QVERIFY(WithModal<TImportStage>([] { QVERIFY(ImportStageData(nullptr)); },
            [](TImportStage &dialog) {
                dialog.btFindFileClick();
                dialog.btOk->click();
            }));
        QVERIFY(SeekControl(3, 31));
        QCOMPARE(int(ControlBuf.StageSet), 1 << 2);
        QCOMPARE(CurrentStage, 3);
        CurrentStage = 1;
    }
};

QTEST_MAIN(TestImportStageDialog)
#include "tst_importstage.moc"
