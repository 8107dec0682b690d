// The map window in the main window: start-up puts it in place of the bare template view, the
// stage switch redraws it with the new stage, and "Find control" leaves the point marked.
#include "app/ui/Main.h"
#include "app/ui/StartupWindows.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "courses/SymbolFiles.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/MapEditState.h"
#include "maps/MapPaint.h"
#include "maps/ui/Map_form.h"
#include "platform/Folders.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace {

int colourIn(TMapForm &form, uint32_t bgr, int number)
{
    const QImage image = form.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = qRgb(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
    for (const CourseFixture::TMapPoint &p : CourseFixture::mapPoints()) {
        if (p.Number != number) continue;
        const QPoint at(form.MapToScreenX(p.X), form.MapToScreenY(p.Y));
        const QRect box = QRect(at - QPoint(10, 10), at + QPoint(10, 10)) & image.rect();
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == (wanted & 0xffffff)) ++n;
        return n;
    }
    return -1;
}

} // namespace

class TestMapWindow : public QObject
{
    Q_OBJECT
    EventStore store;

    TMapForm *startUp(TMainForm &form)
    {
        form.resize(1100, 950);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) return nullptr;
        TStartupWindows ui;
        ui.CreateMapWindow(form);
        return qobject_cast<TMapForm *>(form.TemplateView);
    }

private Q_SLOTS:
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        LanguageIndex = 2;
        CourseFixture::addMapEventForWindow();
        EventSettingsBuf.ShowAllControls = 1;
        EventSettingsBuf.BackgroundStageMask = 0;
        DataChanged = false;
    }
    void cleanup()
    {
        store.close();
        ResetLangTable();
        UseDBTables = true;
        ProgramFolder.clear();
        ResetSymbolFiles();
        DataChanged = false;
    }

    void startUpPutsTheMapWindowInPlaceOfTheView()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        TBMPViewForm *bare = form.TemplateView;
        TMapForm *map = startUp(form);
        QVERIFY(map);
        QCOMPARE(MapForm, map);
        QVERIFY(map != bare);
        QCOMPARE(form.findChildren<TBMPViewForm *>().size(), 1);
        QVERIFY(form.MapView);
        QCOMPARE(form.MapView->Zoom(), 0.25);
        QCOMPARE(form.lbCoor->isVisibleTo(&form), TrknConfig.ShowCoordinates);
        // The template commands are there with the map window.
        for (const char *item : {"Opentemplate1", "Closetemplate1", "TemplateDPI1"})
            QVERIFY2(form.MenuItem(QLatin1String(item))->isEnabled(), item);
        // Starting up twice keeps the one window.
        TStartupWindows().CreateMapWindow(form);
        QCOMPARE(form.TemplateView, map);
    }

    // Stage 1 shows its own control 36; stage 2 does not have it but shares control 34. The
    // view of the stage left is kept in the event settings.
    void switchingStagesRedrawsTheRightStage()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        TMapForm *map = startUp(form);
        QVERIFY(map);
        map->RedrawMap();
        QVERIFY(colourIn(*map, OverprintColor, 36) > 5);
        QVERIFY(colourIn(*map, OverprintColor, 34) > 5);

        map->SetZoom(0.3);
        QVERIFY(form.SwitchStage(2, false));
        QCOMPARE(EventSettingsBuf.MapZoom[1], 0.3);
        QCOMPARE(map->Zoom, 0.25);
        QTRY_COMPARE(colourIn(*map, OverprintColor, 36), 0);
        QVERIFY(colourIn(*map, OverprintColor, 34) > 5);
        // Under stage 2 as a background stage, stage 1's own control shows grey.
        EventSettingsBuf.BackgroundStageMask = 0b1;
        form.MapView->Redraw();
        QVERIFY(colourIn(*map, BackgroundStageColor, 36) > 5);
    }

    // The control found stays marked in its colour through repaints, until the stage changes.
    void foundControlStaysMarked()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        TMapForm *map = startUp(form);
        QVERIFY(map);
        QVERIFY(form.HighlightControl);
        form.HighlightControl(36);
        QCOMPARE(map->SelectionKind, int(skPoint));
        QCOMPARE(map->SelectionId, 36);
        QVERIFY(map->SelectionDetail5 > 0);
        QVERIFY(colourIn(*map, FoundPointColor, 36) > 5);
        form.MapView->Redraw();
        QVERIFY(colourIn(*map, FoundPointColor, 36) > 5);

        QVERIFY(form.SwitchStage(3, false));
        QCOMPARE(map->SelectionKind, int(skNone));
        QVERIFY(form.SwitchStage(1, false));
        QTRY_COMPARE(colourIn(*map, FoundPointColor, 36), 0);
    }
};

QTEST_MAIN(TestMapWindow)
#include "tst_mapwindow.moc"
