/*
 * Keeps index files as B+ trees: leaf entries map keys to record numbers, and each level above
 * holds one separator per node below, with that node's largest key. An open file's tree lies whole
 * in memory; changes mark nodes dirty, and flush writes those back. The public functions pick a
 * file by kind and slot, convert the key, descend from the root and act on the path found.
 * IndexFirst and IndexNext walk the leaves by their sibling links from a cursor kept per slot.
 * Creating a file empties it, so its keys must be filed again, one by one or by IndexLoadKeys.
 */
#include "data/Index.h"

#include "common/SubUtil.h"
#include "platform/OldFiles.h"
#include "platform/SideBySide.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

bool IndexFilesEnabled = false;

namespace {

constexpr int HeaderSize = 33;
constexpr int FormatVersion = 101;
constexpr int LinkBytes = 8;
// One slot more than a node may keep: an insertion may fill the fifth slot, and the split that
// follows brings the node back within MaxEntries.
constexpr int EntrySlots = 5;
constexpr int MaxEntries = 4;
// Record or child number, leaf flag, length byte and the longest text; it sizes the stack buffers
// in which entries are put together.
constexpr int MaxEntrySize = 4 + 1 + 1 + IndexTextKeyLength;

// Every message of the index files goes through here, to the run log.
void indexLog(const QString &line)
{
    WriteLog(line, 1);
}

int32_t getI32(const uint8_t *p)
{
    // Low byte first, whatever the byte order of the machine. Each byte is widened to unsigned
    // before the shift, because a high byte of 128 or more would not fit a signed int once shifted
    // by 24.
    return int32_t(
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int64_t getI64(const uint8_t *p)
{
    // The low half passes through uint32_t so that its sign bit does not spread over the high
    // half.
    return int64_t(uint64_t(uint32_t(getI32(p))) | uint64_t(uint32_t(getI32(p + 4))) << 32);
}

void putU16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putI32(uint8_t *p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

void putI64(uint8_t *p, int64_t v)
{
    const uint64_t u = uint64_t(v);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

// A key as sought or filed: the number of integer types, or the length byte and the bytes of a
// text key.
struct Key
{
    int64_t number = 0;
    // Bytes after the text stay zero, and putKey copies them too, so a short key is filed with
    // zero padding.
    uint8_t text[1 + IndexTextKeyLength] = {};
};

struct Level
{
    // One step of a path: a node and a position in it counted from 1. In a leaf the position may
    // be count + 1, which is where a key above the leaf's entries would go.
    uint32_t node;
    int pos;
};
using Path = std::vector<Level>;

struct IndexFile
{
    // Nodes are numbered from 1, and 0 means no node. A node is two sibling links of 4 bytes and
    // then five entries; an entry is a 4-byte number, a flag byte (1 in a leaf, 0 above) and the
    // key. With 4-byte keys an entry takes 9 bytes and a node 8 + 5 x 9 = 53, so node 3 starts at
    // byte 33 + 2 x 53 = 139 of the file.
    QFile file;
    int keyType = 0;
    int keySize = 0;
    int entrySize = 0;
    int nodeSize = 0;
    uint32_t root = 1;
    uint32_t nodeCount = 0;
    int32_t keyCount = 0;
    bool endOfIndex = true;
    // The whole tree in memory: for the split and punch files of a big event it runs to tens of
    // megabytes, filled at every open.
    BigVector<uint8_t> nodes;
    // One mark per node, which keeps a node from entering dirtyList twice however often it changes
    // between two flushes.
    std::vector<uint8_t> dirtyMark;
    std::vector<uint32_t> dirtyList;
    bool headerDirty = false;
    // The path of the operation under way, kept to spare an allocation per operation.
    Path path;

    // Takes 64 bits so that a negative number read from a node is refused instead of turning into
    // a large unsigned one.
    bool validNode(int64_t n) const { return n >= 1 && n <= nodeCount; }
    uint8_t *node(uint32_t n) { return nodes.data() + size_t(n - 1) * nodeSize; }
    uint8_t *entry(uint32_t n, int i) { return node(n) + LinkBytes + (i - 1) * entrySize; }
    uint32_t left(uint32_t n) { return uint32_t(getI32(node(n))); }
    uint32_t right(uint32_t n) { return uint32_t(getI32(node(n) + 4)); }
    void setLeft(uint32_t n, uint32_t v)
    {
        putI32(node(n), int32_t(v));
        touch(n);
    }
    void setRight(uint32_t n, uint32_t v)
    {
        putI32(node(n) + 4, int32_t(v));
        touch(n);
    }
    int32_t pointer(uint32_t n, int i) { return getI32(entry(n, i)); }
    // Judged by the first entry alone, so an empty node counts as a leaf. A new index relies on
    // this: its root is one empty node.
    bool internal(uint32_t n) { return pointer(n, 1) > 0 && entry(n, 1)[4] == 0; }

    int count(uint32_t n)
    {
        // Entries are packed from slot 1, and the first number that is not positive ends them.
        // Record numbers must therefore be at least 1, and vacated slots must be zeroed. The
        // result can be 5 in the middle of an insertion.
        int c = 0;
        while (c < EntrySlots && pointer(n, c + 1) > 0)
            ++c;
        return c;
    }

    void touch(uint32_t n)
    {
        if (!dirtyMark[n - 1]) {
            dirtyMark[n - 1] = 1;
            dirtyList.push_back(n);
        }
    }

    uint32_t appendNode()
    {
        // The new node is zeroed, which makes it an empty leaf without siblings. The resize may
        // move the whole block, so pointers got from node() or entry() before this call must be
        // fetched again.
        ++nodeCount;
        nodes.resize(size_t(nodeCount) * nodeSize, 0);
        dirtyMark.push_back(0);
        touch(nodeCount);
        headerDirty = true;
        return nodeCount;
    }

    // Entry key against a sought key: negative when the entry's key is smaller.
    int compare(const uint8_t *e, const Key &k) const
    {
        // The key starts behind the 4-byte number and the flag byte.
        const uint8_t *p = e + 5;
        switch (keyType) {
        case ikText: {
            // The stored length is capped so that the comparison stays inside the entry. Where the
            // common bytes agree the shorter key comes first: "AB" before "ABC".
            const int la = std::min<int>(p[0], IndexTextKeyLength);
            const int lb = k.text[0];
            const int c = std::memcmp(p + 1, k.text + 1, size_t(std::min(la, lb)));
            if (c != 0) return c;
            return la - lb;
        }
        case ikInt64: {
            const int64_t v = getI64(p);
            return v < k.number ? -1 : v > k.number ? 1 : 0;
        }
        default: {
            const int64_t v = getI32(p);
            return v < k.number ? -1 : v > k.number ? 1 : 0;
        }
        }
    }

    void putKey(uint8_t *e, const Key &k) const
    {
        uint8_t *p = e + 5;
        switch (keyType) {
        case ikText:
            std::memcpy(p, k.text, size_t(keySize));
            break;
        case ikInt64:
            putI64(p, k.number);
            break;
        default:
            // The narrowing loses nothing for keys that passed numberKey, which refuses values
            // outside 32 bits for these key types.
            putI32(p, int32_t(k.number));
        }
    }

    void setEntry(uint32_t n, int i, const uint8_t *bytes)
    {
        std::memcpy(entry(n, i), bytes, size_t(entrySize));
        touch(n);
    }

    void clearEntries(uint32_t n, int from)
    {
        // The zeros are what ends the node for count(). With `from` one past the last slot there
        // is nothing to zero.
        if (from <= EntrySlots)
            std::memset(entry(n, from), 0, size_t((EntrySlots - from + 1) * entrySize));
        touch(n);
    }

    // Copies the key of entry (from, j) into entry (to, i).
    void copyKey(uint32_t to, int i, uint32_t from, int j)
    {
        // Starts at byte 5, so the target entry keeps its own number and flag and merely gets a
        // new key.
        std::memmove(entry(to, i) + 5, entry(from, j) + 5, size_t(keySize));
        touch(to);
    }

    void insertEntry(uint32_t n, int pos, const uint8_t *bytes)
    {
        // The node must have a free slot, so at most four entries on the way in; `pos` runs from 1
        // to count + 1. The later entries move up first, or the new one would overwrite its
        // successor.
        const int c = count(n);
        if (pos <= c)
            std::memmove(entry(n, pos + 1), entry(n, pos), size_t((c - pos + 1) * entrySize));
        setEntry(n, pos, bytes);
    }

    void removeEntry(uint32_t n, int pos)
    {
        // After the shift the old last slot still holds a copy of the last entry, so slot c is
        // cleared in either case.
        const int c = count(n);
        if (pos < c) std::memmove(entry(n, pos), entry(n, pos + 1), size_t((c - pos) * entrySize));
        clearEntries(n, c);
    }

    // First entry whose key is not below the sought key; count + 1 when the key is above all,
    // except in an internal node, where the search then goes on in the last child.
    int search(uint32_t n, const Key &k)
    {
        // Scanning from the back past equal keys ends on the first of them. In a leaf with 10, 20,
        // 20, 30 the key 20 gives position 2 and 35 gives 5; in an internal node 35 gives 4, the
        // last child. An empty node gives 1.
        const int c = count(n);
        int i = c;
        while (i >= 1 && compare(entry(n, i), k) >= 0)
            --i;
        int pos = i + 1;
        if (pos > c && c > 0 && internal(n)) pos = c;
        return pos;
    }

    // Path from the root to the leaf position of the key. False when a node number leads out
    // of the file or the path runs in a circle.
    bool descend(const Key &k, Path &path)
    {
        path.clear();
        int64_t n = root;
        for (;;) {
            // A path without a circle cannot hold more nodes than the file has, so a longer one
            // ends the search instead of looping forever.
            if (!validNode(n) || path.size() > nodeCount) return false;
            const int pos = search(uint32_t(n), k);
            path.push_back({uint32_t(n), pos});
            if (!internal(uint32_t(n))) return true;
            n = pointer(uint32_t(n), pos);
        }
    }

    bool equalAt(const Level &l, const Key &k)
    {
        // The position is tested first because descend may stop one past the last entry, where
        // there is no key to compare.
        return l.pos <= count(l.node) && compare(entry(l.node, l.pos), k) == 0;
    }

    // After the last key of the node on `level` changed: its entry in the parent takes that
    // key, and so on upwards while the changed entry is the last of its node, up to the root.
    void updateSeparators(const Path &path, int level)
    {
        // If the largest key of a leaf goes from 40 to 50, the parent's entry for that leaf
        // becomes 50 too. Only when that entry is the parent's last has the parent's own largest
        // key changed, and the next level up needs the same.
        for (int l = level; l > 0; --l) {
            const uint32_t n = path[size_t(l)].node;
            const Level &p = path[size_t(l) - 1];
            copyKey(p.node, p.pos, n, count(n));
            if (l - 1 == 0 || p.pos != count(p.node)) break;
        }
    }

    // Moves the path to the next leaf entry in key order; false after the last.
    bool stepNext(Path &path)
    {
        // Works on the path rather than the sibling links, so the levels above stay right for a
        // removal that follows.
        const int leaf = int(path.size()) - 1;
        if (path[size_t(leaf)].pos < count(path[size_t(leaf)].node)) {
            ++path[size_t(leaf)].pos;
            return true;
        }
        int up = leaf - 1;
        // Climbs to the nearest node that still has an entry after the one taken. If there is
        // none, the path is left as it was.
        while (up >= 0 && path[size_t(up)].pos >= count(path[size_t(up)].node))
            --up;
        if (up < 0) return false;
        ++path[size_t(up)].pos;
        // Down again by first children. The leaves all lie at the same depth, so the path keeps
        // its length.
        for (int l = up + 1; l <= leaf; ++l) {
            const Level &p = path[size_t(l) - 1];
            path[size_t(l)] = {uint32_t(pointer(p.node, p.pos)), 1};
        }
        return true;
    }

    void insert(Path &path, const Key &k, int32_t recordNo);
    void remove(Path &path);
};

void IndexFile::insert(Path &path, const Key &k, int32_t recordNo)
{
    // The path must come from descend with the same key and no change in between. Equal keys are
    // allowed, and the new entry goes in front of those already there.
    uint8_t e[MaxEntrySize] = {};
    putI32(e, recordNo);
    e[4] = 1;
    putKey(e, k);

    int level = int(path.size()) - 1;
    const uint32_t leaf = path[size_t(level)].node;
    // Taken before the insertion, which changes the count. A leaf that is itself the root has no
    // separator to update.
    const bool newMaximum = level > 0 && path[size_t(level)].pos > count(leaf);
    insertEntry(leaf, path[size_t(level)].pos, e);
    // Done before any split: the split leaves the largest key in the old node, so the parent's
    // entry for that node is right already and needs no second change.
    if (newMaximum) updateSeparators(path, level);

    for (;;) {
        const uint32_t n = path[size_t(level)].node;
        if (count(n) <= MaxEntries) break;
        if (level == 0) {
            // A new root above the full one, which becomes its only child.
            const uint32_t r = appendNode();
            uint8_t re[MaxEntrySize] = {};
            putI32(re, int32_t(n));
            // The full node has five entries here, so slot 5 holds its largest key, which becomes
            // the separator in the new root.
            std::memcpy(re + 5, entry(n, EntrySlots) + 5, size_t(keySize));
            setEntry(r, 1, re);
            root = r;
            // The old root moves down to level 1 of the path; the new one takes level 0, with
            // position 1 pointing at its only child.
            path.insert(path.begin(), Level {r, 1});
            level = 1;
        }
        // The three smallest entries go to a new node on the left; the node keeps the rest.
        const uint32_t l = appendNode();
        const uint32_t oldLeft = left(n);
        // With 10, 20, 30, 40, 50 the new left node gets 10, 20, 30 and the old one keeps 40, 50.
        // The parent then gets an entry with key 30 for the new node.
        std::memcpy(node(l) + LinkBytes, node(n) + LinkBytes, size_t(3 * entrySize));
        setLeft(l, oldLeft);
        setRight(l, n);
        std::memmove(entry(n, 1), entry(n, 4), size_t(2 * entrySize));
        clearEntries(n, 3);
        setLeft(n, l);
        // A left link of 0 means the node was the first of its level, with no neighbour to relink.
        if (oldLeft) setRight(oldLeft, l);

        uint8_t pe[MaxEntrySize] = {};
        putI32(pe, int32_t(l));
        std::memcpy(pe + 5, entry(l, 3) + 5, size_t(keySize));
        // The parent has one entry more now, so the loop goes on there and splits it as well if it
        // holds five.
        --level;
        // Right before the parent's entry of the node, also among equal keys.
        insertEntry(path[size_t(level)].node, path[size_t(level)].pos, pe);
    }
    ++keyCount;
    headerDirty = true;
}

void IndexFile::remove(Path &path)
{
    const int leafLevel = int(path.size()) - 1;
    const Level &leaf = path[size_t(leafLevel)];
    // Must be known before the entry goes, since the removal lowers the count. A leaf left empty
    // has no largest key to pass upwards.
    const bool wasLast = leaf.pos == count(leaf.node);
    removeEntry(leaf.node, leaf.pos);
    if (wasLast && count(leaf.node) > 0) updateSeparators(path, leafLevel);

    for (int level = leafLevel; level > 0; --level) {
        const uint32_t n = path[size_t(level)].node;
        const int nc = count(n);
        // A node below the root should hold at least two entries. Once one does, no level above
        // has lost an entry and the climb can stop.
        if (nc >= 2) break;
        const uint32_t p = path[size_t(level) - 1].node;
        const int pp = path[size_t(level) - 1].pos;
        // The left neighbour under the same parent is preferred; the first child has none and uses
        // the right one.
        const bool fromLeft = pp > 1;
        if (!fromLeft && count(p) < 2) break;
        const uint32_t s = uint32_t(pointer(p, fromLeft ? pp - 1 : pp + 1));
        const int sc = count(s);
        // A neighbour with three or four entries can lend one and still keep two. With fewer, the
        // two nodes are merged, which gives at most 2 + 1 entries and so fits one node.
        if (sc > 2) {
            if (fromLeft) {
                std::memmove(entry(n, 2), entry(n, 1), size_t(nc * entrySize));
                setEntry(n, 1, entry(s, sc));
                clearEntries(s, sc);
                // The left neighbour has lost its largest key, so its separator drops to the one
                // before. The borrowed entry goes to the front of the node, whose own largest key
                // stays.
                copyKey(p, pp - 1, s, sc - 1);
            } else {
                setEntry(n, nc + 1, entry(s, 1));
                removeEntry(s, 1);
                // The borrowed entry is larger than what the node held, so it becomes the node's
                // new separator key.
                copyKey(p, pp, n, nc + 1);
            }
            continue;
        }
        // The node's entries go to the neighbour and its parent entry disappears, which may leave
        // the parent too small, hence the next turn of the loop. The emptied node stays in the
        // file outside the tree; appendNode adds at the end and does not take it up again.
        if (fromLeft) {
            std::memcpy(entry(s, sc + 1), entry(n, 1), size_t(nc * entrySize));
            clearEntries(n, 1);
            touch(s);
            removeEntry(p, pp);
            if (sc + nc > 0) copyKey(p, pp - 1, s, sc + nc);
            // The emptied node is taken out of the sibling chain, or IndexNext would run into it
            // and stop.
            const uint32_t outer = right(n);
            setRight(s, outer);
            if (outer) setLeft(outer, s);
        } else {
            std::memmove(entry(s, nc + 1), entry(s, 1), size_t(sc * entrySize));
            std::memcpy(entry(s, 1), entry(n, 1), size_t(nc * entrySize));
            clearEntries(n, 1);
            touch(s);
            // With this entry gone, the neighbour's own entry moves from pp + 1 to pp, the
            // position used next.
            removeEntry(p, pp);
            if (sc + nc > 0) copyKey(p, pp, s, sc + nc);
            const uint32_t outer = left(n);
            setLeft(s, outer);
            if (outer) setRight(outer, s);
        }
    }
    // A root with a single child decides nothing, so the child takes its place and the tree loses
    // a level. A leaf as root may hold one entry or none.
    while (internal(root) && count(root) < 2) {
        root = uint32_t(pointer(root, 1));
        headerDirty = true;
    }
    --keyCount;
    headerDirty = true;
}

// Sizes of the nodes that hold `count` entries on one level: four to a node, and no node below
// the root with fewer than two (a lone remainder takes one from the node before it).
std::vector<int> nodeSizes(size_t count)
{
    // 9 entries give 4, 3, 2 instead of 4, 4, 1; 10 give 4, 4, 2. A single entry gives one node of
    // 1, which can only be the root, and 0 gives no node.
    std::vector<int> sizes(count / MaxEntries, MaxEntries);
    const int rest = int(count % MaxEntries);
    if (rest == 1 && !sizes.empty()) {
        sizes.back() = MaxEntries - 1;
        sizes.push_back(2);
    } else if (rest > 0) {
        sizes.push_back(rest);
    }
    return sizes;
}

using NumberKey = std::pair<int64_t, int32_t>;

// Byte `digit` of a key's sort value, 11 the highest: the key with its sign turned so that
// negative keys come first, then the record number turned round (record numbers are positive).
inline unsigned sortByte(const NumberKey &k, int digit)
{
    if (digit >= 4) {
        // Flipping the sign bit puts -1 right below 0 in unsigned order, so the bytes can be
        // compared as plain numbers.
        const uint64_t key = uint64_t(k.first) ^ (uint64_t(1) << 63);
        return unsigned(key >> (8 * (digit - 4))) & 0xFF;
    }
    // The complement makes larger record numbers sort first: with equal keys, record 9 comes
    // before record 5.
    return unsigned(~uint32_t(k.second) >> (8 * digit)) & 0xFF;
}

bool numberKeyBefore(const NumberKey &a, const NumberKey &b)
{
    // Filing equal keys one by one in rising record order gives the same sequence, since insert
    // puts a new key before its equals.
    return a.first != b.first ? a.first < b.first : a.second > b.second;
}

// Small parts sort faster by comparing.
constexpr size_t ComparedBelow = 64;

// Moves the keys into the parts of their byte at the highest digit, from `digit` down, that
// tells them apart, each key swapped straight into its part; that digit, with the parts' sizes
// in `sizes`, or -1 when no digit splits them (all keys are equal).
int partByDigit(NumberKey *keys, size_t count, int digit, std::array<size_t, 256> &sizes)
{
    for (; digit >= 0; --digit) {
        sizes.fill(0);
        for (size_t i = 0; i < count; ++i)
            ++sizes[sortByte(keys[i], digit)];
        // A byte all keys share splits nothing.
        if (std::find(sizes.begin(), sizes.end(), count) != sizes.end()) continue;
        // `next` is the place in each part that is filled next, `end` the place behind the part;
        // parts follow each other in byte order.
        std::array<size_t, 256> next {};
        std::array<size_t, 256> end {};
        size_t at = 0;
        for (size_t b = 0; b < 256; ++b) {
            next[b] = at;
            at += sizes[b];
            end[b] = at;
        }
        for (size_t b = 0; b < 256; ++b) {
            while (next[b] < end[b]) {
                // Lifting a key out leaves a gap in part b. The key is swapped into its own part,
                // the one displaced there goes on to its part, and so on until a key that belongs
                // to b turns up and closes the gap.
                NumberKey k = keys[next[b]];
                unsigned d = sortByte(k, digit);
                while (d != b) {
                    std::swap(k, keys[next[d]++]);
                    d = sortByte(k, digit);
                }
                keys[next[b]++] = k;
            }
        }
        return digit;
    }
    return -1;
}

// Number keys in the order of their key, equal keys from the last record to the first, sorted
// in place byte by byte from the top: millions of punch or split keys sort in a few passes
// over them where comparing sorts take twenty, and no second list is needed.
void sortNumberKeys(NumberKey *keys, size_t count, int digit)
{
    // No byte is left to tell the keys apart, so they are equal in key and record number.
    if (digit < 0) return;
    if (count < ComparedBelow) {
        std::sort(keys, keys + count, numberKeyBefore);
        return;
    }
    std::array<size_t, 256> sizes {};
    const int at = partByDigit(keys, count, digit, sizes);
    if (at < 0) return;
    size_t start = 0;
    for (size_t b = 0; b < 256; ++b) {
        // Within a part the bytes from `at` upwards are equal, so sorting goes on with the byte
        // below.
        sortNumberKeys(keys + start, sizes[b], at - 1);
        start += sizes[b];
    }
}

// The same order, the parts sorted side by side: a part of more than a sixteenth of the keys
// is split by its next byte and its parts queued, a smaller one is sorted whole by the thread
// that takes it. Each part is sorted as one sort would sort it, so the order is the same.
void sortNumberKeysSideBySide(NumberKey *keys, size_t count)
{
    const int threads = SideBySideParts();
    if (threads < 2 || count < SideBySideFrom) {
        sortNumberKeys(keys, count, 11);
        return;
    }
    struct Part
    {
        NumberKey *keys;
        size_t count;
        int digit;
    };
    const size_t big = count / 16;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Part> queued {{keys, count, 11}};
    int working = 0;
    RunSideBySide(threads, [&](int) {
        std::unique_lock guard(lock);
        for (;;) {
            // An empty queue is not the end while some thread is at work, because it may still
            // queue the parts of its split. The work is done when the queue is empty and nobody
            // works.
            changed.wait(guard, [&] { return !queued.empty() || working == 0; });
            if (queued.empty()) return;
            const Part part = queued.back();
            queued.pop_back();
            ++working;
            // Sorting runs without the lock: the parts are separate ranges of the array, so no two
            // threads touch the same key.
            guard.unlock();
            std::vector<Part> split;
            std::exception_ptr fault;
            try {
                std::array<size_t, 256> sizes {};
                // -2 stands for a part that was not split and is sorted whole on the next line. It
                // differs from the -1 of partByDigit, which means equal keys and nothing left to
                // do.
                const int at = part.count > big && part.digit >= 0
                    ? partByDigit(part.keys, part.count, part.digit, sizes)
                    : -2;
                if (at == -2) sortNumberKeys(part.keys, part.count, part.digit);
                for (size_t b = 0, start = 0; at >= 0 && b < 256; start += sizes[b++])
                    if (sizes[b] > 1) split.push_back({part.keys + start, sizes[b], at - 1});
            } catch (...) {
                fault = std::current_exception();
            }
            guard.lock();
            // Counted down under the same lock that queues the new parts, so no waiting thread can
            // see an empty queue with nobody working while parts are still to come.
            --working;
            if (!fault) {
                try {
                    queued.insert(queued.end(), split.begin(), split.end());
                } catch (...) {
                    fault = std::current_exception();
                }
            }
            // The others must not wait for a part that failed.
            changed.notify_all();
            if (fault) std::rethrow_exception(fault);
        }
    });
}

// Writes `count` keys, sorted, as a new tree: the leaves from node 1 on, then each level of
// separators above them, the root last. `put(i, entry)` writes the pointer, flag and key of
// leaf entry i.
template<class Put> void loadSorted(IndexFile &f, size_t count, Put put)
{
    // Without keys the empty root made at creation stays as it is.
    if (count == 0) return;
    std::vector<int> sizes = nodeSizes(count);
    size_t total = 0;
    // Counts the nodes level by level: 20 keys need 5 leaves, then nodes of 3 and 2 separators,
    // then the root, 8 nodes in all. The leaves are nodes 1 to 5, the middle level 6 and 7, the
    // root 8.
    for (size_t c = sizes.size(); c > 1; c = nodeSizes(c).size())
        total += c;
    total += 1;
    // Room to grow: the finish appends nodes to a loaded index one by one, and the first of
    // them must not copy the whole tree to a new block (room not yet used costs no memory).
    const size_t room = total + total / 4 + 64;
    // The old block is given back before the new one is reserved, so the two need not exist side
    // by side.
    f.nodes.clear();
    f.nodes.shrink_to_fit();
    f.nodes.reserve(room * size_t(f.nodeSize));
    f.nodes.resize(total * size_t(f.nodeSize));
    // Unused slots must be zero for count(), and the flag byte of the separators written below is
    // left at this zero, which marks their nodes as internal.
    ZeroBigBlock(f.nodes.data(), f.nodes.size());
    f.dirtyMark.reserve(room);
    // The whole tree is new, so each node is marked and listed as dirty and the next flush writes
    // them all.
    f.dirtyMark.assign(total, 1);
    f.dirtyList.reserve(room);
    f.dirtyList.resize(total);
    for (size_t n = 0; n < total; ++n)
        f.dirtyList[n] = uint32_t(n + 1);
    f.nodeCount = uint32_t(total);

    uint32_t first = 1; // the first node of the level being written
    size_t i = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
        const uint32_t n = first + uint32_t(k);
        for (int j = 1; j <= sizes[k]; ++j)
            put(i++, f.entry(n, j));
    }
    for (;;) {
        const uint32_t levelNodes = uint32_t(sizes.size());
        for (uint32_t k = 0; k < levelNodes; ++k) {
            // Nodes of one level are numbered in a row, so the neighbours are one below and one
            // above; the two ends get 0.
            putI32(f.node(first + k), k > 0 ? int32_t(first + k - 1) : 0);
            putI32(f.node(first + k) + 4, k + 1 < levelNodes ? int32_t(first + k + 1) : 0);
        }
        if (levelNodes == 1) break;
        // One separator per node of this level: its node number and its largest key.
        const uint32_t above = first + levelNodes;
        sizes = nodeSizes(levelNodes);
        uint32_t child = first;
        for (size_t k = 0; k < sizes.size(); ++k) {
            const uint32_t n = above + uint32_t(k);
            for (int j = 1; j <= sizes[k]; ++j, ++child) {
                uint8_t *e = f.entry(n, j);
                putI32(e, int32_t(child));
                // Works upwards only: the child's entries must be complete, since its last key is
                // copied from them.
                std::memcpy(e + 5, f.entry(child, f.count(child)) + 5, size_t(f.keySize));
            }
        }
        first = above;
    }
    f.root = first;
    f.keyCount = int32_t(count);
    f.headerDirty = true;
}

// An empty pointer means the slot is closed. Kind and slot count from 1 outside and from 0 in
// these arrays.
std::unique_ptr<IndexFile> Files[IndexKindCount][IndexFilesPerKind];
// A cursor holds a node number and a position, and insert and remove do not adjust it. After a
// change to the tree it may stand on another entry until the next search sets it.
TIndexCursor Cursors[IndexKindCount][IndexFilesPerKind];
int OpenCount[IndexKindCount];
// A kind without its own 1 in this list would start with 0, which is no valid slot.
int Active[IndexKindCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

bool validKind(int kind)
{
    return kind >= 1 && kind <= IndexKindCount;
}

bool validSlot(int kind, int n)
{
    return validKind(kind) && n >= 1 && n <= IndexFilesPerKind;
}

IndexFile *fileOf(int kind, int n)
{
    return validSlot(kind, n) ? Files[kind - 1][n - 1].get() : nullptr;
}

TIndexCursor &cursorOf(int kind, int n)
{
    return Cursors[kind - 1][n - 1];
}

QByteArray headerBytes(const IndexFile &f)
{
    QByteArray h(HeaderSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(h.data());
    const char magic[] = "KBXI";
    // Each letter takes two bytes, the second left at zero by the fill above.
    for (int i = 0; i < 4; ++i)
        p[2 * i] = uint8_t(magic[i]);
    putU16(p + 8, FormatVersion);
    putU16(p + 10, HeaderSize);
    putU16(p + 12, uint16_t(f.entrySize));
    putU16(p + 14, uint16_t(f.keyType));
    putU16(p + 16, uint16_t(f.keySize));
    putU16(p + 18, uint16_t(f.nodeSize));
    putU16(p + 20, uint16_t(f.root));
    putI32(p + 22, int32_t(f.nodeCount));
    // The root number is stored in two halves, the low one here and the high one behind the end
    // flag at byte 31: root 70000 is written as 4464 and 1.
    putI32(p + 26, f.keyCount);
    p[30] = f.endOfIndex ? 1 : 0;
    putU16(p + 31, uint16_t(f.root >> 16));
    return h;
}

bool writeAt(IndexFile &f, qint64 offset, const char *data, qint64 size)
{
    // A short write counts as a failure too.
    return f.file.seek(offset) && f.file.write(data, size) == size;
}

bool flush(IndexFile &f)
{
    bool ok = true;
    if (f.headerDirty) {
        const QByteArray h = headerBytes(f);
        ok = writeAt(f, 0, h.constData(), h.size());
    }
    // Sorted so that neighbouring nodes go out in one write: dirty nodes 7, 3, 4, 5 become one
    // write for 3 to 5 and one for 7.
    std::sort(f.dirtyList.begin(), f.dirtyList.end());
    for (size_t i = 0; ok && i < f.dirtyList.size();) {
        size_t j = i + 1;
        while (j < f.dirtyList.size() && f.dirtyList[j] == f.dirtyList[j - 1] + 1)
            ++j;
        const uint32_t first = f.dirtyList[i];
        ok = writeAt(f, HeaderSize + qint64(first - 1) * f.nodeSize,
            reinterpret_cast<const char *>(f.node(first)), qint64(j - i) * f.nodeSize);
        i = j;
    }
    ok = ok && f.file.flush();
    // On failure the marks and the list stay, so a later flush writes the same nodes again.
    if (!ok) {
        indexLog(QStringLiteral("Index file %1 cannot be written: %2")
                     .arg(f.file.fileName(), f.file.errorString()));
        return false;
    }
    for (uint32_t n : f.dirtyList)
        f.dirtyMark[n - 1] = 0;
    f.dirtyList.clear();
    f.headerDirty = false;
    return true;
}

bool numberKey(const IndexFile &f, int64_t value, Key &k)
{
    if (f.keyType == ikText) return false;
    // A value beyond 32 bits is refused here, since cutting it down would file or find a different
    // key.
    if (f.keyType != ikInt64
        && (value < std::numeric_limits<int32_t>::min()
            || value > std::numeric_limits<int32_t>::max()))
        return false;
    k.number = value;
    return true;
}

bool textKey(const IndexFile &f, const QByteArray &value, Key &k)
{
    if (f.keyType != ikText) return false;
    // Longer text is cut, so two keys that differ only behind IndexTextKeyLength bytes count as
    // equal.
    const int len = int(std::min<qsizetype>(value.size(), IndexTextKeyLength));
    k.text[0] = uint8_t(len);
    std::memcpy(k.text + 1, value.constData(), size_t(len));
    return true;
}

QString keyText(int64_t key)
{
    return QString::number(key);
}

QString keyText(const QByteArray &key)
{
    return QString::fromLatin1(key.toHex());
}

template<typename K>
bool insertKey(int kind, int n, const Key &k, const K &shown, bool fits, int32_t recordNo)
{
    IndexFile *f = fileOf(kind, n);
    if (!f) return false;
    // A record number below 1 would read as the end of the node and hide the entries behind it.
    if (!fits || recordNo < 1) {
        indexLog(QStringLiteral("Index file %1: key %2 with record %3 cannot be filed")
                     .arg(f->file.fileName(), keyText(shown))
                     .arg(recordNo));
        return false;
    }
    Path &path = f->path;
    if (!f->descend(k, path)) {
        indexLog(QStringLiteral("error index - 123 %1").arg(f->file.fileName()));
        return false;
    }
    f->insert(path, k, recordNo);
    return true;
}

bool deleteKey(int kind, int n, const Key &k, bool fits, int32_t recordNo)
{
    IndexFile *f = fileOf(kind, n);
    if (!f || !fits) return false;
    Path &path = f->path;
    // descend stops at the first of several equal keys, so the search for the record can start
    // there and go forward.
    if (!f->descend(k, path) || !f->equalAt(path.back(), k)) return false;
    for (;;) {
        const Level &l = path.back();
        // The first different key ends the run of equal ones without the record having been met.
        // With record number 0 the first entry of the run is taken.
        if (f->compare(f->entry(l.node, l.pos), k) != 0) return false;
        if (recordNo == 0 || f->pointer(l.node, l.pos) == recordNo) break;
        if (!f->stepNext(path)) return false;
    }
    f->remove(path);
    return true;
}

int32_t findKey(int kind, int n, const Key &k, bool fits)
{
    IndexFile *f = fileOf(kind, n);
    if (!f || !fits) return -1;
    Path &path = f->path;
    // On a failed search the cursor and the end flag stay as they were.
    if (!f->descend(k, path) || !f->equalAt(path.back(), k)) return -1;
    const Level &l = path.back();
    const int32_t recordNo = f->pointer(l.node, l.pos);
    cursorOf(kind, n) = {int32_t(l.node), l.pos, recordNo};
    // Reopens the index for IndexNext, which refuses to move while the end flag is set.
    if (f->endOfIndex) {
        f->endOfIndex = false;
        f->headerDirty = true;
    }
    return recordNo;
}

void setEnd(IndexFile &f, bool end)
{
    // The flag is part of the file header, so the header is marked for writing just when the flag
    // really changes.
    if (f.endOfIndex != end) {
        f.endOfIndex = end;
        f.headerDirty = true;
    }
}

} // namespace

int OpenIndexCount(int kind)
{
    return validKind(kind) ? OpenCount[kind - 1] : 0;
}

void SetActiveIndex(int kind, int n)
{
    if (validSlot(kind, n)) Active[kind - 1] = n;
}

int GetActiveIndex(int kind)
{
    return validKind(kind) ? Active[kind - 1] : 1;
}

bool IndexFilesInUse(int kind)
{
    return IndexFilesEnabled && OpenIndexCount(kind) > 0;
}

bool CreateIndexFile(int kind, int n, const QString &fileName, int keyType)
{
    if (!validSlot(kind, n)) return false;
    // A file still open in the slot is flushed and closed first, which also keeps OpenCount right.
    if (fileOf(kind, n)) CloseIndexFile(kind, n);
    if (!QDir::isAbsolutePath(fileName)) {
        indexLog(QStringLiteral("Index file name is not an absolute path: %1").arg(fileName));
        return false;
    }
    auto f = std::make_unique<IndexFile>();
    switch (keyType) {
    // Type 1 is kept as given in keyType; it has no case of its own in compare and putKey and runs
    // through their 32-bit default.
    case 1:
    case ikInteger:
        f->keySize = 4;
        break;
    case ikText:
        f->keySize = 1 + IndexTextKeyLength;
        break;
    case ikInt64:
        f->keySize = 8;
        break;
    default:
        indexLog(QStringLiteral("Index file %1: unknown key type %2").arg(fileName).arg(keyType));
        return false;
    }
    f->keyType = keyType;
    f->entrySize = 5 + f->keySize;
    f->nodeSize = LinkBytes + EntrySlots * f->entrySize;
    // The first node gets number 1, the value `root` starts with, and serves as an empty leaf.
    f->appendNode();
    // The file a big event's last opening left is freed beside the build.
    SetBigFileAside(fileName);
    f->file.setFileName(fileName);
    // Truncate drops the old content. The flush at once writes the header and the empty root, so a
    // disk that cannot be written shows here.
    if (!f->file.open(QIODevice::ReadWrite | QIODevice::Truncate) || !flush(*f)) {
        indexLog(QStringLiteral("Index file %1 cannot be created: %2")
                     .arg(fileName, f->file.errorString()));
        return false;
    }
    // The slot is filled after everything else has succeeded; on the failures above it stays
    // closed.
    Files[kind - 1][n - 1] = std::move(f);
    cursorOf(kind, n) = {};
    ++OpenCount[kind - 1];
    return true;
}

bool FlushIndexFile(int kind, int n)
{
    IndexFile *f = fileOf(kind, n);
    return f && flush(*f);
}

bool CloseIndexFile(int kind, int n)
{
    IndexFile *f = fileOf(kind, n);
    if (!f) return false;
    // The file is closed and the tree freed even when this write fails; the result is then the
    // caller's one sign of it.
    const bool ok = flush(*f);
    f->file.close();
    Files[kind - 1][n - 1].reset();
    --OpenCount[kind - 1];
    // Nothing of the event is left being removed once its indexes are closed.
    WaitForFilesSetAside();
    return ok;
}

void CloseIndexFiles(int kind)
{
    if (!validKind(kind)) return;
    for (int n = IndexFilesPerKind; n >= 1; --n)
        CloseIndexFile(kind, n);
}

TIndexFileHeader ReadIndexHeader(int kind, int n)
{
    TIndexFileHeader h;
    const IndexFile *f = fileOf(kind, n);
    if (!f) return h;
    // Filled from memory, so it shows changes that have not been flushed yet. A closed slot gives
    // the default header.
    h.version = FormatVersion;
    h.headerSize = HeaderSize;
    h.entrySize = f->entrySize;
    h.keyType = f->keyType;
    h.keySize = f->keySize;
    h.nodeSize = f->nodeSize;
    h.rootNode = f->root;
    h.nodeCount = f->nodeCount;
    h.keyCount = f->keyCount;
    h.endOfIndex = f->endOfIndex;
    return h;
}

bool IndexInsertKey(int kind, int n, int64_t key, int32_t recordNo)
{
    const IndexFile *f = fileOf(kind, n);
    Key k;
    // Also false for a closed slot; insertKey looks the file up again and returns before it would
    // log anything.
    const bool fits = f && numberKey(*f, key, k);
    return insertKey(kind, n, k, key, fits, recordNo);
}

bool IndexInsertKey(int kind, int n, const QByteArray &key, int32_t recordNo)
{
    const IndexFile *f = fileOf(kind, n);
    Key k;
    const bool fits = f && textKey(*f, key, k);
    return insertKey(kind, n, k, key, fits, recordNo);
}

bool IndexLoadKeys(int kind, int n, TIndexNumberKeys &keys)
{
    IndexFile *f = fileOf(kind, n);
    // The load builds a whole new tree in place of the old one, so it is refused while the index
    // holds keys.
    if (!f || f->keyCount != 0 || f->keyType == ikText) return false;
    Key probe;
    const auto unfit = [&](const std::pair<int64_t, int32_t> &k) {
        if (numberKey(*f, k.first, probe) && k.second >= 1) return false;
        indexLog(QStringLiteral("Index file %1: key %2 with record %3 cannot be filed")
                     .arg(f->file.fileName(), keyText(k.first))
                     .arg(k.second));
        return true;
    };
    // Unfit keys are logged and dropped, and the rest is still loaded with result true. The
    // caller's list is changed: it comes back filtered and sorted.
    keys.erase(std::remove_if(keys.begin(), keys.end(), unfit), keys.end());
    sortNumberKeysSideBySide(keys.data(), keys.size());
    const bool wide = f->keyType == ikInt64;
    loadSorted(*f, keys.size(), [&](size_t i, uint8_t *e) {
        putI32(e, keys[i].second);
        e[4] = 1;
        if (wide)
            putI64(e + 5, keys[i].first);
        else
            putI32(e + 5, int32_t(keys[i].first));
    });
    return true;
}

bool IndexLoadKeys(int kind, int n, std::vector<std::pair<QByteArray, int32_t>> &keys)
{
    IndexFile *f = fileOf(kind, n);
    if (!f || f->keyCount != 0 || f->keyType != ikText) return false;
    const auto unfit = [&](const std::pair<QByteArray, int32_t> &k) {
        if (k.second >= 1) return false;
        indexLog(QStringLiteral("Index file %1: key %2 with record %3 cannot be filed")
                     .arg(f->file.fileName(), keyText(k.first))
                     .arg(k.second));
        return true;
    };
    keys.erase(std::remove_if(keys.begin(), keys.end(), unfit), keys.end());
    // Cut before sorting: keys that become equal by the cut must be ordered by record number, as
    // they will stand in the tree.
    for (auto &k : keys)
        k.first.truncate(IndexTextKeyLength);
    // Byte by byte, a prefix first, as the tree compares.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        const int c = std::memcmp(a.first.constData(), b.first.constData(),
            size_t(std::min(a.first.size(), b.first.size())));
        if (c != 0) return c < 0;
        if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
        return a.second > b.second;
    });
    loadSorted(*f, keys.size(), [&](size_t i, uint8_t *e) {
        putI32(e, keys[i].second);
        e[4] = 1;
        Key k;
        textKey(*f, keys[i].first, k);
        f->putKey(e, k);
    });
    return true;
}

bool IndexDeleteKey(int kind, int n, int64_t key, int32_t recordNo)
{
    const IndexFile *f = fileOf(kind, n);
    Key k;
    return deleteKey(kind, n, k, f && numberKey(*f, key, k), recordNo);
}

bool IndexDeleteKey(int kind, int n, const QByteArray &key, int32_t recordNo)
{
    const IndexFile *f = fileOf(kind, n);
    Key k;
    return deleteKey(kind, n, k, f && textKey(*f, key, k), recordNo);
}

bool IndexReplaceKey(int kind, int n, int64_t oldKey, int32_t recordNo, int64_t newKey)
{
    // The result is not looked at: the new key is filed even when the old one was not there, and
    // the return value speaks for the insertion alone.
    IndexDeleteKey(kind, n, oldKey, recordNo);
    return IndexInsertKey(kind, n, newKey, recordNo);
}

bool IndexReplaceKey(
    int kind, int n, const QByteArray &oldKey, int32_t recordNo, const QByteArray &newKey)
{
    IndexDeleteKey(kind, n, oldKey, recordNo);
    return IndexInsertKey(kind, n, newKey, recordNo);
}

int32_t IndexFindKey(int kind, int n, int64_t key)
{
    const IndexFile *f = fileOf(kind, n);
    Key k;
    return findKey(kind, n, k, f && numberKey(*f, key, k));
}

int32_t IndexFindKey(int kind, int n, const QByteArray &key)
{
    const IndexFile *f = fileOf(kind, n);
    Key k;
    return findKey(kind, n, k, f && textKey(*f, key, k));
}

int32_t IndexFindNearest(int kind, int n, int64_t key, int64_t &foundKey)
{
    IndexFile *f = fileOf(kind, n);
    Key k;
    if (!f || !numberKey(*f, key, k)) return -1;
    Path &path = f->path;
    if (!f->descend(k, path)) return -1;
    // A position past the leaf's end moves on to the next leaf. With keys 10, 20, 30 the key 15
    // finds 20, while 31 has no successor and gives -1 with foundKey untouched.
    if (path.back().pos > f->count(path.back().node) && !f->stepNext(path)) return -1;
    const Level &l = path.back();
    const uint8_t *e = f->entry(l.node, l.pos);
    foundKey = f->keyType == ikInt64 ? getI64(e + 5) : getI32(e + 5);
    const int32_t recordNo = f->pointer(l.node, l.pos);
    cursorOf(kind, n) = {int32_t(l.node), l.pos, recordNo};
    setEnd(*f, false);
    return recordNo;
}

int32_t IndexFirst(int kind)
{
    const int n = GetActiveIndex(kind);
    IndexFile *f = fileOf(kind, n);
    if (!f) return -1;
    TIndexCursor &c = cursorOf(kind, n);
    uint32_t node = f->root;
    for (uint32_t depth = 0; f->validNode(node) && f->internal(node); ++depth) {
        // More steps down than there are nodes means the links run in a circle; the node is then
        // still internal and is reported below.
        if (depth > f->nodeCount) break;
        node = uint32_t(f->pointer(node, 1));
    }
    if (!f->validNode(node) || f->internal(node)) {
        indexLog(QStringLiteral("error index - 123 %1").arg(f->file.fileName()));
        c = {};
        return -1;
    }
    // An index without keys gives 0, while -1 means a closed slot or a damaged tree.
    const int32_t recordNo = f->count(node) > 0 ? f->pointer(node, 1) : 0;
    c = {int32_t(node), 1, recordNo};
    setEnd(*f, false);
    return recordNo;
}

int32_t IndexNext(int kind)
{
    const int n = GetActiveIndex(kind);
    IndexFile *f = fileOf(kind, n);
    // A new index starts with the end flag set, and running off the last entry sets it again;
    // IndexFirst or a successful search clears it.
    if (!f || f->endOfIndex) return -1;
    TIndexCursor &c = cursorOf(kind, n);
    if (c.node == 0 && IndexFirst(kind) < 0) return -1;

    int64_t node = c.node;
    int pos = c.position;
    int32_t recordNo = -1;
    // SetIndexCursor stores values unchecked, so node and position are tested before they are
    // used.
    if (f->validNode(node) && pos >= 0) {
        if (pos < f->count(uint32_t(node))) {
            ++pos;
            recordNo = f->pointer(uint32_t(node), pos);
        } else {
            // The leaf is used up, so the walk goes on at the first entry of its right neighbour.
            // A link of 0 is not a valid node and leaves recordNo at -1, the end.
            node = f->right(uint32_t(node));
            if (f->validNode(node) && f->count(uint32_t(node)) > 0) {
                pos = 1;
                recordNo = f->pointer(uint32_t(node), 1);
            }
        }
    }
    if (recordNo > 0) {
        c = {int32_t(node), pos, recordNo};
        setEnd(*f, false);
        return recordNo;
    }
    c = {};
    setEnd(*f, true);
    return -1;
}

int32_t IndexKeyCount(int kind)
{
    const IndexFile *f = fileOf(kind, GetActiveIndex(kind));
    return f ? f->keyCount : 0;
}

bool IndexEof(int kind)
{
    const IndexFile *f = fileOf(kind, GetActiveIndex(kind));
    // A closed slot reports the end, so a loop over it stops at once.
    return !f || f->endOfIndex;
}

void SetIndexCursor(int kind, int n, int32_t node, int32_t position, int32_t recordNo)
{
    if (validSlot(kind, n)) cursorOf(kind, n) = {node, position, recordNo};
}

void SaveIndexCursors(TIndexCursors &block)
{
    for (int k = 1; k <= IndexKindCount; ++k) {
        for (int n = 1; n <= IndexFilesPerKind; ++n) {
            block.cursor[k - 1][n - 1] = cursorOf(k, n);
            const IndexFile *f = fileOf(k, n);
            // A closed slot is saved as being at its end.
            block.endOfIndex[k - 1][n - 1] = !f || f->endOfIndex;
        }
    }
}

void RestoreIndexCursors(const TIndexCursors &block)
{
    for (int k = 1; k <= IndexKindCount; ++k) {
        for (int n = 1; n <= IndexFilesPerKind; ++n) {
            cursorOf(k, n) = block.cursor[k - 1][n - 1];
            // The saved block holds positions, not keys, so it fits the tree it was taken from.
            // For a closed slot just the cursor is put back.
            if (IndexFile *f = fileOf(k, n)) setEnd(*f, block.endOfIndex[k - 1][n - 1]);
        }
    }
}

void ResetIndexes()
{
    for (int k = 1; k <= IndexKindCount; ++k) {
        // Closing comes first, because it flushes pending changes and counts OpenCount down before
        // the counter is set to 0.
        CloseIndexFiles(k);
        OpenCount[k - 1] = 0;
        Active[k - 1] = 1;
        for (int n = 1; n <= IndexFilesPerKind; ++n)
            cursorOf(k, n) = {};
    }
    WaitForFilesSetAside();
    IndexFilesEnabled = false;
}
