/*
 * Checks the sorted and the owning behaviour of the list templates with a small counted item, and
 * then the point collection built for sorting by X or Y. The sorted lists take their order from
 * Compare, and Search uses the same order to give either a match or the place for a new item. A
 * global counter of living items shows which of them the list deletes.
 */
#include "common/ListCollection.h"

#include <QtTest/QTest>
#include <memory>
#include <utility>

namespace {

int alive = 0;

struct Item
{
    int value;
    int tag;
    Item(int v, int t = 0) : value(v), tag(t) { ++alive; }
    ~Item() { --alive; }
};

class SortedItems : public TSortedCollection<Item>
{
public:
    // The tag plays no part in the order, so two items of the same value are equal here and can
    // still be told apart.
    int Compare(const Item &key, const Item &item) const override { return key.value - item.value; }
    QList<int> values() const
    {
        QList<int> v;
        // Packs value and tag into one number: value 2 with tag 1 gives 21. Tags must stay below
        // 10.
        for (int i = 0; i < Count(); ++i)
            v.append(At(i)->value * 10 + At(i)->tag);
        return v;
    }
};

} // namespace

class TestListCollection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sortedInsertPutsEqualFirst()
    {
        SortedItems list;
        list.Insert(new Item(3));
        list.Insert(new Item(1));
        list.Insert(new Item(2, 1));
        QCOMPARE(list.values(), QList<int>({10, 21, 30}));
        list.Insert(new Item(2, 2));
        QCOMPARE(list.values(), QList<int>({10, 22, 21, 30}));

        int index = -1;
        QVERIFY(list.Search(Item(2), index));
        QCOMPARE(index, 1);
        QVERIFY(!list.Search(Item(9), index));
        // For a missing key the index is where it would be inserted: 4, the count, for a key above
        // all.
        QCOMPARE(index, 4);
        QVERIFY(!list.Search(Item(0), index));
        QCOMPARE(index, 0);
    }

    // AtDelete takes the item out without destroying it, so the caller then owns it. Of three
    // items the list destroys two at the end of the block, and one is left.
    void listOwnsItems()
    {
        alive = 0;
        Item *kept = nullptr;
        {
            TListCollection<Item> list;
            list.Add(new Item(1));
            list.Add(new Item(2));
            list.Add(new Item(3));
            QCOMPARE(alive, 3);
            kept = list.At(1);
            list.AtDelete(1);
            QCOMPARE(list.Count(), 2);
            QCOMPARE(list.At(1)->value, 3);
        }
        QCOMPARE(alive, 1);
        QCOMPARE(kept->value, 2);
        delete kept;
        QCOMPARE(alive, 0);
    }

    // Points sorted by one coordinate; the other one plays no part, and within 0.001 two points
    // are the same.
    void pointsSortByOneCoordinate_data()
    {
        QTest::addColumn<bool>("byX");
        QTest::newRow("by Y") << false;
        QTest::newRow("by X") << true;
    }
    void pointsSortByOneCoordinate()
    {
        QFETCH(bool, byX);
        const auto point = [byX](double along, double across) {
            return byX ? new TBod(along, across) : new TBod(across, along);
        };
        const auto along = [byX](const TBod *p) { return byX ? p->X : p->Y; };
        TBodSortCollection points(byX);
        for (const auto &[a, b] : {std::pair {5.0, 0.0}, {-2.5, 9.0}, {12.25, -4.0}, {5.0004, 1.0}})
            points.Insert(point(a, b));
        QCOMPARE(points.Count(), 4);
        for (int i = 1; i < points.Count(); ++i)
            QVERIFY(along(points.At(i - 1)) <= along(points.At(i)) + 0.001);
        // The later of two equal points goes first.
        QCOMPARE(along(points.At(1)), 5.0004);

        int index = -1;
        const std::unique_ptr<TBod> near(point(12.2509, 100));
        QVERIFY(points.Search(*near, index));
        QCOMPARE(along(points.At(index)), 12.25);
        const std::unique_ptr<TBod> apart(point(12.2515, 0));
        QVERIFY(!points.Search(*apart, index));
        QCOMPARE(index, 4);
        const std::unique_ptr<TBod> before(point(-2.502, 9));
        QVERIFY(!points.Search(*before, index));
        QCOMPARE(index, 0);
    }
};

QTEST_APPLESS_MAIN(TestListCollection)
#include "tst_listcollection.moc"
