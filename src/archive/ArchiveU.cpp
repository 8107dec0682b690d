#include "archive/ArchiveU.h"

#include "archive/ArchiveDefinition.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "platform/FileCase.h"

bool CheckClubArchive(bool /*ask*/)
{
    return false;
}

bool ArchiveWindowsAvailable()
{
    return false;
}

bool FindClubInArchive(const QString &, const QString &, TClubArchiveRecord &)
{
    return false;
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
    return LangText("Textové soubory", "Text files") + QStringLiteral("|*.txt|")
        + LangText("Soubory CSV", "CSV files") + QStringLiteral("|*.csv|")
        + LangText("Všechny soubory", "All files") + QStringLiteral("|*.*");
}

void ExportPersonsToArchive(const QList<int64_t> &) { }

void ExportTeamsToArchive(const QList<int32_t> &) {}

int ImportPersonsFromArchive(const QString &)
{
    return 0;
}

int ImportTeamsFromArchive(const QString &)
{
    return 0;
}

int UpdateClubsFromArchive(const QString &)
{
    return 0;
}

int UpdatePersonsFromArchive(const QString &)
{
    return 0;
}
