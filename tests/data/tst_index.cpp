/*
 * Exercises tree-structured index files from outside: tests create them in a temporary directory,
 * file, find, walk and delete keys, and compare the answers with expected lists or with a
 * std::multimap. A second reader decodes the file byte by byte without the index code, then checks
 * the whole tree, so a mistake in the index code is not repeated in its check. That reader sees
 * just what is on disk, so the index is flushed before each such check. Every index is addressed
 * by a kind and a number within that kind, while walks use the active index of the kind and its
 * cursor. All tests share one directory, and open indexes are reset after each test.
 */
#include "data/Index.h"

#include "support/RunLogCapture.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>

#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>
#include <vector>

namespace {

constexpr int kControls = 2;
constexpr int kClasses = 4;
constexpr int kPunches = 15;

// Packs four numbers into decimal fields. With card 500000 and punch 33 in stage 1 the key is
// 1005000000033. The fields stay apart only while punch is below 1000, use below 10 and card below
// 100000000.
int64_t punchKey(int64_t stage, int64_t card, int64_t use, int64_t punch)
{
    return stage * 1000000000000LL + card * 10000 + use * 1000 + punch;
}

// One leaf entry as read back from the file.
struct FiledEntry
{
    // Holds integer and 64-bit keys alike; text keys use the next field, and the one not in use
    // keeps its default.
    qint64 number = 0;
    QByteArray text;
    qint32 record = 0;
};

struct FileNode
{
    // Neighbours on the same level, by node number; 0 means there is none, which works because
    // nodes are numbered from 1.
    quint32 left = 0;
    quint32 right = 0;
    // An empty node stays a leaf, since the flag that decides this is read from its first used
    // entry.
    bool leaf = true;
    QList<FiledEntry> entries; // in a leaf the record, in an internal node the child
};

// Everything the file says, read byte by byte without the index code.
struct ParsedIndex
{
    QByteArray bytes;
    int version = 0, headerSize = 0, entrySize = 0, keyType = 0, keySize = 0, nodeSize = 0;
    quint32 root = 0, nodeCount = 0;
    qint32 keyCount = 0;
    // Byte 30 of the header, 1 once a walk has run past the end and also in a new file.
    int endFlag = 0;
    // Number of levels, so a lone root leaf gives 1. Zero means that no leaf has been reached yet.
    int depth = 0;
    QList<FileNode> nodes; // node n at n - 1
    QList<FiledEntry> entries; // leaves in key order
};

quint32 u16(const QByteArray &b, qsizetype at)
{
    // Little-endian. The quint8 casts keep bytes from 0x80 up from being sign-extended where char
    // is signed.
    return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
}

qint32 i32(const QByteArray &b, qsizetype at)
{
    // The halves are joined unsigned and converted last, so a set top bit gives a negative number
    // without shifting a signed value.
    return qint32(u16(b, at) | u16(b, at + 2) << 16);
}

qint64 i64(const QByteArray &b, qsizetype at)
{
    // The low half goes through quint32 first; widened as a signed number, a low half such as
    // 0xFFFFFFFF would fill the upper 32 bits with ones.
    return qint64(quint64(quint32(i32(b, at))) | quint64(quint32(i32(b, at + 4))) << 32);
}

int compareKeys(int keyType, const FiledEntry &a, const FiledEntry &b)
{
    // QByteArray compares bytes as unsigned values, so 0xC8 sorts after every ASCII letter.
    // Records play no part here: two entries with equal keys compare as 0 in either order.
    if (keyType == ikText) return a.text < b.text ? -1 : b.text < a.text ? 1 : 0;
    return a.number < b.number ? -1 : b.number < a.number ? 1 : 0;
}

// Decodes each node into p.nodes, including nodes the root no longer reaches. The caller must have
// checked the header sizes and the file size first, because the reads below have no bounds checks
// of their own. Returns an empty string on success.
QString parseNodes(ParsedIndex &p)
{
    const QByteArray &b = p.bytes;
    for (quint32 n = 1; n <= p.nodeCount; ++n) {
        // Nodes count from 1, so with integer keys node 3 starts at 33 + 2 * 53 = 139.
        const qsizetype at = p.headerSize + qsizetype(n - 1) * p.nodeSize;
        FileNode node;
        node.left = quint32(i32(b, at));
        node.right = quint32(i32(b, at + 4));
        bool inUse = true;
        for (int i = 0; i < 5; ++i) {
            // After the two 4-byte links come five slots, each a 4-byte pointer, a flag byte and
            // the key.
            const qsizetype e = at + 8 + i * p.entrySize;
            const qint32 pointer = i32(b, e);
            const int flag = quint8(b[e + 4]);
            // Used entries must be contiguous from the first slot. Once one is unused, all later
            // ones must have pointer and flag zero; a negative pointer is reported as not cleared.
            if (pointer <= 0) inUse = false;
            if (!inUse) {
                if (pointer != 0 || flag != 0)
                    return QStringLiteral("node %1: unused entry %2 not cleared").arg(n).arg(i + 1);
                continue;
            }
            // The fifth slot has room in the file, but a node at rest holds at most four entries.
            if (i == 4) return QStringLiteral("node %1 holds 5 entries").arg(n);
            FiledEntry entry;
            entry.record = pointer;
            if (p.keyType == ikText) {
                // A text key is a length byte followed by up to 20 bytes; whatever lies beyond the
                // length is ignored.
                const int len = quint8(b[e + 5]);
                if (len > 20) return QStringLiteral("node %1: text key of %2").arg(n).arg(len);
                entry.text = b.mid(e + 6, len);
            } else if (p.keyType == ikInt64) {
                entry.number = i64(b, e + 5);
            } else {
                entry.number = i32(b, e + 5);
            }
            // The first entry decides the kind of the node and the others must agree with it.
            if (i == 0)
                node.leaf = flag == 1;
            else if (node.leaf != (flag == 1))
                return QStringLiteral("node %1 mixes leaf and internal entries").arg(n);
            // A first entry with flag 2 would pass as internal above, so the range is checked as
            // well.
            if (flag > 1) return QStringLiteral("node %1: data flag %2").arg(n).arg(flag);
            node.entries.append(entry);
        }
        p.nodes.append(node);
    }
    return {};
}

// Walks the tree from the root and checks it: sizes, key order, exact separators, entry counts,
// every leaf at one depth, neighbour links along every level, the key count. Empty when valid.
QString validateIndexFile(const QString &fileName, ParsedIndex &p)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot open ") + fileName;
    // Starts from defaults, so a caller may reuse one ParsedIndex; entries are appended and depth
    // is tested against 0 further down.
    p = ParsedIndex();
    p.bytes = f.readAll();
    const QByteArray &b = p.bytes;
    // All header reads below stay within these 33 bytes.
    if (b.size() < 33) return QStringLiteral("short file");
    if (b.left(8) != QByteArray("K\0B\0X\0I\0", 8)) return QStringLiteral("magic");
    p.version = int(u16(b, 8));
    p.headerSize = int(u16(b, 10));
    p.entrySize = int(u16(b, 12));
    p.keyType = int(u16(b, 14));
    p.keySize = int(u16(b, 16));
    p.nodeSize = int(u16(b, 18));
    // The root number is stored in two halves, the low 16 bits at byte 20 and the high 16 bits in
    // the last two header bytes.
    p.root = u16(b, 20) | u16(b, 31) << 16;
    p.nodeCount = quint32(i32(b, 22));
    p.keyCount = i32(b, 26);
    p.endFlag = quint8(b[30]);
    // Text takes 21 bytes, the length byte and 20 characters. The other sizes follow from this:
    // integer entries take 5 + 4 = 9 bytes and their nodes 8 + 5 * 9 = 53.
    const int keySize = p.keyType == ikText ? 21 : p.keyType == ikInt64 ? 8 : 4;
    if (p.headerSize != 33 || p.keySize != keySize || p.entrySize != 5 + keySize
        || p.nodeSize != 8 + 5 * p.entrySize)
        return QStringLiteral("header sizes");
    if (b.size() != p.headerSize + qsizetype(p.nodeCount) * p.nodeSize)
        return QStringLiteral("file size %1 for %2 nodes").arg(b.size()).arg(p.nodeCount);
    if (p.root < 1 || p.root > p.nodeCount) return QStringLiteral("root %1").arg(p.root);
    const QString nodesError = parseNodes(p);
    if (!nodesError.isEmpty()) return nodesError;

    QList<QList<quint32>> levels;
    // Indexed by node number, hence one element more than there are nodes; element 0 is unused.
    QList<bool> seen(p.nodeCount + 1, false);
    std::vector<std::pair<quint32, int>> stack {{p.root, 0}};
    // Depth first, the first child popped first, so each level lists its nodes left to right.
    while (!stack.empty()) {
        // Copied rather than referenced, as the element is popped on the next line.
        const auto [n, level] = stack.back();
        stack.pop_back();
        // Catches both a cycle and a node with two parents, and so also guarantees that the walk
        // ends.
        if (n < 1 || n > p.nodeCount || seen[n]) return QStringLiteral("node %1 reused").arg(n);
        seen[n] = true;
        if (levels.size() <= level) levels.resize(level + 1);
        levels[level].append(n);
        const FileNode &node = p.nodes[n - 1];
        const int c = int(node.entries.size());
        // Every node but the root needs two entries. The root may hold fewer if it is a leaf, even
        // none in an empty index.
        if (n != p.root && c < 2) return QStringLiteral("node %1 has %2 entries").arg(n).arg(c);
        if (n == p.root && !node.leaf && c < 2) return QStringLiteral("root with one child");
        for (int i = 1; i < c; ++i) {
            if (compareKeys(p.keyType, node.entries[i - 1], node.entries[i]) > 0)
                return QStringLiteral("node %1 out of order").arg(n);
        }
        if (node.leaf) {
            // The first leaf reached sets the depth that all later leaves must match.
            if (p.depth == 0) p.depth = level + 1;
            if (p.depth != level + 1) return QStringLiteral("leaf %1 at another depth").arg(n);
            p.entries.append(node.entries);
            continue;
        }
        for (int i = c - 1; i >= 0; --i) {
            const quint32 child = quint32(node.entries[i].record);
            if (child < 1 || child > p.nodeCount) return QStringLiteral("child %1").arg(child);
            const FileNode &cn = p.nodes[child - 1];
            // Must come before the separator check, which takes the child's last entry.
            if (cn.entries.isEmpty()) return QStringLiteral("empty child %1").arg(child);
            // An internal entry carries exactly the highest key of its child. An upper bound that
            // is merely large enough, such as one left behind by a deletion, is rejected.
            if (compareKeys(p.keyType, cn.entries.last(), node.entries[i]) != 0)
                return QStringLiteral("separator of node %1 entry %2").arg(n).arg(i + 1);
            stack.push_back({child, level + 1});
        }
    }
    // The links must chain the nodes of a level in tree order, across parents, with 0 at both
    // ends. Nodes the root does not reach are in no level, so their links are not looked at.
    for (const QList<quint32> &level : levels) {
        for (qsizetype i = 0; i < level.size(); ++i) {
            const FileNode &node = p.nodes[level[i] - 1];
            const quint32 left = i > 0 ? level[i - 1] : 0;
            const quint32 right = i + 1 < level.size() ? level[i + 1] : 0;
            if (node.left != left || node.right != right)
                return QStringLiteral("links of node %1").arg(level[i]);
        }
    }
    // The check inside each node cannot see a wrong order between the last key of one leaf and the
    // first of the next.
    for (qsizetype i = 1; i < p.entries.size(); ++i) {
        if (compareKeys(p.keyType, p.entries[i - 1], p.entries[i]) > 0)
            return QStringLiteral("leaves out of order");
    }
    if (p.keyCount != p.entries.size())
        return QStringLiteral("key count %1, %2 keys").arg(p.keyCount).arg(p.entries.size());
    return {};
}

// Collects records from the active index of the kind, moving its cursor to the end. The loop stops
// on 0, returned for an empty index, as well as on -1, returned past the end or when no index is
// open.
QList<qint32> walk(int kind)
{
    QList<qint32> records;
    for (qint32 r = IndexFirst(kind); r > 0; r = IndexNext(kind))
        records.append(r);
    return records;
}

QList<qint32> recordsOf(const QList<FiledEntry> &entries)
{
    QList<qint32> records;
    for (const FiledEntry &e : entries)
        records.append(e.record);
    return records;
}

QByteArray randomText(QRandomGenerator &random)
{
    // Mostly one of the 1,555 keys of up to 4 letters (the empty one included), each as likely,
    // so keys repeat; the others long, to be cut to 20 bytes.
    static const char letters[] = {'A', 'B', 'Z', 'a', '0', '\xC8'};
    QByteArray t;
    // Seven times in ten the number is turned into letters, counting in base 6 without a zero
    // digit, which gives 1 + 6 + 36 + 216 + 1296 = 1555 different keys. For 9 the loop prepends Z,
    // goes on with 1 and prepends A, giving AZ; 0 gives the empty key.
    if (random.bounded(10) < 7) {
        for (int n = random.bounded(1555); n > 0; n = (n - 1) / 6)
            t.prepend(letters[(n - 1) % 6]);
    } else {
        // Lengths run from 5 to 22, so those of 21 and 22 exceed what a text key can hold.
        for (int i = 5 + random.bounded(18); i > 0; --i)
            t.append(letters[random.bounded(6)]);
    }
    return t;
}

} // namespace

// The directory outlives the single test, so files of earlier tests and data rows are still there
// when a later one creates an index under the same name.
class TestIndex : public QObject
{
    Q_OBJECT
    RunLogCapture runLog;

    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Flushes the index and checks the tree in its file.
    ParsedIndex validated(int kind, int n, const char *name)
    {
        // Problems are reported through version, not QVERIFY, whose plain return does not fit a
        // function with a result. A failed flush leaves version at 0 and an invalid tree sets it
        // to -1, so tests ask for version > 0.
        ParsedIndex p;
        if (!FlushIndexFile(kind, n)) {
            qWarning("flush failed");
            return p;
        }
        const QString error = validateIndexFile(path(name), p);
        if (!error.isEmpty()) qWarning("invalid tree: %s", qPrintable(error));
        p.version = error.isEmpty() ? p.version : -1;
        return p;
    }

    // K is QByteArray for text keys and qint64 for both number types. With loaded at 0 the run
    // starts from an empty index.
    template<typename K>
    void randomizedRun(
        int keyType, QRandomGenerator &random, K (*makeKey)(QRandomGenerator &), int loaded);

private Q_SLOTS:
    void initTestCase() { runLog.start(1); }
    void cleanupTestCase() { runLog.stop(); }
    void init() { QVERIFY(dir.isValid()); }
    // Runs after each data row, even when a QVERIFY has left the test early, so tests need not
    // close their indexes on every path.
    void cleanup() { ResetIndexes(); }

    void newFileIsHeaderAndOneEmptyNode_data()
    {
        QTest::addColumn<int>("keyType");
        QTest::addColumn<int>("entrySize");
        QTest::addColumn<int>("nodeSize");
        // The sizes are written out rather than computed: 4 pointer bytes, 1 flag byte and the key
        // give the entry, and five entries plus 8 link bytes give the node.
        QTest::newRow("integer") << ikInteger << 9 << 53;
        QTest::newRow("text") << ikText << 26 << 138;
        QTest::newRow("64-bit") << ikInt64 << 13 << 73;
    }
    void newFileIsHeaderAndOneEmptyNode()
    {
        QFETCH(int, keyType);
        QFETCH(int, entrySize);
        QFETCH(int, nodeSize);
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), keyType));
        QCOMPARE(OpenIndexCount(kControls), 1);
        // Having an open file is not enough for the indexes to count as in use; the switch must be
        // on too. Each row expects it off at the start, although the row before turned it on.
        QVERIFY(!IndexFilesInUse(kControls));
        IndexFilesEnabled = true;
        QVERIFY(IndexFilesInUse(kControls));

        QFile f(path("i01.iox"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        QCOMPARE(b.size(), 33 + nodeSize);
        QCOMPARE(b.left(8), QByteArray("K\0B\0X\0I\0", 8));
        // The exact version is pinned here; validateIndexFile stores the number without comparing
        // it.
        QCOMPARE(int(u16(b, 8)), 101);
        QCOMPARE(int(u16(b, 10)), 33);
        QCOMPARE(int(u16(b, 12)), entrySize);
        QCOMPARE(int(u16(b, 14)), keyType);
        QCOMPARE(int(u16(b, 16)), entrySize - 5);
        QCOMPARE(int(u16(b, 18)), nodeSize);
        // Even an empty index has a root, node 1, with no keys in it.
        QCOMPARE(int(u16(b, 20)), 1);
        QCOMPARE(i32(b, 22), 1);
        QCOMPARE(i32(b, 26), 0);
        QCOMPARE(int(b[30]), 1);
        QCOMPARE(int(u16(b, 31)), 0);
        // All zeros means no neighbours and five unused slots, which is a valid empty leaf.
        QCOMPARE(b.mid(33), QByteArray(nodeSize, '\0'));

        const TIndexFileHeader h = ReadIndexHeader(kControls, 1);
        QCOMPARE(h.nodeSize, nodeSize);
        QCOMPARE(h.rootNode, 1u);
        QVERIFY(h.endOfIndex);
    }

    void creationWantsAnAbsoluteWritablePath()
    {
        // Messages logged by earlier tests must not satisfy the searches below.
        runLog.clear();
        QVERIFY(!CreateIndexFile(kControls, 1, QStringLiteral("i01.iox"), ikInteger));
        QVERIFY(runLog.lines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("not an absolute path")));
        QVERIFY(!CreateIndexFile(kControls, 1, path("missing/i01.iox"), ikInteger));
        QVERIFY(
            runLog.lines().join(QLatin1Char('\n')).contains(QStringLiteral("cannot be created")));
        // A refused creation leaves no index registered, so the calls after it meet a kind with
        // nothing open: the insert fails and the walk answers -1, not the 0 of an empty index.
        QCOMPARE(OpenIndexCount(kControls), 0);
        QVERIFY(!IndexInsertKey(kControls, 1, 5, 1));
        QCOMPARE(IndexFirst(kControls), -1);
    }

    void recreatingAnOpenIndexEmptiesIt()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 9; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QCOMPARE(OpenIndexCount(kControls), 1);
        QCOMPARE(IndexKeyCount(kControls), 0);
        QCOMPARE(IndexFindKey(kControls, 1, 5), -1);
        // Nine keys need several nodes, so a size of one header and one node shows that the file
        // was cut back and not just given a new header.
        QCOMPARE(QFileInfo(path("i01.iox")).size(), 33 + 53);
        QVERIFY(CloseIndexFile(kControls, 1));
        QCOMPARE(OpenIndexCount(kControls), 0);
    }

    // The big file an earlier opening left is replaced by the empty index at once, and nothing
    // of the old file is left beside it once the index is closed.
    void creatingOverABigOldFileEmptiesIt()
    {
        {
            // The block closes the old file before the index is created over it; 3 << 20 bytes are
            // 3 MiB.
            QFile old(path("big.iox"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(QByteArray(3 << 20, 'x')), qint64(3 << 20));
        }
        QVERIFY(CreateIndexFile(kControls, 1, path("big.iox"), ikInteger));
        // Checked before any flush or close, since the old content must be gone as soon as
        // creation returns.
        QCOMPARE(QFileInfo(path("big.iox")).size(), 33 + 53);
        for (int i = 1; i <= 9; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, 10 - i));
        QCOMPARE(IndexFindKey(kControls, 1, 4), 6);
        QCOMPARE(validated(kControls, 1, "big.iox").keyCount, 9);
        QVERIFY(CloseIndexFile(kControls, 1));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("big*")}, QDir::Files),
            QStringList {QStringLiteral("big.iox")});
    }

    void fiveAscendingKeysSplitTheRoot()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, 10 * i, i));
        const ParsedIndex p = validated(kControls, 1, "i01.iox");
        QVERIFY(p.version > 0);
        // Four entries fill a node, so the fifth key splits node 1. The upper half stays there,
        // the lower half moves to node 3, and node 2 becomes the new root above them.
        QCOMPARE(p.nodeCount, 3u);
        QCOMPARE(p.root, 2u);
        QCOMPARE(p.depth, 2);
        // Node n is at n - 1 in the list, so this is node 2. Its entries give the highest key of
        // each child: 30 for node 3 and 50 for node 1.
        const FileNode &root = p.nodes[1];
        QCOMPARE(root.entries.size(), 2);
        QCOMPARE(root.entries[0].record, 3);
        QCOMPARE(root.entries[0].number, 30);
        QCOMPARE(root.entries[1].record, 1);
        QCOMPARE(root.entries[1].number, 50);
        QCOMPARE(recordsOf(p.nodes[2].entries), QList<qint32>({1, 2, 3}));
        QCOMPARE(recordsOf(p.nodes[0].entries), QList<qint32>({4, 5}));
        QCOMPARE(p.keyCount, 5);
    }

    void sortedInsertsKeepSeparatorsExact_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::newRow("ascending") << true;
        QTest::newRow("descending") << false;
    }
    void sortedInsertsKeepSeparatorsExact()
    {
        QFETCH(bool, ascending);
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QList<qint32> expected;
        for (int i = 1; i <= 1000; ++i) {
            // Ascending, each key is a new maximum, so the last separator on every level has to
            // rise with it. Descending, every key goes into the leftmost leaf and the splits
            // happen there.
            const int key = ascending ? i : 1001 - i;
            QVERIFY(IndexInsertKey(kControls, 1, key, key));
            expected.append(i);
        }
        const ParsedIndex p = validated(kControls, 1, "i01.iox");
        QVERIFY(p.version > 0);
        QCOMPARE(recordsOf(p.entries), expected);
        QCOMPARE(walk(kControls), expected);
    }

    void equalKeysComeNewestFirst()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QVERIFY(IndexInsertKey(kControls, 1, 5, 100));
        QVERIFY(IndexInsertKey(kControls, 1, 9, 101));
        QList<qint32> sevens;
        // Thirty equal keys cannot fit in one leaf, so a find has to reach the first of several
        // leaves to return the newest record.
        for (int r = 1; r <= 30; ++r) {
            QVERIFY(IndexInsertKey(kControls, 1, 7, r));
            QCOMPARE(IndexFindKey(kControls, 1, 7), r);
            sevens.prepend(r);
        }
        QCOMPARE(walk(kControls), QList<qint32> {100} + sevens + QList<qint32> {101});

        // Record 0 stands for whichever entry comes first under the key, here the newest one, 30.
        QVERIFY(IndexDeleteKey(kControls, 1, 7, 0));
        QCOMPARE(IndexFindKey(kControls, 1, 7), 29);
        QVERIFY(IndexDeleteKey(kControls, 1, 7, 12));
        // Three deletions that must fail: a record already removed, one that is filed under key 9
        // instead, and a key that does not exist.
        QVERIFY(!IndexDeleteKey(kControls, 1, 7, 12));
        QVERIFY(!IndexDeleteKey(kControls, 1, 7, 101));
        QVERIFY(!IndexDeleteKey(kControls, 1, 8, 0));
        QCOMPARE(IndexFindKey(kControls, 1, 7), 29);
        sevens.removeAll(30);
        sevens.removeAll(12);
        QCOMPARE(walk(kControls), QList<qint32> {100} + sevens + QList<qint32> {101});
        QCOMPARE(IndexKeyCount(kControls), 30);
        QVERIFY(validated(kControls, 1, "i01.iox").version > 0);
    }

    void mergingTheLastTwoLeavesLeavesOneLevel()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, 10 * i, i));
        QVERIFY(IndexDeleteKey(kControls, 1, 50, 0));
        ParsedIndex p = validated(kControls, 1, "i01.iox");
        // Without 50 one leaf would keep a single key. Four keys on two levels mean two in each
        // leaf, so 30 has moved over from the left neighbour.
        QCOMPARE(p.depth, 2);
        QVERIFY(IndexDeleteKey(kControls, 1, 40, 4));
        p = validated(kControls, 1, "i01.iox");
        QVERIFY(p.version > 0);
        QCOMPARE(p.depth, 1);
        // Now neither leaf can spare a key. The remaining three end up in node 3, which takes over
        // as root, and the level above disappears.
        QCOMPARE(p.root, 3u);
        QCOMPARE(recordsOf(p.entries), QList<qint32>({1, 2, 3}));
        QCOMPARE(walk(kControls), QList<qint32>({1, 2, 3}));
    }

    void deletionsKeepTheTreeValid()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QRandomGenerator random(7);
        std::multimap<qint64, qint32> oracle;
        for (int r = 1; r <= 300; ++r) {
            const int key = random.bounded(100);
            QVERIFY(IndexInsertKey(kControls, 1, key, r));
            // The hint puts the new pair in front of the equal keys already there, which is the
            // newest-first order of the index.
            oracle.insert(oracle.lower_bound(key), {key, r});
        }
        // The whole file is checked after every deletion. Three keys are too few for two leaves of
        // at least two, so the run ends with a single-leaf tree.
        while (oracle.size() > 3) {
            auto it = oracle.begin();
            std::advance(it, random.bounded(int(oracle.size())));
            QVERIFY(IndexDeleteKey(kControls, 1, it->first, it->second));
            oracle.erase(it);
            const ParsedIndex p = validated(kControls, 1, "i01.iox");
            QVERIFY(p.version > 0);
            QCOMPARE(p.entries.size(), qsizetype(oracle.size()));
        }
    }

    void emptiedTreeTakesNewKeys()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 50; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        // From the right, so the leftmost leaf (not node 1) is the last one left.
        for (int i = 50; i >= 1; --i)
            QVERIFY(IndexDeleteKey(kControls, 1, i, 0));
        // Confirms the situation the test depends on: the empty root is not node 1, so the new
        // keys must go in through the root number in the header.
        QVERIFY(ReadIndexHeader(kControls, 1).rootNode != 1);
        QCOMPARE(IndexFirst(kControls), 0);
        for (int i = 1; i <= 20; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, 100 + i, i));
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(IndexFindKey(kControls, 1, 100 + i), i);
        const ParsedIndex p = validated(kControls, 1, "i01.iox");
        QVERIFY(p.version > 0);
        QCOMPARE(p.entries.size(), 20);
    }

    void walkStopsAtTheEnd()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QVERIFY(IndexEof(kControls));
        // On an empty index the first step returns 0 and clears the end state; the step after it
        // returns -1 and sets it.
        QCOMPARE(IndexFirst(kControls), 0);
        QVERIFY(!IndexEof(kControls));
        QCOMPARE(IndexNext(kControls), -1);
        QVERIFY(IndexEof(kControls));

        for (int i = 1; i <= 3; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        QCOMPARE(IndexFirst(kControls), 1);
        QCOMPARE(IndexNext(kControls), 2);
        QCOMPARE(IndexNext(kControls), 3);
        QCOMPARE(IndexNext(kControls), -1);
        QVERIFY(IndexEof(kControls));
        // Stepping on past the end is allowed and changes nothing.
        QCOMPARE(IndexNext(kControls), -1);
        QVERIFY(FlushIndexFile(kControls, 1));
        QFile f(path("i01.iox"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(int(f.readAll()[30]), 1);
    }

    void walkGoesOnFromAFoundKey()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 40; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        QCOMPARE(walk(kControls).size(), 40);
        QVERIFY(IndexEof(kControls));
        QCOMPARE(IndexFindKey(kControls, 1, 17), 17);
        QVERIFY(!IndexEof(kControls));
        QCOMPARE(IndexNext(kControls), 18);
        // A failed find leaves the cursor where it was, on 18, so the walk goes on with 19.
        QCOMPARE(IndexFindKey(kControls, 1, 99), -1);
        QCOMPARE(IndexNext(kControls), 19);
    }

    void nestedWalkResumesTheOuterOne()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 12; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        QCOMPARE(IndexFirst(kControls), 1);
        QCOMPARE(IndexNext(kControls), 2);
        TIndexCursors saved;
        // The inner walk shares the cursor and the end state with the outer one; without saving
        // both, the outer walk would find itself at the end.
        SaveIndexCursors(saved);
        QCOMPARE(walk(kControls).size(), 12);
        QVERIFY(IndexEof(kControls));
        RestoreIndexCursors(saved);
        QVERIFY(!IndexEof(kControls));
        QCOMPARE(IndexNext(kControls), 3);
    }

    void cursorCanBeSetAndIsCheckedWhenUsed()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        QCOMPARE(IndexFirst(kControls), 1);
        // Node 1 holds keys 4 and 5 after the root split.
        SetIndexCursor(kControls, 1, 1, 1, 4);
        QCOMPARE(IndexNext(kControls), 5);
        // The third entry is the last in node 3, so the next step must follow the right link into
        // node 1.
        SetIndexCursor(kControls, 1, 3, 3, 3);
        QCOMPARE(IndexNext(kControls), 4);
        // The tree has three nodes. Setting the cursor reports nothing; the bad node number shows
        // at the next step, which ends the walk.
        SetIndexCursor(kControls, 1, 999, 1, 1);
        QCOMPARE(IndexNext(kControls), -1);
        QVERIFY(IndexEof(kControls));
    }

    void activeIndexChoosesTheWalk()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QVERIFY(CreateIndexFile(kControls, 2, path("i01a.iox"), ikInteger));
        QCOMPARE(OpenIndexCount(kControls), 2);
        for (int i = 1; i <= 6; ++i)
            QVERIFY(IndexInsertKey(kControls, 1, i, i));
        QVERIFY(IndexInsertKey(kControls, 2, 4, 4));
        QVERIFY(IndexInsertKey(kControls, 2, 2, 2));
        // Creating a second index does not change the active one.
        QCOMPARE(GetActiveIndex(kControls), 1);
        QCOMPARE(IndexKeyCount(kControls), 6);
        SetActiveIndex(kControls, 2);
        QCOMPARE(IndexKeyCount(kControls), 2);
        QCOMPARE(walk(kControls), QList<qint32>({2, 4}));
        // Selecting a number with no open index is accepted, and the walk then answers as for a
        // kind with nothing open.
        SetActiveIndex(kControls, 3);
        QCOMPARE(IndexFirst(kControls), -1);
        QCOMPARE(IndexKeyCount(kControls), 0);
        CloseIndexFiles(kControls);
        QCOMPARE(OpenIndexCount(kControls), 0);
    }

    void textKeysSortByBytes()
    {
        QVERIFY(CreateIndexFile(kClasses, 1, path("i03.iox"), ikText));
        const QList<QByteArray> keys = {"B", "AB", "a", "Z", "A", "", "ABC", "\xC8"};
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY(IndexInsertKey(kClasses, 1, keys[i], i + 1));
        // "", "A", "AB", "ABC", "B", "Z", "a", then the byte 0xC8.
        QCOMPARE(walk(kClasses), QList<qint32>({6, 5, 2, 7, 1, 4, 3, 8}));
        // Finds are case-sensitive; the index holds AB but not ab.
        QCOMPARE(IndexFindKey(kClasses, 1, QByteArray("ab")), -1);

        const QByteArray longName("Women 21 Elite Long Distance");
        QVERIFY(IndexInsertKey(kClasses, 1, longName, 9));
        // Only the first 20 bytes are stored, so the cut name finds the entry, while 19 bytes do
        // not: a prefix is no match.
        QCOMPARE(IndexFindKey(kClasses, 1, longName.left(20)), 9);
        QCOMPARE(IndexFindKey(kClasses, 1, longName.left(19)), -1);

        QVERIFY(IndexReplaceKey(kClasses, 1, QByteArray("AB"), 2, QByteArray("Y")));
        QCOMPARE(IndexFindKey(kClasses, 1, QByteArray("AB")), -1);
        QCOMPARE(IndexFindKey(kClasses, 1, QByteArray("Y")), 2);
        QVERIFY(validated(kClasses, 1, "i03.iox").version > 0);
    }

    void collidingPunchKeysStayApart()
    {
        const int64_t stage2 = punchKey(2, 572738, 0, 1);
        const int64_t stage1 = punchKey(1, 500000, 0, 33);
        // Makes sure that the example still collides: the keys differ by 1000727379968, which is
        // 233 * 4294967296, so their low 32 bits are the same.
        QCOMPARE(int32_t(uint32_t(stage2)), int32_t(uint32_t(stage1)));

        QVERIFY(CreateIndexFile(kPunches, 1, path("i12.iox"), ikInt64));
        QVERIFY(IndexInsertKey(kPunches, 1, stage2, 1));
        QVERIFY(IndexInsertKey(kPunches, 1, stage1, 2));
        QCOMPARE(IndexFindKey(kPunches, 1, stage2), 1);
        QCOMPARE(IndexFindKey(kPunches, 1, stage1), 2);
        // The low 32 bits alone must not find the entry, as they would if keys were compared in 32
        // bits.
        QCOMPARE(IndexFindKey(kPunches, 1, int64_t(int32_t(uint32_t(stage1)))), -1);
        QCOMPARE(walk(kPunches), QList<qint32>({2, 1}));
        QVERIFY(IndexDeleteKey(kPunches, 1, stage1, 0));
        QCOMPARE(IndexFindKey(kPunches, 1, stage2), 1);
    }

    void keysThatDoNotFitAreRefused()
    {
        QVERIFY(CreateIndexFile(kControls, 1, path("i01.iox"), ikInteger));
        QVERIFY(CreateIndexFile(kClasses, 1, path("i03.iox"), ikText));
        runLog.clear();
        // Four refusals, each logged once: a number beyond 32 bits, text in an integer index, a
        // number in a text index, and record 0, which marks an unused slot in the file.
        QVERIFY(!IndexInsertKey(kControls, 1, punchKey(1, 500000, 0, 33), 1));
        QVERIFY(!IndexInsertKey(kControls, 1, QByteArray("A"), 1));
        QVERIFY(!IndexInsertKey(kClasses, 1, 5, 1));
        QVERIFY(!IndexInsertKey(kControls, 1, 5, 0));
        QCOMPARE(runLog.lines().filter(QStringLiteral("cannot be filed")).size(), 4);
        QCOMPARE(IndexKeyCount(kControls), 0);
        QCOMPARE(ReadIndexHeader(kClasses, 1).keyCount, 0);
        // A key that cannot be filed is looked up as missing instead of being shortened to one
        // that might match.
        QCOMPARE(IndexFindKey(kControls, 1, punchKey(1, 500000, 0, 33)), -1);
        QVERIFY(!IndexDeleteKey(kClasses, 1, 5, 0));
    }

    // Keys loaded in one go give the tree that filing them one by one in record order gives
    // answers for: every level full but the last nodes, equal keys newest first.
    void loadedTreeAnswersAsFiledOneByOne_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("distinct");
        // 5, 9, 17 and 21 are one more than a multiple of 4, so filling each leaf to the limit
        // would leave one key over, too few for a leaf of its own.
        for (int count : {0, 1, 2, 4, 5, 9, 17, 21, 1000})
            QTest::addRow("%d keys", count) << count << 7;
        QTest::newRow("all equal") << 30 << 1;
    }
    void loadedTreeAnswersAsFiledOneByOne()
    {
        QFETCH(int, count);
        QFETCH(int, distinct);
        QVERIFY(CreateIndexFile(kControls, 1, path("filed.iox"), ikInteger));
        QVERIFY(CreateIndexFile(kControls, 2, path("loaded.iox"), ikInteger));
        TIndexNumberKeys keys;
        for (int r = 1; r <= count; ++r) {
            // With 7 distinct values the keys run from -3 to 3; record 1 gives 7919 % 7 - 3 = -1.
            // With 1 distinct value every key is -3.
            const int64_t key = (r * 7919) % distinct - 3;
            QVERIFY(IndexInsertKey(kControls, 1, key, r));
            keys.push_back({key, r});
        }
        // Given in any order.
        std::reverse(keys.begin(), keys.end());
        QVERIFY(IndexLoadKeys(kControls, 2, keys));
        const ParsedIndex filed = validated(kControls, 1, "filed.iox");
        const ParsedIndex loaded = validated(kControls, 2, "loaded.iox");
        QVERIFY(loaded.version > 0);
        // The entries must agree in order and record, while the nodes that hold them may be
        // arranged differently.
        QCOMPARE(recordsOf(loaded.entries), recordsOf(filed.entries));
        QCOMPARE(loaded.keyCount, count);
        QVERIFY(loaded.nodeCount <= filed.nodeCount);
        // The range goes one key beyond either end, so finds that must fail are compared too.
        for (int64_t key = -4; key <= distinct - 3; ++key)
            QCOMPARE(IndexFindKey(kControls, 2, key), IndexFindKey(kControls, 1, key));
        SetActiveIndex(kControls, 2);
        QCOMPARE(walk(kControls), recordsOf(filed.entries));
        // A loaded index takes no second load, and keys that do not fit stay out.
        TIndexNumberKeys more {{1, count + 1}};
        // Loading needs an empty index, so the second load succeeds only in the row where the
        // first one had no keys.
        QCOMPARE(IndexLoadKeys(kControls, 2, more), count == 0);
        QVERIFY(CreateIndexFile(kControls, 3, path("unfit.iox"), ikInteger));
        TIndexNumberKeys unfit {{4294967296LL, 1}, {5, 0}, {6, 2}};
        // Unfit pairs are skipped without failing the load: 4294967296 needs more than 32 bits and
        // record 0 is not valid, which leaves key 6.
        QVERIFY(IndexLoadKeys(kControls, 3, unfit));
        QCOMPARE(ReadIndexHeader(kControls, 3).keyCount, 1);
        QCOMPARE(IndexFindKey(kControls, 3, 6), 2);
    }

    void loadedTextKeysSortByBytes()
    {
        QVERIFY(CreateIndexFile(kClasses, 1, path("text.iox"), ikText));
        std::vector<std::pair<QByteArray, int32_t>> keys {
            {"B", 1}, {"AB", 2}, {"b", 3}, {"A", 4}, {QByteArray(25, 'Z'), 5}, {"AB", 6}};
        QVERIFY(IndexLoadKeys(kClasses, 1, keys));
        QVERIFY(validated(kClasses, 1, "text.iox").version > 0);
        // Record 2 was given before 6 under the same key AB, yet 6 comes first, so the load orders
        // equal keys by record and not by input order. Z sorts before b by byte value.
        QCOMPARE(walk(kClasses), (QList<qint32> {4, 6, 2, 1, 5, 3}));
        QCOMPARE(IndexFindKey(kClasses, 1, QByteArray(20, 'Z')), 5);
    }

    void randomizedAgainstMultimap_data()
    {
        QTest::addColumn<int>("keyType");
        QTest::addColumn<int>("loaded");
        QTest::newRow("integer") << ikInteger << 0;
        QTest::newRow("text") << ikText << 0;
        QTest::newRow("64-bit") << ikInt64 << 0;
        QTest::newRow("integer, loaded first") << ikInteger << 30000;
        QTest::newRow("text, loaded first") << ikText << 30000;
        QTest::newRow("64-bit, loaded first") << ikInt64 << 30000;
        // Enough keys to be sorted in parts side by side.
        QTest::newRow("integer, most loaded first") << ikInteger << 90000;
        QTest::newRow("64-bit, most loaded first") << ikInt64 << 90000;
    }
    void randomizedAgainstMultimap()
    {
        QFETCH(int, keyType);
        QFETCH(int, loaded);
        // A fixed seed for each key type makes a failing run repeatable.
        QRandomGenerator random(20240 + keyType);
        if (keyType == ikText) {
            randomizedRun<QByteArray>(keyType, random, randomText, loaded);
        } else if (keyType == ikInteger) {
            randomizedRun<qint64>(
                keyType, random,
                [](QRandomGenerator &r) { return qint64(r.bounded(-30000, 30000)); }, loaded);
        } else {
            randomizedRun<qint64>(
                keyType, random,
                [](QRandomGenerator &r) {
                    // The extreme values go wrong in a comparison done by subtraction, and
                    // 4294967296 has the same low 32 bits as 0.
                    static const qint64 edges[] = {std::numeric_limits<qint64>::min(),
                        std::numeric_limits<qint64>::max(), 0, -1, 4294967296LL};
                    // About one key in fifty is an edge value. In the others the low half is one
                    // of 8000 values under 15 different high parts, so many keys differ only above
                    // bit 31.
                    if (r.bounded(50) == 0) return edges[r.bounded(5)];
                    // Keys sharing their low 32 bits in many stages.
                    return qint64(r.bounded(-5, 10)) * 4294967296LL + r.bounded(8000);
                },
                loaded);
        }
    }
};

// Inserts 100,000 keys with deletes between them, then deletes every key, checking each result
// and every find against the oracle and the whole tree at checkpoints. The first `loaded` keys
// are loaded in one go before.
template<typename K>
void TestIndex::randomizedRun(
    int keyType, QRandomGenerator &random, K (*makeKey)(QRandomGenerator &), int loaded)
{
    // The total includes the loaded keys, as the loop below goes on counting from them.
    constexpr int Inserts = 100000;
    const int kind = keyType == ikText ? kClasses : keyType == ikInt64 ? kPunches : kControls;
    QVERIFY(CreateIndexFile(kind, 1, path("random.iox"), keyType));
    std::multimap<K, qint32> oracle;
    // Holds the filed pairs without gaps, so a random one can be picked by position; placeOf gives
    // the position of a record in it, or -1. Records start at 1, hence the extra element.
    std::vector<std::pair<K, qint32>> live;
    std::vector<qsizetype> placeOf(Inserts + 1, -1);
    // Repeats the 20-byte cut of the index; otherwise the oracle would hold long keys that the
    // file cannot contain.
    auto cut = [](const K &k) {
        if constexpr (std::is_same_v<K, QByteArray>)
            return k.left(20);
        else
            return k;
    };
    // Removes one pair from the oracle and from live. The record must be filed, since its place is
    // used as a position without a check.
    auto forget = [&](const K &k, qint32 r) {
        auto [first, last] = oracle.equal_range(k);
        for (auto it = first; it != last; ++it) {
            if (it->second == r) {
                oracle.erase(it);
                break;
            }
        }
        const qsizetype at = placeOf[r];
        // The last pair fills the gap, so removal needs no shifting. Clearing placeOf[r] comes
        // last because the removed pair may itself be the last one, in which case this line writes
        // to the same element.
        placeOf[live.back().second] = at;
        live[size_t(at)] = live.back();
        live.pop_back();
        placeOf[r] = -1;
    };
    auto expectedFind = [&](const K &k) {
        // The lower bound is the newest of the equal keys, the one IndexFindKey has to return; -1
        // stands for a missing key in both.
        auto it = oracle.lower_bound(k);
        return it != oracle.end() && it->first == k ? it->second : -1;
    };
    // A failing check in here returns from the lambda alone, so callers inside the run ask
    // currentTestFailed() before they go on.
    auto checkpoint = [&]() {
        ParsedIndex p = validated(kind, 1, "random.iox");
        QVERIFY(p.version > 0);
        QCOMPARE(p.entries.size(), qsizetype(oracle.size()));
        qsizetype i = 0;
        // Both sides are in key order with equal keys newest first, so entries are compared
        // position by position.
        for (const auto &[k, r] : oracle) {
            bool same = p.entries[i].record == r;
            if constexpr (std::is_same_v<K, QByteArray>)
                same = same && p.entries[i].text == k;
            else
                same = same && p.entries[i].number == k;
            QVERIFY2(same, qPrintable(QStringLiteral("entry %1 differs").arg(i)));
            ++i;
        }
    };

    int inserted = 0;
    if (loaded > 0) {
        // Text and number keys are loaded through different vector types, chosen here at compile
        // time.
        std::conditional_t<std::is_same_v<K, QByteArray>,
            std::vector<std::pair<QByteArray, int32_t>>, TIndexNumberKeys>
            keys;
        for (; inserted < loaded; ++inserted) {
            const K k = cut(makeKey(random));
            const qint32 r = inserted + 1;
            keys.push_back({k, r});
            oracle.insert(oracle.lower_bound(k), {k, r});
            placeOf[r] = qsizetype(live.size());
            live.push_back({k, r});
        }
        QVERIFY(IndexLoadKeys(kind, 1, keys));
        checkpoint();
        if (QTest::currentTestFailed()) return;
    }
    int operations = 0;
    while (inserted < Inserts || !live.empty()) {
        // While keys remain to be filed, six steps in ten insert, so the tree grows; afterwards
        // every step deletes. An empty live list forces an insert, so the branches below can pick
        // a pair from it.
        const bool insert = inserted < Inserts && (live.empty() || random.bounded(10) < 6);
        if (insert) {
            const K k = cut(makeKey(random));
            const qint32 r = ++inserted;
            QVERIFY(IndexInsertKey(kind, 1, k, r));
            oracle.insert(oracle.lower_bound(k), {k, r});
            placeOf[r] = qsizetype(live.size());
            live.push_back({k, r});
            QVERIFY2(IndexFindKey(kind, 1, k) == r,
                qPrintable(QStringLiteral("find after insert %1").arg(r)));
        } else if (random.bounded(20) == 0) {
            // A key that is filed, with a record number that is not.
            const auto [k, r] = live[size_t(random.bounded(int(live.size())))];
            Q_UNUSED(r);
            // Records go up to Inserts, so this one is not filed. The deletion must fail although
            // the key exists, and the count check below shows that no entry was lost.
            QVERIFY(!IndexDeleteKey(kind, 1, k, Inserts + 1));
        } else {
            // The pair is copied because forget() overwrites its place in live, and the key is
            // still needed for the find after it.
            const auto [k, r] = live[size_t(random.bounded(int(live.size())))];
            const bool anyRecord = random.bounded(3) == 0;
            // Worked out before the deletion: with record 0 the index removes the newest entry of
            // the key, which may not be the pair that was picked.
            const qint32 removed = anyRecord ? expectedFind(k) : r;
            QVERIFY(IndexDeleteKey(kind, 1, k, anyRecord ? 0 : r));
            forget(k, removed);
            QVERIFY2(IndexFindKey(kind, 1, k) == expectedFind(k),
                qPrintable(QStringLiteral("find after delete %1").arg(removed)));
        }
        QVERIFY2(IndexKeyCount(kind) == qint32(oracle.size()),
            qPrintable(QStringLiteral("key count after %1 operations").arg(operations)));
        // A checkpoint flushes, reads and walks the whole file, so it runs once in 20,000 steps,
        // while finds and the key count are checked along the way.
        if (++operations % 20000 == 0) {
            checkpoint();
            if (QTest::currentTestFailed()) return;
        }
    }
    // By now every key is deleted, and the file must still hold a valid tree with an empty leaf as
    // root.
    checkpoint();
    QCOMPARE(IndexFirst(kind), 0);
}

// Runs the tests without an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestIndex)
#include "tst_index.moc"
