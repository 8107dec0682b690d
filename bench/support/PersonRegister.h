#pragma once
// A national register of persons as a person archive holds it: 200,000 delimited lines with
// names, clubs, national codes, e-cards, classes of five stages, licences and rankings, and the
// person definition that reads them. Every eighth line is a competitor of the big event (its
// name, its card, the club the caller names and national code "R<n>"); the other lines are
// persons the event does not know, with cards beyond the event's.

#include "archive/ArchiveDefinition.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

namespace PersonRegister {

constexpr int Lines = 200000;

inline QStringList fields()
{
    return {"firstName", "lastName", "clubShort", "clubName", "nationalCode", "eCard",
        "rentedECard", "className1", "className2", "className3", "className4", "className5",
        "licence", "startSequence", "bibNumber", "rankingNumber", "rankingKoef", "countryShort"};
}

// "<name>.paf" in the folder.
inline void writeDefinition(const QString &folder, const QString &name)
{
    ArchiveDefinition def;
    def.FileFormat = ffDelimited;
    def.Delimiter = QLatin1Char(';');
    def.NoEntry = QStringLiteral("No entry");
    for (const QString &field : fields())
        def.Fields.append({field, 0, 0});
    QDir().mkpath(folder);
    def.SaveToFile(folder + QLatin1Char('/') + name + QStringLiteral(".paf"));
}

// One line of the register; `club` is the club short name.
inline QByteArray line(const QString &first, const QString &last, const QString &club,
    const QString &code, qint64 card, int classNo)
{
    const QByteArray k = "K" + QByteArray::number(classNo);
    return first.toLatin1() + ';' + last.toLatin1() + ';' + club.toLatin1() + ";Club "
        + club.toLatin1() + ';' + code.toLatin1() + ';' + QByteArray::number(card) + ";0;" + k + ';'
        + k + ';' + k + ';' + k + ';' + k + ";C;" + QByteArray::number(classNo % 90 + 1) + ";;"
        + QByteArray::number(classNo * 7) + ";12.5000;CZE\r\n";
}

// `count` lines; competitor n of the event (1..competitors) is line 8n, with the club
// clubOf(n) and the card cardOf(n).
inline QByteArray lines(int count, int competitors, const std::function<QString(int)> &clubOf,
    const std::function<qint64(int)> &cardOf)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 110);
    for (int n = 1; n <= count; ++n) {
        const int p = n % 8 == 0 ? n / 8 : 0;
        if (p > 0 && p <= competitors)
            bytes += line(QStringLiteral("Competitor"), QString::number(p), clubOf(p),
                QStringLiteral("R%1").arg(p), cardOf(p), 1 + p % 50);
        else
            bytes += line(QStringLiteral("Someone"), QString::number(n),
                QStringLiteral("CLB%1").arg(1 + n % 500), QStringLiteral("S%1").arg(n),
                100000000 + n, 1 + n % 50);
    }
    return bytes;
}

inline void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

} // namespace PersonRegister
