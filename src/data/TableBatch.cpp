/*
 * Groups table accesses into one transaction per database for the life of a guard object. Both
 * constructors begin only on open databases that are not yet in a transaction and remember just
 * those, so an inner guard leaves the transaction of an outer one to its owner. A write batch ends
 * in a commit, while a read hold keeps either all its locks or none.
 */
#include "data/TableBatch.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/EventTables.h"
#include "platform/TableEngine.h"

TTableBatch::TTableBatch(std::initializer_list<TRecordKind> kinds)
{
    if (NetworkMode) return;
    for (TRecordKind kind : kinds) {
        if (!KindUsesTable[kind]) continue;
        TDbDatabase &db = TableDatabase(kind);
        if (begun.contains(&db) || !db.IsOpen() || db.InTransaction()) continue;
        if (db.Begin()) begun.append(&db);
    }
}

TTableBatch::~TTableBatch()
{
    // After an explicit Commit the list is empty, so nothing is committed twice; otherwise a
    // failure is reported from here.
    Commit();
}

TTableReadHold::TTableReadHold(std::initializer_list<TRecordKind> kinds)
{
    for (TRecordKind kind : kinds) {
        if (!KindUsesTable[kind]) continue;
        TDbDatabase &db = TableDatabase(kind);
        if (begun.contains(&db) || !db.IsOpen() || db.InTransaction()) continue;
        if (!db.Begin()) continue;
        // Listed before the lock is tested, so that a busy file is rolled back together with the
        // others.
        begun.append(&db);
        // Reading the file's header takes its shared lock, or fails at once while the file is
        // being written; any other failure is left to the reads, which report it.
        if (!db.Exec(QStringLiteral("PRAGMA schema_version"))) {
            const TDbErrorKind kind = db.LastError().Kind;
            if (kind == TDbErrorKind::Busy || kind == TDbErrorKind::Locked) {
                held = false;
                break;
            }
        }
    }
    if (held) return;
    for (TDbDatabase *db : std::as_const(begun))
        db->Rollback();
    begun.clear();
}

TTableReadHold::~TTableReadHold()
{
    // Nothing was written: ending the transaction only gives the shared lock back.
    for (TDbDatabase *db : std::as_const(begun)) {
        if (db->InTransaction() && !db->Commit()) db->Rollback();
    }
}

QString TableBatchFailureText()
{
    return LangText("Změny se nepodařilo uložit do tabulek závodu.",
        "The changes could not be stored in the event's tables.");
}

bool TTableBatch::Commit(bool report)
{
    bool committed = true;
    for (TDbDatabase *db : std::as_const(begun)) {
        // A failure does not stop the loop: each file commits on its own, and those already
        // committed stay so.
        if (!db->InTransaction() || db->Commit()) continue;
        WriteLog(QStringLiteral("Table file %1 could not commit: %2")
                     .arg(db->FileName(), db->LastError().Text),
            1);
        db->Rollback();
        committed = false;
    }
    begun.clear();
    if (!committed && report) MyMessageDlg(QString(), TableBatchFailureText(), mtError, mbOK, 0);
    return committed;
}
