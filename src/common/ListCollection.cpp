/*
 * Orders points by ascending X or Y; key 1.0 against item 1.0005 gives 0.
 */
#include "common/ListCollection.h"

int TBodSortCollection::Compare(const TBod &key, const TBod &item) const
{
    constexpr double Tolerance = 0.001;
    const double d = SortByX ? item.X - key.X : item.Y - key.Y;
    if (d > Tolerance) return -1;
    if (d < -Tolerance) return 1;
    return 0;
}
