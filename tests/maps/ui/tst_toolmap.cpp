// The course-setting bar under the offscreen platform beside a map window, over a real event
// store: the tool and point buttons, the stage tabs and background buttons, the course list
// with its ticks and pop-up menu, adding a course, the lock, the list's columns, and the two
// small dialogs of the bar (the line kind and the routes shown).

#include "common/SubUtil.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "maps/LineObjects.h"
#include "maps/MapEditState.h"
#include "maps/ui/LineSelect.h"
#include "maps/ui/Map_form.h"
#include "maps/ui/ToolMap.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <memory>

namespace {

bool stored(int32_t id, uint8_t TCourseRecord::*flag)
{
    return ReadRecordById(rkCourse, id) && CourseBuf.*flag != 0;
}

// A course of the stage, not shown on the map (new courses come shown).
int32_t addCourse(int stage, const QString &name)
{
    const int32_t id = EventStore::addCourse(stage, name);
    if (!GetRecordById(rkCourse, id)) return -1;
    CourseBuf.ShownOnMap = 0;
    WriteCurrentRecord(rkCourse);
    return id;
}

QStringList listNames(const TToolMap &bar)
{
    QStringList names;
    for (int i = 0; i < bar.ListBox1->count(); ++i)
        names << bar.ListBox1->item(i)->text();
    return names;
}

} // namespace

class TestToolMap : public QObject
{
    Q_OBJECT
    EventStore store;
    std::unique_ptr<TMapForm> map;
    std::unique_ptr<TToolMap> bar;

    void makeBar()
    {
        bar = std::make_unique<TToolMap>();
        bar->resize(154, 600);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CurrentStage = 1;
        ResetMapEditState();
        ResetLineObjects();
        map = std::make_unique<TMapForm>();
    }
    void cleanup()
    {
        bar.reset();
        map.reset();
        store.close();
    }

    void toolAndPointButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("keepsSelection");
        QTest::addColumn<bool>("staysDown");
        QTest::newRow("edit") << "sbEdit" << int(tmEdit) << int(pkControl) << true << true;
        QTest::newRow("cut") << "sbCut" << int(tmCutCircle) << int(pkControl) << true << true;
        QTest::newRow("start") << "sbStart" << int(tmAddPoint) << int(pkStart) << false << true;
        QTest::newRow("title") << "sbTitle" << int(tmAddPoint) << int(pkClassTitle) << false
                               << true;
        QTest::newRow("plotter") << "sbPlotr" << int(tmAddPoint) << int(pkPlotterAdjust) << false
                                 << true;
        QTest::newRow("gps") << "sbGPS" << int(tmAddPoint) << int(pkGpsCalibration) << false
                             << false;
    }
    // Point buttons clear the map's selection, edit and cut leave it; edit keeps the mode it
    // replaced, so the map can go back to adding points; GPS does not stay down.
    void toolAndPointButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(bool, keepsSelection);
        QFETCH(bool, staysDown);
        makeBar();
        bar->sbFinish->click();
        QCOMPARE(int(CurrentToolMode), int(tmAddPoint));
        CurrentPointKind = pkControl;
        map->SetSelection(3, 5);
        auto *b = bar->findChild<QToolButton *>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(int(CurrentToolMode), mode);
        QCOMPARE(int(CurrentPointKind), kind);
        QCOMPARE(map->SelectionKind, keepsSelection ? 3 : 0);
        QCOMPARE(b->isChecked(), staysDown);
        if (mode == tmEdit) QCOMPARE(int(PreviousToolMode), int(tmAddPoint));
        QVERIFY(map->ToolButtonDown);
        QCOMPARE(map->ToolButtonDown(button), staysDown);
    }

    // Three stages: buttons 4 to 10 are off; a tab beyond them is refused and the tab of the
    // last stage is chosen, whatever the current stage; a background stage other than the
    // current one redraws the map.
    void stagesOfAThreeStageEvent()
    {
        makeBar();
        QList<int> asked;
        bar->SwitchStage = [&asked](int stage) {
            asked << stage;
            if (stage > EventSettingsBuf.StageCount) return false;
            CurrentStage = stage;
            return true;
        };
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(bar->StageButtons[n - 1]->isEnabled(), n <= 3);
        bar->tcStages->setCurrentIndex(4);
        QCOMPARE(asked, QList<int> {5});
        QCOMPARE(bar->tcStages->currentIndex(), 2);
        QCOMPARE(CurrentStage, 1);
        bar->tcStages->setCurrentIndex(1);
        QCOMPARE(CurrentStage, 2);
        QCOMPARE(bar->tcStages->currentIndex(), 1);

        QSignalSpy redrawn(map.get(), &TMapForm::MapRedrawn);
        EventSettingsBuf.BackgroundStageMask = 0;
        bar->StageButtons[1]->click();
        QCOMPARE(int(EventSettingsBuf.BackgroundStageMask), 2);
        QCOMPARE(redrawn.count(), 0);
        bar->StageButtons[0]->click();
        QCOMPARE(int(EventSettingsBuf.BackgroundStageMask), 3);
        QCOMPARE(redrawn.count(), 1);
        QVERIFY(bar->StageButtons[0]->isChecked());
    }

    // Of the two rows of stage numbers, every tab of a stage of the event makes it current and
    // no background button does; each row has its own name above it, so the buttons are not
    // taken for a stage switch.
    void eachStageRowIsNamedForWhatItDoes()
    {
        makeBar();
        bar->show();
        QList<int> asked;
        bar->SwitchStage = [&asked](int stage) {
            asked << stage;
            CurrentStage = stage;
            return true;
        };
        for (int stage : {2, 3, 1}) {
            bar->tcStages->setCurrentIndex(stage - 1);
            QCOMPARE(CurrentStage, stage);
        }
        QCOMPARE(asked, (QList<int> {2, 3, 1}));
        for (int n = 1; n <= 3; ++n) {
            bar->StageButtons[n - 1]->click();
            QCOMPARE(CurrentStage, 1);
            QCOMPARE(bar->tcStages->currentIndex(), 0);
        }
        QCOMPARE(asked.size(), 3);

        auto *background = bar->findChild<QLabel *>(QStringLiteral("lbBackground"));
        QVERIFY(background);
        QVERIFY(background->isVisible());
        QCOMPARE(background->text(), QStringLiteral("Stages on background"));
        QCOMPARE(bar->lbStages->text(), QStringLiteral("Stages"));
        const QRect tabs = bar->tcStages->geometry();
        QVERIFY(bar->lbStages->geometry().bottom() < tabs.top());
        QVERIFY(tabs.bottom() < background->geometry().top());
        for (const QToolButton *b : bar->StageButtons)
            QVERIFY(background->geometry().bottom() < b->geometry().top());
        QVERIFY(bar->StageButtons[0]->toolTip().contains(QStringLiteral("on background")));
    }

    // A tick is stored and selects the course on the map; taking it off redraws the map; the
    // figures of the course reach the bar through the map window without touching its lock.
    void tickingACourseShowsIt()
    {
        const int32_t a = addCourse(1, QStringLiteral("A"));
        const int32_t b = addCourse(1, QStringLiteral("B"));
        addCourse(2, QStringLiteral("C"));
        QVERIFY(GetRecordById(rkCourse, b));
        CourseBuf.Locked = 1;
        WriteCurrentRecord(rkCourse);
        makeBar();
        QCOMPARE(listNames(*bar), (QStringList {QStringLiteral("A"), QStringLiteral("B")}));
        QSignalSpy redrawn(map.get(), &TMapForm::MapRedrawn);

        bar->ListBox1->item(1)->setCheckState(Qt::Checked);
        QVERIFY(stored(b, &TCourseRecord::ShownOnMap));
        QCOMPARE(map->SelectionKind, 3);
        QCOMPARE(map->SelectionId, b);
        QVERIFY(bar->chbLock->isChecked());
        QCOMPARE(redrawn.count(), 0);

        bar->ListBox1->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(!stored(b, &TCourseRecord::ShownOnMap));
        QCOMPARE(redrawn.count(), 1);

        // Choosing A shows its figures: the lock box follows, nothing is stored.
        bar->ListBox1->setCurrentRow(0);
        bar->ListBox1Click();
        QVERIFY(!bar->chbLock->isChecked());
        QVERIFY(stored(b, &TCourseRecord::Locked));
        QVERIFY(!stored(a, &TCourseRecord::Locked));
    }

    // "Select all" writes only the courses not yet shown, "Inverse select" every course, and
    // each redraws the map once.
    void popupMenuWritesOnlyChanges()
    {
        const QList<int32_t> ids {addCourse(1, QStringLiteral("A")),
            addCourse(1, QStringLiteral("B")),
            addCourse(1, QStringLiteral("C"))};
        QVERIFY(GetRecordById(rkCourse, ids[1]));
        CourseBuf.ShownOnMap = 1;
        WriteCurrentRecord(rkCourse);
        makeBar();
        QSignalSpy redrawn(map.get(), &TMapForm::MapRedrawn);
        uint64_t before = RecordFileChanges(rkCourse);
        bar->Selectall1->trigger();
        QCOMPARE(int(RecordFileChanges(rkCourse) - before), 2);
        QCOMPARE(redrawn.count(), 1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(stored(ids[i], &TCourseRecord::ShownOnMap));
            QCOMPARE(bar->ListBox1->item(i)->checkState(), Qt::Checked);
        }
        before = RecordFileChanges(rkCourse);
        bar->Inverseselect1->trigger();
        QCOMPARE(int(RecordFileChanges(rkCourse) - before), 3);
        QCOMPARE(bar->ListBox1->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(redrawn.count(), 2);
    }

    // Locking the second course of stage 2 locks that one, though stage 1 has courses too.
    void lockingTheSelectedCourse()
    {
        addCourse(1, QStringLiteral("A"));
        addCourse(1, QStringLiteral("B"));
        addCourse(2, QStringLiteral("A"));
        const int32_t b2 = addCourse(2, QStringLiteral("B"));
        CurrentStage = 2;
        makeBar();
        bar->SelectCourse(QStringLiteral("B"));
        bar->chbLock->click();
        for (int32_t id = 1; id <= 4; ++id)
            QCOMPARE(stored(id, &TCourseRecord::Locked), id == b2);
        ScriptedDialogs dialogs;
        QVERIFY(bar->IsCourseLocked(true));
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    // Trailing blanks do not count when a course is chosen by name; marking one runs nothing.
    void selectingByName()
    {
        addCourse(1, QStringLiteral("A"));
        addCourse(1, QStringLiteral("LONG"));
        makeBar();
        bar->SelectCourse(QStringLiteral("LONG  "));
        QCOMPARE(bar->GetSelectedCourseName(), QStringLiteral("LONG"));
        QCOMPARE(map->SelectionKind, 3);
        map->ClearSelection();
        bar->MarkCourseInList(QStringLiteral("A"));
        QCOMPARE(bar->GetSelectedCourseName(), QStringLiteral("A"));
        QCOMPARE(map->SelectionKind, 0);
        bar->MarkCourseInList(QString());
        QVERIFY(bar->GetSelectedCourseName().isEmpty());
        QCOMPARE(bar->GetCourseName(2), QStringLiteral("LONG"));
    }

    // A new course needs start 1 and finish 21 of the stage; then it is listed and chosen.
    void addingACourse()
    {
        ScriptedDialogs dialogs;
        makeBar();
        bar->sbCourseAdd->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.queries.isEmpty());
        QVERIFY(AddControl(1, pkStart, QString(), 0, 0));
        bar->sbCourseAdd->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.queries.isEmpty());
        QVERIFY(AddControl(21, pkFinish, QString(), 0, 100));
        dialogs.inputs = {QStringLiteral("NEW")};
        bar->sbCourseAdd->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(listNames(*bar), QStringList {QStringLiteral("NEW")});
        QCOMPARE(bar->GetSelectedCourseName(), QStringLiteral("NEW"));
        QVERIFY(FindCourse(1, QStringLiteral("NEW")) > 0);

        // A copy without a chosen course is refused.
        bar->MarkCourseInList(QString());
        bar->sbCourseCopy->click();
        QCOMPARE(dialogs.boxes.size(), 3);
    }

    void listColumnsFollowTheWidth()
    {
        makeBar();
        bar->show();
        bar->resize(210, 600);
        QCOMPARE(bar->ListColumns(), 3);
        bar->resize(154, 600);
        QCOMPARE(bar->ListColumns(), 2);
    }

    // A line object or nothing chosen on the map sets the marked route; anything else warns.
    void markedRouteFromTheMapSelection()
    {
        const int32_t a = addCourse(1, QStringLiteral("A"));
        ScriptedDialogs dialogs;
        makeBar();
        bar->SelectCourse(QStringLiteral("A"));
        map->SetSelection(7, 12);
        bar->edMRouteClick();
        QVERIFY(ReadRecordById(rkCourse, a));
        QCOMPARE(int(CourseBuf.MarkedRouteLine), 12);
        QCOMPARE(bar->edMRoute->text(), QStringLiteral("12"));
        map->SetSelection(2, 5);
        bar->edMRouteClick();
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(ReadRecordById(rkCourse, a));
        QCOMPARE(int(CourseBuf.MarkedRouteLine), 12);
    }

    void lineKindChooser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("area");
        QTest::newRow("forbidden route") << "sb2" << int(lsCrossing) << int(asNone);
        QTest::newRow("out of bounds") << "sb3" << int(lsNone) << int(asHatching);
        QTest::newRow("uncrossable") << "sb6" << int(lsNone) << int(asCrossHatching);
        QTest::newRow("closed") << QString() << int(lsDashed) << int(asNone);
    }
    // The chooser opens under the line button; closing it without a choice keeps the style.
    void lineKindChooser()
    {
        QFETCH(QString, button);
        QFETCH(int, line);
        QFETCH(int, area);
        makeBar();
        bar->show();
        QCOMPARE(int(NewLineStyle.LineStyle), int(lsDashed));
        const bool seen = WithModal<TFLineSelect>([this] { bar->sbLineAdd->click(); },
            [&button](TFLineSelect &chooser) {
                QVERIFY(chooser.sb1->isVisible() && !chooser.sb5->isVisible());
                if (!button.isEmpty()) chooser.findChild<QToolButton *>(button)->click();
            });
        QVERIFY(seen);
        QCOMPARE(int(CurrentToolMode), int(tmAddLine));
        QCOMPARE(int(NewLineStyle.LineStyle), line);
        QCOMPARE(int(NewLineStyle.AreaStyle), area);
    }

    // "Nothing" and OK hide every route; Cancel writes nothing.
    void shownRoutesDialog()
    {
        const int32_t person = EventStore::addPerson(QStringLiteral("Runner"));
        QList<int32_t> routes;
        for (int i = 0; i < 2; ++i) {
            InitLineBuffer();
            LineBuf.Stage = 1;
            LineBuf.RunnerId = uint16_t(person);
            LineBuf.DrawFlag = 1;
            QVERIFY(AppendCurrentRecord(rkLine));
            routes << GetBufferId(rkLine);
        }
        makeBar();
        const auto press = [this](const char *button) {
            return WithModal<TFSelectRoutes>([this] { bar->btRunnersRoutes->click(); },
                [button](TFSelectRoutes &dialog) {
                    QCOMPARE(dialog.ListBox1->count(), 2);
                    QCOMPARE(dialog.ListBox1->selectedItems().size(), 2);
                    dialog.findChild<QPushButton *>(QStringLiteral("btNothing"))->click();
                    dialog.findChild<QPushButton *>(QLatin1String(button))->click();
                });
        };
        QVERIFY(press("btCancel"));
        for (int32_t id : std::as_const(routes))
            QVERIFY(ReadRecordById(rkLine, id) && LineBuf.DrawFlag == 1);
        QSignalSpy redrawn(map.get(), &TMapForm::MapRedrawn);
        QVERIFY(press("BitBtn1"));
        for (int32_t id : std::as_const(routes))
            QVERIFY(ReadRecordById(rkLine, id) && LineBuf.DrawFlag == 0);
        QCOMPARE(redrawn.count(), 1);
    }
};

QTEST_MAIN(TestToolMap)
#include "tst_toolmap.moc"
