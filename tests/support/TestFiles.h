#pragma once
// Whole-file reads and writes for test set-up and checks.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "platform/Folders.h"

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file anew, its folder created when missing; a test cannot go on without it.
inline void WriteFileBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Settings and program folders of their own below `root`, the settings file not yet written.
inline void UseFreshFolders(const QTemporaryDir &root)
{
    SettingsFolder = root.filePath(QStringLiteral("settings"));
    ProgramFolder = root.filePath(QStringLiteral("program"));
    QDir().mkpath(SettingsFolder);
    QDir().mkpath(ProgramFolder);
    QFile::remove(SettingsFolder + QStringLiteral("/trkn.ini"));
}
