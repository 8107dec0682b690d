// The leg comparison window on a real event in both store modes: the rows of a leg over all
// classes and over one, a leg from the start, a course that runs the leg twice, leg times of 0
// and missing splits left out, a name longer than the event's name length beside its club, the
// loss in per cent of the times in minutes, the fastest row's colour, and a code that is no point.
// Runs that need a course of their own: loop variants that reach a leg at different controls,
// relay legs in their team's variant and the legs of a relay combined from several courses.

#include "analysis/ui/AnalLegs.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtGui/QBrush>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

namespace {

const QString LongName = QStringLiteral("Maximilian Alexander Novotny-K");

int32_t addCourse(const QString &name, std::initializer_list<int> codes)
{
    return CourseFixture::store(CourseFixture::singleCourse(name, codes));
}

// The leg times of the run of stage 1 at positions 1, 2, ...
void addSplits(int32_t run, std::initializer_list<TMinSec> legs)
{
    int position = 1;
    TMinSec acc = 0;
    for (TMinSec leg : legs) {
        acc = AddMinSec(acc, leg);
        if (!StoreSplit(1, run, position++, acc, leg)) qWarning("split not stored");
    }
}

// A runner of stage 1 with his leg times at positions 1, 2, ...
void addRunner(int32_t classId, const QString &name, int32_t clubId, const QString &registration,
    std::initializer_list<TMinSec> legs)
{
    const int32_t person = EventStore::addPerson(name, clubId);
    GetRecordById(rkPerson, person);
    PersonBuf.NatCode = registration;
    WriteRecord(rkPerson);
    const int32_t run = EventStore::addRun(
        1, 0, 0, person, classId, [](TRunRecord &r) { r.StartTime = MinSecToPacked(10.00); });
    addSplits(run, legs);
}

// Courses A 31 32 33, B 31 32 35 31 32 (the leg 31-32 twice), C 33 35 and D 33 31; classes H21
// and D21 on A, HB on B, HC on C, HD on D.
void buildEvent()
{
    CourseFixture::addMap();
    EventSettingsBuf.NameLength = 25;
    const int32_t a = addCourse(QStringLiteral("A"), {31, 32, 33});
    const int32_t b = addCourse(QStringLiteral("B"), {31, 32, 35, 31, 32});
    const int32_t c = addCourse(QStringLiteral("C"), {33, 35});
    const int32_t d = addCourse(QStringLiteral("D"), {33, 31});
    const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {a});
    const int32_t d21 = EventStore::addClass(QStringLiteral("D21"), {a});
    const int32_t hb = EventStore::addClass(QStringLiteral("HB"), {b});
    const int32_t hc = EventStore::addClass(QStringLiteral("HC"), {c});
    const int32_t hd = EventStore::addClass(QStringLiteral("HD"), {d});
    const int32_t lpu = EventStore::addClub(QStringLiteral("LPU"));
    const int32_t skv = EventStore::addClub(QStringLiteral("SKV"));
    addRunner(h21, QStringLiteral("Adam"), lpu, QStringLiteral("LPU8001"), {3.20, 5.30, 2.00});
    addRunner(h21, QStringLiteral("Bob"), 0, QString(), {2.50, 6.00, 2.00});
    addRunner(h21, QStringLiteral("Zero"), lpu, QString(), {3.10, 0.00, 1.00});
    addRunner(h21, QStringLiteral("Miss"), lpu, QString(), {3.20});
    addRunner(d21, LongName, skv, QStringLiteral("SKV0001"), {4.00, 7.00});
    addRunner(hb, QStringLiteral("Twice"), lpu, QString(), {2.40, 6.30, 3.00, 4.00, 8.00});
    addRunner(hc, QStringLiteral("Other"), lpu, QString(), {1.00, 1.00, 1.00});
    // Leg times in hundredths, as a timing device at the finish leaves them.
    addRunner(hd, QStringLiteral("Fast"), lpu, QString(), {2.00, 1.0040});
    addRunner(hd, QStringLiteral("Slow"), lpu, QString(), {2.00, 2.00});
}

// A runner without a club in stage 1 with his leg times at positions 1, 2, ...: an individual
// run with its number in the class, which finds its variant, or leg `leg` of a team.
void addOwnRun(int32_t classId, const QString &name, int noInClass, int32_t teamId, int leg,
    std::initializer_list<TMinSec> legs)
{
    const int32_t person = EventStore::addPerson(name);
    const int32_t run = EventStore::addRun(1, teamId, leg, person, classId,
        [noInClass](TRunRecord &r) { r.NoInClass = uint16_t(noInClass); });
    addSplits(run, legs);
}

// Runs whose course depends on more than their class, beside H21 on A (31 32 33), whose Plain
// and Plain2 share their class's course with the loops' runs between them:
//   HL on LOOPS: Loop1 runs variant 1 (S1 31 32 31 33 31 35 36 35 37 35 38 35 F21), Loop8
//       variant 8 (S1 31 33 31 32 31 35 37 35 38 35 36 35 F21).
//   REL on RELAY: team 1 runs variant 8, leg 1 S1 31 32 35 36 F21, leg 2 S1 31 34 35 37 F21,
//       leg 3 S1 31 33 35 36 F21; team 2 has no variant and runs variant 1, leg 2 S1 31 33 35
//       36 F21.
//   R2 combined from one-leg courses: leg 1 on A, leg 2 on E (33 31 32).
// Every leg time that is not compared is 0.50, so a split read at the wrong control shows.
void buildOwnCourseEvent()
{
    CourseFixture::addMap();
    const int32_t a = addCourse(QStringLiteral("A"), {31, 32, 33});
    const int32_t e = addCourse(QStringLiteral("E"), {33, 31, 32});
    const int32_t loops = CourseFixture::store(CourseFixture::loops());
    const int32_t relay = CourseFixture::store(CourseFixture::relay());
    const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {a});
    const int32_t hl = EventStore::addClass(QStringLiteral("HL"), {loops});
    const int32_t rel = EventStore::addClass(QStringLiteral("REL"), {relay});
    const int32_t r2 = EventStore::addClass(QStringLiteral("R2"), {a});
    GetRecordById(rkClass, r2);
    ClassBuf.CombinedLegs[1] = 2;
    ClassBuf.LegCourse[1][1] = uint8_t(a);
    ClassBuf.LegCourse[1][2] = uint8_t(e);
    WriteRecord(rkClass);
    QVERIFY(EventStore::addTeamVariant(hl, 2, 8));
    QVERIFY(EventStore::addTeamVariant(rel, 1, 8));

    addOwnRun(h21, QStringLiteral("Plain"), 0, 0, 0, {0.50, 3.00, 0.50, 0.50});
    // 31-32, 31-33 and 35-36 at controls 2, 4 and 7.
    addOwnRun(hl, QStringLiteral("Loop1"), 1, 0, 0,
        {0.50, 4.00, 0.50, 3.00, 0.50, 0.50, 7.00, 0.50, 0.50, 0.50, 0.50, 0.50, 0.50});
    // 31-32, 31-33 and 35-36 at controls 4, 2 and 11.
    addOwnRun(hl, QStringLiteral("Loop8"), 2, 0, 0,
        {0.50, 2.00, 0.50, 5.00, 0.50, 0.50, 0.50, 0.50, 0.50, 0.50, 8.00, 0.50, 0.50});
    addOwnRun(h21, QStringLiteral("Plain2"), 0, 0, 0, {0.50, 8.00, 0.50, 0.50});

    const int32_t team1 = EventStore::addTeam(1, rel, 101, 1);
    addOwnRun(rel, QStringLiteral("Rel1"), 0, team1, 1, {0.50, 6.00, 0.50, 4.00, 0.50});
    addOwnRun(rel, QStringLiteral("Rel2"), 0, team1, 2, {0.50, 0.50, 0.50, 0.50, 0.50});
    addOwnRun(rel, QStringLiteral("Rel3"), 0, team1, 3, {0.50, 0.50, 0.50, 2.00, 0.50});
    const int32_t team2 = EventStore::addTeam(1, rel, 102, 2);
    addOwnRun(rel, QStringLiteral("Other2"), 0, team2, 2, {0.50, 0.50, 0.50, 3.00, 0.50});
    const int32_t team3 = EventStore::addTeam(1, r2, 201, 1);
    addOwnRun(r2, QStringLiteral("Comb1"), 0, team3, 1, {0.50, 2.00, 0.50, 0.50});
    addOwnRun(r2, QStringLiteral("Comb2"), 0, team3, 2, {0.50, 0.50, 7.00, 0.50});
}

// The grid's rows below the header, cells joined by "|".
QStringList gridRows(const QTableWidget &grid)
{
    QStringList rows;
    for (int row = 1; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.columnCount(); ++col)
            cells << grid.item(row, col)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QColor colourOf(int32_t bgr)
{
    const auto c = uint32_t(bgr);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

class TestAnalLegs : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        CurrentStage = 1;
    }
    void cleanup() { store.close(); }

    void fill_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("className"); // empty: all classes
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        for (const auto &[name, mode] : EventStore::modes()) {
            // 0.30 behind 5.30 is 9 % (6.00 / 5.50 minutes); Zero's leg of 0.00 and Miss's
            // missing split are left out; HB runs the leg twice; C has no leg 31-32.
            EventStore::modeRow(name, mode, "31-32 all classes")
                << 31 << 32 << QString()
                << QStringList {QStringLiteral("1|  5.30|+  0.00|+0%|H21|Adam|LPULPU8001"),
                       QStringLiteral("2|  6.00|+  0.30|+9%|H21|Bob|"),
                       QStringLiteral("3|  6.30|+  1.00|+18%|HB|Twice|LPU"),
                       QStringLiteral("4|  7.00|+  1.30|+27%|D21|") + LongName
                           + QStringLiteral("|SKVSKV0001"),
                       QStringLiteral("5|  8.00|+  2.30|+45%|HB|Twice|LPU")}
                << QString();
            EventStore::modeRow(name, mode, "31-32 one class")
                << 31 << 32 << QStringLiteral("H21")
                << QStringList {QStringLiteral("1|  5.30|+  0.00|+0%|H21|Adam|LPULPU8001"),
                       QStringLiteral("2|  6.00|+  0.30|+9%|H21|Bob|")}
                << QString();
            // From the start: the first leg of every course that begins with 31; equal times
            // by class, then name.
            EventStore::modeRow(name, mode, "start 1-31")
                << 1 << 31 << QString()
                << QStringList {QStringLiteral("1|  2.40|+  0.00|+0%|HB|Twice|LPU"),
                       QStringLiteral("2|  2.50|+  0.10|+6%|H21|Bob|"),
                       QStringLiteral("3|  3.10|+  0.30|+19%|H21|Zero|LPU"),
                       QStringLiteral("4|  3.20|+  0.40|+25%|H21|Adam|LPULPU8001"),
                       QStringLiteral("5|  3.20|+  0.40|+25%|H21|Miss|LPU"),
                       QStringLiteral("6|  4.00|+  1.20|+50%|D21|") + LongName
                           + QStringLiteral("|SKVSKV0001")}
                << QString();
            // 0.5960 behind: the loss is rounded with its carry, as the times are.
            EventStore::modeRow(name, mode, "33-31 in hundredths")
                << 33 << 31 << QString()
                << QStringList {QStringLiteral("1|  1.00|+  0.00|+0%|HD|Fast|LPU"),
                       QStringLiteral("2|  2.00|+  1.00|+99%|HD|Slow|LPU")}
                << QString();
            EventStore::modeRow(name, mode, "missing code")
                << 599 << 32 << QString() << QStringList()
                << QStringLiteral("Control 599 not found");
        }
    }
    void fill()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, className);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        QVERIFY(store.open(mode, 1));
        buildEvent();
        ScriptedDialogs dialogs;

        TFAnalLegs window;
        QCOMPARE(window.seCont1->value(), 31);
        QCOMPARE(window.seCont2->value(), 32);
        QVERIFY(!window.cbClasses->isEnabled());
        window.seCont1->setValue(from);
        window.seCont2->setValue(to);
        if (!className.isEmpty()) {
            window.chbAllClasses->setChecked(false);
            QVERIFY(window.cbClasses->isEnabled());
            window.cbClasses->setCurrentText(className);
        }
        window.btDo->click();

        QCOMPARE(gridRows(*window.StringGrid1), rows);
        QCOMPARE(dialogs.boxes.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(dialogs.boxes.first().message, message);
        if (!rows.isEmpty()) {
            QCOMPARE(window.StringGrid1->item(1, 1)->background().color(),
                colourOf(TrknConfig.ColorBestSplittime));
            QCOMPARE(window.StringGrid1->item(1, 0)->background(),
                window.StringGrid1->item(0, 1)->background());
        }
        // No cell, names and clubs included, is cut short in the machine's font.
        const QFontMetrics metrics(window.StringGrid1->font());
        for (int row = 0; row < window.StringGrid1->rowCount(); ++row) {
            for (int col = 0; col < window.StringGrid1->columnCount(); ++col) {
                const QTableWidgetItem *item = window.StringGrid1->item(row, col);
                if (!item) continue;
                QVERIFY2(
                    metrics.horizontalAdvance(item->text()) <= window.StringGrid1->columnWidth(col),
                    qPrintable(item->text()));
            }
        }
        // The column titles stay over the rows scrolled under them.
        const auto *top = window.StringGrid1->findChild<QTableView *>(QStringLiteral("FrozenTop"));
        QVERIFY(top && top->model() == window.StringGrid1->model());
        // A column the user has widened keeps its width through the next fill.
        window.StringGrid1->setColumnWidth(4, 400);
        window.btDo->click();
        QCOMPARE(window.StringGrid1->columnWidth(4), 400);
    }

    void ownCourses_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("className"); // empty: all classes
        QTest::addColumn<QStringList>("rows");
        for (const auto &[name, mode] : EventStore::modes()) {
            // Loop8 reaches the leg at control 4, Comb2 at 3, the others at 2; Plain2 keeps
            // his class's course though the loops' courses were loaded after Plain's. A forked
            // relay's leg is built by its class, a leg on a one-leg course by that course, whose
            // name it shows.
            EventStore::modeRow(name, mode, "31-32 all classes")
                << 31 << 32 << QString()
                << QStringList {QStringLiteral("1|  2.00|+  0.00|+0%|A|Comb1|"),
                       QStringLiteral("2|  3.00|+  1.00|+50%|H21|Plain|"),
                       QStringLiteral("3|  4.00|+  2.00|+100%|HL|Loop1|"),
                       QStringLiteral("4|  5.00|+  3.00|+150%|HL|Loop8|"),
                       QStringLiteral("5|  6.00|+  4.00|+200%|REL|Rel1|"),
                       QStringLiteral("6|  7.00|+  5.00|+250%|E|Comb2|"),
                       QStringLiteral("7|  8.00|+  6.00|+300%|H21|Plain2|")};
            // Rel2 runs 35-37 in his team's variant; Other2 on the same leg runs 35-36 in
            // variant 1.
            EventStore::modeRow(name, mode, "35-36 all classes")
                << 35 << 36 << QString()
                << QStringList {QStringLiteral("1|  2.00|+  0.00|+0%|REL|Rel3|"),
                       QStringLiteral("2|  3.00|+  1.00|+50%|REL|Other2|"),
                       QStringLiteral("3|  4.00|+  2.00|+100%|REL|Rel1|"),
                       QStringLiteral("4|  7.00|+  5.00|+250%|HL|Loop1|"),
                       QStringLiteral("5|  8.00|+  6.00|+300%|HL|Loop8|")};
            // The loops the other way round: Loop8 at control 2, Loop1 at 4.
            EventStore::modeRow(name, mode, "31-33 one class")
                << 31 << 33 << QStringLiteral("HL")
                << QStringList {QStringLiteral("1|  2.00|+  0.00|+0%|HL|Loop8|"),
                       QStringLiteral("2|  3.00|+  1.00|+50%|HL|Loop1|")};
        }
    }
    void ownCourses()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, className);
        QFETCH(QStringList, rows);
        QVERIFY(store.open(mode, 1));
        buildOwnCourseEvent();
        ScriptedDialogs dialogs;

        TFAnalLegs window;
        window.seCont1->setValue(from);
        window.seCont2->setValue(to);
        if (!className.isEmpty()) {
            window.chbAllClasses->setChecked(false);
            window.cbClasses->setCurrentText(className);
            QCOMPARE(window.cbClasses->currentText(), className);
        }
        window.btDo->click();

        QCOMPARE(gridRows(*window.StringGrid1), rows);
        QVERIFY(dialogs.boxes.isEmpty());
    }
};

QTEST_MAIN(TestAnalLegs)
#include "tst_anallegs.moc"
