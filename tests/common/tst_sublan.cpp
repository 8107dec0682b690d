/*
 * Checks translation: table loading, text lookup with its fallbacks, the log of texts that were
 * not found, language folders and the handling of accented letters. The table, LanguageIndex and
 * SettingsFolder are shared globals, so init() puts the table, folder and log into a known state
 * before each test function and each data row. A test that needs a table writes a small one with
 * writeFile(), loads it and then asks for texts, setting LanguageIndex where the language matters.
 * The last test works differently: it searches the program's sources for text pairs and compares
 * them with the shipped table.
 */
#include "common/SubLan.h"
#include "platform/Folders.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QSet>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Returns the full path. The QFile is closed when the function returns, so the content is on disk
// before a caller loads it; the file lasts as long as dir does.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

// A log that cannot be opened gives an empty list. The end of the last line leaves an empty piece
// after the split, which SkipEmptyParts drops.
QStringList logLines()
{
    QFile f(LangLogFileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestSubLan : public QObject
{
    Q_OBJECT
    QTemporaryDir settings;

private Q_SLOTS:
    // Qt Test runs this before every test function and data row, so a test may change
    // SettingsFolder without putting it back.
    void init()
    {
        ResetLangTable();
        SettingsFolder = settings.path();
        // The log name is empty while SettingsFolder is, so the folder has to be set before this
        // line.
        QFile::remove(LangLogFileName());
    }
    // Runs once after the last test, so the global does not keep the path of a temporary folder
    // that is about to be deleted.
    void cleanupTestCase() { SettingsFolder.clear(); }

    // Cell 0 of a table line is the Czech key and cell n holds the text for language n.
    // "Soubor||File|Datei" thus gives "File" for 2 and "Datei" for 3.
    void lookup_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("czech");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        const QByteArray head = "x|Cesky|English|Deutsch\r\n";
        QTest::newRow("english column") << head + "Soubor||File|Datei\r\n" << 2 << "Soubor" << "Xyz" << "File";
        QTest::newRow("third language") << head + "Soubor||File|Datei\r\n" << 3 << "Soubor" << "Xyz" << "Datei";
        // Language 1 falls back to the key, not to the English argument.
        QTest::newRow("czech blank gives key") << head + "Soubor||File\r\n" << 1 << "Soubor" << "File" << "Soubor";
        // Cell 3 holds a single space, which counts as blank; the English cell then wins over the
        // argument "X".
        QTest::newRow("blank column falls to english column") << head + "Soubor||File| \r\n" << 3 << "Soubor" << "X" << "File";
        // "Soubor|" has cells 0 and 1 only. With no English cell at all the key comes back,
        // whereas an English cell that exists but is empty gives the argument, as the next row
        // shows.
        QTest::newRow("short line keeps key") << head + "Soubor|\r\n" << 2 << "Soubor" << "File" << "Soubor";
        QTest::newRow("blank english cell gives argument") << head + "Soubor||\r\n" << 2 << "Soubor" << "File" << "File";
        QTest::newRow("short line uses english cell as it stands") << head + "Soubor||File \r\n" << 3 << "Soubor" << "X" << "File ";
        // The first "Ano" line has no English text, so the search must go on to the second one.
        QTest::newRow("first blank duplicate skipped") << head + "Ano||\r\nAno||Yes\r\n" << 2 << "Ano" << "" << "Yes";
        QTest::newRow("spaces around czech") << head + "Ano||Yes\r\n" << 2 << " Ano " << "" << "Yes";
        QTest::newRow("trimmed key in file") << head + "  Ano \t||Yes\r\n" << 2 << "Ano" << "" << "Yes";
        QTest::newRow("utf8 key") << head + "Řeřicha||Cress\r\n" << 2 << "Řeřicha" << "" << "Cress";
        QTest::newRow("case sensitive") << head + "ano||yes\r\n" << 2 << "Ano" << "Yes!" << "Yes!";
        QTest::newRow("miss without english") << head << 2 << "Ano" << "" << "Ano";
    }
    void lookup()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        QFETCH(QString, czech);
        QFETCH(QString, english);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        LanguageIndex = uint16_t(language);
        LoadLangTable(writeFile(dir, QStringLiteral("TRKNTEAM.TRF"), file));
        QCOMPARE(LangText(czech, english), expected);
    }

    // The table is empty after init(), so each text is a miss. A log line is the Czech text as
    // passed, blanks included, then "||" and the English argument.
    void missingTextsAreLoggedOnce()
    {
        QCOMPARE(LangText(QStringLiteral("Ano"), QString()), QStringLiteral("Ano"));
        QCOMPARE(LangText(QStringLiteral("Ano"), QString()), QStringLiteral("Ano"));
        QCOMPARE(LangText(QStringLiteral(" Jazyk "), QStringLiteral("Language")), QStringLiteral("Language"));
        QCOMPARE(logLines(), QStringList({QStringLiteral("Ano||"), QStringLiteral(" Jazyk ||Language")}));

        // A text already in a log left by an earlier run is not written again.
        ResetLangTable();
        // The English argument differs from the logged "Ano||", yet the log keeps its two lines:
        // the Czech text alone decides.
        LangText(QStringLiteral("Ano"), QStringLiteral("Yes"));
        QCOMPARE(logLines().size(), 2);
    }

    void noLogWithoutSettingsFolder()
    {
        SettingsFolder.clear();
        QVERIFY(LangLogFileName().isEmpty());
        QCOMPARE(LangText(QStringLiteral("Ne"), QStringLiteral("No")), QStringLiteral("No"));
    }

    void unwritableLogIsIgnored()
    {
        // The folder is never created, so the log cannot be opened; the lookup must still return
        // its text.
        SettingsFolder = settings.filePath(QStringLiteral("missing/folder"));
        QCOMPARE(LangText(QStringLiteral("Ne"), QStringLiteral("No")), QStringLiteral("No"));
    }

    void missingFileKeepsTable()
    {
        QTemporaryDir dir;
        LoadLangTable(writeFile(dir, QStringLiteral("a.trf"), "x|Cesky|English\r\nAno||Yes\r\n"));
        // Loading a file that does not exist must leave both the texts and the language names of
        // the first table in place.
        LoadLangTable(dir.filePath(QStringLiteral("none.trf")));
        QCOMPARE(LangText(QStringLiteral("Ano"), QString()), QStringLiteral("Yes"));
        QCOMPARE(LanguageName(2), QStringLiteral("English"));
    }

    void languageNames()
    {
        QTemporaryDir dir;
        LoadLangTable(writeFile(dir, QStringLiteral("a.trf"), "x|Cesky|English|AVeryLongLanguageName\n"));
        QCOMPARE(LanguageName(1), QStringLiteral("Cesky"));
        // Names are cut to 15 characters.
        QCOMPARE(LanguageName(3), QStringLiteral("AVeryLongLangua"));
        QCOMPARE(LanguageName(4), QString());
        QCOMPARE(LanguageName(21), QString());
    }

    void langKeyAndHomePage()
    {
        QCOMPARE(LangKey(QStringLiteral("_TRKNHomePage")), QStringLiteral("_TRKNHomePage"));
        // Without a table LangKey() returns the key itself, and that must not reach the user as a
        // home page.
        QVERIFY(!GetHomePage(true).startsWith(QLatin1Char('_')));
        QTemporaryDir dir;
        LoadLangTable(writeFile(dir, QStringLiteral("a.trf"), "x|Cesky|English\n_TRKNHomePage||www.example.org/en/x\n"));
        QCOMPARE(GetHomePage(true), QStringLiteral("www.example.org/en/x"));
        // With false the page is cut at its first slash; with true the path stays.
        QCOMPARE(GetHomePage(false), QStringLiteral("www.example.org"));
    }

    void languageFolder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own folder") << "Slovensky" << QStringList{"Slovensky", "Cesky"} << "Slovensky";
        QTest::newRow("slovak falls to czech") << "Slovensky" << QStringList{"Cesky"} << "Cesky";
        // "English" is the last resort and is returned even though the folder does not exist here.
        QTest::newRow("slovak without either") << "Slovensky" << QStringList{} << "English";
        // Only Slovak falls back to Czech: for "Polski" the existing "Cesky" folder is passed
        // over.
        QTest::newRow("other language to english") << "Polski" << QStringList{"Cesky"} << "English";
    }
    void languageFolder()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &f : folders)
            QVERIFY(QDir(dir.path()).mkpath(f));
        // The name of language 3 in the header line is what GetLanguageFolder() looks for as a
        // folder.
        LoadLangTable(writeFile(dir, QStringLiteral("a.trf"), "x|Cesky|English|" + language.toUtf8() + "\n"));
        LanguageIndex = 3;
        QCOMPARE(GetLanguageFolder(dir.path()), QDir(dir.path()).filePath(expected));
    }

    void diacritics()
    {
        QCOMPARE(RemoveDiacritics(QStringLiteral("Řeřicha")), QStringLiteral("Rericha"));
        // Capital Ô stays as it is, while small ô in the next check becomes o.
        QCOMPARE(RemoveDiacritics(QStringLiteral("Ôsek")), QStringLiteral("Ôsek"));
        QCOMPARE(RemoveDiacritics(QStringLiteral("ÁÄáäÉËĚéëěÍíÓÖóôöÚÜŮúüůÝýČčĎďĽľŇňŘřŠšŤťŽž ĹĺŔŕ")),
                 QStringLiteral("AAaaEEEeeeIiOOoooUUUuuuYyCcDdLlNnRrSsTtZz ĹĺŔŕ"));
        QCOMPARE(UpperCaseCz(QStringLiteral("žluťoučký kůň")), QStringLiteral("ŽLUŤOUČKÝ KŮŇ"));
        // These five letters keep their case, although RemoveDiacritics() does convert them.
        QCOMPARE(UpperCaseCz(QStringLiteral("äöüôľ")), QStringLiteral("äöüôľ"));
    }

    void langAscii()
    {
        QTemporaryDir dir;
        LoadLangTable(writeFile(dir, QStringLiteral("a.trf"), "x|Cesky|English\n"));
        LanguageIndex = 1;
        QCOMPARE(LangAscii(QStringLiteral("Řeka")), QStringLiteral("Řeka"));
        LanguageIndex = 2;
        QCOMPARE(LangAscii(QStringLiteral("Řeka")), QStringLiteral("Reka"));
    }

    // Every text pair of the program must stand in the shipped table, or Czech users would
    // see English for it.
    void shippedTableIsComplete()
    {
        QFile shipped(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        QFile install(QStringLiteral(TRELKIN_SHARE_DIR "/trkn.trf"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY(install.open(QIODevice::ReadOnly));
        const QByteArray table = shipped.readAll();
        // The two files must match byte for byte, so checking one table below covers both.
        QCOMPARE(install.readAll(), table);
        // key + "|" + English column of every line
        QSet<QString> lines;
        for (const QString &line : QString::fromUtf8(table).split(QStringLiteral("\r\n"))) {
            const QStringList cells = line.split(QLatin1Char('|'));
            if (cells.size() >= 3)
                lines.insert(cells.at(0) + QLatin1Char('|') + cells.at(2));
        }

        // One string literal on one line. A backslash takes the next character with it, so \" does
        // not end the literal.
        const QString lit = QStringLiteral("\"(?:[^\"\\\\\\n]|\\\\.)*\"");
        // Adjacent literals are taken as one run, since the compiler joins them into one text.
        const QString arg = QStringLiteral("((?:%1\\s*)+)").arg(lit);
        // The single arg() call fills both %1 places, so group 1 is the Czech text and group 2 the
        // English one. Keep the literal pattern free of capturing groups, or these numbers shift.
        const QRegularExpression call(
            QStringLiteral("\\b(?:LangText|DesignText|PlatformText)\\s*\\(\\s*%1,\\s*%1\\)").arg(arg));
        const QRegularExpression piece(lit);
        // Turns a run of literals into the text the program sees: quotes go, pieces are joined,
        // and \n, \t and \r are resolved. Before any other character the backslash is just
        // dropped, so \" gives a quote.
        const auto unescape = [&](const QString &a) {
            QString out;
            for (auto it = piece.globalMatch(a); it.hasNext();) {
                const QString body = it.next().captured().mid(1).chopped(1);
                for (qsizetype i = 0; i < body.size(); ++i) {
                    QChar c = body.at(i);
                    if (c == QLatin1Char('\\') && i + 1 < body.size()) {
                        c = body.at(++i);
                        if (c == QLatin1Char('n'))
                            c = QLatin1Char('\n');
                        else if (c == QLatin1Char('t'))
                            c = QLatin1Char('\t');
                        else if (c == QLatin1Char('r'))
                            c = QLatin1Char('\r');
                    }
                    out += c;
                }
            }
            return out;
        };
        QStringList missing;
        QDirIterator it(QStringLiteral(TRELKIN_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // The file is searched as one text, so a call spread over several lines is found too.
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                // The Czech text is trimmed because LangText() ignores blanks around it; the
                // English text has to match exactly.
                const QString cz = unescape(match.captured(1)).trimmed();
                const QString en = unescape(match.captured(2));
                // An empty English cell is accepted as well, since LangText() then returns the
                // argument from the source.
                if (!lines.contains(cz + QLatin1Char('|') + en) && !lines.contains(cz + QLatin1Char('|')))
                    missing.append(f.fileName() + QStringLiteral(": ") + cz);
            }
        }
        // Gaps are collected first, so one run reports them all.
        if (!missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("run scripts/gen-lang-table; missing:\n") + missing.join(QLatin1Char('\n'))));
    }
};

// Creates a QCoreApplication without any GUI. The moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSubLan)
#include "tst_sublan.moc"
