#pragma once
// The files an archive test works on: a delimited definition saved in the Formats folder, and
// archive lines written as the program's own files are (the code page, CR LF).

#include "archive/ArchiveDefinition.h"
#include "common/ProgramIni.h"
#include "platform/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

// A delimited definition "<name><extension>" (".paf", ".taf") with `fields` in the Formats
// folder; false when it could not be saved.
inline bool InstallDelimitedFormat(const QString &name, const QString &extension,
    const QStringList &fields, const QString &noEntry = QString(), bool header = false)
{
    ArchiveDefinition def;
    def.FileFormat = ffDelimited;
    def.Delimiter = QLatin1Char(';');
    def.Header = header;
    def.NoEntry = noEntry;
    for (const QString &field : fields)
        def.Fields.append({field, 0, 0});
    QDir().mkpath(GetFormatsFolder());
    try {
        def.SaveToFile(GetFormatsFolder() + QLatin1Char('/') + name + extension);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

inline bool WriteArchiveLines(const QString &file, const QStringList &texts)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (const QString &text : texts)
        f.write(ToAnsi(text) + "\r\n");
    return true;
}
