#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Times.h"
#include "reports/AutoResults.h"
#include "support/EventStore.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

namespace {

// Sets the class's finisher count of stage 1, as finish processing raises it.
void setFinished(int32_t classId, int count)
{
    GetRecordById(rkClass, classId);
    ClassBuf.FinishedCount[1] = uint8_t(count);
    WriteRecord(rkClass);
}

QTime at(int h, int m)
{
    return QTime(h, m);
}

const TAutoResultRow *rowOf(const QList<TAutoResultRow> &rows, const QString &name)
{
    for (const TAutoResultRow &row : rows)
        if (row.Class == name) return &row;
    return nullptr;
}

} // namespace

class TestAutoResults : public QObject
{
    Q_OBJECT

    EventStore event;
    int32_t h21 = 0;
    int32_t relay = 0;
    int32_t empty = 0;

    void build(StoreMode mode)
    {
        QVERIFY(event.open(mode));
        CurrentStage = 1;
        const int32_t course = EventStore::addCourse(1, QStringLiteral("A"), 1, {31}, 1);
        h21 = EventStore::addClass(QStringLiteral("H21"), {course});
        relay = EventStore::addClass(QStringLiteral("R3"), {course});
        GetRecordById(rkClass, relay);
        ClassBuf.CombinedLegs[1] = 3;
        WriteRecord(rkClass);
        empty = EventStore::addClass(QStringLiteral("D21"), {course});
        // A class that does not run in stage 1 gets no row.
        const int32_t later = EventStore::addClass(QStringLiteral("H35"), {course});
        GetRecordById(rkClass, later);
        ClassBuf.StageSet = 0;
        WriteRecord(rkClass);
    }

private Q_SLOTS:
    void init() { build(StoreMode::Tables); }
    void cleanup()
    {
        event.close();
        SetAutoResultsClock(nullptr);
    }

    // The initial check takes the counts; ten new finishers print at the next check, nine do
    // not; a class with more than one leg goes to the relay list.
    void newFinishersMakeAClassDue()
    {
        setFinished(h21, 2);
        QList<TAutoResultRow> rows;
        TAutoResultsDue due = CheckAutoResults(rows, true, at(10, 0), 10, 30);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).Number, QStringLiteral("1"));
        QCOMPARE(rowOf(rows, "H21")->Finished, QStringLiteral("2"));
        QCOMPARE(rowOf(rows, "H21")->LastPrint, QStringLiteral("10:00:00"));
        QCOMPARE(rowOf(rows, "H21")->Pages, QStringLiteral("0"));
        QVERIFY(due.Classes.isEmpty() && due.Relays.isEmpty());

        setFinished(h21, 11);
        setFinished(relay, 10);
        due = CheckAutoResults(rows, false, at(10, 1), 10, 30);
        QCOMPARE(rowOf(rows, "H21")->New, QStringLiteral("9"));
        QCOMPARE(rowOf(rows, "H21")->Difference, QStringLiteral("00:01:00"));
        QVERIFY(due.Classes.isEmpty());
        QCOMPARE(due.Relays, QStringList {QStringLiteral("R3")});
        QCOMPARE(rowOf(rows, "R3")->Finished, QStringLiteral("10"));
        QCOMPARE(rowOf(rows, "R3")->New, QStringLiteral("0"));
        QCOMPARE(rowOf(rows, "R3")->Pages, QStringLiteral("1"));
        QCOMPARE(due.Pages, 1);

        setFinished(h21, 12);
        due = CheckAutoResults(rows, false, at(10, 2), 10, 30);
        QCOMPARE(due.Classes, QStringList {QStringLiteral("H21")});
        QCOMPARE(rowOf(rows, "H21")->LastPrint, QStringLiteral("10:02:00"));
        QCOMPARE(due.Pages, 2);
    }

    // Past the 255 the class record's count holds, the finishers are still counted from the
    // stage's runs in either store: ten more make the class due.
    void moreThan255Finishers_data() { EventStore::modeRows(); }
    void moreThan255Finishers()
    {
        QFETCH(StoreMode, mode);
        build(mode);
        const auto finish = [this](int n) {
            for (int i = 0; i < n; ++i) {
                const int32_t person = EventStore::addPerson(QStringLiteral("R"));
                EventStore::addRun(1, 0, 0, person, h21,
                    [](TRunRecord &run) { run.RunTime = MinSecToPacked(45.3); });
            }
        };
        finish(300);
        // Runs without a result are no finishers.
        EventStore::addRun(1, 0, 0, EventStore::addPerson(QStringLiteral("S")), h21);
        setFinished(h21, 255);
        QList<TAutoResultRow> rows;
        CheckAutoResults(rows, true, at(10, 0), 10, 30);
        QCOMPARE(rowOf(rows, "H21")->Finished, QStringLiteral("300"));
        finish(10);
        const TAutoResultsDue due = CheckAutoResults(rows, false, at(10, 1), 10, 30);
        QCOMPARE(due.Classes, QStringList {QStringLiteral("H21")});
        QCOMPARE(rowOf(rows, "H21")->Finished, QStringLiteral("310"));
    }

    // A few new finishers print once the minutes since the last print have passed, counted
    // over the hours too; a class without finishers never prints and keeps no print time.
    void fewFinishersPrintAfterTheMinutes_data()
    {
        QTest::addColumn<QTime>("check");
        QTest::addColumn<bool>("printed");
        QTest::newRow("29 minutes") << at(10, 29) << false;
        QTest::newRow("30 minutes") << at(10, 30) << true;
        QTest::newRow("an hour and 5 minutes") << at(11, 5) << true;
        QTest::newRow("past midnight") << QTime(0, 5) << true;
    }
    void fewFinishersPrintAfterTheMinutes()
    {
        QFETCH(QTime, check);
        QFETCH(bool, printed);
        setFinished(h21, 1);
        QList<TAutoResultRow> rows;
        CheckAutoResults(rows, true, at(10, 0), 10, 30);
        setFinished(h21, 4);
        const TAutoResultsDue due = CheckAutoResults(rows, false, check, 10, 30);
        QCOMPARE(due.Classes.contains(QStringLiteral("H21")), printed);
        QVERIFY(due.Relays.isEmpty());
        QCOMPARE(rowOf(rows, "D21")->LastPrint, QString());
        QCOMPARE(rowOf(rows, "D21")->Pages, QStringLiteral("0"));
    }

    // An edited state file: a count that is no number counts as 0, so all finishers are new;
    // a class the file does not know gets a row of its own.
    void editedRowsCountAsZero()
    {
        setFinished(h21, 12);
        setFinished(empty, 3);
        QList<TAutoResultRow> rows {{QStringLiteral("1"), QStringLiteral("H21"),
            QStringLiteral("x"), {}, QStringLiteral("09:00:00"), {}, QStringLiteral("two")}};
        const TAutoResultsDue due = CheckAutoResults(rows, false, at(9, 1), 10, 30);
        QCOMPARE(due.Classes, QStringList {QStringLiteral("H21")});
        QCOMPARE(rowOf(rows, "H21")->Pages, QStringLiteral("1"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rowOf(rows, "D21")->Finished, QStringLiteral("3"));
        QCOMPARE(rowOf(rows, "D21")->Pages, QStringLiteral("0"));
    }

    // The state file keeps class, count, print time and pages under a name free of the
    // locale's date separators; a file that is not there reads as no state.
    void stateFileRoundTrip()
    {
        const QString file = AutoResultsStateFile(2, QDate(2024, 5, 1));
        QCOMPARE(file, SettingsFolder + QStringLiteral("/res2-2024-05-01.dat"));
        QList<TAutoResultRow> rows;
        QString error;
        QVERIFY(!ReadAutoResultsState(file, rows, error));
        QVERIFY(error.isEmpty());
        const QList<TAutoResultRow> written {
            {QStringLiteral("1"), QStringLiteral("H21"), QStringLiteral("12"), QStringLiteral("0"),
                QStringLiteral("10:02:00"), QStringLiteral("00:01:00"), QStringLiteral("2")},
            {QStringLiteral("2"), QStringLiteral("Dětská"), QStringLiteral("0"), {}, {}, {},
                QStringLiteral("0")}};
        QVERIFY(WriteAutoResultsState(file, written));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().startsWith("H21;12;10:02:00;2;\r\nD\xec"));
        raw.close();
        QVERIFY(ReadAutoResultsState(file, rows, error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).Number, QStringLiteral("2"));
        QCOMPARE(rows.at(1).Class, QStringLiteral("Dětská"));
        QCOMPARE(rows.at(0).LastPrint, QStringLiteral("10:02:00"));
        QCOMPARE(rows.at(0).Pages, QStringLiteral("2"));
        QCOMPARE(rows.at(0).New, QString());
        // A folder in the way of the file: the old state stays and the write says so.
        QVERIFY(!WriteAutoResultsState(SettingsFolder + QStringLiteral("/no/such.dat"), rows));
    }
};

QTEST_GUILESS_MAIN(TestAutoResults)
#include "tst_autoresults.moc"
