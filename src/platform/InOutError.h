#pragma once
// The input/output error of file operations that let a failure reach their caller, which
// catches it where it expects one.

#include <QtCore/QString>
#include <stdexcept>

class EInOutError : public std::runtime_error
{
public:
    EInOutError(const QString &fileName, const QString &reason)
        : std::runtime_error((fileName + QStringLiteral(": ") + reason).toStdString()),
          FileName(fileName), Reason(reason)
    {
    }
    QString FileName;
    QString Reason;
};
