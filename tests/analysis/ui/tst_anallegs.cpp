// The leg comparison window on a real event in both store modes: the rows of a leg over all
// classes and over one, a leg from the start, a course that runs the leg twice, leg times of 0
// and missing splits left out, a name longer than the event's name length beside its club, the
// loss in per cent of the times in minutes, the fastest row's colour, and a code that is no point.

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
    int position = 1;
    TMinSec acc = 0;
    for (TMinSec leg : legs) {
        acc = AddMinSec(acc, leg);
        if (!StoreSplit(1, run, position++, acc, leg)) qWarning("split not stored");
    }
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
        // Number, time, loss, percent and class are never cut short in the machine's font.
        const QFontMetrics metrics(window.StringGrid1->font());
        for (int row = 0; row < window.StringGrid1->rowCount(); ++row) {
            for (int col = 0; col < 5; ++col) {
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
};

QTEST_MAIN(TestAnalLegs)
#include "tst_anallegs.moc"
