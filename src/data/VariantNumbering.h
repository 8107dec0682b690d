#pragma once
// Numbering of the variants of forked and looped courses.
//
// A team's variant number is stored in the event and turned, every time its course is built,
// into the order of the loops at each loop master point and the branch each leg runs in each
// branch section. The mapping must stay the same forever, so everything here is plain integer
// arithmetic whose results never depend on what the order-list cache happens to hold.
//
// Arrays keep the 1-based numbering of the course model: index 0 of every list and row is unused.
// Variant counts are returned in 64 bits; a count above MaxVariantCount cannot be stored in a
// 32-bit variant number and the course must be refused by the caller.

#include <QtCore/QList>
#include <QtCore/QtGlobal>
#include <array>

constexpr int MaxPermutationSize = 10; // positions of a permutation list, loops of a master point
constexpr int MaxLoopMasterPoints = 4;
constexpr int MaxSectionLegs = 10; // entries of a section row
constexpr int MaxBranchSections = 71; // rows 1..71 of a section table
constexpr int BranchOrderCacheSlots = 35;
constexpr int MaxBranchOrders = 24; // a section's order list is thinned to this length
constexpr qint64 MaxVariantCount = 2147483647;

using TPermutationList = std::array<qint32, MaxPermutationSize + 1>; // positions 1..10
using TLoopCounts = std::array<qint32, MaxLoopMasterPoints + 1>; // master points 1..4
using TSectionRow = std::array<qint16, MaxSectionLegs + 1>; // legs 1..10
using TSectionTable = std::array<TSectionRow, MaxBranchSections + 1>; // sections 1..71

// Whether a count from CountLoopVariants or CountBranchVariants fits a stored variant number.
inline bool VariantCountFits(qint64 count)
{
    return count <= MaxVariantCount;
}

// The k-th permutation of 1..n in lexicographic order into positions 1..n, the rest 0.
// k <= 1 gives the first permutation; k > n! and n outside 1..10 leave every position 0.
void NthPermutation(int n, qint32 k, TPermutationList &list);

// Product of counts[m]! over the four master points (a count of 0 or less counts 1);
// saturates at the largest qint64 when the true product does not fit.
qint64 CountLoopVariants(const TLoopCounts &counts);

// Rank (1 .. counts[m]!) of the loop order of master point m for variant v; master point 1 is
// the lowest digit. A master point outside 1..4 gives 1.
qint32 LoopOrderRank(const TLoopCounts &counts, int m, qint32 v);

// Number of branch orders of entries 1..c of list (the sorted distinct arrangements, thinned to
// 24). Unless countOnly, entries 1..c are replaced by the o-th order; an o outside
// 1..count leaves the list as it is. slot (1..35) is where a newly built order list is kept.
qint32 BranchOrderList(TSectionRow &list, int c, qint32 o, bool countOnly, int slot);
qint32 CountBranchOrders(const TSectionRow &list, int c, int slot);

// Product over sections 1..S of their number of branch orders (1 when none has a branch list);
// saturates at the largest qint64 when the true product does not fit.
qint64 CountBranchVariants(const TSectionTable &table, int S, int L);

// Fills rows 1..S, entries 1..L of out with the branch each leg runs in each section for
// variant v (1 .. CountBranchVariants); section 1 is the lowest digit. Other rows and entries
// of out are left as they were.
void BranchVariantOrder(const TSectionTable &table, int S, int L, qint32 v, TSectionTable &out);

// Positions (from 0) of the sorted distinct arrangements that a list of count entries keeps.
QList<qint32> keptOrderPositions(qint32 count);

// Empties the order-list cache, as at program start.
void ResetBranchOrderCache();
