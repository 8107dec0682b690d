// The main window's map template view on an open event: the stage switch loads the stage's
// template into it, and the template and View menu commands steer it.

#include "app/ui/Main.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "courses/SymbolFiles.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/ui/BMPViewForm.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TemplateBitmap.h"
#include "support/TestFiles.h"

#include <QtCore/QBuffer>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>

class TestMainMapView : public QObject
{
    Q_OBJECT
    EventStore store;
    QString map;

    // The event's second stage shows the map at its corner (50, 60) and zoom 2.
    static void storeSecondStage(const QString &file)
    {
        EventSettingsBuf.MapFileName[2] = file;
        EventSettingsBuf.MapCornerX[2] = 50;
        EventSettingsBuf.MapCornerY[2] = 60;
        EventSettingsBuf.MapZoom[2] = 2;
    }

    static QString checkedZoomItem(const TMainForm &form)
    {
        for (const char *name : {"N0125x1", "N0251", "N05x1", "N075x1", "N1x1", "N151", "N2x1",
                 "N4x1", "Entire1", "Other1"}) {
            if (form.MenuItem(QLatin1String(name))->isChecked()) return QLatin1String(name);
        }
        return QString();
    }

    static void trigger(const TMainForm &form, const char *item)
    {
        QAction *action = form.MenuItem(QLatin1String(item));
        QVERIFY2(action->isEnabled(), item);
        action->trigger();
    }

    // Pixels of the test template's colours in what the view shows.
    static int mapPixels(TBMPViewForm &view)
    {
        const QImage image
            = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (c == qRgb(255, 0, 0) || c == qRgb(0, 255, 0) || c == qRgb(0, 0, 255)) ++count;
            }
        }
        return count;
    }

private Q_SLOTS:
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        LanguageIndex = 2;
        TrknConfig.Maps = QFileInfo(CurrentEventName).path() + QStringLiteral("/maps");
        map = TrknConfig.Maps + QStringLiteral("/sprint.bmp");
        WriteFileBytes(map, MakeTemplateBmp(600, 400, 40, Dpi300));
        DataChanged = false;
    }
    void cleanup()
    {
        store.close();
        ResetLangTable();
        UseDBTables = true;
        ProgramFolder.clear();
        ResetSymbolFiles();
        TrknConfig.Maps.clear();
        DataChanged = false;
    }

    // The stage's picture lies at its stored corner and zoom, the sheet centred; the caption
    // names it. Leaving the stage keeps its view; a stage without a template shows none.
    void stageSwitchShowsTheStagesTemplate()
    {
        ScriptedDialogs dialogs;
        storeSecondStage(map);
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TBMPViewForm *view = form.TemplateView;
        QVERIFY(view);

        QVERIFY(form.SwitchStage(2, false));
        QCOMPARE(view->PictureFileName, map);
        QCOMPARE(view->PictureCornerX(), 50.0);
        QCOMPARE(view->PictureCornerY(), 60.0);
        QCOMPARE(view->Zoom, 2.0);
        // The sheet's centre would show none of it: the picture is centred instead.
        QVERIFY(mapPixels(*view) > 0);
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("| sprint.bmp DPI 300")));
        QVERIFY(form.MenuItem(QStringLiteral("Entire1"))->isEnabled());
        QCOMPARE(checkedZoomItem(form), QStringLiteral("N2x1"));

        view->SetScrollPos(1234, 2345);
        QVERIFY(form.SwitchStage(1, false));
        QCOMPARE(EventSettingsBuf.MapScrollX[2], 1234);
        QCOMPARE(EventSettingsBuf.MapScrollY[2], 2345);
        QCOMPARE(EventSettingsBuf.MapZoom[2], 2.0);
        QVERIFY(view->PictureFileName.isEmpty());
        QVERIFY(!form.MenuItem(QStringLiteral("Entire1"))->isEnabled());
        QVERIFY(!form.windowTitle().contains(QLatin1Char('|')));
    }

    // A new resolution is written into the file and the picture read again where it lay.
    void templateDpiReloadsInPlace()
    {
        ScriptedDialogs dialogs;
        storeSecondStage(map);
        TMainForm form;
        QVERIFY(form.SwitchStage(2, false));
        TBMPViewForm *view = form.TemplateView;
        dialogs.inputs = {QStringLiteral(" 1 50")};
        trigger(form, "TemplateDPI1");
        QCOMPARE(dialogs.queries, QStringList {QStringLiteral("sprint.bmp|New DPI|300")});
        int x = 0;
        int y = 0;
        GetBmpDpi(map, x, y);
        QCOMPARE(x, 150);
        QCOMPARE(view->PictureDPI, 150);
        QCOMPARE(view->PictureFileName, map);
        QCOMPARE(view->PictureCornerX(), 50.0);
        QCOMPARE(view->PictureCornerY(), 60.0);
        QCOMPARE(EventSettingsBuf.MapFileName[2], map);

        // Cancelled, or nothing to write: the file stays.
        dialogs.inputs = {QString(), QStringLiteral("x")};
        trigger(form, "TemplateDPI1");
        trigger(form, "TemplateDPI1");
        GetBmpDpi(map, x, y);
        QCOMPARE(x, 150);
    }

    // The zoom items zoom out at once and in through the frame; the check mark follows the
    // zoom, also when the view changed it itself.
    void viewMenuSteersTheView()
    {
        ScriptedDialogs dialogs;
        storeSecondStage(map);
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.SwitchStage(2, false));
        TBMPViewForm *view = form.TemplateView;

        trigger(form, "Entire1");
        QCOMPARE(view->Zoom, view->FitZoom());
        QCOMPARE(checkedZoomItem(form), QStringLiteral("Entire1"));
        // The whole picture leaves no view to go back to.
        trigger(form, "UndoView1");
        QCOMPARE(view->Zoom, view->FitZoom());
        trigger(form, "N05x1");
        QCOMPARE(view->Zoom, 0.5);
        QCOMPARE(checkedZoomItem(form), QStringLiteral("N05x1"));
        trigger(form, "UndoView1");
        QCOMPARE(view->Zoom, view->FitZoom());
        QCOMPARE(checkedZoomItem(form), QStringLiteral("Entire1"));
        trigger(form, "UndoView1");
        QCOMPARE(view->Zoom, 0.5);

        trigger(form, "N4x1");
        QVERIFY(view->ZoomFrameActive);
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!view->ZoomFrameActive);
        QCOMPARE(view->Zoom, 0.5);
        trigger(form, "Zoomin1");
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->Zoom, 1.0);
        QCOMPARE(checkedZoomItem(form), QStringLiteral("N1x1"));
        trigger(form, "Move1");
        QVERIFY(view->ZoomFrameActive);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->Zoom, 1.0);

        dialogs.inputs = {QStringLiteral("0.3")};
        trigger(form, "Other1");
        QCOMPARE(dialogs.queries.last(), QStringLiteral("Other scale|Other scale|1.00"));
        QCOMPARE(view->Zoom, 0.3);
        QCOMPARE(checkedZoomItem(form), QStringLiteral("Other1"));

        const bool dimmed = EventSettingsBuf.DimmedMap != 0;
        trigger(form, "Dimmedmap1");
        QCOMPARE(EventSettingsBuf.DimmedMap != 0, !dimmed);
        QCOMPARE(view->Dimmed, !dimmed);
        QCOMPARE(form.MenuItem(QStringLiteral("Dimmedmap1"))->isChecked(), !dimmed);

        trigger(form, "Closetemplate1");
        QVERIFY(view->PictureFileName.isEmpty());
        QVERIFY(!view->HasPicture());
        QVERIFY(EventSettingsBuf.MapFileName[2].isEmpty());
        QVERIFY(!form.MenuItem(QStringLiteral("Entire1"))->isEnabled());
        QVERIFY(DataChanged);
    }

    // A template opened for a stage never viewed, and the way back to it from another stage,
    // show the map at once, not the empty sheet around it.
    void templateLoadAndStageSwitchShowTheMap()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        const QString chosen = TrknConfig.Maps + QStringLiteral("/scan.bmp");
        // 1800 x 1300 at 180 DPI.
        WriteFileBytes(chosen, MakeTemplateBmp(1800, 1300, 40, 7087));
        files.answers = {chosen};
        storeSecondStage(map);
        TMainForm form;
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TBMPViewForm *view = form.TemplateView;
        QVERIFY(form.SwitchStage(1, false));
        EventSettingsBuf.MapScrollX[1] = 0;
        EventSettingsBuf.MapScrollY[1] = 0;
        trigger(form, "Opentemplate1");
        QCOMPARE(view->PictureFileName, chosen);
        QVERIFY(mapPixels(*view) > 0);

        QVERIFY(form.SwitchStage(2, false));
        QVERIFY(mapPixels(*view) > 0);
        QVERIFY(form.SwitchStage(1, false));
        QCOMPARE(view->PictureFileName, chosen);
        QVERIFY(mapPixels(*view) > 0);
    }

    void openTemplate_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("shown");
        QTest::newRow("readable") << MakeTemplateBmp(64, 48, 40, Dpi300) << true;
        QTest::newRow("truncated") << MakeTemplateBmp(64, 48, 40, Dpi300).left(500) << false;
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(&buffer, "PNG"));
        QTest::newRow("PNG picture") << png << false;
    }
    // A chosen template is the stage's from now on; one that cannot be read (not a BMP) is
    // said in a box naming the file, leaves the stage without a template, and the program goes
    // on.
    void openTemplate()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, shown);
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        const QString chosen = TrknConfig.Maps + QStringLiteral("/chosen.bmp");
        WriteFileBytes(chosen, data);
        files.answers = {chosen};
        TMainForm form;
        QVERIFY(form.SwitchStage(1, false));
        trigger(form, "Opentemplate1");
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(form.TemplateView->HasPicture(), shown);
        QCOMPARE(form.TemplateView->PictureFileName, shown ? chosen : QString());
        QCOMPARE(EventSettingsBuf.MapFileName[1], shown ? chosen : QString());
        QCOMPARE(form.MenuItem(QStringLiteral("Entire1"))->isEnabled(), shown);
        QVERIFY(DataChanged);
        QCOMPARE(dialogs.boxes.size(), shown ? 0 : 1);
        if (!shown) {
            QVERIFY(dialogs.boxes.first().message.contains(chosen));
            QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("BMP")));
        }
    }
};

QTEST_MAIN(TestMainMapView)
#include "tst_mapview.moc"
