/*
 * Holds the shared folder paths and works out the program folder: the first candidate that is a
 * directory wins, and without one the executable's own folder is the answer.
 */
#include "platform/Folders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString ProgramFolder;
QString SettingsFolder;
QString DocumentsFolder;

QString FindProgramFolder(const QString &executableFolder)
{
    const QDir exeDir(executableFolder);
    const QString candidates[] = {exeDir.filePath(QStringLiteral("share")),
        exeDir.filePath(QStringLiteral("../share/trelkin"))};
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return QDir::cleanPath(exeDir.absolutePath());
}
