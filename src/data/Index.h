#pragma once
// B-tree index files of the record kinds kept in the program's own record files. One file per
// record kind (1..17) and index number (1..3) maps keys to record numbers of the kind's record
// file; the store builds the files afresh from the records whenever an event is opened, so
// nothing outside one opening depends on their content.
//
// File layout, little-endian, written field by field:
//   header (33 bytes): 0 magic "KBXI" as UTF-16LE, 8 format version (101), 10 header size,
//     12 entry size, 14 key type, 16 key size, 18 node size, 20 root node number (low 16 bits),
//     22 node count (32), 26 key count (32), 30 end-of-index flag (1 byte), 31 root node number
//     (high 16 bits; a big index has more than 65,535 nodes);
//   node n (from 1) at header size + (n - 1) x node size: left and right neighbour on the same
//     level (32 bits each, 0 for none), then 5 entries (the fifth only while a node overflows);
//   entry: pointer (32; record number in a leaf, child node in an internal node; 0 ends the
//     entries in use), data flag (1 in leaves, 0 in internal nodes), key; an internal entry
//     holds the largest key under its child.
// Key types: 1 and 2 signed 32-bit integers (entry 9, node 53), 3 short strings of at most 20
// bytes compared byte by byte, a prefix first (entry 26, node 138), 4 signed 64-bit integers
// (entry 13, node 73) for the run, split and punch keys, which do not fit in 32 bits.
//
// Each node holds at most 4 entries and, below the root, at least 2; equal keys may repeat and
// the newest of them comes first. Nodes are never freed: a node emptied by a merge stays
// unreferenced and new nodes are appended. The whole file is kept in memory while it is open
// and written back by FlushIndexFile and CloseIndexFile; creation writes the empty file at once.
// Operations on a kind or index that is not open do nothing and find nothing.

#include "platform/BigBuffer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <utility>
#include <vector>

inline constexpr int IndexKindCount = 17;
inline constexpr int IndexFilesPerKind = 3;

// Key types of an index file.
inline constexpr int ikInteger = 2;
inline constexpr int ikText = 3;
inline constexpr int ikInt64 = 4;

// Text keys longer than this are cut.
inline constexpr int IndexTextKeyLength = 20;

struct TIndexFileHeader
{
    int version = 0;
    int headerSize = 0;
    int entrySize = 0;
    int keyType = 0;
    int keySize = 0;
    int nodeSize = 0;
    uint32_t rootNode = 0;
    uint32_t nodeCount = 0;
    int32_t keyCount = 0;
    bool endOfIndex = false;
};

// Position of a walk: node, 1-based place in the node and the record number found there; all 0
// when the walk has not started.
struct TIndexCursor
{
    int32_t node = 0;
    int32_t position = 0;
    int32_t recordNo = 0;
};

// The walk state of every kind and index, so that a nested walk can run and the outer one
// resume: the cursors and the end-of-index flags.
struct TIndexCursors
{
    TIndexCursor cursor[IndexKindCount][IndexFilesPerKind];
    bool endOfIndex[IndexKindCount][IndexFilesPerKind];
};

// Set by the store's first rebuild; until then walks go in storage order.
extern bool IndexFilesEnabled;
// Number of open index files of a kind (they are numbered 1..count).
int OpenIndexCount(int kind);
// The index (1..3) that IndexFirst, IndexNext, IndexKeyCount and IndexEof use; 1 at start.
void SetActiveIndex(int kind, int n);
int GetActiveIndex(int kind);
// IndexFilesEnabled and at least one open index file of the kind.
bool IndexFilesInUse(int kind);

// Creates or truncates the file (an absolute path) with an empty index; an index of the same
// kind and number that is open is closed first. False when the file cannot be written (the
// index stays closed).
bool CreateIndexFile(int kind, int n, const QString &fileName, int keyType);
// Writes what changed in memory to the file.
bool FlushIndexFile(int kind, int n);
// Writes back and closes; false when writing failed (the file is closed all the same).
bool CloseIndexFile(int kind, int n);
// Closes index files 1 .. OpenIndexCount(kind).
void CloseIndexFiles(int kind);
// The header as the file holds it after the next flush; all 0 when not open.
TIndexFileHeader ReadIndexHeader(int kind, int n);

// Files the key with a record number (1 or more); the new entry goes before equal keys. False
// when nothing was filed: the index is not open, the key does not fit its key type, or the
// tree is inconsistent (reported to the run log).
bool IndexInsertKey(int kind, int n, int64_t key, int32_t recordNo);
bool IndexInsertKey(int kind, int n, const QByteArray &key, int32_t recordNo);
// (key, record number) pairs of a whole record file.
using TIndexNumberKeys = BigVector<std::pair<int64_t, int32_t>>;

// Fills an index that holds no key yet with all its keys at once, (key, record number) in any
// order: sorted, then written leaf level first, so an event's indexes cost one sort each when it
// opens. The tree is the one key-by-key filing in record-number order would answer for: equal
// keys newest (highest record number) first. Keys that do not fit are left out and logged as
// IndexInsertKey does. False when the index is not open or already holds keys.
bool IndexLoadKeys(int kind, int n, TIndexNumberKeys &keys);
bool IndexLoadKeys(int kind, int n, std::vector<std::pair<QByteArray, int32_t>> &keys);
// Removes the first entry with the key and, unless recordNo is 0, with that record number.
// False when there is none.
bool IndexDeleteKey(int kind, int n, int64_t key, int32_t recordNo);
bool IndexDeleteKey(int kind, int n, const QByteArray &key, int32_t recordNo);
// Refiles a record under a new key.
bool IndexReplaceKey(int kind, int n, int64_t oldKey, int32_t recordNo, int64_t newKey);
bool IndexReplaceKey(
    int kind, int n, const QByteArray &oldKey, int32_t recordNo, const QByteArray &newKey);
// Record number of the first entry with the key (the one filed last), -1 when there is none.
// When found, the cursor of (kind, n) is set on it and the index is no longer at its end, so a
// walk can go on from there.
int32_t IndexFindKey(int kind, int n, int64_t key);
int32_t IndexFindKey(int kind, int n, const QByteArray &key);
// Record number of the first entry whose key is at or after the key, with that entry's key in
// `foundKey`; -1 when there is none. Sets the cursor as IndexFindKey does.
int32_t IndexFindNearest(int kind, int n, int64_t key, int64_t &foundKey);

// Walk of the active index in key order. IndexFirst: the first record number, 0 when the index
// is empty, -1 when it is not open or inconsistent. IndexNext: the next record number, -1 after
// the last (then IndexEof is true); without a cursor it starts with IndexFirst and moves on.
int32_t IndexFirst(int kind);
int32_t IndexNext(int kind);
int32_t IndexKeyCount(int kind);
bool IndexEof(int kind);

void SetIndexCursor(int kind, int n, int32_t node, int32_t position, int32_t recordNo);
void SaveIndexCursors(TIndexCursors &block);
void RestoreIndexCursors(const TIndexCursors &block);

// Closes every index file and returns to the state of program start.
void ResetIndexes();
