#include "common/ListCollection.h"

#include <QtTest/QTest>

namespace {

int alive = 0;

struct Item {
    int value;
    int tag;
    Item(int v, int t = 0) : value(v), tag(t) { ++alive; }
    ~Item() { --alive; }
};

class SortedItems : public TSortedCollection<Item>
{
public:
    int Compare(const Item &key, const Item &item) const override { return key.value - item.value; }
    QList<int> values() const
    {
        QList<int> v;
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
        QCOMPARE(index, 4);
        QVERIFY(!list.Search(Item(0), index));
        QCOMPARE(index, 0);
    }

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
};

QTEST_APPLESS_MAIN(TestListCollection)
#include "tst_listcollection.moc"
