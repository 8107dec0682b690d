#pragma once
// While it lives, every commit of the table files behind the given kinds fails, as it would on
// a full disk, and SQLite rolls the transaction back.

#include "data/EventTables.h"
#include "platform/TableEngine.h"

#include <QtCore/QList>
#include <initializer_list>
#include <sqlite3.h>

class FailingCommits
{
public:
    explicit FailingCommits(std::initializer_list<TRecordKind> kinds)
    {
        for (TRecordKind kind : kinds) {
            sqlite3 *handle = TableDatabase(kind).Handle();
            if (handle == nullptr || handles.contains(handle)) continue;
            sqlite3_commit_hook(
                handle, [](void *) { return 1; }, nullptr);
            handles.append(handle);
        }
    }
    ~FailingCommits()
    {
        for (sqlite3 *handle : std::as_const(handles))
            sqlite3_commit_hook(handle, nullptr, nullptr);
    }
    FailingCommits(const FailingCommits &) = delete;
    FailingCommits &operator=(const FailingCommits &) = delete;

    bool Armed() const { return !handles.isEmpty(); }

private:
    QList<sqlite3 *> handles;
};
