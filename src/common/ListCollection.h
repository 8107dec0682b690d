#pragma once
// Lists that own their items: destroying the list destroys every item still in it.
// TSortedCollection keeps its items in the order of Compare and finds a place by a linear
// walk; the sorted lists of the program are short.

#include <QtCore/QtGlobal>
#include <vector>

template<class T> class TListCollection
{
public:
    TListCollection() = default;
    TListCollection(const TListCollection &) = delete;
    TListCollection &operator=(const TListCollection &) = delete;
    virtual ~TListCollection() { FreeAll(); }

    int Count() const { return int(items.size()); }
    T *At(int index) const { return items.at(size_t(index)); }
    void Add(T *item) { items.push_back(item); }
    void InsertAt(int index, T *item) { items.insert(items.begin() + index, item); }
    // Removes the item without destroying it: the caller takes it over.
    void AtDelete(int index) { items.erase(items.begin() + index); }
    // Removes and destroys the item.
    void AtFree(int index)
    {
        T *item = At(index);
        AtDelete(index);
        delete item;
    }
    void FreeAll()
    {
        while (!items.empty())
            AtFree(0);
    }

protected:
    std::vector<T *> items;
};

template<class T> class TSortedCollection : public TListCollection<T>
{
public:
    // Negative when `key` sorts before `item`, 0 when equal, positive after.
    virtual int Compare(const T &key, const T &item) const = 0;

    bool Search(const T &key, int &index) const
    {
        for (index = 0; index < this->Count(); ++index) {
            const int c = Compare(key, *this->At(index));
            if (c <= 0) return c == 0;
        }
        return false;
    }
    // A new item goes before the items that compare equal to it.
    void Insert(T *item)
    {
        int index = 0;
        Search(*item, index);
        this->InsertAt(index, item);
    }
};

struct TBod
{
    double X = 0;
    double Y = 0;
    TBod() = default;
    TBod(double x, double y) : X(x), Y(y) { }
};

// Points kept in order of one coordinate, Y unless SortByX; points closer than 0.001 on it
// compare equal, so Search finds a point within that distance.
class TBodSortCollection : public TSortedCollection<TBod>
{
public:
    explicit TBodSortCollection(bool sortByX = false) : SortByX(sortByX) { }
    int Compare(const TBod &key, const TBod &item) const override;

    bool SortByX;
};
