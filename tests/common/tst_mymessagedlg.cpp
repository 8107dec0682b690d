/*
 * Drives message boxes, input queries and notices without opening a real window. Attended calls
 * reach a ScriptedDialogs object, which hands out prepared answers and records what it was asked;
 * with AutoAnswerDialogs set, the answer follows from the button set alone. Notices also go
 * through the ini file, where a ticked one is remembered by its key. The dialog object, the flag
 * and the folder variables are global, so a test that changes them puts them back.
 */
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class TestMyMessageDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. The flag is reset here and in cleanup because a
    // failing QCOMPARE leaves a test at once; the language table is reset because
    // checkFolderWritable compares a literal text.
    void init()
    {
        ResetLangTable();
        AutoAnswerDialogs = false;
    }
    void cleanup() { AutoAnswerDialogs = false; }

    // Together the rows fix an order of preference: Yes beats No and OK beats Cancel, but Cancel
    // beats Retry. Below that, Retry beats Ignore, Ignore beats All, and No to all beats Yes to
    // all. Help and Close give no answer of their own, hence mrNone.
    void unattendedAnswers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes No Cancel") << int(mbYesNoCancel) << int(mrYes);
        QTest::newRow("OK Cancel") << int(mbOKCancel) << int(mrOk);
        QTest::newRow("Retry Cancel: Cancel first") << int(mbRetry | mbCancel) << int(mrCancel);
        QTest::newRow("Abort Retry Ignore") << int(mbAbortRetryIgnore) << int(mrAbort);
        QTest::newRow("No and No to all") << int(mbNo | mbNoToAll) << int(mrNo);
        QTest::newRow("OK and Help") << int(mbOK | mbHelp) << int(mrOk);
        QTest::newRow("Retry Ignore") << int(mbRetry | mbIgnore) << int(mrRetry);
        QTest::newRow("Ignore All") << int(mbIgnore | mbAll) << int(mrIgnore);
        QTest::newRow("All Yes to all") << int(mbAll | mbYesToAll) << int(mrAll);
        QTest::newRow("No to all Yes to all") << int(mbNoToAll | mbYesToAll) << int(mrNoToAll);
        QTest::newRow("Yes to all") << int(mbYesToAll) << int(mrYesToAll);
        QTest::newRow("Help alone: no answer") << int(mbHelp) << int(mrNone);
        QTest::newRow("Close alone: no answer") << int(mbClose) << int(mrNone);
    }
    void unattendedAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        ScriptedDialogs ui;
        ui.defaultAnswer = 99;
        AutoAnswerDialogs = true;
        QCOMPARE(int(MyMessageDlg(
                     QString(), QStringLiteral("Q?"), mtConfirmation, TMsgDlgButtons(buttons), 0)),
            answer);
        QCOMPARE(int(ConditionalMessageDlg(
                     QString(), QStringLiteral("Q?"), mtConfirmation, TMsgDlgButtons(buttons), 0)),
            answer);
        QVERIFY(ui.boxes.isEmpty());
    }

    // Answers are used up in call order, mrNo for the first box and mrCancel for the second.
    void attendedGoesToTheWindow()
    {
        ScriptedDialogs ui;
        ui.answers = {mrNo, mrCancel};
        QCOMPARE(MyMessageDlg(QStringLiteral("Caption never shown"), QStringLiteral("Delete?"),
                     mtWarning, mbYesNo, 42),
            mrNo);
        QCOMPARE(ConditionalMessageDlg(
                     QStringLiteral("c"), QStringLiteral("Go?"), mtError, mbOKCancel, 0),
            mrCancel);
        QCOMPARE(ui.boxes.size(), 2);
        QCOMPARE(ui.boxes.at(0).message, QStringLiteral("Delete?"));
        QCOMPARE(ui.boxes.at(0).type, mtWarning);
        QCOMPARE(ui.boxes.at(0).buttons, mbYesNo);
        QCOMPARE(ui.boxes.at(0).helpContext, 42);
        QCOMPARE(ui.boxes.at(1).type, mtError);
    }

    void withoutWindows()
    {
        QCOMPARE(DialogUi(), nullptr);
        // Must come before the call that warns; the test also fails if exactly this warning does
        // not arrive.
        QTest::ignoreMessage(QtWarningMsg, "message box without a window: lost");
        QCOMPARE(MyMessageDlg(QString(), QStringLiteral("lost"), mtInformation, mbOK, 0), mrNone);
        QString value = QStringLiteral("kept");
        QTest::ignoreMessage(QtWarningMsg, "input query without a window: Name");
        QVERIFY(!MyInputQuery(QStringLiteral("c"), QStringLiteral("Name"), value));
        QCOMPARE(value, QStringLiteral("kept"));
    }

    void inputQuery()
    {
        ScriptedDialogs ui;
        // The first input replaces 1 by 3; the second makes the query return false and the
        // variable stays at 3. A recorded query ends with the value offered at that moment, so
        // Class B has 3 and not 1.
        ui.inputs = {QStringLiteral("3"), QString()};
        QString value = QStringLiteral("1");
        QVERIFY(MyInputQuery(
            QStringLiteral("Class A"), QStringLiteral("Legs"), value, 3, QStringLiteral("unused")));
        QCOMPARE(value, QStringLiteral("3"));
        QVERIFY(!MyInputQuery(QStringLiteral("Class B"), QStringLiteral("Legs"), value));
        QCOMPARE(value, QStringLiteral("3"));
        QCOMPARE(ui.queries,
            (QStringList {QStringLiteral("Class A|Legs|1"), QStringLiteral("Class B|Legs|3")}));
    }

    void checkFolderWritable()
    {
        ScriptedDialogs ui;
        QTemporaryDir dir;
        QVERIFY(CheckFolderWritable(dir.path()));
        QVERIFY(ui.boxes.isEmpty());

        // This path is never created, which makes the check fail without changing access rights.
        const QString missing = dir.filePath(QStringLiteral("missing"));
        QVERIFY(!CheckFolderWritable(missing));
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.at(0).type, mtError);
        QCOMPARE(ui.boxes.at(0).buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(ui.boxes.at(0).message,
            QStringLiteral("Folder  \"%1\"  does not allow writting").arg(missing));
    }

    // The notice that the user can silence for good, kept in [InformationDialogs].
    void silencedNoticeIsNotShownAgain()
    {
        QTemporaryDir dir;
        SettingsFolder = dir.path();
        ProgramFolder = dir.filePath(QStringLiteral("program"));
        ScriptedDialogs ui;
        const QString card = QStringLiteral("SI-card 1000001 requires new SI stations firmware 5");

        // The first notice is left unticked and the second ticked. The third call shows nothing,
        // so notices stays at two entries.
        ui.noticeTicks = {false, true};
        ShowInformDlg(card, QStringLiteral("SICard1000000"));
        ShowInformDlg(card, QStringLiteral("SICard1000000")); // unticked before: shown again
        ShowInformDlg(card, QStringLiteral("SICard1000000")); // ticked before: silent
        QCOMPARE(ui.notices, QStringList({card, card}));
        QCOMPARE(TMyIniFile(ProgramIniFileName())
                     .ReadString(QStringLiteral("InformationDialogs"),
                         QStringLiteral("SICard1000000"), QString()),
            QStringLiteral("1"));

        // Each notice has its own key; unattended runs show nothing and store nothing.
        AutoAnswerDialogs = true;
        ShowInformDlg(QStringLiteral("code"), QStringLiteral("SIControl256"));
        AutoAnswerDialogs = false;
        QCOMPARE(ui.notices.size(), 2);
        ui.tickNotice = false;
        // Had the unattended call stored a tick for this key, this call would be silent and the
        // count would stay at 2.
        ShowInformDlg(QStringLiteral("code"), QStringLiteral("SIControl256"));
        QCOMPARE(ui.notices.size(), 3);

        // A key set to 0 by hand brings the notice back.
        WriteAppIniInteger(
            QStringLiteral("InformationDialogs"), QStringLiteral("SICard1000000"), 0);
        ShowInformDlg(card, QStringLiteral("SICard1000000"));
        QCOMPARE(ui.notices.size(), 4);
        SettingsFolder.clear();
        ProgramFolder.clear();
    }

    void noticeWithoutItsOwnWindowIsAnInformationBox()
    {
        QTemporaryDir dir;
        SettingsFolder = dir.path();
        // Leaves out a notice window, so ShowInformDlg falls back to ShowMessageBox. Nothing can
        // be ticked there, and the same key is shown twice. An entry is the message, the type
        // number and the button bits.
        struct BoxesOnly : TDialogUi
        {
            QStringList shown;
            TModalResult ShowMessageBox(
                const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int) override
            {
                shown.append(message + QLatin1Char('|') + QString::number(type) + QLatin1Char('|')
                    + QString::number(buttons));
                return mrOk;
            }
            bool ShowInputQuery(const QString &, const QString &, QString &) override
            {
                return false;
            }
        } boxes;
        SetDialogUi(&boxes);
        ShowInformDlg(QStringLiteral("note"), QStringLiteral("K"));
        ShowInformDlg(QStringLiteral("note"), QStringLiteral("K"));
        // The object is a local, so the global pointer is cleared before the comparison, which
        // returns early on failure and would leave it dangling.
        SetDialogUi(nullptr);
        QCOMPARE(boxes.shown, QStringList({"note|2|4", "note|2|4"}));
        SettingsFolder.clear();
    }
};

// No application object is created, so code called from here must not need one.
QTEST_APPLESS_MAIN(TestMyMessageDlg)
#include "tst_mymessagedlg.moc"
