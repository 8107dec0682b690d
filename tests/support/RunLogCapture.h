#pragma once
// Points the run log at a temporary folder so a test can read what was logged.

#include "common/SubUtil.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

class RunLogCapture
{
public:
    void start(int level = 3)
    {
        LogLevel = level;
        OpenRunLog(base());
    }
    void stop() { CloseRunLog(); }
    void clear()
    {
        CloseRunLog();
        QFile::remove(base() + QStringLiteral(".LOG"));
        OpenRunLog(base());
    }
    QStringList lines() const
    {
        QFile f(base() + QStringLiteral(".LOG"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

private:
    QString base() const { return dir.filePath(QStringLiteral("TRKNTEAM")); }
    QTemporaryDir dir;
};
