/*
 * Checks two features that work on classes: the search for classes whose runners start at the same
 * moment towards the same first control, and the text export of classes. For the first, each data
 * row lists classes as TimedClass values, check stores them with four fixed courses, and the lines
 * from StartIntervalCheckLines are compared with texts built by clash. The export is compared with
 * a stored file, then tried on a path that cannot be written.
 */
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "entries/ClassExport.h"
#include "entries/IntervalCheck.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtTest/QTest>

namespace {

struct TimedClass
{
    QString name;
    int course; // 0 none
    // First start and interval are in minutes and seconds, so 1.30 is a minute and a half and 0.20
    // is twenty seconds.
    double first;
    double interval;
    int count;
    bool inStage = true;
};

void addTimedClass(const TimedClass &c)
{
    InitClassBuffer();
    ClassBuf.Name = c.name;
    ClassBuf.Course[1] = int16_t(c.course);
    ClassBuf.FirstStart[1] = c.first;
    ClassBuf.StartInterval[1] = c.interval;
    ClassBuf.EntryCount = int16_t(c.count);
    // Clears bit 0, which stands for stage 1, and leaves the other stages set.
    if (!c.inStage) ClassBuf.StageSet = 0xFFFE;
    QVERIFY(AppendCurrentRecord(rkClass));
}

// Widths are minimums: time and control are padded on the left, the class name on the right to 10.
// A minute of 10 gets one leading blank, while 10.30 is longer than 3 and is kept whole.
QString clash(const QString &time, const QString &cls, int control, const QString &other)
{
    return QStringLiteral("time: %1 ; class %2 uses control %3 together with class %4")
        .arg(time, 3)
        .arg(cls.leftJustified(10))
        .arg(control, 3)
        .arg(other);
}

// Whole minutes are expected without decimals, as 10 and not 10.00.
QString clash(int minute, const QString &cls, int control, const QString &other)
{
    return clash(QString::number(minute), cls, control, other);
}

} // namespace

// Test data columns pass through Qt's metatype system. The macro has to stand outside any
// namespace, after the full struct.
Q_DECLARE_METATYPE(TimedClass)

class TestIntervalCheck : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void cleanup() { event.close(); }

    void check_data()
    {
        QTest::addColumn<QList<TimedClass>>("classes");
        QTest::addColumn<QStringList>("expected");
        // Courses: 1 and 2 begin at control 31, 3 at control 32, 4 has no control.
        QTest::newRow("intervals 2 and 3")
            << QList<TimedClass> {{"A", 1, 10, 2, 20}, {"B", 2, 10, 3, 10}, {"C", 3, 10, 2, 20}}
            << QStringList {clash(10, "B", 31, "A"), clash(16, "B", 31, "A"),
                   clash(22, "B", 31, "A"), clash(28, "B", 31, "A"), clash(34, "B", 31, "A")};
        // A has 5 entries, yet with interval 0 they share the one start at 10, so there is a
        // single line.
        QTest::newRow("interval 0 starts once") << QList<TimedClass> {{"A", 1, 10, 0, 5},
            {"B", 2, 8, 1, 10}} << QStringList {clash(10, "B", 31, "A")};
        QTest::newRow("none entered: first start only") << QList<TimedClass> {
            {"A", 1, 10, 2, 0}, {"B", 2, 8, 1, 10}} << QStringList {clash(10, "B", 31, "A")};
        // A starts at 0, 1.30, 3, 4.30 and 6, and meets B on the whole minutes 0, 3 and 6.
        QTest::newRow("a minute and a half")
            << QList<TimedClass> {{"A", 1, 0, 1.30, 5}, {"B", 2, 0, 1, 7}}
            << QStringList {clash(0, "B", 31, "A"), clash(3, "B", 31, "A"), clash(6, "B", 31, "A")};
        // The tenth start of A is 9 * 20 s = 3 min after the first, so the clash at 3 holds just
        // if the last start is counted and thirds of a minute add up exactly.
        QTest::newRow("twenty seconds")
            << QList<TimedClass> {{"A", 1, 0, 0.20, 10}, {"B", 2, 1, 1, 3}}
            << QStringList {clash(1, "B", 31, "A"), clash(2, "B", 31, "A"), clash(3, "B", 31, "A")};
        QTest::newRow("off the whole minute")
            << QList<TimedClass> {{"A", 1, 10.30, 1, 5}, {"B", 2, 10.30, 1, 5}}
            << QStringList {clash("10.30", "B", 31, "A"), clash("11.30", "B", 31, "A"),
                   clash("12.30", "B", 31, "A"), clash("13.30", "B", 31, "A"),
                   clash("14.30", "B", 31, "A")};
        QTest::newRow("half a minute apart") << QList<TimedClass> {{"A", 1, 10, 1, 5},
            {"B", 2, 10.30, 1, 5}} << QStringList {QStringLiteral("All right")};
        // All four start at 10 every 2 minutes. B is not in the stage, C's course has no control
        // and D has no course, so A has nobody to clash with.
        QTest::newRow("not checked") << QList<TimedClass> {{"A", 1, 10, 2, 5},
            {"B", 2, 10, 2, 5, false}, {"C", 4, 10, 2, 5}, {"D", 0, 10, 2, 5}}
                                     << QStringList {QStringLiteral("All right")};
        // Three classes share 60 starts each, far more clashes than the limit. The empty expected
        // list tells check to count the lines instead of comparing them.
        QList<TimedClass> many;
        for (int i = 0; i < 3; ++i)
            many.append({QStringLiteral("K%1").arg(i), 1, 0, 1, 60});
        QTest::newRow("at most 100 lines") << many << QStringList();
    }
    void check()
    {
        QFETCH(QList<TimedClass>, classes);
        QFETCH(QStringList, expected);
        QVERIFY(event.open(StoreMode::OwnFiles));
        // The order matters: rows refer to courses by the ids 1 to 4 that adding them in turn
        // gives.
        EventStore::addCourse(1, QStringLiteral("K1"), 1, {31, 21});
        EventStore::addCourse(1, QStringLiteral("K2"), 1, {31, 21});
        EventStore::addCourse(1, QStringLiteral("K3"), 1, {32, 21});
        EventStore::addCourse(1, QStringLiteral("K4"), 1, {21});
        for (const TimedClass &c : classes)
            addTimedClass(c);
        const QStringList lines = StartIntervalCheckLines();
        if (expected.isEmpty()) {
            QCOMPARE(lines.size(), MaxIntervalClashLines);
            QVERIFY(!lines.contains(QStringLiteral("All right")));
        } else {
            QCOMPARE(lines, expected);
        }
    }

    void exportGolden()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        QVERIFY(AddControl(31, PointKindOfNumber(31), QString(), 0, 0));
        QVERIFY(SeekControl(1, 31));
        // Control 31 gets a code that differs from its number, so the export shows which of the
        // two it writes.
        ControlBuf.SameECode = 0;
        ControlBuf.ECode = 131;
        WriteRecord(rkControl);
        const int32_t course = EventStore::addCourse(1, QStringLiteral("K1"), 1, {31, 45, 21}, 2);
        ReadRecordById(rkCourse, course);
        CourseBuf.Length = 4.5;
        CourseBuf.Climb = 120;
        GotoRecord(rkCourse, course);
        WriteCurrentRecord(rkCourse);
        addTimedClass({"H21", course, 10, 2, 30});
        // H21 was the first class added to this store, so its id is 1.
        ReadRecordById(rkClass, 1);
        ClassBuf.LastStart[1] = 68;
        ClassBuf.MapCount[1] = 30;
        GotoRecord(rkClass, 1);
        WriteCurrentRecord(rkClass);
        // A class without course or entries covers the empty case in the export.
        addTimedClass({"D21", 0, 1, 2, 0});

        const QString target = event.dataFolder() + QStringLiteral("/classes.txt");
        // The answer is queued before the export, which asks for a file name while it runs.
        files.answers << target;
        ExportClassesToText();
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.at(0).InitialFolder, event.dataFolder());
        QFile written(target);
        // Both files are opened without the Text flag, so they are compared byte for byte, line
        // ends included.
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile golden(QStringLiteral(TRELKIN_FIXTURES "/classes/export.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden.readAll());
        QVERIFY(dialogs.boxes.isEmpty());

        // A file that cannot be written is reported, and nothing is claimed.
        QVERIFY(!WriteClassesExport(event.dataFolder() + QStringLiteral("/missing/classes.txt")));
        // The list was empty until here, so this one box comes from the failed write.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).type, mtError);
    }
};

QTEST_GUILESS_MAIN(TestIntervalCheck)
#include "tst_intervalcheck.moc"
