#include "data/Competitors.h"
#include "finish/CardToResult.h"
#include "finish/FinishQueue.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/EditRazZav.h"
#include "finish/ui/FZavodnik.h"
#include "support/ModalDialog.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

// The competitor window at the finish over the queue fixture event: it loads runs by id, shows
// their place, writes statuses with the change log, and opens the punches editor.
class TestCompetitorWindow : public QObject
{
    Q_OBJECT

    QueueEvent event;

    void readCard(int32_t cardNo, const QString &finish)
    {
        TECardRecord card;
        QVERIFY(ParseReadOutLogLine(
            QString::fromLatin1(QueueEvent::line(cardNo, finish)).trimmed(), card, true));
        ProcessReadOutCard(cardNo, 0, nullptr, card.FinishEntry.Time, 1, card);
    }
    static int personOf(int32_t run) { return QueueEvent::run(run).Id_Comp; }
    static void closeWindow(TFZavodnik *w)
    {
        QPointer<TFZavodnik> window(w);
        w->close();
        QTRY_VERIFY(window.isNull());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
    }
    void cleanup()
    {
        ResetTicketPrinting();
        event.close();
    }

    // The place of the result in its class, red for the winner and yellow for the podium.
    void loadsCompetitorWithPlace()
    {
        ScriptedDialogs dialogs;
        readCard(101, QStringLiteral("10:27:00"));
        readCard(102, QStringLiteral("10:30:00"));
        TFZavodnik *w = ShowCompetitorWindow(QString::number(personOf(event.runOfCard[101])));
        QCOMPARE(CompetitorWindow(), w);
        QCOMPARE(w->RunId(), event.runOfCard[101]);
        QCOMPARE(w->edName->text(), QStringLiteral("Runner 101"));
        QCOMPARE(w->edECard->text(), QStringLiteral("101"));
        QCOMPARE(w->edClass->text(), QStringLiteral("H21"));
        QCOMPARE(w->edCil->text(), QStringLiteral("27.00"));
        QCOMPARE(w->lbVysledek->text(), QStringLiteral("17.00"));
        QCOMPARE(w->lbPoradi->text(), QStringLiteral("(1/2)"));
        QCOMPARE(w->lbPoradi->palette().color(QPalette::Window), QColor(Qt::red));
        QVERIFY(!w->sbSave->isVisible());

        // Typing an id loads that run; the queue windows show theirs through the finish hook.
        w->edID->setText(QString::number(personOf(event.runOfCard[102])));
        QCOMPARE(w->lbPoradi->text(), QStringLiteral("(2/2)"));
        QCOMPARE(w->lbPoradi->palette().color(QPalette::Window), QColor(Qt::yellow));
        QVERIFY(ShowFinishCompetitor(event.runOfCard[101]));
        QCOMPARE(w->RunId(), event.runOfCard[101]);
        QCOMPARE(w->edID->text(), QString::number(personOf(event.runOfCard[101])));
        // An unknown id leaves the window as it was.
        w->edID->setText(QStringLiteral("9999"));
        QCOMPARE(w->RunId(), event.runOfCard[101]);
        closeWindow(w);
        QVERIFY(!ShowFinishCompetitor(event.runOfCard[101]));
    }

    // "DNF" stores the status and appends the change to the stage's ".CNG" log.
    void didNotFinishButtonWritesStatusAndLog()
    {
        ScriptedDialogs dialogs;
        readCard(101, QStringLiteral("10:27:00"));
        const int32_t run = event.runOfCard[101];
        TFZavodnik *w = ShowCompetitorWindow(QString::number(personOf(run)));
        const QString check = w->edCheck->text();
        QVERIFY(!check.isEmpty());
        w->btVzdal->click();
        QCOMPARE(QueueEvent::run(run).RunTime.Minutes, int16_t(rsDidNotFinish));
        QCOMPARE(w->lbVysledek->text(), QStringLiteral("DNF"));
        QCOMPARE(w->lbPoradi->text(), QString());
        QFile log(ChangeLogFileName(CurrentEventName, 0, true));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString line = QString::fromLatin1(log.readAll());
        QVERIFY(line.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(line.trimmed().section(QLatin1Char(';'), 1),
            QStringLiteral("2;%1;0;%2;%3;10.00;27.00;0;0").arg(personOf(run)).arg(run).arg(check));
        closeWindow(w);
    }

    // Opening and closing the punches of a run that has none leaves its records as they were.
    void punchesEditorOnRunWithoutPunches()
    {
        const int32_t run = event.runOfCard[103];
        QByteArray before;
        QVERIFY(ReadRecordById(rkRun, run));
        RunBuf.encode(before);
        TFZavodnik *w = ShowCompetitorWindow(QString::number(personOf(run)));
        int rows = 0;
        QVERIFY(WithModal<TfEditRazZav>([&] { w->btPunches->click(); },
            [&](TfEditRazZav &editor) {
                rows = editor.Grid->RowCount();
                editor.close();
            }));
        QCOMPARE(rows, 2);
        QByteArray after;
        QVERIFY(ReadRecordById(rkRun, run));
        RunBuf.encode(after);
        QCOMPARE(after, before);
        QVERIFY(!FindPunch(CurrentStage, 103, 0, 1));
        closeWindow(w);
    }

    // Inserting a row in the window renumbers the punches below it.
    void punchesEditorInsertsRow()
    {
        ScriptedDialogs dialogs;
        readCard(101, QStringLiteral("10:27:00"));
        const int32_t run = event.runOfCard[101];
        QVERIFY(WithModal<TfEditRazZav>([&] { ShowCardPunches(run); },
            [&](TfEditRazZav &editor) {
                editor.Grid->SelectCellAt(2, 2);
                editor.btInsert->click();
                QCOMPARE(editor.Grid->RowCount(), 6);
                QCOMPARE(editor.Grid->CellText(2, 2), QStringLiteral("0"));
                QCOMPARE(editor.Grid->CellText(2, 3), QStringLiteral("32"));
                editor.close();
            }));
        QCOMPARE(int(QueueEvent::run(run).PunchesNo), 5);
        QVERIFY(FindPunch(CurrentStage, 101, 0, 5));
        QCOMPARE(int(PunchBuf.ContCode), 34);
    }
};

QTEST_MAIN(TestCompetitorWindow)
#include "tst_fzavodnik.moc"
