/*
 * Supplies the animation files with encoded times, web names, pictures and escaped text, and
 * writes them. WriteWebDataFile encodes the lines once and uses the same bytes for the data file
 * and for the script beside it, so the two cannot differ. The picture look-ups work in the images
 * folder and answer with an empty string when they find nothing. Apart from TTakenNames, which
 * remembers the names it has given, no state is kept here between calls.
 */
#include "reports/WebNames.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <cmath>

double EncodeWebTime(int key, double x)
{
    const auto k = int16_t(key % 111);
    // Only the low 16 bits are kept, so whole parts from -32768 to 32767 can be read back. Key 21
    // with 65.25 gives 65 xor 21 = 84 and the result 84 * 4 + 0.25 = 336.25.
    const auto whole = int16_t(uint16_t(uint64_t(Trunc(x)) & 0xFFFF));
    // Rounding may reach a full 100: 65.996 adds 1.00 and is read back as 66.
    const int64_t hundredths = Round((x - double(Trunc(x))) * 100);
    const auto mixed = int16_t(whole ^ k);
    return double(mixed) * 4 + double(hundredths) / 100;
}

QString CleanWebFileName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        // "M-21 A/B" becomes "M.21.AB".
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

QString FindImagesFile(const QString &fileName)
{
    const QString folder = GetImagesFolder();
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return QString();
    const QString file = ResolveNoCase(QDir(folder).filePath(fileName));
    // The resolved path need not exist, and a folder of that name does not count either.
    return QFileInfo(file).isFile() ? file : QString();
}

QString KinovexGuideFile()
{
    return LanguageIndex == 1 ? QStringLiteral("KinovexGuideCZ.htm")
                              : QStringLiteral("KinovexGuide.htm");
}

QString FindCompetitorPicture(const QString &name)
{
    const QString folder = GetImagesFolder();
    if (folder.isEmpty() || name.isEmpty()) return QString();
    const QDir dir(folder);
    const QString own = FindImagesFile(name + QStringLiteral(".bmp"));
    if (!own.isEmpty()) return own;
    const QString listFile = FindImagesFile(QStringLiteral("_list.txt"));
    if (listFile.isEmpty()) return QString();
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly)) return QString();
    const QString wanted = name.trimmed();
    while (!list.atEnd()) {
        QString line = FromAnsi(list.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        // List lines have the form file;name. A line without a semicolon, or with nothing before
        // it, is passed over.
        if (semicolon <= 0) continue;
        // The name must match exactly, letter case included, and the first matching line decides.
        if (line.mid(semicolon + 1).trimmed() != wanted) continue;
        const QString file = line.left(semicolon);
        if (file.contains(QLatin1Char('/'))) return QString();
        return ResolveNoCase(dir.filePath(file + QStringLiteral(".bmp")));
    }
    return QString();
}

QString htmlEscape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            // A character that does not survive the trip through the code page and back is written
            // as a number: "č" stays, "ñ" becomes reference 241.
            if (c.unicode() >= 0x80 && FromAnsi(ToAnsi(QString(c))) != QString(c))
                out += QStringLiteral("&#%1;").arg(int(c.unicode()));
            else
                out += c;
        }
    }
    return out;
}

QString UrlEncode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString TTakenNames::Take(const QString &base)
{
    QString name = base;
    // Suffixed names are checked as well: after "M21", "m21" gives "m21_2", and a third one gets
    // "_3".
    for (int k = 2; used.contains(name.toLower()); ++k)
        name = base + QLatin1Char('_') + QString::number(k);
    used.insert(name.toLower());
    return name;
}

namespace {

QByteArray scriptString(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\')
            out += char(u);
        else
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1();
    }
    out += '"';
    return out;
}

} // namespace

QByteArray WebDataScript(const QString &name, const QByteArray &bytes)
{
    return "KinovexPlayer.file(" + scriptString(name) + ", " + scriptString(FromAnsi(bytes))
        + ");\n";
}

void WriteWebDataFile(const QString &fileName, const QStringList &lines)
{
    const QByteArray bytes = AnsiLines(lines);
    // The data file goes first: if it fails, the exception leaves before the script is written,
    // and if the script fails, the data file stays.
    WriteWholeFile(fileName, bytes);
    WriteWholeFile(
        fileName + QStringLiteral(".js"), WebDataScript(QFileInfo(fileName).fileName(), bytes));
}
