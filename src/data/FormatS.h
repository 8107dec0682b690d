#pragma once
// Fills the "%s" places of a message text in turn. A translated text with fewer places than
// arguments drops the rest; an argument that holds "%s" itself is never filled again.

#include <QtCore/QString>
#include <QtCore/QStringList>

inline QString FormatS(QString text, const QStringList &args)
{
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}
