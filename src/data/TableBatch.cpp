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
    Commit();
}

TTableReadHold::TTableReadHold(std::initializer_list<TRecordKind> kinds)
{
    for (TRecordKind kind : kinds) {
        if (!KindUsesTable[kind]) continue;
        TDbDatabase &db = TableDatabase(kind);
        if (begun.contains(&db) || !db.IsOpen() || db.InTransaction()) continue;
        if (db.Begin()) begun.append(&db);
    }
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
