// The "Edit punches" window under the offscreen platform: its check boxes are the pin bytes in
// file order, its buttons browse, save and delete on a real PUNCHES.DAT.

#include "common/ProgramIni.h"
#include "courses/PunchPattern.h"
#include "courses/ui/PunchEditDlg.h"
#include "platform/Folders.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

// The tests share one temporary folder, which init empties before each test, so they do not see
// each other's PUNCHES.DAT.
class TestPunchEditDlg : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString datFile() const { return dir.filePath(QStringLiteral("PUNCHES.DAT")); }

private Q_SLOTS:
    void init()
    {
        // On failure QVERIFY returns from init here. This matters because an invalid QTemporaryDir
        // has an empty path, which QDir takes as the current directory, and the next line would
        // delete that.
        QVERIFY(dir.isValid());
        QDir(dir.path()).removeRecursively();
        // removeRecursively also removes the folder itself, so it has to be made again.
        QDir().mkpath(dir.path());
        // The dialog looks for its file in this folder, so it has to be set before FileOpen.
        SettingsFolder = dir.path();
    }
    void cleanup() { SettingsFolder.clear(); }

    // One pass through two stored patterns: show, browse, save under a new name and delete,
    // comparing the whole file after each write.
    void checkBoxesAreThePinBytes()
    {
        ScriptedDialogs dialogs;
        TPunchPattern first;
        first.Name = QStringLiteral("Z");
        first.Pins[0] = 1; // top row, left
        // A pin counts as set for any non-zero byte; 9 makes this visible, since the box is ticked
        // but a later save writes 1.
        first.Pins[5] = 9; // second row, left
        first.Pins[24] = 1; // bottom row, right
        TPunchPattern second;
        second.Name = QStringLiteral("Y");
        second.Pins[4] = 1;
        WriteFileBytes(datFile(), first.encode() + second.encode());

        TPunchEditDlg dlg;
        QVERIFY(dlg.FileOpen());
        QVERIFY(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit punches"));
        QCOMPARE(dlg.HelpContext, 930);
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("Z"));
        for (int k = 1; k <= 25; ++k) {
            auto *box = dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(k));
            QVERIFY(box != nullptr);
            // Box names count from 1 and pins from 0, so pins 0, 5 and 24 are CheckBox1, CheckBox6
            // and CheckBox25.
            QCOMPARE(box->isChecked(), k == 1 || k == 6 || k == 25);
        }
        QVERIFY(dlg.btNext->isEnabled());
        QVERIFY(!dlg.btPrevious->isEnabled());

        dlg.btNext->click();
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("Y"));
        QVERIFY(dlg.CheckBox[4]->isChecked());
        QVERIFY(!dlg.CheckBox[0]->isChecked());
        QVERIFY(!dlg.btNext->isEnabled());
        QVERIFY(dlg.btPrevious->isEnabled());
        dlg.btPrevious->click();
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("Z"));

        // A changed pattern saved under a new name is appended with pin bytes of 1.
        dlg.Edit1->setText(QStringLiteral("NEW"));
        dlg.CheckBox[24]->setChecked(false);
        dlg.CheckBox[12]->setChecked(true);
        dlg.btSave->click();
        TPunchPattern saved = first;
        saved.Name = QStringLiteral("NEW");
        // The saved bytes come from the boxes, so the 9 becomes 1 in the new record while the
        // original keeps its 9.
        saved.Pins[5] = 1;
        saved.Pins[24] = 0;
        saved.Pins[12] = 1;
        QCOMPARE(ReadFileBytes(datFile()), first.encode() + second.encode() + saved.encode());
        // The new record is now the one shown and the last in the file, so there is no next.
        QVERIFY(!dlg.btNext->isEnabled());
        QVERIFY(dialogs.boxes.isEmpty());

        // Delete removes the shown name and shows the first pattern left.
        dlg.btDelete->click();
        QCOMPARE(ReadFileBytes(datFile()), first.encode() + second.encode());
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("Z"));
        QVERIFY(dlg.CheckBox[0]->isChecked());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("PUNCHES.~DA"))));
    }

    // FileOpen succeeds without an existing file and creates an empty one, leaving both browse
    // buttons disabled.
    void emptyFileShowsAnEmptyPattern()
    {
        ScriptedDialogs dialogs;
        TPunchEditDlg dlg;
        QVERIFY(dlg.FileOpen());
        QVERIFY(QFile::exists(datFile()));
        QVERIFY(dlg.Edit1->text().isEmpty());
        QVERIFY(!dlg.btNext->isEnabled() && !dlg.btPrevious->isEnabled());
        // Nothing to delete: what was typed stays.
        dlg.Edit1->setText(QStringLiteral("Q"));
        dlg.btDelete->click();
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("Q"));
        QCOMPARE(QFileInfo(datFile()).size(), 0);
        QVERIFY(dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestPunchEditDlg)
#include "tst_puncheditdlg.moc"
