#include "common/ui/MySpin.h"
#include "data/EventSettings.h"
#include "data/ui/OptEvent.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

class TestOptEvent : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void cleanup() { event.close(); }

    void stageRows()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 3));
        EventSettingsBuf.StagePlaces = JoinPipeList({QStringLiteral("A"), QStringLiteral("B"),
            QStringLiteral("C"), QStringLiteral("D")});
        const int32_t anna = EventStore::addPerson(QStringLiteral("Anna"));
        EventStore::addRun(1, 0, 0, anna, 1);
        bool captionShown = false;
        TFOptEvent dialog(nullptr, [&captionShown] { captionShown = true; });
        QVERIFY(dialog.edPlaceStage[2]->isEnabled());
        QVERIFY(!dialog.edPlaceStage[3]->isEnabled());

        // The Event page's stage-1 controls write the first row of the Stages page.
        dialog.dt->setDate(QDate(2025, 6, 7));
        QCOMPARE(dialog.dtStage[0]->date(), QDate(2025, 6, 7));
        dialog.edPlace->setText(QStringLiteral("Forest"));
        QCOMPARE(dialog.edPlaceStage[0]->text(), QStringLiteral("Forest"));

        dialog.seStages->SetValue(4);
        QVERIFY(dialog.edPlaceStage[3]->isEnabled());
        dialog.btOKClick();
        QVERIFY(captionShown);
        QCOMPARE(EventSettingsBuf.StageCount, int16_t(4));
        QCOMPARE(EventSettingsBuf.StageDates[1].Day, uint16_t(7));
        // Rows beyond the stage count keep what they held.
        const QStringList places = SplitPipeList(EventSettingsBuf.StagePlaces);
        QCOMPARE(places.value(0), QStringLiteral("Forest"));
        QCOMPARE(places.value(3), QStringLiteral("D"));
        QCOMPARE(EventStore::runList(), QStringList({"1/0/0/1:1", "4/0/0/1:1"}));
    }

    // The Stages page is as tall as the Event page: its rows stay together under their
    // headings, with no empty band above them.
    void stageRowsStartAtTheTopOfTheirPage()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 2));
        TFOptEvent dialog(nullptr, [] {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.PageControl1->setCurrentIndex(1);
        QWidget *page = dialog.PageControl1->currentWidget();
        page->layout()->activate();
        const int top = page->layout()->contentsMargins().top();
        const int spacing = page->layout()->spacing();
        const QWidget *first = dialog.dtStage[0];
        // The headings' row is no taller than the row of a date edit.
        QVERIFY2(first->y() <= top + spacing + 2 * first->height(),
            qPrintable(QStringLiteral("%1 / %2").arg(first->y()).arg(first->height())));
        const QWidget *last = dialog.dtStage[9];
        QVERIFY(last->y() + last->height() < page->height() - first->height());
    }

    // Places and setters are kept joined by "|" in a field of 99 characters: a "|" cannot be
    // typed, and lists that would not fit are refused with the dialog left open.
    void stageListsFitTheirField()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 3));
        ScriptedDialogs dialogs;
        EventSettingsBuf.StagePlaces = JoinPipeList({QStringLiteral("A"), QStringLiteral("B")});
        {
            TFOptEvent dialog(nullptr, [] {});
            dialog.edPlaceStage[0]->clear();
            QTest::keyClicks(dialog.edPlaceStage[0], QStringLiteral("Brno|Lesna"));
            QCOMPARE(dialog.edPlaceStage[0]->text(), QStringLiteral("BrnoLesna"));
            QTest::keyClicks(dialog.edCS, QStringLiteral("|Novak"));
            QCOMPARE(dialog.edCSStage[0]->text(), QStringLiteral("Novak"));

            for (int i = 0; i < 3; ++i)
                dialog.edPlaceStage[size_t(i)]->setText(QString(38, QLatin1Char('a' + i)));
            dialog.btOKClick();
            QCOMPARE(dialogs.boxes.size(), 1);
            QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("Stage places")));
            QCOMPARE(dialog.result(), 0);
            QCOMPARE(SplitPipeList(EventSettingsBuf.StagePlaces).value(1), QStringLiteral("B"));

            // 30 + 30 + 29 characters and ten bars fill the field exactly.
            dialog.edPlaceStage[2]->setText(QString(29, QLatin1Char('c')));
            for (int i = 0; i < 2; ++i)
                dialog.edPlaceStage[size_t(i)]->setText(QString(30, QLatin1Char('a' + i)));
            dialog.btOKClick();
            QCOMPARE(dialogs.boxes.size(), 1);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(EventSettingsBuf.StagePlaces.size(), 99);
        TFOptEvent again(nullptr, [] {});
        QCOMPARE(again.edPlaceStage[2]->text(), QString(29, QLatin1Char('c')));
        QCOMPARE(again.edCSStage[0]->text(), QStringLiteral("Novak"));
    }

    void wholeDateTypedOver_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");
        QTest::newRow("with zeros") << "18.04.2026" << QDate(2026, 4, 18);
        QTest::newRow("without zeros") << "1.5.2026" << QDate(2026, 5, 1);
        QTest::newRow("no such day") << "31.02.2026" << QDate(2026, 4, 14);
        QTest::newRow("short year") << "18.4.26" << QDate(2026, 4, 14);
    }
    // The whole date selected and typed over is stored as typed, or refused and the date
    // before kept; never a mixture of the two.
    void wholeDateTypedOver()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        EventSettingsBuf.StageDates[1] = TDateRec {14, 4, 2026};
        TFOptEvent dialog(nullptr, [] {});
        QCOMPARE(dialog.dt->date(), QDate(2026, 4, 14));
        dialog.dt->selectAll();
        QTest::keyClicks(dialog.dt, typed);
        QTest::keyClick(dialog.dt, Qt::Key_Tab);
        QCOMPARE(dialog.dt->date(), stored);
        QCOMPARE(dialog.dt->text(), stored.toString(QStringLiteral("d.M.yyyy")));
        dialog.btOKClick();
        const TDateRec &date = EventSettingsBuf.StageDates[1];
        QCOMPARE(QDate(date.Year, date.Month, date.Day), stored);
    }
};

QTEST_MAIN(TestOptEvent)
#include "tst_optevent.moc"
