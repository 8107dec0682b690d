#pragma once
// Many writes to the tables of some kinds as one transaction per table file, for as long as
// the object lives. Every single write would otherwise be a transaction of its own with its
// own journal. Only while the tables belong to this program alone (not in LAN mode, where a
// long write lock would hold up the other computers) and only for tables that are open and
// not already in a transaction, so batches nest. A commit that fails is rolled back, logged
// and reported to the user.

#include "data/Def_Zav.h"

#include <QtCore/QList>
#include <initializer_list>

class TDbDatabase;

class TTableBatch
{
public:
    explicit TTableBatch(std::initializer_list<TRecordKind> kinds);
    ~TTableBatch();
    TTableBatch(const TTableBatch &) = delete;
    TTableBatch &operator=(const TTableBatch &) = delete;

    // Commits now; false when a table file could not commit. Unless `report` is false the user
    // is told at once; otherwise the caller reports the failure with its own operation.
    bool Commit(bool report = true);

private:
    QList<TDbDatabase *> begun;
};

// Many reads of the tables of some kinds as one read transaction per table file, for as long as
// the object lives, also in LAN mode: each single read would otherwise take and give back the
// file's shared lock and check anew what another computer changed. A computer that writes to
// the shared file waits for the hold to end, so hold it only for reading, never while a window
// draws or a box waits for the user. Tables already in a transaction are left as they are.
//
// The shared lock of every file is taken at once. While another computer is writing one of them
// none is kept and Held() is false: the caller tries again shortly, where waiting for that
// write on its own thread would stop its window and, with the other files held meanwhile, hold
// up the writer's next write as well.
class TTableReadHold
{
public:
    explicit TTableReadHold(std::initializer_list<TRecordKind> kinds);
    ~TTableReadHold();
    bool Held() const { return held; }
    TTableReadHold(const TTableReadHold &) = delete;
    TTableReadHold &operator=(const TTableReadHold &) = delete;

private:
    QList<TDbDatabase *> begun;
    bool held = true;
};

// What the user is told when a batch could not commit.
QString TableBatchFailureText();
