#include "reports/WebNames.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/Times.h"
#include "platform/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cmath>

double EncodeWebTime(int key, double x)
{
    const auto k = int16_t(key % 111);
    const auto whole = int16_t(uint16_t(uint64_t(Trunc(x)) & 0xFFFF));
    const int64_t hundredths = Round((x - double(Trunc(x))) * 100);
    const auto mixed = int16_t(whole ^ k);
    return double(mixed) * 4 + double(hundredths) / 100;
}

QString CleanWebFileName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case ' ':
        case '-':
            name += QLatin1Char('.');
            break;
        case ',':
        case '_':
        case '"':
        case '/':
        case '+':
        case '\'':
            break;
        default:
            name += c;
        }
    }
    return RemoveDiacritics(name);
}

QString FindCompetitorPicture(const QString &name)
{
    const QString folder = GetImagesFolder();
    if (folder.isEmpty() || name.isEmpty()) return QString();
    const QDir dir(folder);
    // A name that holds a folder separator never leaves the images folder.
    if (!name.contains(QLatin1Char('/'))) {
        const QString own = dir.filePath(name + QStringLiteral(".bmp"));
        if (QFileInfo::exists(own)) return own;
    }
    QFile list(dir.filePath(QStringLiteral("_list.txt")));
    if (!list.open(QIODevice::ReadOnly)) return QString();
    const QString wanted = name.trimmed();
    while (!list.atEnd()) {
        QString line = FromAnsi(list.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon <= 0) continue;
        if (line.mid(semicolon + 1).trimmed() != wanted) continue;
        const QString file = line.left(semicolon);
        if (file.contains(QLatin1Char('/'))) return QString();
        return dir.filePath(file + QStringLiteral(".bmp"));
    }
    return QString();
}
