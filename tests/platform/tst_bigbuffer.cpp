#include "platform/BigBuffer.h"

#include <QtTest/QTest>

#include <algorithm>
#include <cstdint>
#include <numeric>

// The arrays of a big event live in blocks straight from the system; they must behave as any
// vector's memory does while they grow, shrink and go.
class TestBigBuffer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bigBlocksHoldWhatIsWrittenThroughGrowth()
    {
        BigVector<int64_t> values;
        values.reserve(1000);
        for (int64_t v = 0; v < 1000; ++v)
            values.push_back(v * 7);
        // From the heap to a large block, then to a larger one: each move keeps every value.
        for (const size_t size : {size_t(3) << 20, size_t(5) << 20}) {
            const size_t before = values.size();
            values.resize(size);
            std::iota(values.begin() + qsizetype(before), values.end(), int64_t(before));
            QVERIFY(values.capacity() * sizeof(int64_t) >= BigBlockBytes);
        }
        QCOMPARE(values[999], int64_t(999 * 7));
        QCOMPARE(values[1000], int64_t(1000));
        QCOMPARE(values[(3 << 20) - 1], int64_t((3 << 20) - 1));
        QCOMPARE(values[3 << 20], int64_t(3 << 20));
        QCOMPARE(values.back(), int64_t((5 << 20) - 1));
        values.clear();
        values.shrink_to_fit();
        QCOMPARE(values.capacity(), size_t(0));
    }

    void blocksOfEverySizeAreUsable()
    {
        for (const size_t bytes : {size_t(0), size_t(1), BigBlockBytes - 1, BigBlockBytes,
                 BigBlockBytes + 1, (size_t(2) << 20) * 3 + 5}) {
            auto *block = static_cast<unsigned char *>(AllocateBigBlock(bytes));
            QVERIFY(block != nullptr);
            if (bytes > 0) {
                block[0] = 1;
                block[bytes - 1] = 2;
                QCOMPARE(int(block[bytes - 1]), 2);
            }
            FreeBigBlock(block, bytes);
        }
    }

    // Every byte is zeroed, whatever the size against the large pages and the parts; the bytes
    // around the range are left alone.
    void zeroingReachesEveryByte_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("a few bytes") << qint64(7);
        QTest::newRow("under a big block") << qint64(BigBlockBytes - 1);
        QTest::newRow("a big block") << qint64(BigBlockBytes);
        QTest::newRow("large pages and a few bytes") << qint64((size_t(2) << 20) * 9 + 3);
        QTest::newRow("tens of megabytes") << qint64(size_t(37) << 20);
    }
    void zeroingReachesEveryByte()
    {
        QFETCH(qint64, bytes);
        BigVector<unsigned char> block(size_t(bytes) + 2, 0xA5);
        ZeroBigBlock(block.data() + 1, size_t(bytes));
        QCOMPARE(int(block.front()), 0xA5);
        QCOMPARE(int(block.back()), 0xA5);
        const auto firstSet = std::find_if(
            block.begin() + 1, block.end() - 1, [](unsigned char b) { return b != 0; });
        QCOMPARE(firstSet - block.begin(), qint64(bytes) + 1);
    }
};

QTEST_APPLESS_MAIN(TestBigBuffer)
#include "tst_bigbuffer.moc"
