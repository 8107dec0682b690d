// The speaker screen, offscreen, on small events in both store modes, with the clock set by the
// test: the certain-result marks, the running clock's place, relay legs, the classes loop, a
// runner that is not there, and busy moments.

#include "common/Gauge.h"
#include "common/SubUtil.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "net/SplitClient.h"
#include "net/komentat.h"
#include "net/ui/komentat.h"
#include "support/EventStore.h"
#include "support/ListEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <stdexcept>

namespace {

// Zero time 10:00; the class's last start at 20.00.
constexpr double LastStart = 20.00;

QTime clockAt(double minutesAfterZero)
{
    return QTime(10, 0).addSecs(qRound(minutesAfterZero * 60));
}

QStringList lines(const TFKomentator &w)
{
    QStringList list;
    for (int i = 0; i < w.lbClass->count(); ++i)
        list << w.lbClass->item(i)->text();
    return list;
}

// A gauge whose steps fail, so the rebuild throws half-way; it notes whether the speaker's bit
// was held meanwhile.
class FailingGauge : public TGaugeUi
{
public:
    bool busyWhileShown = false;
    void SetBusyCursor(bool) override { }
    void ShowGauge(const QString &, int) override
    {
        busyWhileShown = (BusySemaphores & BusySpeaker) != 0;
    }
    void SetGaugePosition(int) override { throw std::runtime_error("gauge step failed"); }
    void HideGauge() override { }
};

} // namespace

class TestSpeaker : public QObject
{
    Q_OBJECT

    EventStore store;
    QPointer<TFKomentator> window;
    int32_t olga = 0;

    // Class H21 of club LPU with the results given (min.sec), and Olga, still out, started at
    // 5.00 with start number 99.
    void buildClass(StoreMode mode, const QList<double> &results)
    {
        QVERIFY(store.open(mode, 1));
        CurrentStage = 1;
        EventSettingsBuf.StageTimes[1][1] = {10, 0, 0, 0};
        EventSettingsBuf.ClubNameLength = 3;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        GetRecordById(rkClass, h21);
        ClassBuf.LastStart[1] = LastStart;
        WriteRecord(rkClass);
        const int32_t club = EventStore::addClub(QStringLiteral("LPU"));
        int n = 0;
        const auto add = [&](const QString &name, double start, const TPackedTime &time,
                             const QString &startNo) {
            const int32_t person = EventStore::addPerson(name, club);
            olga = person;
            EventStore::addRun(1, 0, 0, person, h21, [&](TRunRecord &r) {
                r.Run = true;
                r.StartNo = startNo;
                r.StartTime = MinSecToPacked(start);
                r.RunTime = time;
            });
        };
        for (double result : results) {
            ++n;
            add(QStringLiteral("Runner %1").arg(n), n, MinSecToPacked(result), QString::number(n));
        }
        add(QStringLiteral("Olga Out"), 5.00, NoTime, QStringLiteral("99"));
    }

    TFKomentator *open()
    {
        window = ShowSpeaker();
        return window.data();
    }

private Q_SLOTS:
    void cleanup()
    {
        delete window.data();
        SetSpeakerClock({});
        SetGaugeUi(nullptr);
        ResetBusySemaphores();
        QLocale::setDefault(QLocale::c());
        store.close();
    }

    // A result is marked certain once every runner still out has run longer; its minutes end at
    // the ".", even where the locale's decimal separator is ",".
    void certainResultsFollowTheLastStart_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QList<double>>("results");
        QTest::addColumn<double>("sinceLastStart");
        QTest::addColumn<QString>("marks");
        const QList<double> three = {40.10, 42.05, 45.30};
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "50 minutes") << three << 50.0 << "...";
            EventStore::modeRow(name, mode, "43 minutes") << three << 43.0 << ".. ";
            EventStore::modeRow(name, mode, "42.55 at 43") << QList<double> {42.55} << 43.0 << ".";
        }
        // To the second (the time since the last start in minutes): whoever started last and
        // has run 42.10 can still win, and at 42.55 still equal it.
        const QList<double> one = {42.55};
        QTest::newRow("42.55 at 42.10") << StoreMode::OwnFiles << one << 42 + 10 / 60.0 << " ";
        QTest::newRow("42.55 at 42.55") << StoreMode::OwnFiles << one << 42 + 55 / 60.0 << " ";
        QTest::newRow("42.55 at 42.56") << StoreMode::OwnFiles << one << 42 + 56 / 60.0 << ".";
    }
    void certainResultsFollowTheLastStart()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QList<double>, results);
        QFETCH(double, sinceLastStart);
        QFETCH(QString, marks);
        QLocale::setDefault(QLocale(QLocale::Czech));
        buildClass(mode, results);
        SetSpeakerClock([=] { return clockAt(LastStart + sinceLastStart); });
        TFKomentator *w = open();
        const QStringList shown = lines(*w);
        QCOMPARE(shown.size(), results.size());
        QString seen;
        for (const QString &line : shown)
            seen += line.at(3);
        QCOMPARE(seen, marks);
        QCOMPARE(shown.first(),
            QStringLiteral("  1") + marks.at(0) + PadLeft(minSecToFixed(results.first(), 5), 10)
                + QStringLiteral(" LPU ") + PadRight(QStringLiteral("Runner 1"), 40));
    }

    // The running clock of a runner still out, and the line where the runner would stand.
    void clockSelectsTheVirtualPlace_data()
    {
        QTest::addColumn<bool>("byId");
        QTest::addColumn<double>("clock");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("tenths");
        QTest::addColumn<QString>("around");
        QTest::newRow("before all") << false << 39.00 << " 39.00" << 0 << false << QString();
        QTest::newRow("between") << false << 41.00 << " 41.00" << 1 << false << QString();
        QTest::newRow("between, by id") << true << 41.00 << " 41.00" << 1 << false << QString();
        QTest::newRow("after all") << false << 46.00 << " 46.00" << -1 << false << QString();
        // Results shown as "42.05,0" are read with their tenths.
        QTest::newRow("class in tenths") << false << 41.00 << " 41.00" << 1 << true << QString();
        QTest::newRow("spaces typed around") << false << 41.00 << " 41.00" << 1 << false << " ";
    }
    void clockSelectsTheVirtualPlace()
    {
        QFETCH(bool, byId);
        QFETCH(double, clock);
        QFETCH(QString, shown);
        QFETCH(int, row);
        QFETCH(bool, tenths);
        QFETCH(QString, around);
        buildClass(StoreMode::Tables, {40.10, 42.05, 45.30});
        if (tenths) {
            QVERIFY(GetRecordById(rkClass, FindClassId(QStringLiteral("H21"))));
            ClassBuf.Tenths[1] = 1;
            WriteRecord(rkClass);
        }
        SetSpeakerClock([=] { return clockAt(5.00 + clock); });
        TFKomentator *w = open();
        if (tenths) QVERIFY(lines(*w).first().contains(QStringLiteral("40.10,0")));
        w->rbId->setChecked(byId);
        w->edNumber->setText(
            around + (byId ? QString::number(olga) : QStringLiteral("99")) + around);
        QVERIFY(w->btStart->isEnabled());
        w->btStart->click();
        QVERIFY(w->FollowedRunId() > 0);
        QCOMPARE(w->lbName->text(), QStringLiteral("LPU Olga Out"));
        QVERIFY(w->btStop->isEnabled());
        w->Timer1Timer();
        QCOMPARE(w->lbTime->text(), shown);
        QCOMPARE(w->lbClass->currentRow() >= 0 && w->lbClass->currentItem()->isSelected()
                ? w->lbClass->currentRow()
                : -1,
            row);
        // A refresh ends the following.
        w->btRefresh->click();
        QCOMPARE(w->FollowedRunId(), 0);
        QVERIFY(!w->Timer1->isActive());
    }

    // Places go to real times only: a disqualified runner and a disqualified relay team stand
    // after the times without one.
    void disqualifiedRunsHaveNoPlace_data() { EventStore::modeRows(); }
    void disqualifiedRunsHaveNoPlace()
    {
        QFETCH(StoreMode, mode);
        ListEvent event;
        QVERIFY(event.build(mode));
        // A disqualified team's total below the no-place values of a total.
        QVERIFY(FindTeamRun(1, event.teams[3], 2));
        RunBuf.TotalTime = MinSecToPacked(double(rsDisqualified));
        WriteCurrentRecord(rkRun);
        SetSpeakerClock([] { return QTime(11, 0); });
        ScriptedDialogs dialogs;
        TFKomentator *w = open();

        QVERIFY(w->cbResults->isEnabled());
        w->cbClass->setCurrentText(QStringLiteral("H21"));
        QStringList shown = lines(*w);
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.at(0).startsWith(QLatin1String("  1")));
        QVERIFY(shown.at(0).contains(QLatin1String("28.40")));
        QVERIFY(shown.at(2).startsWith(QLatin1String("  3")));
        QVERIFY(shown.at(3).startsWith(QLatin1String("     DISQ")));
        QVERIFY2(shown.at(3).contains(QStringLiteral("Cyril Dvořák")),
            qPrintable(shown.join(QLatin1Char('\n'))));

        // Totals: only a real total is placed.
        const double totals[4]
            = {60.15, 58.40, double(rsTotalDisqualified), double(rsTotalIncomplete)};
        for (int id = 1; id <= 4; ++id) {
            QVERIFY(ReadDataBackCasEtaZav(1, id));
            RunBuf.TotalTime = MinSecToPacked(totals[id - 1]);
            WriteCurrentRecord(rkRun);
        }
        w->cbResults->setCurrentIndex(1);
        shown = lines(*w);
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.at(0).startsWith(QLatin1String("  1      58.40")));
        QVERIFY(shown.at(1).startsWith(QLatin1String("  2      60.15")));
        QVERIFY(shown.at(2).startsWith(QLatin1String("     DISQ")));
        QVERIFY(shown.at(3).startsWith(QLatin1String("               ")));
        w->cbResults->setCurrentIndex(0);

        w->cbClass->setCurrentText(QStringLiteral("R3"));
        QVERIFY(w->Relay());
        QVERIFY(!w->seLeg->isHidden());
        QVERIFY(w->edNumber->isHidden());
        w->seLeg->setValue(2);
        shown = lines(*w);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0),
            QStringLiteral("  1  81.00     LPU ")
                + PadRight(QStringLiteral("Lokomotiva Leg 2"), 40));
        QVERIFY(shown.at(1).startsWith(QLatin1String("  2  83.00     SKV")));
        QCOMPARE(shown.at(2),
            QStringLiteral("    DISQ       SKV ") + PadRight(QStringLiteral("Vysočina Leg 2"), 40));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // Equal times share a place and the next time takes its position; runs not competing
    // follow every other without a place, in the order of their times.
    void placesOfEqualTimesAndRunsNotCompeting()
    {
        buildClass(StoreMode::Tables, {42.05, 40.10, 42.05, 45.30});
        const int32_t h21 = FindClassId(QStringLiteral("H21"));
        const int32_t club = EventStore::addClub(QStringLiteral("SKV"));
        const auto add = [&](const QString &name, const std::function<void(TRunRecord &)> &edit) {
            const int32_t person = EventStore::addPerson(name, club);
            EventStore::addRun(1, 0, 0, person, h21, [&](TRunRecord &r) {
                r.Run = true;
                r.StartTime = MinSecToPacked(1.00);
                edit(r);
            });
        };
        add(QStringLiteral("Late Outsider"), [](TRunRecord &r) {
            r.RunTime = MinSecToPacked(41.00);
            r.NoOrder = true;
        });
        add(QStringLiteral("Early Outsider"), [](TRunRecord &r) {
            r.RunTime = MinSecToPacked(35.00);
            r.NoOrder = true;
        });
        add(QStringLiteral("Missing Punch"), [](TRunRecord &r) { SetRunMissingPunch(r); });
        SetSpeakerClock([] { return clockAt(LastStart + 10); });
        TFKomentator *w = open();
        QStringList places;
        QStringList names;
        for (const QString &line : lines(*w)) {
            places << line.left(3).trimmed();
            names << line.mid(4 + 10 + 1 + 3 + 1).trimmed();
        }
        QCOMPARE(places, (QStringList {"1", "2", "2", "4", "", "", ""}));
        QCOMPARE(names.mid(4),
            (QStringList {QStringLiteral("Missing Punch"), QStringLiteral("Early Outsider"),
                QStringLiteral("Late Outsider")}));
    }

    // The loop shows each class in its own mode: after a relay an individual class, with the
    // runner entry and without the leg.
    void classesLoopFromRelayToIndividual()
    {
        ListEvent event;
        QVERIFY(event.build(StoreMode::OwnFiles));
        for (int32_t id : {event.d21, event.r4, event.t2}) {
            GetRecordById(rkClass, id);
            SetWordBit(ClassBuf.StageSet, 1, 0);
            WriteRecord(rkClass);
        }
        SetSpeakerClock([] { return QTime(11, 0); });
        ScriptedDialogs dialogs;
        TFKomentator *w = open();
        QCOMPARE(w->cbClass->count(), 2);
        w->cbClass->setCurrentText(QStringLiteral("R3"));
        QVERIFY(w->Relay());
        w->cbRefresh->setCurrentIndex(2);
        QVERIFY(w->Timer2->isActive());
        QVERIFY(!w->cbClass->isEnabled());
        w->Timer2Timer();
        QCOMPARE(w->cbClass->currentText(), QStringLiteral("H21"));
        QVERIFY(!w->Relay());
        QVERIFY(w->seLeg->isHidden());
        QVERIFY(!w->edNumber->isHidden());
        QVERIFY(!w->rg1->isHidden());
        const QStringList shown = lines(*w);
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.at(0).startsWith(QLatin1String("  1")));
        QVERIFY2(shown.at(0).contains(QStringLiteral("Bedřich Malý")),
            qPrintable(shown.join(QLatin1Char('\n'))));

        // A start number that finds no run warns and follows nothing.
        w->edNumber->setText(QStringLiteral("9999"));
        w->btStart->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("Competitor not found"));
        QCOMPARE(w->FollowedRunId(), 0);
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(w->edNumber->maxLength(), 8);

        // A runner whose class does not run in this stage has no list to stand in.
        QVERIFY(LoadRun(RunIdOf(QStringLiteral("Jana Veselá")), false, false));
        w->edNumber->setText(RunBuf.StartNo);
        w->btStart->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.last().message, QStringLiteral("Competitor not found"));
        QCOMPARE(w->FollowedRunId(), 0);
        QCOMPARE(w->cbClass->currentText(), QStringLiteral("H21"));
    }

    // While a busy bit is set a timer's refresh passes silently and a manual one warns; the list
    // keeps its content. A rebuild that fails leaves the speaker's bit clear.
    void busyWordAndFailedRebuild()
    {
        buildClass(StoreMode::OwnFiles, {40.10, 42.05, 45.30});
        SetSpeakerClock([] { return clockAt(LastStart + 50); });
        ScriptedDialogs dialogs;
        TFKomentator *w = open();
        const QStringList before = lines(*w);
        QCOMPARE(before.size(), 3);
        // One stage: no totals; Manual: no period.
        QVERIFY(!w->cbResults->isEnabled());
        QVERIFY(!w->seRefresh->isEnabled());

        BusySemaphores = BusyLiveSplits;
        w->cbRefresh->setCurrentIndex(1);
        QVERIFY(w->seRefresh->isEnabled());
        QVERIFY(w->Timer2->isActive());
        w->seRefresh->setValue(15);
        QCOMPARE(w->Timer2->interval(), 15000);
        w->Timer2Timer();
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(lines(*w), before);
        w->btRefresh->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("System is busy. Try it later."));
        QCOMPARE(dialogs.boxes.first().type, mtWarning);
        QCOMPARE(lines(*w), before);

        ResetBusySemaphores();
        dialogs.boxes.clear();
        FailingGauge gauge;
        SetGaugeUi(&gauge);
        w->btRefresh->click();
        QVERIFY(gauge.busyWhileShown);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().type, mtError);
        QCOMPARE(BusySemaphores, uint16_t(0));
        QCOMPARE(lines(*w), before);
        SetGaugeUi(nullptr);
        w->btRefresh->click();
        QCOMPARE(BusySemaphores, uint16_t(0));
        QCOMPARE(dialogs.boxes.size(), 1);
    }
};

QTEST_MAIN(TestSpeaker)
#include "tst_speaker.moc"
