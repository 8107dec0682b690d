#include "archive/ArchiveU.h"

#include "archive/ArchiveDefinition.h"
#include "archive/ClubArchive.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "platform/FileCase.h"

#include <exception>

namespace {

std::function<bool(int)> optionsHook;

// Runs an archive operation; its error is shown and `failed` answered.
template<class Result, class Operation> Result guarded(Result failed, Operation operation)
{
    try {
        return operation();
    } catch (const std::exception &error) {
        ShowArchiveError(error);
    }
    return failed;
}

} // namespace

bool CheckClubArchive(bool ask)
{
    return guarded(false, [&] { return ClubArchiveReady(ask); });
}

void SetArchiveOptionsHook(std::function<bool(int page)> hook)
{
    optionsHook = std::move(hook);
}

bool ShowArchiveOptions(int page)
{
    return optionsHook && optionsHook(page);
}

bool ArchiveWindowsAvailable()
{
    return false;
}

bool FindClubInArchive(const QString &fieldName, const QString &value, TClubArchiveRecord &found)
{
    if (!CheckClubArchive(true)) return false;
    return guarded(false, [&] { return FindClubInClubArchive(fieldName, value, found); });
}

bool FindPersonInArchive(const QString &, const QString &, TPersonArchiveRecord &)
{
    return false;
}

bool FindPersonInArchiveEx(
    const QString &, const QString &, const QString &, TPersonArchiveRecord &, const QString &)
{
    return false;
}

QString GetArchiveDefinitionFileName(const QString &formatName, TArchiveType type)
{
    // The name comes from the settings file or the user; it must stay a file of the folder.
    if (formatName.isEmpty() || formatName.startsWith(QLatin1Char('.'))) return QString();
    for (QChar c : formatName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QString();
    QString ext;
    GetArchiveDefinitionExt(type, ext);
    return ResolveNoCase(GetFormatsFolder() + QLatin1Char('/') + formatName + ext);
}

QString GetArchiveFileFilter()
{
    return LangText("Textové soubory", "Text files") + QStringLiteral(" (*.txt)|*.txt|CSV ")
        + LangText("soubory", "files") + QStringLiteral(" (*.csv)|*.csv|")
        + LangText("Všechny soubory", "All files") + QStringLiteral(" (*.*)|*.*");
}

void ExportPersonsToArchive(const QList<int64_t> &) { }

void ExportTeamsToArchive(const QList<int32_t> &) { }

int ImportPersonsFromArchive(const QString &)
{
    return 0;
}

int ImportTeamsFromArchive(const QString &)
{
    return 0;
}

int UpdateClubsFromArchive(const QString &fileName)
{
    return guarded(0, [&] { return UpdateClubsFromClubArchive(fileName); });
}

int UpdatePersonsFromArchive(const QString &)
{
    return 0;
}

bool UpdateClubArchive(const QString &fileName, int mode)
{
    return guarded(false, [&] {
        MergeClubArchive(fileName, mode);
        return true;
    });
}
