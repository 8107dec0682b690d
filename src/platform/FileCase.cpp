/*
 * Finds files whose names on disk may differ in letter case from the path asked for. The exact
 * path is tried first and folders are listed only when it is missing, so an exact name wins over
 * one that differs in case.
 */
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

QString matchInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // When several entries differ only in case, the first one listed is taken.
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QString ResolveNoCase(const QString &path, bool allComponents)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    if (!allComponents) {
        const QFileInfo info(path);
        const QString found = matchInFolder(info.path(), info.fileName());
        return found.isEmpty() ? path : QDir(info.path()).filePath(found);
    }
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        const QString exact = current.isEmpty() ? part : QDir(current).filePath(part);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        // An empty `current` is the start of a relative path, so the search begins in the working
        // folder.
        const QString found = matchInFolder(current.isEmpty() ? QStringLiteral(".") : current, part);
        // One part without a match gives back the path as asked, not a half-resolved one.
        if (found.isEmpty())
            return path;
        current = current.isEmpty() ? found : QDir(current).filePath(found);
    }
    return current;
}

bool ExistsNoCase(const QString &path)
{
    return QFileInfo::exists(ResolveNoCase(path));
}
