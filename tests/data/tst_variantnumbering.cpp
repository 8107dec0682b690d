/*
 * Checks how a variant number is turned into concrete orders, for the loops at master points and
 * for the branches of relay legs. The helpers translate between readable lists or digit texts and
 * the one-based rows of the numbering functions. Expected orders come from std::next_permutation
 * or from cases worked by hand, not from the code under test. Variant and order numbers start at
 * 1; less 1, the variant is divided point by point or section by section, the remainder choosing
 * the order there and the quotient going on to the next.
 */
#include "data/VariantNumbering.h"

#include <QtTest/QTest>
#include <algorithm>
#include <set>

namespace {

// Entry j of the list lands at index j + 1. Index 0 and the tail stay zero through the value
// initialization, which lets whole rows be compared with QCOMPARE.
TSectionRow makeRow(const QList<int> &entries)
{
    TSectionRow row {};
    for (int j = 0; j < entries.size(); ++j)
        row[size_t(j + 1)] = qint16(entries[j]);
    return row;
}

QList<int> entries(const TSectionRow &row, int from, int to)
{
    QList<int> list;
    for (int j = from; j <= to; ++j)
        list.append(row[size_t(j)]);
    return list;
}

// Takes all MaxPermutationSize places and not just the first n, so a stale value behind the
// permutation fails the comparison as well.
QList<int> positions(const TPermutationList &list)
{
    QList<int> result;
    for (int p = 1; p <= MaxPermutationSize; ++p)
        result.append(list[size_t(p)]);
    return result;
}

QList<int> permutation(int n, qint32 k)
{
    TPermutationList list;
    list.fill(7); // whatever stood in the list before must not survive
    NthPermutation(n, k, list);
    return positions(list);
}

QList<int> padded(QList<int> values)
{
    while (values.size() < MaxPermutationSize)
        values.append(0);
    return values;
}

// All orders of a branch list, in order number order, as digit texts.
QStringList allOrders(const TSectionRow &list, int c, int slot)
{
    QStringList texts;
    const qint32 count = CountBranchOrders(list, c, slot);
    for (qint32 o = 1; o <= count; ++o) {
        // BranchOrderList writes the order into the row it is given, so each order number starts
        // from a fresh copy of the list.
        TSectionRow row = list;
        BranchOrderList(row, c, o, false, slot);
        QString text;
        for (int j = 1; j <= c; ++j)
            text += QString::number(row[size_t(j)]);
        texts.append(text);
    }
    return texts;
}

// The sorted distinct arrangements of the digits, as an independent reference.
QStringList sortedArrangements(QString digits)
{
    // next_permutation runs up to the last sorted arrangement, so an unsorted start would miss the
    // earlier ones. Equal digits are not told apart: 112 gives 112, 121 and 211, not six texts.
    std::sort(digits.begin(), digits.end());
    QStringList texts;
    do
        texts.append(digits);
    while (std::next_permutation(digits.begin(), digits.end()));
    return texts;
}

TSectionRow rowOfDigits(const QString &digits)
{
    TSectionRow row {};
    for (int j = 0; j < digits.size(); ++j)
        row[size_t(j + 1)] = qint16(digits[j].digitValue());
    return row;
}

// What the course model does with a loop variant: reduce it, then order each master point.
QList<QList<int>> loopOrders(const TLoopCounts &counts, qint32 variant)
{
    const qint64 total = CountLoopVariants(counts);
    // Counting from zero before the remainder keeps the last variant: with 12 orders, 12 stays 12
    // and 13 becomes 1. The total can exceed the qint32 range, hence the 64-bit remainder.
    const auto v = qint32((qint64(variant) - 1) % total + 1);
    QList<QList<int>> orders;
    for (int m = 1; m <= MaxLoopMasterPoints; ++m) {
        TPermutationList list;
        NthPermutation(counts[size_t(m)], LoopOrderRank(counts, m, v), list);
        // A negative count is raised to 0 because mid() with a negative length would return the
        // whole list.
        orders.append(positions(list).mid(0, std::max(counts[size_t(m)], 0)));
    }
    return orders;
}

} // namespace

class TestVariantNumbering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so no result depends on lists
    // cached by an earlier one.
    void init() { ResetBranchOrderCache(); }

    void nthPermutation_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<qint32>("k");
        QTest::addColumn<QList<int>>("expected");
        // The orders of three are 123, 132, 213, 231, 312 and 321, so number 4 is 231. Numbers
        // below 1 count as 1, while numbers above n! give an all-zero list.
        QTest::newRow("3,4") << 3 << 4 << padded({2, 3, 1});
        QTest::newRow("3,6 last") << 3 << 6 << padded({3, 2, 1});
        QTest::newRow("3,7 beyond n!") << 3 << 7 << padded({});
        QTest::newRow("1,1") << 1 << 1 << padded({1});
        QTest::newRow("k 0 gives first") << 3 << 0 << padded({1, 2, 3});
        QTest::newRow("k negative gives first") << 3 << -5 << padded({1, 2, 3});
        QTest::newRow("n 0") << 0 << 1 << padded({});
        QTest::newRow("n negative") << -2 << 1 << padded({});
        QTest::newRow("10, last") << 10 << 3628800 << QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
        QTest::newRow("10, second") << 10 << 2 << QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 10, 9});
        QTest::newRow("10 beyond n!") << 10 << 3628801 << padded({});
        QTest::newRow("n above 10 has no room") << 11 << 1 << padded({});
    }
    void nthPermutation()
    {
        QFETCH(int, n);
        QFETCH(qint32, k);
        QFETCH(QList<int>, expected);
        QCOMPARE(permutation(n, k), expected);
    }

    void nthPermutationFollowsLexicographicOrder()
    {
        for (int n = 1; n <= 7; ++n) {
            QList<int> values;
            for (int x = 1; x <= n; ++x)
                values.append(x);
            // k ends at n!, so the check after the inner loop asks for the first number beyond the
            // last permutation.
            qint32 k = 0;
            do {
                ++k;
                QCOMPARE(permutation(n, k), padded(values));
            } while (std::next_permutation(values.begin(), values.end()));
            QCOMPARE(permutation(n, k + 1), padded({}));
        }
    }

    void loopOrderExample()
    {
        // Two loops at master point 1 and three at point 2 give 2! x 3! = 12 variants. Variant 8
        // is 7 from zero: 7 % 2 = 1 gives rank 2, then 7 / 2 = 3 gives rank 4, which is 2, 3, 1.
        const TLoopCounts counts {0, 2, 3, 0, 0};
        QCOMPARE(CountLoopVariants(counts), qint64(12));
        QCOMPARE(LoopOrderRank(counts, 1, 8), 2);
        QCOMPARE(LoopOrderRank(counts, 2, 8), 4);
        QCOMPARE(loopOrders(counts, 8), QList<QList<int>>({{2, 1}, {2, 3, 1}, {}, {}}));
    }

    void loopVariantsRepeatAfterAllOrders()
    {
        const TLoopCounts counts {0, 2, 3, 0, 0};
        std::set<QList<QList<int>>> seen;
        for (qint32 v = 1; v <= 12; ++v)
            seen.insert(loopOrders(counts, v));
        QCOMPARE(seen.size(), size_t(12));
        QCOMPARE(loopOrders(counts, 13), loopOrders(counts, 1));
        QCOMPARE(loopOrders(counts, 20), loopOrders(counts, 8));
    }

    void loopRankWithoutChoiceIsOne()
    {
        // Counts of 1, 0 and below each add a factor of 1, so there is one variant and rank 1 for
        // whatever number is asked.
        const TLoopCounts counts {0, 1, 0, 1, -3};
        QCOMPARE(CountLoopVariants(counts), qint64(1));
        for (qint32 v : {1, 2, 7, 1000, 2147483647})
            for (int m = 1; m <= MaxLoopMasterPoints; ++m)
                QCOMPARE(LoopOrderRank(counts, m, v), 1);
    }

    void loopVariantCount_data()
    {
        QTest::addColumn<TLoopCounts>("counts");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("fits");
        QTest::newRow("10 loops") << TLoopCounts {0, 10, 0, 0, 0} << qint64(3628800) << true;
        // A variant number has to fit in qint32, whose maximum 2147483647 lies between 12! and
        // 13!.
        QTest::newRow("12! fits") << TLoopCounts {0, 0, 12, 0, 0} << qint64(479001600) << true;
        QTest::newRow("13! does not")
            << TLoopCounts {0, 0, 0, 13, 0} << qint64(6227020800) << false;
        // 10! x 10! still fits in 64 bits, but a third such factor would not. Four tens must
        // therefore stop at the qint64 maximum instead of wrapping round to a meaningless number.
        QTest::newRow("two tens") << TLoopCounts {0, 10, 10, 0, 0} << qint64(13168189440000)
                                  << false;
        QTest::newRow("four tens saturate")
            << TLoopCounts {0, 10, 10, 10, 10} << std::numeric_limits<qint64>::max() << false;
    }
    void loopVariantCount()
    {
        QFETCH(TLoopCounts, counts);
        QFETCH(qint64, expected);
        QFETCH(bool, fits);
        QCOMPARE(CountLoopVariants(counts), expected);
        QCOMPARE(VariantCountFits(CountLoopVariants(counts)), fits);
    }

    void loopRankStaysExactBeyond32Bits()
    {
        const TLoopCounts counts {0, 10, 10, 10, 10};
        // 3628801 less 1 is exactly 10!, so point 1 is back at remainder 0 and rank 1, and the
        // quotient 1 moves point 2 to rank 2.
        QCOMPARE(LoopOrderRank(counts, 1, 3628801), 1);
        QCOMPARE(LoopOrderRank(counts, 2, 3628801), 2);
        // 2147483646 = 591 * 10! + 2862846
        QCOMPARE(LoopOrderRank(counts, 1, 2147483647), 2862847);
        QCOMPARE(LoopOrderRank(counts, 2, 2147483647), 592);
        QCOMPARE(LoopOrderRank(counts, 3, 2147483647), 1);
        QCOMPARE(LoopOrderRank(counts, 4, 2147483647), 1);
    }

    void branchOrders_data()
    {
        QTest::addColumn<QString>("branches");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("three branches")
            << "123" << QStringList({"123", "132", "213", "231", "312", "321"});
        QTest::newRow("repeated branch") << "112" << QStringList({"112", "121", "211"});
        QTest::newRow("one branch for all legs") << "111" << QStringList({"111"});
        QTest::newRow("single leg") << "2" << QStringList({"2"});
        // Orders are numbered in sorted order however the list is stored. These 24 orders are
        // exactly as many as MaxBranchOrders allows.
        QTest::newRow("four branches, not thinned") << "4213" << sortedArrangements("1234");
    }
    void branchOrders()
    {
        QFETCH(QString, branches);
        QFETCH(QStringList, expected);
        QCOMPARE(allOrders(rowOfDigits(branches), int(branches.size()), 1), expected);
    }

    void noBranchesGiveOneEmptyOrder()
    {
        // An empty list counts as one order and not as zero, which would turn a product over the
        // sections into zero.
        TSectionRow row = makeRow({3, 1});
        QCOMPARE(BranchOrderList(row, 0, 1, false, 1), 1);
        QCOMPARE(row, makeRow({3, 1}));
    }

    void thinningPositions_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<QList<qint32>>("kept");
        QList<qint32> upTo24;
        for (qint32 i = 0; i < 24; ++i)
            upTo24.append(i);
        QTest::newRow("24") << 24 << upTo24;
        QTest::newRow("1") << 1 << QList<qint32>({0});
        // From 25 orders on the lists are thinned: each one from here keeps 24 positions and
        // starts with 0. With 25 orders only position 1 drops out.
        QList<qint32> of25({0});
        for (qint32 i = 2; i <= 24; ++i)
            of25.append(i);
        QTest::newRow("25") << 25 << of25;
        QList<qint32> of30({0, 2, 4, 7, 9, 11});
        for (qint32 i = 12; i <= 29; ++i)
            of30.append(i);
        QTest::newRow("30") << 30 << of30;
        QTest::newRow("60") << 60
                            << QList<qint32>({0, 3, 7, 11, 14, 17, 21, 25, 28, 31, 35, 39, 42, 45,
                                   49, 51, 52, 53, 54, 55, 56, 57, 58, 59});
        QList<qint32> of120;
        for (qint32 i = 0; i <= 114; i += 6)
            of120.append(i);
        of120 << 116 << 117 << 118 << 119;
        QTest::newRow("120") << 120 << of120;
        QList<qint32> of720;
        // The 24 positions lie 31 apart and end at 23 x 31 = 713, so 714 to 719 are not kept.
        for (qint32 i = 0; i <= 713; i += 31)
            of720.append(i);
        QTest::newRow("720") << 720 << of720;
        // Seven legs on three branches 3+3+1. The threshold is summed in double precision, as
        // the stored variant numbers always were: 9 x 140/24 lands just above 52.5 and 15 x
        // 140/24 just below 87.5, so these two round away from the exact even neighbour.
        QTest::newRow("140") << 140
                             << QList<qint32>({0, 7, 14, 21, 27, 34, 41, 48, 55, 62, 68, 75, 82, 89,
                                    96, 102, 109, 116, 123, 130, 136, 137, 138, 139});
    }
    void thinningPositions()
    {
        QFETCH(qint32, count);
        QFETCH(QList<qint32>, kept);
        QCOMPARE(keptOrderPositions(count), kept);
    }

    void thinnedListsKeepThoseArrangements_data()
    {
        QTest::addColumn<QString>("branches");
        QTest::addColumn<int>("distinct");
        // The count is the factorial of the legs divided by the factorial of each repeat: 321111
        // gives 6! / 4! = 30, 1112223 gives 7! / (3! x 3!) = 140, and the ten legs give 10! / 2^5
        // = 113400.
        QTest::newRow("30") << "321111" << 30;
        QTest::newRow("60") << "11234" << 60;
        QTest::newRow("120, five branches") << "54321" << 120;
        QTest::newRow("140") << "1112223" << 140;
        QTest::newRow("720") << "162534" << 720;
        QTest::newRow("ten legs on five branches") << "5544332211" << 113400;
    }
    void thinnedListsKeepThoseArrangements()
    {
        QFETCH(QString, branches);
        QFETCH(int, distinct);
        const QStringList all = sortedArrangements(branches);
        QCOMPARE(all.size(), distinct);
        QStringList expected;
        for (qint32 position : keptOrderPositions(distinct))
            expected.append(all[position]);
        QCOMPARE(expected.size(), MaxBranchOrders);
        QCOMPARE(allOrders(rowOfDigits(branches), int(branches.size()), 3), expected);
    }

    void orderNumberOutsideListLeavesBranches()
    {
        // Three branches have six orders, so 7 is the first number past the end. The count is
        // still returned while the row stays as it was.
        for (qint32 o : {0, -1, 7}) {
            TSectionRow row = makeRow({1, 2, 3});
            QCOMPARE(BranchOrderList(row, 3, o, false, 1), 6);
            QCOMPARE(row, makeRow({1, 2, 3}));
        }
    }

    void relayExample()
    {
        TSectionTable table {};
        table[1] = makeRow({1, 2, 3});
        table[2] = makeRow({1, 2, 1});
        // Row 1 has 6 orders and row 2, with branch 1 twice, has 3. Variant 8 is 7 from zero: 7 %
        // 6 = 1 picks order 2 of row 1, 132, and 7 / 6 = 1 picks order 2 of row 2, 121.
        QCOMPARE(CountBranchVariants(table, 2, 3), qint64(18));

        TSectionTable out {};
        BranchVariantOrder(table, 2, 3, 8, out);
        QCOMPARE(entries(out[1], 1, 3), QList<int>({1, 3, 2}));
        QCOMPARE(entries(out[2], 1, 3), QList<int>({1, 2, 1}));

        std::set<QList<int>> seen;
        for (qint32 v = 1; v <= 18; ++v) {
            BranchVariantOrder(table, 2, 3, v, out);
            seen.insert(entries(out[1], 1, 3) + entries(out[2], 1, 3));
        }
        QCOMPARE(seen.size(), size_t(18));
        QCOMPARE(table[1], makeRow({1, 2, 3}));
    }

    void courseWithoutBranchSections()
    {
        TSectionTable table {};
        QCOMPARE(CountBranchVariants(table, 0, 3), qint64(1));
        QCOMPARE(CountBranchVariants(table, 4, 3), qint64(1));

        TSectionTable out {};
        // The nines show which cells are written: with length 3, entries 1 to 3 become 0 and entry
        // 4 keeps its 9.
        for (auto &row : out)
            row.fill(9);
        BranchVariantOrder(table, 4, 3, 1, out);
        QCOMPARE(entries(out[4], 1, 4), QList<int>({0, 0, 0, 9}));
    }

    void outputBeyondBranchesAndSections()
    {
        TSectionTable table {};
        table[1] = makeRow({2, 1});
        table[2] = makeRow({1, 1, 1, 1});
        table[3] = makeRow({3, 3});
        TSectionTable out {};
        for (auto &row : out)
            row.fill(9);
        // Variant 2 picks 2, 1 in section 1; section 2 has a single order. Behind the branches,
        // entries up to length 4 are cleared, while entry 0, entries past 4 and rows 0 and 3 keep
        // their nines.
        BranchVariantOrder(table, 2, 4, 2, out);
        QCOMPARE(entries(out[1], 0, 10), QList<int>({9, 2, 1, 0, 0, 9, 9, 9, 9, 9, 9}));
        QCOMPARE(entries(out[2], 1, 5), QList<int>({1, 1, 1, 1, 9}));
        QCOMPARE(entries(out[3], 1, 10), QList<int>(10, 9));
        QCOMPARE(entries(out[0], 1, 10), QList<int>(10, 9));
    }

    void cacheNeverChangesTheNumbering()
    {
        TSectionTable table {};
        table[1] = makeRow({1, 2, 3});
        table[2] = makeRow({1, 2, 1});
        TSectionTable first {};
        BranchVariantOrder(table, 2, 3, 8, first);

        // Other courses number other lists into the same slots in between.
        TSectionRow other = makeRow({2, 1, 3});
        BranchOrderList(other, 3, 5, false, 1);
        other = makeRow({1, 2, 2, 1});
        BranchOrderList(other, 4, 2, false, 2);
        other = makeRow({1, 2});
        CountBranchOrders(other, 2, 1);

        // The same variant is asked for again after other lists went through the slots, and once
        // more after a reset; both answers must equal the first.
        TSectionTable again {};
        BranchVariantOrder(table, 2, 3, 8, again);
        QCOMPARE(again, first);
        ResetBranchOrderCache();
        BranchVariantOrder(table, 2, 3, 8, again);
        QCOMPARE(again, first);
    }

    void sectionsBeyondTheCache()
    {
        TSectionTable table {};
        // These 35 sections have one order each and add nothing, so the last five alone give 2^5 =
        // 32 variants.
        for (int s = 1; s <= 35; ++s)
            table[size_t(s)] = makeRow({2, 2});
        for (int s = 36; s <= 40; ++s)
            table[size_t(s)] = makeRow({2, 1});
        QCOMPARE(CountBranchVariants(table, 40, 2), qint64(32));

        for (qint32 v = 1; v <= 32; ++v) {
            TSectionTable out {};
            BranchVariantOrder(table, 40, 2, v, out);
            QCOMPARE(entries(out[35], 1, 2), QList<int>({2, 2}));
            for (int i = 0; i < 5; ++i) {
                // With two orders per section, the variant less 1 is read in binary. Variant 6 is
                // 101, so sections 36 and 38 run 2, 1 and the other three 1, 2.
                const bool swapped = (((v - 1) >> i) & 1) != 0;
                QCOMPARE(entries(out[size_t(36 + i)], 1, 2),
                    swapped ? QList<int>({2, 1}) : QList<int>({1, 2}));
            }
        }
    }

    void variantCountBeyond32Bits_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("fits");
        // 24^6 is within the qint32 range and 24^7 is not; 24^14 exceeds even qint64, so the count
        // has to stay at the maximum.
        QTest::newRow("6 x 24 orders") << 6 << qint64(191102976) << true;
        QTest::newRow("7 x 24 orders") << 7 << qint64(4586471424) << false;
        QTest::newRow("14 x 24 orders saturate")
            << 14 << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("71 x 24 orders saturate")
            << 71 << std::numeric_limits<qint64>::max() << false;
    }
    void variantCountBeyond32Bits()
    {
        QFETCH(int, sections);
        QFETCH(qint64, expected);
        QFETCH(bool, fits);
        TSectionTable table {};
        for (int s = 1; s <= sections; ++s)
            table[size_t(s)] = makeRow({4, 3, 2, 1});
        QCOMPARE(CountBranchVariants(table, sections, 4), expected);
        QCOMPARE(VariantCountFits(CountBranchVariants(table, sections, 4)), fits);
    }

    void largestVariantOfAnOverlongCourse()
    {
        // Four distinct branches give the 24 permutations in order, so each section's digit of
        // the variant number in base 24 picks the permutation of that rank.
        TSectionTable table {};
        for (int s = 1; s <= 14; ++s)
            table[size_t(s)] = makeRow({1, 2, 3, 4});
        TSectionTable out {};
        BranchVariantOrder(table, 14, 4, 2147483647, out);
        // Starts from the variant less 1. It is smaller than 24^7, so the digits of sections 8 to
        // 14 are zero and they get rank 1.
        qint64 rest = 2147483646;
        for (int s = 1; s <= 14; ++s) {
            TPermutationList expected;
            NthPermutation(4, qint32(rest % 24 + 1), expected);
            rest /= 24;
            QCOMPARE(entries(out[size_t(s)], 1, 4), positions(expected).mid(0, 4));
        }
    }
};

QTEST_APPLESS_MAIN(TestVariantNumbering)
#include "tst_variantnumbering.moc"
