// The print-list entry texts read and written back: every form the print selection makes.
#include "courses/PrintListItem.h"

#include <QtTest/QTest>

// Checks that PrintListItem::Parse and Format are inverses for the entry texts in a table. Each
// row pairs a text with the fields expected from it; the test parses the text, compares the
// fields, then formats the item and expects the same text back. A separate test covers trailing
// spaces, where the text does not come back unchanged.
class TestPrintListItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAndWritesEveryForm_data()
    {
        // Column names and types must match the QFETCH calls in readsAndWritesEveryForm, and each
        // row must stream its values in this order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("relay");
        // team, leg, part, number
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("course") << "A@" << int(PrintListItem::Course) << "A" << false
                                << QList<int> {0, 0, 0, 0};
        // The "&" after "@" sets Relay and stays out of Name.
        QTest::newRow("relay course")
            << "R@&" << int(PrintListItem::Course) << "R" << true << QList<int> {0, 0, 0, 0};
        QTest::newRow("class") << "D21E" << int(PrintListItem::Class) << "D21E" << false
                               << QList<int> {0, 0, 0, 0};
        QTest::newRow("team") << "D21\\3" << int(PrintListItem::Class) << "D21" << false
                              << QList<int> {3, 0, 0, 0};
        QTest::newRow("leg") << "D21\\3\\2" << int(PrintListItem::Class) << "D21" << false
                             << QList<int> {3, 2, 0, 0};
        // In the text H21\/2 the slash marks a part, so 2 lands in Part; without the slash it
        // would be the team.
        QTest::newRow("class part")
            << "H21\\/2" << int(PrintListItem::Class) << "H21" << false << QList<int> {0, 0, 2, 0};
        QTest::newRow("team part") << "D21\\3\\/2" << int(PrintListItem::Class) << "D21" << false
                                   << QList<int> {3, 0, 2, 0};
        // Groups and controls leave Name empty and carry their value in Number, the fourth place.
        QTest::newRow("group") << "Group 2" << int(PrintListItem::Group) << "" << false
                               << QList<int> {0, 0, 0, 2};
        QTest::newRow("control") << "Control 31" << int(PrintListItem::Control) << "" << false
                                 << QList<int> {0, 0, 0, 31};
        QTest::newRow("all controls") << "All-controls" << int(PrintListItem::AllControls) << ""
                                      << false << QList<int> {0, 0, 0, 0};
        QTest::newRow("classes for copy") << "Optim-Classes" << int(PrintListItem::OptimClasses)
                                          << "" << false << QList<int> {0, 0, 0, 0};
    }
    void readsAndWritesEveryForm()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, relay);
        QFETCH(QList<int>, numbers);
        const PrintListItem item = PrintListItem::Parse(text);
        QCOMPARE(int(item.Kind), kind);
        QCOMPARE(item.Name, name);
        QCOMPARE(item.Relay, relay);
        // Comparing all four also proves that numbers absent from the text are 0.
        QCOMPARE(QList<int>({item.Team, item.Leg, item.Part, item.Number}), numbers);
        QCOMPARE(item.Format(), text);
    }

    // Names keep no trailing spaces in the entries.
    void namesLoseTrailingSpaces()
    {
        PrintListItem item;
        item.Kind = PrintListItem::Course;
        // Set directly, bypassing Parse, so Format itself has to drop the spaces.
        item.Name = QStringLiteral("LONG   ");
        QCOMPARE(item.Format(), QStringLiteral("LONG@"));
        QCOMPARE(PrintListItem::Parse(QStringLiteral("H21  \\2")).Name, QStringLiteral("H21"));
    }
};

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestPrintListItem)
#include "tst_printlistitem.moc"
