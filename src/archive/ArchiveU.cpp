/*
 * Stands between the program's windows and the archive units for persons, clubs and teams. Nearly
 * every operation runs inside guarded, which turns an exception into an error box and a fixed
 * failure answer. Imports, merges and the update of competitors hand a TArchiveCounts down and
 * show it after the work returns, so a failed operation shows its error and no counts. The
 * remaining functions map a format name or an archive type to a definition file, a setting or a
 * list of field names. FormatDefinitionFile throws by itself, so its callers need a guard further
 * out.
 */
#include "archive/ArchiveU.h"

#include "archive/ArchiveDefinition.h"
#include "archive/ClubArchive.h"
#include "archive/PersonArchive.h"
#include "archive/TeamArchive.h"
#include "common/FileDialog.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/FormatS.h"
#include "platform/FileCase.h"

#include <exception>

namespace {

// Empty until SetArchiveOptionsHook installs a function. ShowArchiveOptions tests it before the
// call, because calling an empty std::function throws std::bad_function_call.
std::function<bool(int, TArchiveType)> optionsHook;

// Runs an archive operation; its error is shown and `failed` answered.
template<class Result, class Operation> Result guarded(Result failed, Operation operation)
{
    // Result is deduced from the failure value, so guarded(false, ...) answers bool and guarded(0,
    // ...) int. An archive error must derive from std::exception to be caught here, as
    // EArchiveDefinitionError does through std::runtime_error.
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

void SetArchiveOptionsHook(std::function<bool(int page, TArchiveType type)> hook)
{
    optionsHook = std::move(hook);
}

bool ShowArchiveOptions(int page, TArchiveType type)
{
    return optionsHook && optionsHook(page, type);
}

bool FindClubInArchive(const QString &fieldName, const QString &value, TClubArchiveRecord &found)
{
    // This check has its own guard and may ask the user. Even when a file is chosen there, this
    // look-up still ends with false, and the caller has to search again.
    if (!CheckClubArchive(true)) return false;
    return guarded(false, [&] { return FindClubInClubArchive(fieldName, value, found); });
}

bool FindPersonInArchive(
    const QString &fieldName, const QString &value, TPersonArchiveRecord &found)
{
    // An empty second field name stands for a search by one pair only.
    return FindPersonInArchiveEx(fieldName, QString(), value, found, QString());
}

bool FindPersonInArchiveEx(const QString &fieldName1, const QString &fieldName2,
    const QString &value1, TPersonArchiveRecord &found, const QString &value2)
{
    // The argument order changes here: both values go before the record. They are all QString, so
    // a swapped pair would still compile.
    return guarded(false,
        [&] { return FindPersonInPersonArchive(fieldName1, fieldName2, value1, value2, found); });
}

QStringList ArchiveFieldCatalogue(TArchiveType type)
{
    switch (type) {
    case atPerson:
        return PersonFieldCatalogue();
    case atClub:
        return ClubFieldCatalogue();
    case atTeam:
        return TeamFieldCatalogue();
    case atOther:
        break;
    }
    return {};
}

QString GetArchiveDefinitionFileName(const QString &formatName, TArchiveType type)
{
    // The name comes from the settings file or the user; it must stay a file of the folder.
    if (formatName.isEmpty() || formatName.startsWith(QLatin1Char('.'))) return QString();
    // The test for a leading dot has already refused "." and ".."; this loop refuses names such as
    // "a/b" that would reach into another folder.
    for (QChar c : formatName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QString();
    QString ext;
    GetArchiveDefinitionExt(type, ext);
    // For example, "countries" with atOther becomes "/countries.oaf" below the Formats folder,
    // before the letter case is resolved.
    return ResolveNoCase(GetFormatsFolder() + QLatin1Char('/') + formatName + ext);
}

QString FormatDefinitionFile(const QString &formatName, TArchiveType type)
{
    // A name of blanks counts as not selected. A name that is filled but refused, such as "a/b",
    // does not throw here: it gives an empty path, which the definition loader reports as a
    // missing file.
    if (formatName.trimmed().isEmpty()) {
        QString kind;
        switch (type) {
        case atClub:
            kind = LangText("oddílů", "clubs");
            break;
        case atTeam:
            kind = LangText("štafet", "teams");
            break;
        case atPerson:
        case atOther:
            kind = LangText("závodníků", "competitors");
            break;
        }
        throw EArchiveDefinitionError(FormatS(
            LangText("Není vybrán formát archivu %s (Nastavení zpracování závodu, Import).",
                "No format of the %s archive is selected (Event administration options, Import)."),
            {kind}));
    }
    return GetArchiveDefinitionFileName(formatName, type);
}

// The reference leads into TrknConfig itself, so assigning to it changes the live setting; nothing
// here saves it.
QString &ArchiveFormatSetting(TArchiveType type)
{
    switch (type) {
    case atClub:
        return TrknConfig.ClubArchiveFormat;
    case atTeam:
        return TrknConfig.TeamArchiveFormat;
    case atPerson:
    case atOther:
        break;
    }
    return TrknConfig.PersonArchiveFormat;
}

QString GetArchiveFileFilter()
{
    return LangText("Textové soubory", "Text files") + QStringLiteral(" (*.txt)|*.txt|CSV ")
        + LangText("soubory", "files") + QStringLiteral(" (*.csv)|*.csv|")
        + LangText("Všechny soubory", "All files") + QStringLiteral(" (*.*)|*.*");
}

void ExportPersonsToArchive(const QList<int64_t> &runKeys)
{
    // The variable goes into the dialog holding the filter and comes out holding the chosen path.
    // An empty path is treated like a cancelled dialog.
    QString fileName = GetArchiveFileFilter();
    if (!ChooseFile(LangText("Exportovat závodníky", "Export competitors"), fileName, true)
        || fileName.isEmpty())
        return;
    guarded(false, [&] {
        ExportPersonsToPersonArchive(fileName, runKeys);
        // Gives guarded a value to return; the answer is not used.
        return true;
    });
}

void ExportTeamsToArchive(const QList<int32_t> &teamIds)
{
    QString fileName = GetArchiveFileFilter();
    if (!ChooseFile(LangText("Exportovat štafety", "Export teams"), fileName, true)
        || fileName.isEmpty())
        return;
    guarded(false, [&] {
        ExportTeamsToTeamArchive(fileName, teamIds);
        return true;
    });
}

int ImportPersonsFromArchive(const QString &fileName)
{
    return guarded(0, [&] {
        TArchiveCounts counts;
        const int imported = ImportPersonsFromPersonArchive(fileName, &counts);
        ShowArchiveCounts(TArchiveAction::Import, counts);
        return imported;
    });
}

int ImportTeamsFromArchive(const QString &fileName)
{
    return guarded(0, [&] {
        TArchiveCounts counts;
        const int imported = ImportTeamsFromTeamArchive(fileName, &counts);
        ShowArchiveCounts(TArchiveAction::Import, counts);
        return imported;
    });
}

int UpdateClubsFromArchive(const QString &fileName)
{
    // 0 is already a valid result, no line having found its club, so failure needs a value outside
    // the counts.
    return guarded(-1, [&] { return UpdateClubsFromClubArchive(fileName); });
}

int UpdatePersonsFromArchive(const QString &fileName)
{
    return guarded(0, [&] {
        TArchiveCounts counts;
        const int updated = UpdatePersonsFromPersonArchive(fileName, &counts);
        ShowArchiveCounts(TArchiveAction::Update, counts);
        return updated;
    });
}

bool UpdateClubArchive(const QString &fileName, int mode)
{
    return guarded(false, [&] {
        TArchiveCounts counts;
        MergeClubArchive(fileName, mode, &counts);
        ShowArchiveCounts(TArchiveAction::Merge, counts);
        // The merge returns nothing, so reaching this line without an exception is what counts as
        // success.
        return true;
    });
}

bool UpdatePersonArchive(const QString &fileName, int mode)
{
    return guarded(false, [&] {
        TArchiveCounts counts;
        MergePersonArchive(fileName, mode, &counts);
        ShowArchiveCounts(TArchiveAction::Merge, counts);
        return true;
    });
}
