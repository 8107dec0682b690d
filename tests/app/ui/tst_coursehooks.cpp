// The main window's own hooks under the offscreen platform: a command that throws shows its box
// and the program goes on, an imported map's corner takes the height of the template the map
// window shows, and the course editors reach the course-setting bar and the map window.

#include "app/MenuTargets.h"
#include "app/ui/Main.h"
#include "app/ui/StartupWindows.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "courses/CourseImport.h"
#include "courses/SingleCourse.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/EditStoupani.h"
#include "courses/ui/FTrateStv.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/CourseBar.h"
#include "maps/MapEditState.h"
#include "maps/ui/Map_form.h"
#include "maps/ui/ToolMap.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedRecordPicker.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <stdexcept>

namespace {

// Every function behind the menus fails.
struct ThrowingTargets : TMenuTargetRecorder
{
    QStringList reached;
    ThrowingTargets() { SetMenuTargetRecorder(this); }
    ~ThrowingTargets() override { SetMenuTargetRecorder(nullptr); }
    void Reached(const QString &name, const QStringList &) override
    {
        reached << name;
        throw std::runtime_error("broken on purpose");
    }
};

// Pure red pixels within 6 pixels of the map point.
int redNear(TMapForm &map, double x, double y)
{
    const QImage image = map.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at(map.MapToScreenX(x), map.MapToScreenY(y));
    const QRect box = QRect(at - QPoint(6, 6), at + QPoint(6, 6)) & image.rect();
    int n = 0;
    for (int py = box.top(); py <= box.bottom(); ++py)
        for (int px = box.left(); px <= box.right(); ++px)
            if ((image.pixel(px, py) & 0xffffff) == 0xff0000) ++n;
    return n;
}

} // namespace

class TestCourseHooks : public QObject
{
    Q_OBJECT
    EventStore store;
    QTemporaryDir settings;

    TMapForm *startUp(TMainForm &form)
    {
        form.resize(1100, 950);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) return nullptr;
        form.CreateCourseBar(TMyIniFile(ProgramIniFileName()));
        TStartupWindows().CreateMapWindow(form);
        return qobject_cast<TMapForm *>(form.TemplateView);
    }

private Q_SLOTS:
    void init()
    {
        UseDBTables = false;
        SettingsFolder = settings.path();
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        LanguageIndex = 2;
        CourseFixture::addMapEventForWindow();
    }
    void cleanup()
    {
        store.close();
        ResetLangTable();
        UseDBTables = true;
        ProgramFolder.clear();
        SettingsFolder.clear();
        ResetSymbolFiles();
        DataChanged = false;
    }

    void throwingCommandShowsItsBoxAndTheProgramGoesOn()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        ThrowingTargets targets;
        QAction *item = form.MenuItem(QStringLiteral("Calculatelengths1"));
        QVERIFY(item && item->isEnabled());
        const QString caption = item->text().remove(QLatin1Char('&'));
        item->trigger();
        QCOMPARE(targets.reached, QStringList {"CalculateCourseLengths"});
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("The operation failed: %1\nbroken on purpose").arg(caption));
        QCOMPARE(dialogs.boxes[0].type, mtError);
        // The window still answers its commands.
        item->trigger();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(targets.reached.size(), 2);
    }

    // The corner of an imported map lies the height of the template shown above the imported
    // position.
    void importedCornerTakesTheTemplateHeight()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        QVERIFY(startUp(form));
        // A picture of 200 mm height, as a 150 dpi scan of 1181 lines shows.
        TBMPViewForm *view = form.TemplateView;
        view->Picture = QImage(8, 8, QImage::Format_RGB32);
        view->PictureTop = 100;
        view->PictureBottom = 300;
        EventSettingsBuf.MapFileName[1] = QStringLiteral("map.bmp");
        const QString name = store.dataFolder() + QStringLiteral("/m.xml");
        WriteFileBytes(name,
            "<CourseData><Map><Scale>15000</Scale><MapPosition x=\"0\" y=\"-20\"/></Map>"
            "</CourseData>");
        QVERIFY(ReadCoursesIofXml(name, form.courseMapHooks()));
        QCOMPARE(EventSettingsBuf.MapCornerY[1], -20 + 300 + 200.0);
        EventSettingsBuf.MapFileName[1].clear();
    }

    // Every change of Set course shows the course being set in the bar, with its own figures,
    // and on the map at once; closing the window takes the copy off the map.
    void setCourseShowsTheCourseInTheBar()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        TMapForm *map = startUp(form);
        QVERIFY(map);
        QVERIFY(ToolMap);
        const int32_t id = FindCourse(1, QStringLiteral("MAP-PLAIN"));
        QVERIFY(id > 0);
        QVERIFY(ReadRecordById(rkCourse, id));
        const int controlsBefore = CourseBuf.Controls;
        ToolMap->edControls->clear();
        TFTrateStv window(id, form.courseDisplayHooks());
        dialogs.defaultAnswer = mrYes;
        window.DstList->setCurrentRow(1);
        window.Edit1->setText(QStringLiteral("34"));
        QTest::keyClick(window.Edit1, Qt::Key_Return);
        const TCourseRecord work = window.Edit.Work();
        QCOMPARE(int(work.Controls), controlsBefore + 1);
        QCOMPARE(ToolMap->edControls->text(), QString::number(work.Controls));
        QCOMPARE(ToolMap->edLength->text(), CourseInfoTexts(work).Length);
        QVERIFY(work.Length > 0);
        QCOMPARE(ToolMap->edClimb->text(), CourseInfoTexts(work).Climb);

        // The new control 34 is drawn in red on the map before OK.
        QVERIFY(SeekControl(1, 34));
        const double x = ControlBuf.X;
        const double y = ControlBuf.Y;
        map->SetSelection(skNone, 0);
        map->Redraw();
        QVERIFY(map->PaintEditorMarks);
        QVERIFY(redNear(*map, x - EventSettingsBuf.CourseCircle / 2, y) > 0);
        window.reject();
        form.courseDisplayHooks().ShowWorkCourse(false);
        QVERIFY(!map->PaintEditorMarks);
    }

    // After OK in Set course the bar shows the course just set, with its stored figures.
    void setCourseOkLeavesTheStoredCourseInTheBar()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        TMainForm form;
        QVERIFY(startUp(form));
        QVERIFY(ToolMap);
        const int32_t id = FindCourse(1, QStringLiteral("MAP-PLAIN"));
        QVERIFY(id > 0);
        QVERIFY(ReadRecordById(rkCourse, id));
        const int controlsBefore = CourseBuf.Controls;
        ScriptedRecordPicker picker;
        picker.pick = id;
        QVERIFY(WithModal<TFTrateStv>([&form] { ShowSetCourse(form.courseDisplayHooks(), &form); },
            [](TFTrateStv &window) {
                window.DstList->setCurrentRow(1);
                window.Edit1->setText(QStringLiteral("34"));
                QTest::keyClick(window.Edit1, Qt::Key_Return);
                window.OKBtn->click();
            }));
        QVERIFY(ReadRecordById(rkCourse, id));
        const TCourseRecord stored = CourseBuf;
        QCOMPARE(int(stored.Controls), controlsBefore + 1);
        QVERIFY(stored.Length > 0);
        QCOMPARE(ToolMap->GetSelectedCourseName().trimmed(), QStringLiteral("MAP-PLAIN"));
        QCOMPARE(ToolMap->edControls->text(), QString::number(stored.Controls));
        QCOMPARE(ToolMap->edLength->text(), CourseInfoTexts(stored).Length);
        QCOMPARE(ToolMap->edClimb->text(), CourseInfoTexts(stored).Climb);
    }

    // The bar's figures follow a refresh, as after opening another event: none stay from the
    // course shown before.
    void refreshedBarShowsNoFiguresOfBefore()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        QVERIFY(startUp(form));
        QVERIFY(ToolMap);
        ToolMap->edLength->setText(QStringLiteral("8.577"));
        ToolMap->edControls->setText(QStringLiteral("17"));
        form.courseMapHooks().RefreshCourseList();
        const TCourseInfoTexts none = CourseInfoTexts(TCourseRecord());
        QCOMPARE(ToolMap->edLength->text(), none.Length);
        QCOMPARE(ToolMap->edControls->text(), none.Controls);

        // A course selected before keeps its place and shows its figures as stored now.
        ToolMap->SelectCourse(QStringLiteral("MAP-PLAIN"));
        QVERIFY(GetRecordById(rkCourse, FindCourse(1, QStringLiteral("MAP-PLAIN"))));
        CourseBuf.Controls = 17;
        WriteRecord(rkCourse);
        form.courseMapHooks().RefreshCourseList();
        QCOMPARE(ToolMap->GetSelectedCourseName().trimmed(), QStringLiteral("MAP-PLAIN"));
        QCOMPARE(ToolMap->edControls->text(), QStringLiteral("17"));
    }

    // Opening another event leaves none of the figures of the course shown in the event before.
    void openingAnotherEventClearsTheFigures()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        QVERIFY(startUp(form));
        QVERIFY(ToolMap);
        ToolMap->SelectCourse(QStringLiteral("MAP-PLAIN"));
        const TCourseInfoTexts none = CourseInfoTexts(TCourseRecord());
        QVERIFY(ToolMap->edControls->text() != none.Controls);
        const QString base = store.dataFolder() + QStringLiteral("/other");
        store.close();
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        QCOMPARE(ToolMap->ListBox1->count(), 0);
        QCOMPARE(ToolMap->edLength->text(), none.Length);
        QCOMPARE(ToolMap->edClimb->text(), none.Climb);
        QCOMPARE(ToolMap->edControls->text(), none.Controls);
        form.DoneData(false);
    }

    // A stage switch, by the bar's tab or by the main window, leaves the bar on a course of the
    // new stage with its own figures and marked on the map: the course last chosen in that stage,
    // else its first; a stage without courses shows no figures of the stage before.
    void stageSwitchShowsACourseOfTheNewStage()
    {
        ScriptedDialogs dialogs;
        QVERIFY(EventStore::addCourse(2, QStringLiteral("MAP-S2X"), 1, {31, 33}, 2) > 0);
        EventSettingsBuf.StageCount = 4;
        TMainForm form;
        TMapForm *map = startUp(form);
        QVERIFY(map);
        QVERIFY(ToolMap);
        const auto shows = [map](int stage, const QString &name) {
            const int32_t id = FindCourse(stage, name);
            QVERIFY(id > 0);
            QVERIFY(ReadRecordById(rkCourse, id));
            const TCourseInfoTexts stored = CourseInfoTexts(CourseBuf);
            QCOMPARE(int(CurrentStage), stage);
            QCOMPARE(ToolMap->GetSelectedCourseName().trimmed(), name);
            QCOMPARE(ToolMap->edControls->text(), stored.Controls);
            QCOMPARE(ToolMap->edLength->text(), stored.Length);
            QCOMPARE(ToolMap->edClimb->text(), stored.Climb);
            QCOMPARE(map->SelectionId, id);
        };
        ToolMap->SelectCourse(QStringLiteral("MAP-PLAIN"));
        ToolMap->tcStages->setCurrentIndex(1);
        shows(2, QStringLiteral("MAP-S2"));
        ToolMap->SelectCourse(QStringLiteral("MAP-S2X"));
        shows(2, QStringLiteral("MAP-S2X"));

        QVERIFY(form.SwitchStage(4, false));
        QCOMPARE(ToolMap->ListBox1->count(), 0);
        const TCourseInfoTexts none = CourseInfoTexts(TCourseRecord());
        QCOMPARE(ToolMap->edControls->text(), none.Controls);
        QCOMPARE(ToolMap->edLength->text(), none.Length);
        QCOMPARE(ToolMap->edClimb->text(), none.Climb);

        QVERIFY(form.SwitchStage(2, false));
        shows(2, QStringLiteral("MAP-S2X"));
        ToolMap->tcStages->setCurrentIndex(0);
        shows(1, QStringLiteral("MAP-PLAIN"));
        QVERIFY(form.SwitchStage(3, false));
        shows(3, QStringLiteral("MAP-S3"));
    }

    void climbEditorSelectsZoomsAndMarksTheLeg()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        TMapForm *map = startUp(form);
        QVERIFY(map);
        const double zoom = map->Zoom;
        TfEditStoupani window(form.courseDisplayHooks());
        window.cbCourse->setCurrentIndex(window.cbCourse->findText(QStringLiteral("MAP-PLAIN")));
        QCOMPARE(ToolMap->GetSelectedCourseName().trimmed(), QStringLiteral("MAP-PLAIN"));
        QCOMPARE(map->SelectionKind, qint32(skCourseElement));
        QCOMPARE(map->SelectionId, FindCourse(1, QStringLiteral("MAP-PLAIN")));

        int row = 1;
        for (; row < window.Grid->RowCount(); ++row) {
            window.Grid->SetRow(row);
            if (window.lbInfo->text() == QLatin1String("32 -> 33")) break;
        }
        QCOMPARE(window.lbInfo->text(), QStringLiteral("32 -> 33"));
        // Framed: the middle of the straight leg (32 at 180, 130; 33 at 220, 170) in the middle
        // of the window, closer than before.
        QVERIFY(map->Zoom > zoom);
        QVERIFY(qAbs(map->MapToScreenX(200) - map->ClientWidth() / 2) <= 2);
        QVERIFY(qAbs(map->MapToScreenY(150) - map->ClientHeight() / 2) <= 2);
        QVERIFY(map->PaintEditorMarks);
        // The marks stay red without the course's own red: the leg, and the circle of 33
        // (the course circle + 1 = 7 mm across).
        map->SetSelection(skNone, 0);
        map->Redraw();
        QVERIFY(redNear(*map, 200, 150) > 0);
        QVERIFY(redNear(*map, 220 - 3.5, 170) > 0);
        map->ClearSelection();
        QVERIFY(!map->PaintEditorMarks);
        map->Redraw();
        QCOMPARE(redNear(*map, 200, 150), 0);
    }
};

QTEST_MAIN(TestCourseHooks)
#include "tst_coursehooks.moc"
