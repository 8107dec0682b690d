// The leg split-times window and the animation window's lists under the offscreen platform, on
// a real event in both store modes: the leg's rows with colours and a flag from an images
// folder, the grid's sizes, the class list in its three orders, ">>", Play showing the course
// and the runners at their from-control on a map window, the leg window following, both windows'
// lists following a switch of the stage, and a class without a course.

#include "analysis/LegSplitTimes.h"
#include "analysis/ui/AnalSplittimes.h"
#include "analysis/ui/Simulation.h"
#include "common/TrknConfig.h"
#include "maps/LineObjects.h"
#include "maps/ui/Map_form.h"
#include "support/LegSplitEvent.h"
#include "support/MapPixels.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

namespace {

QStringList column(const QTableWidget *grid, int c)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return texts;
}

QStringList texts(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList names(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text().mid(7, 40).trimmed();
    return texts;
}

} // namespace

class TestAnalSplittimes : public QObject
{
    Q_OBJECT
    EventStore store;
    QTemporaryDir images;

    // The user goes to the main window, switches the stage there and comes back to the window.
    static void switchStageAway(QWidget *window, int stage)
    {
        QWidget mainWindow;
        mainWindow.show();
        mainWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        CurrentStage = stage;
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The event of two stages. Stage 2: H21 on a course of two controls, Jung its one finisher;
    // D35 runs in stage 2 alone.
    void openTwoStages(StoreMode mode)
    {
        QVERIFY(store.open(mode, 2));
        LegSplitEvent event;
        event.build();
        const int32_t course2 = EventStore::addCourse(2, QStringLiteral("C2"), 1, {}, 2);
        QVERIFY(GetRecordById(rkClass, event.h21));
        ClassBuf.Course[2] = int16_t(course2);
        WriteRecord(rkClass);
        const int32_t d35 = EventStore::addClass(QStringLiteral("D35"));
        QVERIFY(GetRecordById(rkClass, d35));
        ClassBuf.StageSet = 2;
        WriteRecord(rkClass);
        const int32_t jung = EventStore::addPerson(QStringLiteral("Jung"));
        QVERIFY(EventStore::addRun(2, 0, 0, jung, event.h21, [](TRunRecord &r) {
            r.Run = true;
            r.StartTime = LegSplitEvent::t(10.00);
            r.RunTime = LegSplitEvent::t(24.00);
            r.FinishTime = LegSplitEvent::t(34.00);
            r.ChipNo = 201;
        }) > 0);
    }

private Q_SLOTS:
    void init()
    {
        TrknConfig = TTrknConfig();
        RouteColourList.clear();
    }
    void cleanup()
    {
        // An animation window made while a leg window was active is that window's child and
        // goes with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFSimulation *>(w) || qobject_cast<TFAnalSplittimes *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        RouteColourList.clear();
        TrknConfig = TTrknConfig();
        store.close();
    }

    void legWindow_data() { EventStore::modeRows(); }
    void legWindow()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        LegSplitEvent event;
        event.build();
        TrknConfig.Images = images.path();
        QImage flag(30, 20, QImage::Format_RGB32);
        flag.fill(QColor(0, 200, 0));
        QVERIFY(flag.save(images.filePath(QStringLiteral("CZE.bmp")), "BMP"));
        RouteColourList << QString::number(event.persons.value("Bek")).rightJustified(5)
                + QString::number(0xFF0000);

        TFAnalSplittimes *window = ShowAnalysisSplittimes();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(LegSplittimesWindow(), window);
        QCOMPARE(window->cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(window->cbNumber->count(), 4);
        QCOMPARE(column(window->sgComp, 3),
            QStringList({"Eben", "Bek", "Adam", "Fiala", "Cap", "Hora"}));
        QCOMPARE(column(window->sgComp, 0), QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(column(window->sgComp, 1).value(1), QStringLiteral("4.30"));
        // Widths as created, until the track bar first moves.
        QCOMPARE(window->sgComp->columnWidth(1), 40);

        // Bek's route colour (blue) and Adam's flag over his country cell.
        window->sgComp->clearSelection();
        window->sgComp->setCurrentCell(-1, -1);
        const QImage grid = window->sgComp->viewport()->grab().toImage();
        const QRect bek = window->sgComp->visualItemRect(window->sgComp->item(1, 3));
        QCOMPARE(QColor(grid.pixel(bek.center() + QPoint(bek.width() / 3, 0))), QColor(0, 0, 255));
        // His name over the blue in white, to be read.
        int light = 0, dark = 0;
        const QRect inside = bek.adjusted(1, 1, -1, -1);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor c(grid.pixel(x, y));
                light += c.red() > 200 && c.green() > 200 && c.blue() > 200;
                dark += c.red() < 60 && c.green() < 60 && c.blue() < 60;
            }
        QVERIFY(light > 0);
        QCOMPARE(dark, 0);
        const QRect adam = window->sgComp->visualItemRect(window->sgComp->item(2, 2));
        QCOMPARE(QColor(grid.pixel(adam.center())), QColor(0, 200, 0));
        const QRect eben = window->sgComp->visualItemRect(window->sgComp->item(0, 2));
        QCOMPARE(QColor(grid.pixel(eben.center())), QColor(Qt::white));

        // The next leg; then the shown routes only.
        window->cbNumber->setCurrentIndex(1);
        QCOMPARE(column(window->sgComp, 1).value(2), QStringLiteral("6.30"));
        window->chbRoutes->click();
        QCOMPARE(column(window->sgComp, 3), QStringList({"Bek"}));
        RouteColourList.clear();
        window->chbRoutes->click();
        window->chbRoutes->click();
        QCOMPARE(window->sgComp->rowCount(), 1);
        QCOMPARE(column(window->sgComp, 3), QStringList({QString()}));

        window->TrackBar1->setValue(9);
        window->TrackBar1->setValue(8);
        QCOMPARE(window->sgComp->rowHeight(0), 22);
        QCOMPARE(QList<int>({window->sgComp->columnWidth(0), window->sgComp->columnWidth(1),
                     window->sgComp->columnWidth(2), window->sgComp->columnWidth(3)}),
            QList<int>({27, 52, 42, 146}));

        // A second window takes the reference; closing the first leaves it.
        TFAnalSplittimes *second = ShowAnalysisSplittimes();
        QCOMPARE(LegSplittimesWindow(), second);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(LegSplittimesWindow(), second);
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!LegSplittimesWindow());
    }

    // A leg window left open does not keep the program running once the main window closes.
    void theMainWindowEndsTheProgram()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        QWidget main;
        main.show();
        ShowAnalysisSplittimes();
        QTimer::singleShot(0, &main, &QWidget::close);
        // Should the program go on running, this ends the wait with a failure; it goes with the
        // test, so it cannot end a later one.
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stillRunning.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void animationLists_data() { EventStore::modeRows(); }
    void animationLists()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        LegSplitEvent event;
        event.build();
        ScriptedDialogs dialogs;
        TMapForm map;
        map.resize(640, 480);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QVERIFY(ZoomMapToLeg(map, 1, 32));

        TFSimulation *sim = ShowSimulation();
        QCOMPARE(ShowSimulation(), sim);
        // By result, then by card, then by start; Hora (no finish) left out, Gold's status
        // sorts last.
        QCOMPARE(
            names(sim->ListBox1), QStringList({"Adam", "Fiala", "Bek", "Cap", "Eben", "Gold"}));
        QCOMPARE(names(sim->ListBox2), names(sim->ListBox1).mid(0, 5));
        sim->chbSortSI->click();
        QCOMPARE(
            names(sim->ListBox1), QStringList({"Fiala", "Adam", "Bek", "Cap", "Eben", "Gold"}));
        QCOMPARE(sim->ListBox2->count(), 0);
        sim->chbSortSI->click();
        sim->chbStart->click();
        QCOMPARE(names(sim->ListBox1).last(), QStringLiteral("Fiala"));
        sim->chbStart->click();
        QCOMPARE(sim->cbLeg->count(), 4);
        QCOMPARE(sim->cbLegTo->currentText(), QStringLiteral("4"));
        QVERIFY(!sim->cbLegTo->isEnabled());
        sim->chbRepeatLeg->click();
        QVERIFY(sim->cbLegTo->isEnabled());
        sim->chbRepeatLeg->click();

        sim->SpinEdit1->setValue(2);
        sim->SpeedButton3->click();
        QCOMPARE(names(sim->ListBox2), QStringList({"Adam", "Fiala"}));
        sim->ListBox1->setCurrentRow(3);
        sim->SpeedButton1->click();
        sim->ListBox2->setCurrentRow(0);
        sim->SpeedButton4->click();
        QCOMPARE(names(sim->ListBox2), QStringList({"Fiala", "Cap"}));
        sim->SpeedButton2->click();
        QCOMPARE(sim->ListBox2->count(), 0);
        QVERIFY(!sim->PlayAnimation());

        // Five runners and a leg window beside: Play from control 1.
        TFAnalSplittimes *legs = ShowAnalysisSplittimes();
        QVERIFY(!legs->ZoomToLeg);
        sim->SpinEdit1->setValue(5);
        sim->SpeedButton3->click();
        sim->cbLeg->setCurrentIndex(1);
        sim->rgMoveMap[3]->setChecked(true);
        sim->sbPlay->click();
        QCOMPARE(int(sim->Runners.size()), 5);
        // Everyone at 31, Eben too, who has no time there.
        for (const auto &runner : sim->Runners)
            QCOMPARE(QPointF(runner->X, runner->Y), QPointF(100, 160));
        // Playing: Play waits for the end.
        QVERIFY(!sim->sbPlay->isEnabled());
        QCOMPARE(legs->cbNumber->currentText(), QStringLiteral("2"));
        QCOMPARE(legs->RunList.size(), 5);
        // Rows in trail colours: Adam is runner 1 (black, shown gray), Fiala 2 (blue).
        QCOMPARE(column(legs->sgComp, 3), QStringList({"Bek", "Cap", "Adam", "Fiala", "Eben"}));
        QCOMPARE(legs->sgComp->item(2, 3)->background().color(), QColor(0x80, 0x80, 0x80));
        QCOMPARE(legs->sgComp->item(3, 3)->background().color(), QColor(0, 0, 255));
        // The map moved to the leg from the from-control of the last runner, Eben: 31 -> 32.
        QVERIFY(qAbs(map.MapToScreenX(140) - map.ClientWidth() / 2) <= 2);
        QVERIFY(qAbs(map.MapToScreenY(160) - map.ClientHeight() / 2) <= 2);

        // Stopped before its first frame, the runners stay at their from-control.
        sim->sbStopClick();
        QVERIFY(!sim->Frame());
        QVERIFY(sim->sbPlay->isEnabled());

        // The leg 31 -> 32 framed shows the runners; a redraw of the map would take them away.
        const QImage image = map.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("TRELKIN_SCREENSHOTS"))
            image.save(
                qEnvironmentVariable("TRELKIN_SCREENSHOTS") + QStringLiteral("/animation.png"));
        // The course in the overprint colour at control 32, runner 1 on top at control 31.
        QVERIFY(PixelsNear(image, map, 180, 160, qRgb(255, 0, 255), 25) > 0);
        QVERIFY(PixelsNear(image, map, 100, 160, qRgb(0, 0, 0), 8) > 0);
        // Eben, runner 5, stands there under the others, in yellow.
        QCOMPARE(sim->Runners[4]->Name, QStringLiteral("Eben"));
        QCOMPARE(sim->Runners[4]->PenColour, uint32_t(0xFFFF));
        // Stopped: the window closes and takes its layer with it.
        QVERIFY(map.PaintAnimation);
        QVERIFY(sim->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!SimulationWindow());
        QVERIFY(!map.PaintAnimation);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // The main window switches the stage while the animation window is open: coming back to
    // the window, pressing Play or opening it again from the menu shows the classes, runs and
    // controls of the stage now current, and leaves no run of the other stage to be played.
    void animationListsFollowTheStage_data() { EventStore::modeRows(); }
    void animationListsFollowTheStage()
    {
        QFETCH(StoreMode, mode);
        openTwoStages(mode);
        if (QTest::currentTestFailed()) return;
        ScriptedDialogs dialogs;
        const QStringList stage1 {"Adam", "Fiala", "Bek", "Cap", "Eben", "Gold"};

        TFSimulation *sim = ShowSimulation();
        QCOMPARE(texts(sim->cbClass), QStringList({"H21", "W21"}));
        QCOMPARE(names(sim->ListBox2), stage1.mid(0, 5));
        // The user goes to the main window, switches to stage 2 and comes back.
        switchStageAway(sim, 2);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(texts(sim->cbClass), QStringList({"D35", "H21", "W21"}));
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(sim->lbKat->text(), QStringLiteral("H21"));
        QCOMPARE(names(sim->ListBox1), QStringList({"Jung"}));
        QCOMPARE(sim->ListBox2->count(), 0);
        QCOMPARE(texts(sim->cbLeg), QStringList({"0", "1", "2"}));
        QCOMPARE(sim->cbLegTo->currentText(), QStringLiteral("3"));

        // Jung picked, then back to stage 1 with the window still active: Play shows stage 1
        // and plays nothing, rather than Jung's run on stage 1's course.
        sim->SpeedButton3->click();
        QCOMPARE(names(sim->ListBox2), QStringList({"Jung"}));
        CurrentStage = 1;
        sim->sbPlay->click();
        QVERIFY(sim->Runners.empty());
        QVERIFY(!sim->Running());
        QVERIFY(sim->sbPlay->isEnabled());
        QCOMPARE(texts(sim->cbClass), QStringList({"H21", "W21"}));
        QCOMPARE(names(sim->ListBox1), stage1);
        QCOMPARE(sim->ListBox2->count(), 0);
        QCOMPARE(sim->cbLeg->count(), 4);

        // The menu shows the open window again: it follows too.
        CurrentStage = 2;
        QCOMPARE(ShowSimulation(), sim);
        QCOMPARE(names(sim->ListBox1), QStringList({"Jung"}));
        CurrentStage = 1;
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // The leg window beside the animation follows a switch of the stage too: coming back to it,
    // and when Play hands it the runners, it shows the classes, runs and legs of the stage now
    // current, not the other stage's runs with no times on this stage's legs.
    void legWindowFollowsTheStage_data() { EventStore::modeRows(); }
    void legWindowFollowsTheStage()
    {
        QFETCH(StoreMode, mode);
        openTwoStages(mode);
        if (QTest::currentTestFailed()) return;
        ScriptedDialogs dialogs;

        TFAnalSplittimes *legs = ShowAnalysisSplittimes();
        QCOMPARE(texts(legs->cbClass), QStringList({"H21", "W21"}));
        QCOMPARE(legs->sgComp->rowCount(), 6);
        switchStageAway(legs, 2);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(texts(legs->cbClass), QStringList({"D35", "H21", "W21"}));
        QCOMPARE(legs->cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(texts(legs->cbNumber), QStringList({"1", "2", "3"}));
        QCOMPARE(column(legs->sgComp, 3), QStringList({"Jung"}));

        // Back to stage 1 without coming back to the leg window: Play hands it stage 1's runs.
        CurrentStage = 1;
        TFSimulation *sim = ShowSimulation();
        QCOMPARE(sim->ListBox2->count(), 5);
        sim->sbPlay->click();
        const int prepared = int(sim->Runners.size());
        sim->sbStopClick();
        QVERIFY(!sim->Frame());
        QCOMPARE(prepared, 5);
        QCOMPARE(texts(legs->cbClass), QStringList({"H21", "W21"}));
        QCOMPARE(legs->cbNumber->count(), 4);
        QCOMPARE(legs->RunList.size(), 5);
        QCOMPARE(legs->sgComp->rowCount(), 5);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void classWithoutCourseWarns()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        LegSplitEvent event;
        event.build(true);
        ScriptedDialogs dialogs;
        TFSimulation *sim = ShowSimulation();
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("D21"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(names(sim->ListBox1), QStringList({"Ida"}));
        QCOMPARE(sim->ListBox2->count(), 0);
    }
};

QTEST_MAIN(TestAnalSplittimes)
#include "tst_analsplittimes.moc"
