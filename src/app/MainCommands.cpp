#include "app/MainCommands.h"

#include "app/MainData.h"
#include "app/MenuTargets.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/Index.h"
#include "data/TableBatch.h"
#include "platform/FileCase.h"
#include "platform/InOutError.h"

#include <QtCore/QFile>

namespace {

TMenuTargetRecorder *recorder = nullptr;

} // namespace

void SetMenuTargetRecorder(TMenuTargetRecorder *r)
{
    recorder = r;
}

TMenuTargetRecorder *MenuTargetRecorder()
{
    return recorder;
}

int MarkRentedCards()
{
    const QList<int32_t> runs = LiveRecordIds(rkRun, [] { return IsRentalCard(RunBuf.ChipNo); });
    const TTableBatch batch({rkRun});
    int marked = 0;
    for (int32_t id : runs) {
        if (!GetRecordById(rkRun, id)) continue;
        RunBuf.ChipLent = true;
        WriteRecord(rkRun);
        ++marked;
    }
    return marked;
}

void SetRelayStartsToZero()
{
    const QList<int32_t> runs = LiveRecordIds(rkRun, [] { return true; });
    const TTableBatch batch({rkRun});
    for (int32_t id : runs) {
        if (!GetRecordById(rkRun, id)) continue;
        RunBuf.StartTime.Minutes = 0;
        RunBuf.StartTime.Seconds = 0;
        WriteRecord(rkRun);
    }
}

int StageOfInput(const QString &text)
{
    bool ok = false;
    const int stage = text.trimmed().toInt(&ok);
    return ok && stage >= 1 && stage <= MaxStages ? stage : 0;
}

bool PrintWindowIsSet()
{
    const auto &rect = EventSettingsBuf.PrintWindowRect;
    return !(rect.Left == 0 && rect.Top == 0 && rect.Right == 0 && rect.Bottom == 0);
}

void RebuildCourseSettingIndexes()
{
    for (TRecordKind kind : {rkControl, rkCourse, rkClass}) {
        // Closing forgets which indexes the kind had: taken first, they are built again.
        const int open = OpenIndexCount(kind);
        const int active = GetActiveIndex(kind);
        CloseIndexFiles(kind);
        for (int n = 1; n <= open; ++n)
            RebuildIndex(kind, n);
        SetActiveIndex(kind, active);
    }
}

namespace {

// A rename that failed is told; false then.
bool renameTold(const QString &from, const QString &to)
{
    try {
        RenameFileReplace(from, to);
        return true;
    } catch (const EInOutError &e) {
        WriteLog(QStringLiteral("Rename failed: ") + QString::fromUtf8(e.what()), 1);
        MyMessageDlg(QString(),
            LangText("Soubor nelze přejmenovat", "File cannot be renamed") + QLatin1Char(' ')
                + from,
            mtError, mbOK, 0);
        return false;
    }
}

} // namespace

bool TMainData::ReadDataFromBackup()
{
    const QString base = CurrentEventName;
    const QString backup = ResolveNoCase(base + Product::BackupExt);
    // Saved first, without a backup: an event that could not be saved lives only in its
    // working files, which opening the backup would overwrite, so it stays open instead.
    const bool createBackup = StartupSettings.CreateBackup;
    StartupSettings.CreateBackup = false;
    const bool saved = !DataOpen || SaveEvent(base, 2);
    StartupSettings.CreateBackup = createBackup;
    if (!saved) return false;
    DoneData(false);

    const QString eventFile = EventFileName(base);
    const QString parked = base + QStringLiteral(".~~q");
    const auto reopen = [this, &eventFile] {
        if (CanIInitData(eventFile)) InitData();
    };
    if (!renameTold(eventFile, parked)) {
        reopen();
        return false;
    }
    if (!renameTold(backup, eventFile)) {
        renameTold(parked, eventFile);
        reopen();
        return false;
    }
    if (CanIInitData(eventFile) && InitData()) {
        // The former event file is the backup now.
        renameTold(parked, base + Product::BackupExt);
        return true;
    }
    // A backup that cannot be opened goes back under its name and the event opens again as
    // it was: the user is never left without an event and with the files swapped.
    if (renameTold(eventFile, backup) && renameTold(parked, eventFile)) reopen();
    return false;
}

void RefreshAllTables()
{
    int tick = 1;
    for (int n = 1; n <= 7; ++n)
        RefreshTablesTick(tick, false);
}
