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

#include <QtCore/QFile>
#include <cstdio>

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

// rename() replaces a file of the new name in one step.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool TMainData::ReadDataFromBackup()
{
    const QString base = CurrentEventName;
    const QString backup = ResolveNoCase(base + Product::BackupExt);
    const bool createBackup = StartupSettings.CreateBackup;
    StartupSettings.CreateBackup = false;
    DoneData(true);
    StartupSettings.CreateBackup = createBackup;

    const QString eventFile = EventFileName(base);
    const QString parked = base + QStringLiteral(".~~q");
    const bool hadEventFile = QFile::exists(eventFile);
    bool swapped = true;
    if (hadEventFile && !replaceFile(eventFile, parked)) {
        swapped = false;
    } else if (!replaceFile(backup, eventFile)) {
        // The event file goes back where it was, so that nothing is lost.
        if (hadEventFile) replaceFile(parked, eventFile);
        swapped = false;
    }
    if (!swapped)
        MyMessageDlg(QString(),
            LangText("Soubor nelze přejmenovat", "File cannot be renamed") + QLatin1Char(' ')
                + backup,
            mtError, mbOK, 0);
    if (CanIInitData(eventFile)) InitData();
    if (swapped && hadEventFile) replaceFile(parked, base + Product::BackupExt);
    return swapped;
}

void RefreshAllTables()
{
    int tick = 1;
    for (int n = 1; n <= 7; ++n)
        RefreshTablesTick(tick, false);
}
