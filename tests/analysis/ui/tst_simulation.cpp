// The runner animation's playback under the offscreen platform, on a real event, driving the
// frames directly (the timer of the window is never left to run): trails in the runners'
// colours, pause, stop, a second playback, trails that stay until the map is drawn anew, six
// runner lines, the repeated leg (the course's, also for runners without a time at its ends),
// loops whose box is cleared, the map moving by controls, dynamically and by parts with the leg
// window following, the speed steps, the refused close and "All classes around" with nobody
// finished.
//
// The event is LegSplitEvent: S1 (100,100) -> 31 (100,160) -> 32 (180,160) -> 33 (180,100) ->
// F21 (140,100). Runner 1..5 by result: Adam (black, 2 px), Fiala (blue, 3), Bek (red, 4), Cap
// (green, 5), Eben (yellow, 6); Gold's status sorts him sixth. The split times end at the
// finish for Adam (20:00), Fiala (20:10) and Cap (22:00), at 33 for Bek (17:00) and Eben (20:00).

#include "analysis/SimulationLists.h"
#include "analysis/ui/AnalSplittimes.h"
#include "analysis/ui/Simulation.h"
#include "common/TrknConfig.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/UTMCalibration.h"
#include "maps/LineObjects.h"
#include "maps/ui/Map_form.h"
#include "support/EventStore.h"
#include "support/LegSplitEvent.h"
#include "support/MapPixels.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace {

constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Green = qRgb(0, 128, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);
const QList<QRgb> TrailColours {Black, Blue, Red, Green, Yellow};

QImage grabMap(TMapForm &map)
{
    return map.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The trail colours found near the map point.
QList<QRgb> coloursNear(const QImage &image, const TMapForm &map, double x, double y)
{
    QList<QRgb> found;
    for (QRgb c : TrailColours)
        if (PixelsNear(image, map, x, y, c, 4) > 0) found << c;
    return found;
}

QStringList runnerNames(const TFSimulation &sim)
{
    QStringList names;
    for (const auto &r : sim.Runners)
        names << r->Name;
    return names;
}

// Frames until the playback ends; false when it does not end within `limit`.
bool playToEnd(TFSimulation &sim, int limit = 2000)
{
    for (int i = 0; i < limit; ++i)
        if (!sim.Frame()) return true;
    return false;
}

} // namespace

class TestSimulation : public QObject
{
    Q_OBJECT
    EventStore store;
    LegSplitEvent event;
    std::unique_ptr<TMapForm> map;
    std::unique_ptr<ScriptedDialogs> dialogs;
    TFSimulation *sim = nullptr;

    // The whole course in a 640 x 480 map window, and the animation window over it at 40 s a
    // frame.
    void openWindows()
    {
        map = std::make_unique<TMapForm>();
        map->resize(640, 480);
        map->show();
        QVERIFY(QTest::qWaitForWindowExposed(map.get()));
        map->CenterOn(1.0, 140, 130);
        sim = ShowSimulation();
        sim->TrackBar1->setValue(SimulationSpeedSteps - 1);
    }

    // A whole turn of classes played nothing: the loop stops with the information, once.
    void loopEndedWithNothingPlayed()
    {
        QVERIFY(sim->Stopped);
        QVERIFY(sim->sbPlay->isEnabled());
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].message, QStringLiteral("No class has finished runners"));
    }

private Q_SLOTS:
    void init()
    {
        TrknConfig = TTrknConfig();
        RouteColourList.clear();
        dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        event = LegSplitEvent();
        event.build();
    }
    void cleanup()
    {
        if (sim) {
            sim->sbStopClick();
            sim->Frame();
            delete sim;
            sim = nullptr;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFAnalSplittimes *>(w)) delete w;
        map.reset();
        dialogs.reset();
        TrknConfig = TTrknConfig();
        store.close();
    }

    void speedStepsRise()
    {
        // Minutes.seconds-hundredths: 0.0128 is 1.28 s, 0.4 is 40 s.
        QList<double> seconds;
        for (int p = 0; p < SimulationSpeedSteps; ++p)
            seconds << std::round(SimulationSpeedStep(p) * 10000) / 100;
        QCOMPARE(seconds,
            QList<double>({0.1, 0.2, 0.4, 0.8, 1.28, 1.6, 2.56, 3.2, 5.12, 6.4, 10.24, 20, 40}));
        QCOMPARE(SimulationSpeedStep(SimulationSpeedStart), 0.0256);
        QCOMPARE(SimulationSpeedStep(99), 0.4);
        QCOMPARE(SimulationSpeedStep(-1), 0.001);
        sim = ShowSimulation();
        QCOMPARE(sim->TrackBar1->value(), SimulationSpeedStart);
        QCOMPARE(sim->TrackBar1->maximum(), SimulationSpeedSteps - 1);
    }

    void playMovesTrailsPausesAndStops()
    {
        openWindows();
        QCOMPARE(runnerNames(*sim), QStringList());
        sim->sbPlay->click();
        QVERIFY(sim->Running());
        QVERIFY(!sim->sbPlay->isEnabled());
        QVERIFY(!sim->cbClass->isEnabled());
        QVERIFY(sim->sbStop->isEnabled() && sim->sbPause->isEnabled());
        QCOMPARE(runnerNames(*sim), QStringList({"Adam", "Fiala", "Bek", "Cap", "Eben"}));
        QCOMPARE(sim->Clock, 0.0);
        // Nothing drawn before the first frame.
        QVERIFY(coloursNear(grabMap(*map), *map, 100, 130).isEmpty());

        // Fifteen frames of 40 s: the runners are placed at 9:20.
        for (int i = 0; i < 15; ++i)
            QVERIFY(sim->Frame());
        QCOMPARE(sim->lbTime->text(), QStringLiteral("  9.20"));
        QCOMPARE(sim->Clock, 10.0);
        QCOMPARE(sim->PlayTimer->interval(), 50);
        const TZavSim &adam = *sim->Runners[0];
        // 31 at 5:00, 32 at 12:00: 260 of 420 s along the leg.
        QVERIFY(qAbs(adam.X - (100 + 80.0 * 260 / 420)) < 0.01);
        QCOMPARE(adam.Y, 160.0);
        QImage image = grabMap(*map);
        if (qEnvironmentVariableIsSet("TRELKIN_SCREENSHOTS"))
            image.save(qEnvironmentVariable("TRELKIN_SCREENSHOTS")
                + QStringLiteral("/animation-trails.png"));
        // Everyone passed the first leg and the start of the second: the wider trails show
        // beside the narrower ones drawn over them.
        QCOMPARE(coloursNear(image, *map, 100, 130), TrailColours);
        QCOMPARE(coloursNear(image, *map, 120, 160), TrailColours);
        // Nobody reached the third leg yet.
        QVERIFY(coloursNear(image, *map, 180, 130).isEmpty());

        // Pause: the clock stands, the frames go on counting at 0.3 s.
        sim->sbPause->click();
        QCOMPARE(sim->sbPause->text(), QStringLiteral("Continue"));
        const int frames = sim->FrameCount;
        QVERIFY(sim->Frame());
        QVERIFY(sim->Frame());
        QCOMPARE(sim->Clock, 10.0);
        QCOMPARE(sim->FrameCount, frames + 2);
        QCOMPARE(sim->PlayTimer->interval(), 300);
        QCOMPARE(sim->lbTime->text(), QStringLiteral("  9.20"));
        // Closing is refused while it plays, by Esc as well.
        QVERIFY(!sim->close());
        QTest::keyClick(sim, Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(sim->isVisible());
        QCOMPARE(dialogs->boxes.size(), 2);
        for (const auto &box : std::as_const(dialogs->boxes))
            QCOMPARE(box.message, QStringLiteral("Animation is running. Stop it first."));

        // Stop while paused: the next frame ends the playback; the trails stay until the map
        // is drawn anew.
        sim->sbStop->click();
        QVERIFY(!sim->Paused);
        QCOMPARE(sim->sbPause->text(), QStringLiteral("Pause"));
        QVERIFY(!sim->sbStop->isEnabled());
        QVERIFY(!sim->sbPlay->isEnabled());
        QVERIFY(!sim->Frame());
        QVERIFY(!sim->Running());
        QVERIFY(sim->Stopped);
        QVERIFY(sim->sbPlay->isEnabled());
        QCOMPARE(sim->Clock, 10.0);
        QCOMPARE(coloursNear(grabMap(*map), *map, 100, 130), TrailColours);
        sim->sbRefresh->click();
        QVERIFY(coloursNear(grabMap(*map), *map, 100, 130).isEmpty());

        // A second playback starts at the last step, and plays to the end: everyone at the
        // last place with a time, the slowest (Cap, 22:00) ending the clock.
        sim->sbPlay->click();
        QCOMPARE(sim->Clock, 0.4);
        QCOMPARE(sim->EndTime, 22.0);
        QVERIFY(playToEnd(*sim));
        QVERIFY(sim->Stopped);
        // The clock shows the end the runners stand at, not the last frame's time.
        QCOMPARE(sim->lbTime->text(), QStringLiteral(" 22.00"));
        const QList<QPointF> ends {{140, 100}, {140, 100}, {180, 100}, {140, 100}, {180, 100}};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QPointF(sim->Runners[size_t(i)]->X, sim->Runners[size_t(i)]->Y), ends[i]);
        // The trails stay after the end.
        QCOMPARE(coloursNear(grabMap(*map), *map, 180, 130), TrailColours);
        // Esc closes the stopped window as the close box does: the map no longer paints it.
        const QPointer<TFSimulation> closing = sim;
        QTest::keyClick(sim, Qt::Key_Escape);
        sim = nullptr;
        QVERIFY(!map->PaintAnimation);
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(dialogs->boxes.size(), 2);
    }

    // What a playback drew stays until the map is drawn anew: a second Play draws beside it,
    // and "Refresh" takes both away whole, runners, trails and course.
    // A map calibrated for UTM draws its backing at every paint, for its grid: that is no
    // redraw.
    void trailsStayUntilTheMapIsDrawnAnew_data()
    {
        QTest::addColumn<bool>("calibrated");
        QTest::newRow("plain map") << false;
        QTest::newRow("calibrated map") << true;
    }
    void trailsStayUntilTheMapIsDrawnAnew()
    {
        QFETCH(bool, calibrated);
        if (calibrated) {
            for (const auto &[code, x] : {std::pair {631, 100}, std::pair {632, 200}}) {
                QVERIFY(AddControl(code, pkGpsCalibration, QString(), x, 100));
                QVERIFY(SeekControl(1, code));
                ControlBuf.UtmEasting = 500000 + x * 10;
                ControlBuf.UtmNorthing = 6000000;
                WriteRecord(rkControl);
            }
            UpdateUTMCalibration();
            QVERIFY(HasUTMCalibration());
        }
        openWindows();
        const QImage bare = grabMap(*map);
        sim->sbPlay->click();
        QVERIFY(playToEnd(*sim));
        QCOMPARE(coloursNear(grabMap(*map), *map, 180, 130), TrailColours);
        map->viewport()->repaint();
        QCOMPARE(coloursNear(grabMap(*map), *map, 180, 130), TrailColours);
        // Gold alone, in black, one frame.
        sim->ListBox2->clear();
        sim->ListBox2->addItem(sim->ListBox1->item(5)->text());
        sim->sbPlay->click();
        QCOMPARE(runnerNames(*sim), QStringList({"Gold"}));
        QVERIFY(sim->Frame());
        QCOMPARE(coloursNear(grabMap(*map), *map, 180, 130), TrailColours);
        QVERIFY(playToEnd(*sim));
        const QPointF gold(sim->Runners[0]->X, sim->Runners[0]->Y);
        QVERIFY(coloursNear(grabMap(*map), *map, gold.x(), gold.y()).contains(Black));
        QVERIFY(grabMap(*map) != bare);
        sim->sbRefresh->click();
        const QImage image = grabMap(*map);
        QVERIFY(coloursNear(image, *map, 180, 130).isEmpty());
        // The earlier runners' marks at the finish went with them, and the last Play's runner
        // and course too: the map is as it was before.
        QVERIFY(coloursNear(image, *map, 140, 100).isEmpty());
        QVERIFY(coloursNear(image, *map, gold.x(), gold.y()).isEmpty());
        QCOMPARE(image, bare);

        // A Play that fails, Gold's run being gone, shows nothing: no course either.
        QVERIFY(LoadSimulationRun(sim->ListBox2->item(0)->text()));
        DeleteRecord(rkRun);
        QVERIFY(!sim->PlayAnimation());
        QVERIFY(sim->Runners.empty());
        QCOMPARE(grabMap(*map), bare);
    }

    // Play from the start with a leg window open leaves the map where it is, whatever zoom the
    // leg window kept from its own opening.
    void playFromTheStartLeavesTheMap()
    {
        map = std::make_unique<TMapForm>();
        map->resize(640, 480);
        map->show();
        QVERIFY(QTest::qWaitForWindowExposed(map.get()));
        TFAnalSplittimes *legs = ShowAnalysisSplittimes();
        QVERIFY(legs->ZoomToLeg);
        map->CenterOn(1.0, 140, 130);
        const QPoint scroll(map->ScrollX(), map->ScrollY());
        sim = ShowSimulation();
        sim->sbPlay->click();
        QVERIFY(sim->Running());
        QCOMPARE(QPoint(map->ScrollX(), map->ScrollY()), scroll);
        QCOMPARE(map->Zoom, 1.0);
    }

    void sixLinesCountForTheEnd()
    {
        openWindows();
        // Cap, the slowest, as the sixth line.
        sim->ListBox2->clear();
        for (int row : {0, 1, 2, 4, 5, 3})
            sim->ListBox2->addItem(sim->ListBox1->item(row)->text());
        sim->sbPlay->click();
        QCOMPARE(runnerNames(*sim), QStringList({"Adam", "Fiala", "Bek", "Eben", "Gold", "Cap"}));
        QCOMPARE(sim->EndTime, 22.0);
        QVERIFY(playToEnd(*sim));
        QCOMPARE(QPointF(sim->Runners[0]->X, sim->Runners[0]->Y), QPointF(140, 100));
        QCOMPARE(QPointF(sim->Runners[3]->X, sim->Runners[3]->Y), QPointF(180, 100));
        // Cap counted for the end but never left the start. Gold, the fifth, is drawn in
        // yellow; Cap would be drawn in yellow too, but is not drawn at all.
        QCOMPARE(QPointF(sim->Runners[5]->X, sim->Runners[5]->Y), QPointF(100, 100));
        QCOMPARE(QPointF(sim->Runners[4]->X, sim->Runners[4]->Y), QPointF(100, 160));
        QCOMPARE(coloursNear(grabMap(*map), *map, 100, 130), TrailColours);
    }

    void startModeRunsOnTheClock()
    {
        openWindows();
        TFAnalSplittimes *legs = ShowAnalysisSplittimes();
        sim->chbStart->click();
        sim->TakeFirstRunners();
        sim->sbPlay->click();
        // From the earliest start to the latest clock time: Cap's finish at 10:00 + 22:00.
        QCOMPARE(sim->Clock, 10.0);
        QCOMPARE(sim->EndTime, 32.0);
        // The controls are reached by the clock: Adam (runner 1) punches 31 at 15:00.
        for (int i = 0; i < 7; ++i)
            QVERIFY(sim->Frame());
        QCOMPARE(sim->Clock, 14.4);
        QCOMPARE(sim->LastReached, 0);
        QCOMPARE(legs->cbNumber->currentText(), QStringLiteral("1"));
        QVERIFY(sim->Frame());
        QCOMPARE(sim->LastReached, 1);
        QCOMPARE(legs->cbNumber->currentText(), QStringLiteral("2"));
        QCOMPARE(sim->Runners[0]->Name, QStringLiteral("Adam"));
        QVERIFY(playToEnd(*sim));
        QCOMPARE(QPointF(sim->Runners[0]->X, sim->Runners[0]->Y), QPointF(140, 100));
    }

    void repeatLeg_data()
    {
        QTest::addColumn<bool>("startMode");
        QTest::newRow("plain") << false;
        QTest::newRow("start mode") << true;
    }
    void repeatLeg()
    {
        QFETCH(bool, startMode);
        openWindows();
        if (startMode) sim->chbStart->click();
        // Cap (31 at 6:00, 32 at 12:30; black) and Adam (5:00, 12:00; blue) on the leg 31 -> 32.
        sim->ListBox2->clear();
        for (const QString &name : {QStringLiteral("Cap"), QStringLiteral("Adam")})
            for (int i = 0; i < sim->ListBox1->count(); ++i)
                if (sim->ListBox1->item(i)->text().mid(7, 40).trimmed() == name)
                    sim->ListBox2->addItem(sim->ListBox1->item(i)->text());
        sim->chbRepeatLeg->click();
        sim->cbLeg->setCurrentIndex(1);
        sim->cbLegTo->setCurrentIndex(1);

        for (int round = 0; round < 2; ++round) {
            if (round == 0)
                sim->sbPlay->click();
            else
                QVERIFY(sim->Frame()); // the next round
            QVERIFY(sim->Running());
            // The slowest takes 7:00 from 31 to 32; the clock runs from the last step.
            QCOMPARE(sim->EndTime, 7.0);
            QCOMPARE(sim->Clock, round == 0 ? 0.0 : 0.4);
            for (const auto &r : sim->Runners)
                QCOMPARE(QPointF(r->X, r->Y), QPointF(100, 160));
            QVERIFY(coloursNear(grabMap(*map), *map, 140, 160).isEmpty());
            QVERIFY(sim->Frame());
            QVERIFY(sim->Frame());
            // The trails of the leg alone, placed at 0:40: nothing on the way from the start.
            const QImage image = grabMap(*map);
            QVERIFY(coloursNear(image, *map, 100, 130).isEmpty());
            QCOMPARE(coloursNear(image, *map, 103, 160), QList<QRgb>({Black, Blue}));
            QVERIFY(playToEnd(*sim));
            // Adam reaches 32 as the clock ends; Cap is 0:30 into the next leg.
            QCOMPARE(QPointF(sim->Runners[1]->X, sim->Runners[1]->Y), QPointF(180, 160));
            QVERIFY(sim->Runners[0]->Y < 160);
            QVERIFY(!sim->Stopped);
            QVERIFY(!sim->sbPlay->isEnabled());
            QVERIFY(sim->sbStop->isEnabled());
            QCOMPARE(sim->PlayTimer->interval(), 1000);
        }
        // Stop between two rounds: the next step ends the loop.
        sim->sbStop->click();
        QVERIFY(!sim->Frame());
        QVERIFY(sim->Stopped);
        QVERIFY(!sim->Running());
        QVERIFY(sim->sbPlay->isEnabled());
        QVERIFY(sim->cbLegTo->isEnabled());
    }

    // A leg with nothing to play ends the loop with its one empty playback, rather than beeping
    // every second until Stop.
    void repeatLegWithNothingToPlay_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("to-control before the from-control") << 2 << 1;
        QTest::newRow("to-control is the from-control") << 2 << 2;
    }
    void repeatLegWithNothingToPlay()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        openWindows();
        sim->chbRepeatLeg->click();
        sim->cbLeg->setCurrentIndex(from);
        sim->cbLegTo->setCurrentIndex(to - 1);
        sim->sbPlay->click();
        QCOMPARE(sim->EndTime, 0.0);
        QVERIFY(!sim->Running());
        QVERIFY(sim->Stopped);
        QVERIFY(!sim->PlayTimer->isActive());
        QVERIFY(!sim->Frame());
        QVERIFY(sim->sbPlay->isEnabled());
        QVERIFY(sim->cbLegTo->isEnabled());
    }

    // The repeated leg is the course's, whatever controls a runner has no time at: Eben, without
    // 31 and the finish, sets off from 32 with Adam and counts for the end; Bek, without 32,
    // passes it as his straight route does (31 at 4:30, 33 at 17:00: 80 of 140 mm on, 7:09).
    // Each time the other runner is the slowest, at the to-control as the clock ends.
    void repeatLegByTheCourse_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("from");
        QTest::addColumn<QPointF>("fromPlace");
        QTest::addColumn<QPointF>("toPlace");
        QTest::addColumn<double>("end");
        QTest::newRow("32 -> 33, no time at 31 nor at the finish")
            << QStringLiteral("Eben") << 2 << QPointF(180, 160) << QPointF(180, 100) << 7.0;
        QTest::newRow("31 -> 32, no time at 32")
            << QStringLiteral("Bek") << 1 << QPointF(100, 160) << QPointF(180, 160) << 7.09;
    }
    void repeatLegByTheCourse()
    {
        QFETCH(QString, other);
        QFETCH(int, from);
        QFETCH(QPointF, fromPlace);
        QFETCH(QPointF, toPlace);
        QFETCH(double, end);
        openWindows();
        sim->ListBox2->clear();
        for (const QString &name : {QStringLiteral("Adam"), other})
            for (int i = 0; i < sim->ListBox1->count(); ++i)
                if (sim->ListBox1->item(i)->text().mid(7, 40).trimmed() == name)
                    sim->ListBox2->addItem(sim->ListBox1->item(i)->text());
        sim->chbRepeatLeg->click();
        sim->cbLeg->setCurrentIndex(from);
        sim->cbLegTo->setCurrentIndex(from);
        sim->sbPlay->click();
        QCOMPARE(runnerNames(*sim), QStringList({QStringLiteral("Adam"), other}));
        QCOMPARE(sim->EndTime, end);
        for (const auto &r : sim->Runners)
            QCOMPARE(QPointF(r->X, r->Y), fromPlace);
        QVERIFY(playToEnd(*sim));
        QCOMPARE(QPointF(sim->Runners[1]->X, sim->Runners[1]->Y), toPlace);
    }

    // A loop whose box is cleared while it plays ends with that playback. Stop while the next
    // round is due ends the loop at once, so a Play without the loop then plays.
    void clearedLoopsEnd()
    {
        openWindows();
        sim->chbRepeatLeg->click();
        sim->sbPlay->click();
        QVERIFY(sim->Running());
        sim->chbRepeatLeg->click();
        QVERIFY(playToEnd(*sim));
        QVERIFY(sim->Stopped);
        QVERIFY(sim->sbPlay->isEnabled());
        QVERIFY(!sim->Frame());

        sim->chbRepeatLeg->click();
        sim->sbPlay->click();
        QVERIFY(playToEnd(*sim));
        QVERIFY(!sim->Stopped);
        sim->sbStop->click();
        QVERIFY(sim->sbPlay->isEnabled());
        sim->chbRepeatLeg->click();
        sim->sbPlay->click();
        const double clock = sim->Clock;
        QVERIFY(sim->Frame());
        QVERIFY(sim->Frame());
        QVERIFY(sim->Clock > clock);
        QVERIFY(sim->sbStop->isEnabled());
        QVERIFY(playToEnd(*sim));
        QVERIFY(sim->Stopped);
        QVERIFY(sim->sbPlay->isEnabled());
    }

    void byControlsFollowsLegs()
    {
        openWindows();
        TrknConfig.AnimChangeFocusDelay = 0.35;
        TFAnalSplittimes *legs = ShowAnalysisSplittimes();
        sim->rgMoveMap[3]->setChecked(true);
        sim->sbPlay->click();
        // At the first frame the start is passed: the map frames the leg S1 -> 31.
        QVERIFY(sim->Frame());
        QCOMPARE(sim->LastReached, 0);
        QCOMPARE(sim->PlayTimer->interval(), 400);
        QCOMPARE(legs->cbNumber->currentText(), QStringLiteral("1"));
        QVERIFY(!legs->ZoomToLeg);
        QVERIFY(qAbs(map->MapToScreenX(100) - map->ClientWidth() / 2) <= 2);
        QVERIFY(qAbs(map->MapToScreenY(130) - map->ClientHeight() / 2) <= 2);
        QVERIFY(sim->Frame());
        QCOMPARE(sim->PlayTimer->interval(), 50);
        // Adam punches 31 at 5:00: leg 2, 31 -> 32.
        while (sim->LastReached < 1)
            QVERIFY(sim->Frame());
        QVERIFY(sim->Clock > 5.0 && sim->Clock <= 5.4);
        QCOMPARE(legs->cbNumber->currentText(), QStringLiteral("2"));
        QVERIFY(qAbs(map->MapToScreenX(140) - map->ClientWidth() / 2) <= 2);
        QVERIFY(qAbs(map->MapToScreenY(160) - map->ClientHeight() / 2) <= 2);
        while (sim->LastReached < 3)
            QVERIFY(sim->Frame());
        QCOMPARE(legs->cbNumber->currentText(), QStringLiteral("4"));
        QVERIFY(qAbs(map->MapToScreenX(160) - map->ClientWidth() / 2) <= 2);
    }

    void dynamicAndPartialMoves()
    {
        openWindows();
        TrknConfig.AnimRefreshRate = 3;
        TrknConfig.AnimChangeFocusDelay = 0.2;
        sim->rgMoveMap[1]->setChecked(true);
        sim->sbPlay->click();
        map->SetScrollPos(0, 0);
        QVERIFY(sim->Frame());
        QVERIFY(sim->Frame());
        QCOMPARE(QPoint(map->ScrollX(), map->ScrollY()), QPoint(0, 0));
        const auto centred = [this] {
            const TZavSim &r = *sim->Runners[0];
            return qAbs(map->MapToScreenX(r.X) - map->ClientWidth() / 2) <= 1
                && qAbs(map->MapToScreenY(r.Y) - map->ClientHeight() / 2) <= 1;
        };
        QVERIFY(sim->Frame());
        QVERIFY(centred());
        // Paused frames count: after two of them the first frame moves the map.
        map->SetScrollPos(0, 0);
        sim->sbPause->click();
        QVERIFY(sim->Frame());
        QVERIFY(sim->Frame());
        QCOMPARE(QPoint(map->ScrollX(), map->ScrollY()), QPoint(0, 0));
        sim->sbPause->click();
        QVERIFY(sim->Frame());
        QCOMPARE(sim->FrameCount, 6);
        QVERIFY(centred());

        // By parts: a runner outside the border centres the map and waits.
        sim->rgMoveMap[2]->setChecked(true);
        map->SetScrollPos(0, 0);
        QVERIFY(sim->Frame());
        QVERIFY(centred());
        QCOMPARE(sim->PlayTimer->interval(), 250);
        QVERIFY(sim->Frame());
        QCOMPARE(sim->PlayTimer->interval(), 50);
    }

    void allClassesWithoutFinishers()
    {
        store.close();
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        EventStore::addClass(QStringLiteral("H21"));
        EventStore::addClass(QStringLiteral("D21"));
        sim = ShowSimulation();
        dialogs->boxes.clear();
        sim->chbPlay->click();
        sim->sbPlay->click();
        QVERIFY(!sim->Stopped);
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("D21"));
        // The next class has nobody either: a whole turn ends the loop with the information.
        QVERIFY(!sim->Frame());
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("H21"));
        loopEndedWithNothingPlayed();
    }

    // Every class has runs, but without a course none has anything to play.
    void allClassesWithNothingToPlay()
    {
        QVERIFY(GetRecordById(rkClass, event.h21));
        ClassBuf.Course[1] = 0;
        WriteRecord(rkClass);
        sim = ShowSimulation();
        dialogs->boxes.clear();
        sim->chbPlay->click();
        sim->sbPlay->click();
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(int(sim->Runners.size()), 5);
        QVERIFY(!sim->Running());
        QVERIFY(!sim->Stopped);
        QVERIFY(!sim->Frame());
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("W21"));
        loopEndedWithNothingPlayed();
    }

    void allClassesGoesRound()
    {
        openWindows();
        sim->chbPlay->click();
        // Hand-picked runners are replaced by the first of the class.
        sim->ListBox2->clear();
        sim->sbPlay->click();
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(int(sim->Runners.size()), 5);
        QVERIFY(playToEnd(*sim));
        QVERIFY(!sim->Stopped);
        // W21: Ida, without a course, has no time to play and ends at once; then H21 again.
        QVERIFY(sim->Frame());
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("W21"));
        QCOMPARE(runnerNames(*sim), QStringList({"Ida"}));
        QVERIFY(!sim->Running());
        QVERIFY(!sim->Stopped);
        QVERIFY(sim->Frame());
        QCOMPARE(sim->cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(int(sim->Runners.size()), 5);
    }
};

QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
