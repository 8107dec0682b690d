// The windows of the pickers that read the event: the record list, the runner pick, the class
// box and the UTM properties of a calibration point, on a real event.

#include "common/SubUtil.h"
#include "data/ClubRecord.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "data/ui/SelectRunners.h"
#include "data/ui/Seznam.h"
#include "data/ui/UTMForm.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

// Needs a dialog with a QDialogButtonBox that has an OK button; neither is checked for. The click
// goes through the real button, so a disabled OK confirms nothing and the dialog stays open.
void pressOk(QDialog &dialog)
{
    auto *box = dialog.findChild<QDialogButtonBox *>();
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// AddControl takes no stage and works on CurrentStage, so this sets it and leaves it changed: a
// caller has to set the stage it wants afterwards. Returns the new record's id, taken from the
// control buffer, or -1 if the control was not added.
int32_t addControl(int stage, int number)
{
    CurrentStage = stage;
    if (!AddControl(number, PointKindOfNumber(number), QString(), 10, 10)) return -1;
    return GetBufferId(rkControl);
}

} // namespace

// Opens the real picker windows through the calls the program uses. Their results arrive in
// globals, such as SelControlId, SelCourseIndex or AnalysisRunnerList, so the cases check those
// once the window has closed.
class TestPickers : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    // The pick functions reach their windows through installed hooks, so these must be in place
    // before a case picks anything. Old selections are reset because some cases check what a
    // cancelled pick leaves behind.
    void init()
    {
        InstallRecordPicker();
        InstallRunnerPicker();
        InstallUTMForm();
        ResetPickerSelection();
        CurrentStage = 1;
    }
    // Takes the hooks out again and empties the runner list, which would otherwise carry its lines
    // into the next case.
    void cleanup()
    {
        SetRecordPickerUi(nullptr);
        SetRunnerPickerUi(nullptr);
        SetUTMFormUi(nullptr);
        store.close();
        AnalysisRunnerList.clear();
        CurrentStage = 1;
    }

    // Controls of other stages are not listed, nor counted when the pick is stored.
    void controlOfTheStageIsPicked()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        ScriptedDialogs dialogs;
        // Stage 2 owns the first, third and sixth record, and number 31 exists on two stages. Row
        // 2 of the filtered list is therefore the sixth record, so a row taken for a record
        // position would find the wrong control.
        addControl(2, 31);
        addControl(1, 31);
        addControl(2, 40);
        addControl(3, 35);
        addControl(1, 45);
        const int32_t third = addControl(2, 50);
        QVERIFY(third > 0);
        CurrentStage = 2;

        QStringList listed;
        // PickRecord blocks while its window is open; the second lambda works on that window
        // meanwhile. A failed check inside it leaves only the lambda, so the texts are collected
        // there and compared after the window has closed.
        QVERIFY(
            WithModal<TF_Seznam>([] { QVERIFY(PickRecord(QStringLiteral("Controls"), rkControl)); },
                [&](TF_Seznam &dlg) {
                    QCOMPARE(dlg.windowTitle(), QStringLiteral("Controls"));
                    for (int row = 0; row < dlg.ListBox()->count(); ++row)
                        listed.append(dlg.ListBox()->item(row)->text());
                    QCOMPARE(dlg.ListBox()->currentRow(), 0);
                    dlg.ListBox()->setCurrentRow(2);
                    pressOk(dlg);
                }));
        QCOMPARE(listed, QStringList({"31", "40", "50"}));
        QCOMPARE(SelControlId, third);
        QCOMPARE(ControlBuf.Number, 50);

        // Cancel: no control.
        QVERIFY(WithModal<TF_Seznam>([] { QVERIFY(!PickRecord(QString(), rkControl)); },
            [](TF_Seznam &dlg) { dlg.reject(); }));
        // The successful pick above left an id here, so 0 shows that cancelling clears it.
        QCOMPARE(SelControlId, 0);
    }

    // Each kind is first picked and then cancelled, since only a value set before can show what
    // cancel does. A course loses both index and id; a class loses its index but keeps the id.
    void cancelLeavesTheKindsCancelValues()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        EventStore::addCourse(1, QStringLiteral("A"));
        const int32_t b = EventStore::addCourse(1, QStringLiteral("B"));
        EventStore::addClass(QStringLiteral("D21"));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        // A negative row means cancel. The answer of PickRecord is dropped: what comes back is
        // whether WithModal succeeded, and the selection is read from the globals.
        const auto pick = [](TRecordKind kind, int row) {
            return WithModal<TF_Seznam>([kind] { PickRecord(QString(), kind); },
                [row](TF_Seznam &dlg) {
                    if (row < 0) {
                        dlg.reject();
                        return;
                    }
                    dlg.ListBox()->setCurrentRow(row);
                    pressOk(dlg);
                });
        };
        // Rows and indexes count from 0, so row 1 is the second course, B.
        QVERIFY(pick(rkCourse, 1));
        QCOMPARE(SelCourseIndex, 1);
        QCOMPARE(SelCourseId, b);
        QVERIFY(pick(rkCourse, -1));
        QCOMPARE(SelCourseIndex, 0);
        QCOMPARE(SelCourseId, 0);

        QVERIFY(pick(rkClass, 1));
        QCOMPARE(SelClassIndex, 1);
        QCOMPARE(SelClassId, h21);
        QVERIFY(pick(rkClass, -1));
        QCOMPARE(SelClassIndex, 0);
        QCOMPARE(SelClassId, h21);
    }

    void clubsFillFourColumns()
    {
        QVERIFY(store.open(StoreMode::Tables));
        // Numbers are padded to three digits, so 7 gives "C007" and "Club 007". Club 2 alone gets
        // an empty long name.
        for (int i = 1; i <= 120; ++i)
            EventStore::addClub(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                i == 2 ? QString() : QStringLiteral("Club %1").arg(i, 3, 10, QLatin1Char('0')));
        TF_Seznam dlg(QStringLiteral("Clubs"), rkClub);
        // Item positions depend on the laid-out size of the list, so the window has to be on
        // screen before they are measured.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QListWidget *box = dlg.ListBox();
        QCOMPARE(box->count(), 120);
        // A club without a long name is listed by its short name.
        QCOMPARE(box->item(1)->text(), QStringLiteral("C002"));
        // A column is counted by the distinct left edge of its items. Items whose top left corner
        // lies outside the viewport are left out, so the result is the number of columns visible
        // without scrolling.
        QSet<int> columns;
        for (int row = 0; row < box->count(); ++row) {
            const QRect rect = box->visualItemRect(box->item(row));
            if (box->viewport()->rect().contains(rect.topLeft())) columns.insert(rect.left());
        }
        QCOMPARE(columns.size(), 4);
    }

    void chosenRunnersReplaceTheList()
    {
        QVERIFY(store.open(StoreMode::Tables));
        const int h21 = EventStore::addClass(QStringLiteral("H21"));
        const int d21 = EventStore::addClass(QStringLiteral("D21"));
        // Gives the four H21 runners the times 41 to 44 in the first field. Dora's run in D21 is
        // added without one, which decides further down when she is listed.
        for (int i = 1; i <= 4; ++i) {
            const int person = EventStore::addPerson(QStringLiteral("Runner %1").arg(i));
            EventStore::addRun(1, 0, 0, person, h21, [i](TRunRecord &r) {
                r.RunTime = TPackedTime {int16_t(40 + i), 0, 0};
            });
        }
        const int other = EventStore::addPerson(QStringLiteral("Dora"));
        EventStore::addRun(1, 0, 0, other, d21, [](TRunRecord &) {});

        // Several allowed: three of the four lines, OK.
        QStringList shown;
        bool answer = false;
        QVERIFY(WithModal<TFSelectRunners>(
            [&] { answer = RunSelectRunnersDialog(QStringLiteral("H21"), true, true); },
            [&](TFSelectRunners &dlg) {
                QCOMPARE(dlg.windowTitle(), QStringLiteral("Select runners"));
                QCOMPARE(dlg.ClassBox()->currentText(), QStringLiteral("H21"));
                QVERIFY(dlg.ClassBox()->isEnabled());
                for (int row = 0; row < dlg.ListBox()->count(); ++row)
                    shown.append(dlg.ListBox()->item(row)->text());
                // Row 1 is skipped, so the stored list must follow the selected lines and cannot
                // be a plain range from first to last.
                for (int row : {0, 2, 3})
                    dlg.ListBox()->item(row)->setSelected(true);
                pressOk(dlg);
            }));
        QVERIFY(answer);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(AnalysisRunnerList, QStringList({shown[0], shown[2], shown[3]}));

        // Another class rebuilds the list; cancel leaves it as built last. Without class
        // choice the box is disabled, and a single pick lists runs without a result too.
        QVERIFY(WithModal<TFSelectRunners>(
            [&] { answer = RunSelectRunnersDialog(QStringLiteral("H21"), true, true); },
            [&](TFSelectRunners &dlg) {
                // Changing the box refills the list at once. Dora has no result, so D21 shows no
                // lines here, and the three H21 lines chosen before are gone from
                // AnalysisRunnerList even though the dialog is cancelled.
                dlg.ClassBox()->setCurrentText(QStringLiteral("D21"));
                QCOMPARE(dlg.ListBox()->count(), 0);
                dlg.reject();
            }));
        QVERIFY(!answer);
        QVERIFY(AnalysisRunnerList.isEmpty());
        QVERIFY(WithModal<TFSelectRunners>(
            [&] { answer = RunSelectRunnersDialog(QStringLiteral("D21"), false, false); },
            [&](TFSelectRunners &dlg) {
                QVERIFY(!dlg.ClassBox()->isEnabled());
                // The same class that was empty above now lists its one run, because this kind of
                // pick does not ask for a result.
                QCOMPARE(dlg.ListBox()->count(), 1);
                QCOMPARE(dlg.ListBox()->selectionMode(), QAbstractItemView::SingleSelection);
                dlg.ListBox()->item(0)->setSelected(true);
                pressOk(dlg);
            }));
        QVERIFY(answer);
        QCOMPARE(AnalysisRunnerList.size(), 1);
        QVERIFY(AnalysisRunnerList.first().contains(QStringLiteral("Dora")));
    }

    void classBoxSelectsTheNamedClass()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        QComboBox combo;
        // With no classes the name cannot match: the box stays empty with index -1.
        FillClassCombo(&combo, QStringLiteral("H21"));
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.currentIndex(), -1);
        EventStore::addClass(QStringLiteral("H21"));
        EventStore::addClass(QStringLiteral("D21"));
        FillClassCombo(&combo, QStringLiteral("H21"));
        QCOMPARE(combo.currentText(), QStringLiteral("H21"));
        // An empty name still selects a class: D21, although it was added second. The count of 2
        // afterwards shows that each fill replaces the old items instead of adding to them.
        FillClassCombo(&combo, QString());
        QCOMPARE(combo.currentText(), QStringLiteral("D21"));
        QCOMPARE(combo.count(), 2);
    }

    void utmValuesAreEditedInTheirWindow()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        QVERIFY(addControl(1, 631) > 0);
        // Opens the window for control 631, notes the two texts it starts with, types new ones and
        // confirms or cancels. The starting texts come back, followed by "no OK" if confirming was
        // wanted but the button was disabled; each call thus also shows what the one before it
        // stored.
        const auto edit = [](const QString &x, const QString &y, bool ok) {
            QStringList shown;
            const bool opened = WithModal<TUTMForm>([] { EditControlUTM(631); },
                [&](TUTMForm &form) {
                    shown = QStringList {form.edX->text(), form.edY->text()};
                    form.edX->setText(x);
                    form.edY->setText(y);
                    auto *box = form.findChild<QDialogButtonBox *>();
                    QPushButton *okButton = box->button(QDialogButtonBox::Ok);
                    // A box that holds no number cannot be confirmed.
                    if (ok && !okButton->isEnabled()) shown.append(QStringLiteral("no OK"));
                    // A disabled OK has to end in reject, or the modal window would stay open and
                    // EditControlUTM would not return.
                    if (ok && okButton->isEnabled())
                        QTest::mouseClick(okButton, Qt::LeftButton);
                    else
                        form.reject();
                });
            return opened ? shown : QStringList {QStringLiteral("not opened")};
        };
        // A new control starts at 1000 in both boxes. Fractions are dropped on storing: 501500.5
        // becomes 501500 and 5500000.4 becomes 5500000.
        QCOMPARE(edit(QStringLiteral("501500.5"), QStringLiteral("5500000.4"), true),
            QStringList({"1000", "1000"}));
        // Fetches the record again, so the checks read the stored control and not what the buffer
        // held before.
        QVERIFY(SeekControl(1, 631));
        QCOMPARE(ControlBuf.UtmEasting, 501500);
        QCOMPARE(ControlBuf.UtmNorthing, 5500000);
        QCOMPARE(edit(QStringLiteral("1"), QStringLiteral("2"), false),
            QStringList({"501500", "5500000"}));
        // The starting texts are still those of the first edit, so the cancelled 1 and 2 were not
        // stored. One empty box is enough to disable OK, although the other holds a number.
        QCOMPARE(edit(QString(), QStringLiteral("2"), true),
            QStringList({"501500", "5500000", "no OK"}));
        QVERIFY(SeekControl(1, 631));
        QCOMPARE(ControlBuf.UtmEasting, 501500);
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
