/*
 * Turns a variant number into concrete orders by reading it as a mixed-radix number whose lowest
 * digit belongs to the first master point or section. For loops a digit has counts[m]! values and
 * picks a permutation through LoopOrderRank and NthPermutation; for branches it picks one entry of
 * a section's sorted, thinned list of arrangements. BranchOrderList finds or builds those lists in
 * a cache shared by counting and choosing, which only saves work. Sort order, thinning and digit
 * order decide what a stored variant number means, so changing one of them gives existing teams
 * other courses.
 */
#include "data/VariantNumbering.h"

#include <QtCore/QtNumeric>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr qint64 Saturated = std::numeric_limits<qint64>::max();

// Counts are products of factors >= 1. Saturating keeps every digit of a 32-bit variant number
// exact: once a radix exceeds any variant number, the digits above it are all 1.
qint64 mulSat(qint64 a, qint64 b)
{
    qint64 r = 0;
    return qMulOverflow(a, b, &r) ? Saturated : r;
}

// Gives 1 for n of 1 or less; 20! is the last factorial that fits 64 bits, so a larger n gives
// Saturated.
qint64 factorialSat(qint32 n)
{
    qint64 f = 1;
    for (qint32 i = 2; i <= n && f != Saturated; ++i)
        f = mulSat(f, i);
    return f;
}

// Banker's rounding, as the thinning thresholds have always been rounded.
qint64 roundHalfEven(double x)
{
    const double lower = std::floor(x);
    const double diff = x - lower;
    qint64 r = qint64(lower);
    if (diff > 0.5 || (diff == 0.5 && (r % 2) != 0)) ++r;
    return r;
}

// One order list with the branch row it was built from; the row is the key and is compared over
// entries 1..count.
struct OrderCacheSlot
{
    int count = 0; // 0: empty
    TSectionRow branches {};
    std::vector<TSectionRow> orders;
};

std::array<OrderCacheSlot, BranchOrderCacheSlots + 1> &orderCache()
{
    static std::array<OrderCacheSlot, BranchOrderCacheSlots + 1> cache;
    return cache;
}

// Distinct arrangements of entries 1..c in ascending order, thinned. Branch numbers are single
// digits, so comparing the numbers orders the arrangements as their digit texts would be.
std::vector<TSectionRow> buildOrders(const TSectionRow &list, int c)
{
    TSectionRow arrangement {};
    std::copy(list.begin() + 1, list.begin() + 1 + c, arrangement.begin() + 1);
    const auto first = arrangement.begin() + 1;
    const auto last = first + c;
    std::sort(first, last);

    // The number of distinct arrangements is c! divided by the factorial of each run of equal
    // branches: 1 1 2 gives 3!/2! = 3. With c at most 10 it never exceeds 10!, which fits 32 bits.
    qint64 distinct = factorialSat(c);
    for (auto run = first; run != last;) {
        const auto runEnd = std::find_if(run, last, [&](qint16 x) { return x != *run; });
        distinct /= factorialSat(qint32(runEnd - run));
        run = runEnd;
    }

    const QList<qint32> keep = keptOrderPositions(qint32(distinct));
    std::vector<TSectionRow> orders;
    orders.reserve(size_t(keep.size()));
    qint32 position = 0;
    for (qint32 wanted : keep) {
        // Starting from the sorted row, next_permutation visits the distinct arrangements in
        // ascending order, so the number of steps equals the position in the full list.
        for (; position < wanted; ++position)
            std::next_permutation(first, last);
        orders.push_back(arrangement);
    }
    return orders;
}

bool sameBranches(const TSectionRow &a, const TSectionRow &b, int c)
{
    return std::equal(a.begin() + 1, a.begin() + 1 + c, b.begin() + 1);
}

int nonZeroEntries(const TSectionRow &row, int L)
{
    return int(
        std::count_if(row.begin() + 1, row.begin() + 1 + L, [](qint16 x) { return x != 0; }));
}

} // namespace

void NthPermutation(int n, qint32 k, TPermutationList &list)
{
    list.fill(0);
    if (n < 1 || n > MaxPermutationSize || k > factorialSat(n)) return;
    // Each block of (n - p)! permutations shares the number at position p. For n = 3 and k = 3,
    // rest 2 picks index 1, the number 2; then 1 and 3 follow, giving 2 1 3.
    qint64 rest = std::max<qint32>(k, 1) - 1;
    std::vector<qint32> unused;
    for (qint32 x = 1; x <= n; ++x)
        unused.push_back(x);
    for (int p = 1; p <= n; ++p) {
        const qint64 block = factorialSat(n - p);
        const auto index = size_t(rest / block);
        rest %= block;
        list[size_t(p)] = unused[index];
        unused.erase(unused.begin() + qsizetype(index));
    }
}

qint64 CountLoopVariants(const TLoopCounts &counts)
{
    qint64 product = 1;
    for (int m = 1; m <= MaxLoopMasterPoints; ++m)
        product = mulSat(product, factorialSat(counts[size_t(m)]));
    return product;
}

qint32 LoopOrderRank(const TLoopCounts &counts, int m, qint32 v)
{
    if (m < 1 || m > MaxLoopMasterPoints) return 1;
    // With 2 and 3 loops, variant 8 gives 7 % 2 + 1 = rank 2 at point 1 and 7 % 12 / 2 + 1 = rank
    // 4 at point 2.
    qint64 below = 1;
    for (int i = 1; i < m; ++i)
        below = mulSat(below, factorialSat(counts[size_t(i)]));
    const qint64 upTo = mulSat(below, factorialSat(counts[size_t(m)]));
    return qint32((qint64(v) - 1) % upTo / below + 1);
}

QList<qint32> keptOrderPositions(qint32 count)
{
    QList<qint32> kept;
    if (count <= 0) return kept;
    kept.append(0);
    // The thinning deletes entries of the sorted list at a moving position k; only the entries
    // before k and those from k onwards when it stops survive, so indices suffice.
    const double step = double(count) / MaxBranchOrders;
    double threshold = step;
    qint32 deleted = 0;
    qint32 k = 1;
    // 120 arrangements give a step of 5: positions 0, 6, 12 and so on up to 114 stay, then the
    // deleting stops at 96 and the tail 116 to 119 stays, 24 in all. Up to 24 entries skip the
    // loop and are all kept.
    while (count - deleted > k && count - deleted > MaxBranchOrders) {
        if (deleted < roundHalfEven(threshold)) {
            ++deleted;
        } else {
            threshold += step;
            kept.append(k + deleted);
            ++k;
        }
    }
    for (qint32 index = k + deleted; index < count; ++index)
        kept.append(index);
    return kept;
}

qint32 BranchOrderList(TSectionRow &list, int c, qint32 o, bool countOnly, int slot)
{
    c = std::clamp(c, 0, MaxSectionLegs);
    auto &cache = orderCache();
    const bool cacheable = slot >= 1 && slot <= BranchOrderCacheSlots;

    const std::vector<TSectionRow> *orders = nullptr;
    std::vector<TSectionRow> uncached;
    if (c > 0) {
        // Every slot is searched, so sections with the same branch row share one list whichever
        // slot holds it.
        for (int i = 1; i <= BranchOrderCacheSlots && !orders; ++i) {
            if (cache[size_t(i)].count == c && sameBranches(cache[size_t(i)].branches, list, c))
                orders = &cache[size_t(i)].orders;
        }
    }
    if (!orders) {
        // The only arrangement of no branches is the empty one: nothing to keep for it.
        std::vector<TSectionRow> built
            = c > 0 ? buildOrders(list, c) : std::vector<TSectionRow>(1, TSectionRow {});
        if (cacheable) {
            OrderCacheSlot &s = cache[size_t(slot)];
            s.count = c;
            s.branches.fill(0);
            std::copy(list.begin() + 1, list.begin() + 1 + c, s.branches.begin() + 1);
            s.orders = std::move(built);
            orders = &s.orders;
        } else {
            uncached = std::move(built);
            orders = &uncached;
        }
    }

    const auto count = qint32(orders->size());
    if (!countOnly && o >= 1 && o <= count) {
        const TSectionRow &chosen = (*orders)[size_t(o - 1)];
        std::copy(chosen.begin() + 1, chosen.begin() + 1 + c, list.begin() + 1);
    }
    return count;
}

qint32 CountBranchOrders(const TSectionRow &list, int c, int slot)
{
    TSectionRow copy = list;
    return BranchOrderList(copy, c, 1, true, slot);
}

qint64 CountBranchVariants(const TSectionTable &table, int S, int L)
{
    S = std::clamp(S, 0, MaxBranchSections);
    L = std::clamp(L, 0, MaxSectionLegs);
    qint64 product = 1;
    for (int s = 1; s <= S; ++s) {
        // The count is used as the range 1..c, so the non-zero branches of a row must lie at its
        // front without gaps.
        const int c = nonZeroEntries(table[size_t(s)], L);
        if (c > 0) {
            const qint32 orders = CountBranchOrders(table[size_t(s)], c, s);
            if (orders > 0) product = mulSat(product, orders);
        }
    }
    return product;
}

void BranchVariantOrder(const TSectionTable &table, int S, int L, qint32 v, TSectionTable &out)
{
    S = std::clamp(S, 0, MaxBranchSections);
    L = std::clamp(L, 0, MaxSectionLegs);
    std::array<int, MaxBranchSections + 1> used {};
    std::array<qint64, MaxBranchSections + 1> radix {};
    radix[0] = 1;
    for (int s = 1; s <= S; ++s) {
        used[size_t(s)] = nonZeroEntries(table[size_t(s)], L);
        const qint32 orders
            = used[size_t(s)] > 0 ? CountBranchOrders(table[size_t(s)], used[size_t(s)], s) : 1;
        // With 2 and 3 orders, variant 4 reads 3 % 2 + 1 = order 2 in section 1 and 3 % 6 / 2 + 1
        // = order 2 in section 2.
        radix[size_t(s)] = mulSat(radix[size_t(s - 1)], orders);
    }
    for (int s = 1; s <= S; ++s) {
        const int c = used[size_t(s)];
        const qint64 o = (qint64(v) - 1) % radix[size_t(s)] / radix[size_t(s - 1)] + 1;
        TSectionRow row = table[size_t(s)];
        // An order outside the list, as a variant below 1 can give, leaves the row as the table
        // holds it.
        BranchOrderList(row, c, qint32(std::clamp<qint64>(o, 0, MaxBranchOrders + 1)), false, s);
        TSectionRow &target = out[size_t(s)];
        std::copy(row.begin() + 1, row.begin() + 1 + c, target.begin() + 1);
        std::fill(target.begin() + 1 + c, target.begin() + 1 + L, 0);
    }
}

void ResetBranchOrderCache()
{
    for (OrderCacheSlot &slot : orderCache())
        slot = OrderCacheSlot();
}
