/*
 * Translates the program's texts through a table read from a file, with the Czech text as the key.
 * LoadLangTable picks one translation per line for the current LanguageIndex, so the index must be
 * set before loading, and a change of language needs a new load. LangText looks texts up, falls
 * back to the caller's English text and logs each missing one once. The language names from the
 * table's first line also steer LangAscii and GetLanguageFolder.
 */
#include "common/SubLan.h"

#include "common/Product.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/PlatformText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

uint16_t LanguageIndex = 2;

namespace {

// keys and translations run in parallel: entry i of both comes from the same line, and index
// stores these positions. Change them only together.
struct LangTable {
    QString names[MaxLanguages + 1]; // 1-based
    QStringList keys;
    QStringList translations;
    // Key -> line numbers in file order, so a look-up keeps the first-non-blank rule.
    QHash<QString, QList<int>> index;
    // Czech texts already in the log of missing texts, loaded once per log file.
    QString loggedFile;
    QSet<QString> logged;
};

LangTable &table()
{
    // Built on first use, so a text asked for during static initialisation finds an empty table
    // instead of an unconstructed one.
    static LangTable t;
    return t;
}

bool isBlank(const QString &s)
{
    for (QChar c : s) {
        // Only codes up to 32 count as blank; a no-break space, code 160, is text.
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

// Leading and trailing spaces and control characters.
QString trimmed(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

// Column 0 is the key and column n the text of language n. The line "Ano||Yes|Ja" gives "Ja" for
// language 3, the key "Ano" for language 1 because its cell is blank, and "Yes" from column 2 for
// language 4, which the line does not reach. The result may be empty when column 2 is blank too;
// LangText then uses its English argument.
QString translationOf(const QStringList &cells, int language)
{
    const QString key = trimmed(cells.value(0));
    const int n = int(cells.size());
    if (n >= language + 1) {
        const QString cell = trimmed(cells.at(language));
        if (!isBlank(cell))
            return cell;
        return language == 1 ? key : trimmed(cells.value(2));
    }
    if (n >= 3 && !isBlank(cells.at(2)))
        return cells.at(2);
    return key;
}

void loadLogged(LangTable &t, const QString &fileName)
{
    // Set before the file is opened, so a log that does not exist yet is not looked for again at
    // each missing text.
    t.loggedFile = fileName;
    t.logged.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const qsizetype bar = line.indexOf('|');
        t.logged.insert(FromAnsi(bar < 0 ? line : line.left(bar)));
    }
}

// A failure to write the log never reaches the caller: a missing translation must not stop
// the program from showing its text.
void logMissing(const QString &czech, const QString &english)
{
    const QString fileName = LangLogFileName();
    if (fileName.isEmpty())
        return;
    LangTable &t = table();
    if (t.loggedFile != fileName)
        loadLogged(t, fileName);
    if (t.logged.contains(czech))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(ToAnsi(czech + QStringLiteral("||") + english) + "\r\n");
    // Remembered only after a write without error, so a text that could not be logged is tried
    // again next time.
    if (file.error() == QFile::NoError)
        t.logged.insert(czech);
}

} // namespace

QString LangLogFileName()
{
    if (SettingsFolder.isEmpty())
        return QString();
    return QDir(SettingsFolder).filePath(Product::BaseName + QStringLiteral("-lang.log"));
}

// The key is compared trimmed but otherwise exactly. A key whose lines give only blank text is
// treated as missing and logged too. With no English text, the Czech one is returned untrimmed.
QString LangText(const QString &czech, const QString &english)
{
    LangTable &t = table();
    const QString key = trimmed(czech);
    const auto it = t.index.constFind(key);
    if (it != t.index.constEnd()) {
        for (int line : *it) {
            QString text = t.translations.at(line);
            if (text.isEmpty())
                text = english;
            if (!isBlank(text))
                return text;
        }
    }
    logMissing(czech, english);
    return english.isEmpty() ? czech : english;
}

namespace {
// The platform layer's texts (port errors) go through this table too, whenever it is linked in.
[[maybe_unused]] const bool platformTextsInstalled = (SetPlatformTextFunction(&LangText), true);
} // namespace

// With the key as both texts, a key missing from the table comes back as itself.
QString LangKey(const QString &key)
{
    return LangText(key, key);
}

QString AssignText(const QString &text)
{
    return text;
}

void LoadLangTable(const QString &fileName)
{
    QFile file(ResolveNoCase(fileName));
    // A missing or unreadable file leaves the table loaded before in place.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    LangTable &t = table();
    t.keys.clear();
    t.translations.clear();
    t.index.clear();
    bool first = true;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (first && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line += QLatin1Char('|');
        QStringList cells = line.split(QLatin1Char('|'));
        // Appending a bar and dropping the last cell keeps the cells as they were: "a|b" becomes
        // "a|b|", splits into "a", "b" and an empty cell, and ends as "a", "b". An empty line
        // still has one cell, so at(0) below is valid.
        cells.removeLast(); // the text after the appended bar
        if (first) {
            first = false;
            for (int lang = 1; lang <= MaxLanguages; ++lang)
                t.names[lang] = lang < cells.size() ? cells.at(lang).left(LanguageNameCapacity) : QString();
            continue;
        }
        const QString key = trimmed(cells.at(0));
        // Taken before the key is appended, so the size is the position this line is about to get.
        // A repeated key collects several positions.
        t.index[key].append(int(t.keys.size()));
        t.keys.append(key);
        t.translations.append(translationOf(cells, LanguageIndex));
    }
}

QString LanguageName(int index)
{
    if (index < 1 || index > MaxLanguages)
        return QString();
    return table().names[index];
}

QStringList LanguageNames()
{
    QStringList names;
    for (int i = 1; i <= MaxLanguages; ++i)
        names.append(table().names[i]);
    return names;
}

// Before a table is loaded the language name is empty, so diacritics are removed then as well.
QString LangAscii(const QString &text)
{
    if (LanguageName(LanguageIndex) == QLatin1String("Cesky"))
        return text;
    return RemoveDiacritics(text);
}

QString GetLanguageFolder(const QString &folder)
{
    const QDir base(folder);
    const QString name = LanguageName(LanguageIndex);
    const auto existing = [&](const QString &sub) -> QString {
        // An empty name would resolve to the base folder itself, which exists and would wrongly
        // count as the language's folder.
        if (sub.isEmpty())
            return QString();
        const QString path = ResolveNoCase(base.filePath(sub));
        return QFileInfo(path).isDir() ? path : QString();
    };
    QString found = existing(name);
    if (found.isEmpty() && name == QLatin1String("Slovensky"))
        found = existing(QStringLiteral("Cesky"));
    // The last resort is returned without a check, so the caller may get a folder that does not
    // exist.
    if (found.isEmpty())
        found = base.filePath(QStringLiteral("English"));
    return found;
}

QString GetHomePage(bool full)
{
    const QString page = LangKey(Product::HomePageKey);
    // LangKey returns the key itself when the table has no text for it; a result starting with an
    // underscore is not used as a page, and the built-in one stands in.
    if (page.startsWith(QLatin1Char('_')))
        return Product::BuiltInHomePage;
    if (full)
        return page;
    const qsizetype slash = page.indexOf(QLatin1Char('/'));
    // Cuts at the first slash: "host/a/b" gives "host".
    return slash < 0 ? page : page.left(slash);
}

QString RemoveDiacritics(const QString &text)
{
    // Built once, on the first call. Each character maps to exactly one other, so the text keeps
    // its length, and characters not listed pass through unchanged.
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        const auto add = [&m](const char16_t *from, char16_t to) {
            for (const char16_t *p = from; *p; ++p)
                m.insert(QChar(*p), QChar(to));
        };
        add(u"ÁÄ", u'A');
        add(u"áä", u'a');
        add(u"ÉËĚ", u'E');
        add(u"éëě", u'e');
        add(u"Í", u'I');
        add(u"í", u'i');
        add(u"ÓÖ", u'O');
        add(u"óôö", u'o');
        add(u"ÚÜŮ", u'U');
        add(u"úüů", u'u');
        add(u"Ý", u'Y');
        add(u"ý", u'y');
        add(u"Č", u'C');
        add(u"č", u'c');
        add(u"Ď", u'D');
        add(u"ď", u'd');
        add(u"Ľ", u'L');
        add(u"ľ", u'l');
        add(u"Ň", u'N');
        add(u"ň", u'n');
        add(u"Ř", u'R');
        add(u"ř", u'r');
        add(u"Š", u'S');
        add(u"š", u's');
        add(u"Ť", u'T');
        add(u"ť", u't');
        add(u"Ž", u'Z');
        add(u"ž", u'z');
        return m;
    }();
    QString out = text;
    for (QChar &c : out)
        c = map.value(c, c);
    return out;
}

QString UpperCaseCz(const QString &text)
{
    // The two strings must stay in the same order, as a letter's position in one picks its capital
    // in the other: "č" is at index 6, and so is "Č". Letters in neither string, such as "ö", stay
    // as they are.
    static const QString lower = QStringLiteral("áéíóúýčďěňřšťůž");
    static const QString upper = QStringLiteral("ÁÉÍÓÚÝČĎĚŇŘŠŤŮŽ");
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 32);
        } else {
            const qsizetype at = lower.indexOf(c);
            if (at >= 0)
                c = upper.at(at);
        }
    }
    return out;
}

void ResetLangTable()
{
    LangTable &t = table();
    // Also forgets which texts were logged, so the next missing text reads the log file again.
    t = LangTable();
    LanguageIndex = 2;
}
