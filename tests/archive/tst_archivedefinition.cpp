/*
 * Checks how an ArchiveDefinition is read from XML text or from a file, written back, and refused
 * when it is damaged. Many tests are table driven: a _data slot lists rows, and the slot of the
 * same name turns one row into a definition and compares describe() of it, or the message of the
 * EArchiveDefinitionError it threw, with the row's text. Loading from a file also meets the
 * encoding and the names of the fields, and puts the path into the error. Files written on the way
 * share one temporary folder, so a slot reusing a name removes or overwrites the old file first.
 */
#include "archive/ArchiveDefinition.h"
#include "archive/ArchiveU.h"
#include "common/SubUtil.h"
#include "platform/Folders.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// "format|delimiter|header|noEntry|name:start:width,..." with a tab shown as "\t".
QString describe(const ArchiveDefinition &def)
{
    // Start is printed as the definition holds it, counted from 1: widths 5, 20 and 3 come out as
    // a:1:5, b:6:20 and c:26:3, because 1 + 5 = 6 and 6 + 20 = 26.
    QStringList fields;
    for (const TArchiveField &f : def.Fields)
        fields << QStringLiteral("%1:%2:%3").arg(f.Name).arg(f.Start).arg(f.Width);
    // A tab becomes a backslash and a t, so that the expected texts can spell it and a failed
    // comparison shows it.
    const QString delimiter
        = def.Delimiter == QLatin1Char('\t') ? QStringLiteral("\\t") : QString(def.Delimiter);
    // An empty no-entry text leaves two bars side by side, as in fixed|X|0||a:1:5. Nothing is
    // escaped here, so a bar inside a value looks like a separator.
    return QStringList {ArchiveFileFormatToText(def.FileFormat), delimiter, BoolToDigit(def.Header),
        def.NoEntry, fields.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

QString xmlOf(const QString &rootAttributes, const QString &children = QString())
{
    return QStringLiteral("<?xml version=\"1.0\"?><archiveDefinition %1>%2</archiveDefinition>")
        .arg(rootAttributes, children);
}

QString manyFields(int n)
{
    // Gives a valid fixed definition with n fields named f1 to fn, each one character wide, so
    // that the number of fields alone decides whether it loads.
    QString children;
    for (int i = 1; i <= n; ++i)
        children += QStringLiteral("<field name=\"f%1\" width=\"1\"/>").arg(i);
    return xmlOf(QStringLiteral("fileFormat=\"fixed\""), children);
}

int openFiles()
{
    // Linux shows each open descriptor of the process as a link in this folder. Links to pipes and
    // sockets have no file behind them and are listed thanks to QDir::System. Reading the folder
    // may itself take a descriptor, but that happens in both counts and cancels out when they are
    // compared.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

// The slots share the temporary folder, which is deleted together with the test object. Since they
// use different file names in it, apart from the rows of one slot, they do not depend on the order
// in which they run.
class TestArchiveDefinition : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Text to definition: "expected" is describe() of the result, or the error's message.
    void loadFromXml_data()
    {
        // Expected errors stand in the same column as expected definitions. loadFromXml() tells
        // them apart by whether the load threw, so a row needs no flag for it.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        const QString delimited = QStringLiteral("fileFormat=\"delimited\" ");
        QTest::newRow("tab delimiter")
            << xmlOf(delimited + QStringLiteral("delimiter=\"{tab}\" header=\"1\" noEntry=\"-\""),
                   QStringLiteral("<field name=\"clubShort\"/><field name=\"clubName\"/>"))
            << "delimited|\\t|1|-|clubShort:1:0,clubName:1:0";
        // The starts are sums of the widths before them. The delimiter shown is X and the header
        // 0, the values a fixed definition has after loading.
        QTest::newRow("fixed widths give the starts")
            << xmlOf(QStringLiteral("fileFormat=\"fixed\" noEntry=\"\""),
                   QStringLiteral("<field name=\"a\" width=\"5\"/><field name=\"b\" width=\"20\"/>"
                                  "<field name=\"c\" width=\"3\"/>"))
            << "fixed|X|0||a:1:5,b:6:20,c:26:3";
        // The stored starts 7 and 1 are dropped: a begins at 1, b at 1 + 4 = 5, and because b has
        // no width, c begins at 5 as well.
        QTest::newRow("a contradicting start is recomputed, no width takes nothing")
            << xmlOf(QStringLiteral("fileFormat=\"fixed\""),
                   QStringLiteral("<field name=\"a\" start=\"7\" width=\"4\"/>"
                                  "<field name=\"b\" start=\"1\"/><field name=\"c\" width=\"2\"/>"))
            << "fixed|X|0||a:1:4,b:5:0,c:5:2";
        // The width 2.5 counts as 2, which puts b at 3; the width x counts as 0, so c starts at 3
        // too. 9999 is the largest width accepted, 10000 is refused further down.
        QTest::newRow("widths read rounded, a non-number as 0, 9999 allowed")
            << xmlOf(QStringLiteral("fileFormat=\"fixed\""),
                   QStringLiteral("<field name=\"a\" width=\"2.5\"/><field name=\"b\" width=\"x\"/>"
                                  "<field name=\"c\" width=\"9999\"/>"))
            << "fixed|X|0||a:1:2,b:3:0,c:3:9999";
        QTest::newRow("only the first delimiter character")
            << xmlOf(delimited + QStringLiteral("delimiter=\";,\"")) << "delimited|;|0||";
        // The text 1 turns the header on, as in the first row; the word true leaves it off.
        QTest::newRow("header true is not 1")
            << xmlOf(delimited + QStringLiteral("delimiter=\",\" header=\"true\""))
            << "delimited|,|0||";
        // The element is called column and still counts, while its nested field does not. The last
        // field has no name and loads with an empty one, hence the bare colon before 3:1. The
        // unknown root attribute is ignored.
        QTest::newRow("any child element is a field, deeper ones and comments are not") << xmlOf(
            QStringLiteral("fileFormat=\"fixed\" other=\"1\""),
            QStringLiteral("<!-- note --><column name=\"a\" width=\"2\">"
                           "<field name=\"inner\" width=\"9\"/></column>"
                           " <field width=\"1\"/>")) << "fixed|X|0||a:1:2,:3:1";
        QTest::newRow("non-ASCII and escaped text kept") << xmlOf(
            delimited + QStringLiteral("delimiter=\"&amp;\" noEntry=\"Nestartuje v etapě &lt;\""))
                                                         << "delimited|&|0|Nestartuje v etapě <|";
        // The largest number of fields that loads. The expected text ends in " fields", which
        // makes loadFromXml() compare the count and not a list of 199 names.
        QTest::newRow("199 fields") << manyFields(199) << "199 fields";

        // Values and attribute names are matched with their letter case: Delimited is no format
        // here, and in the next row FileFormat is not the attribute fileFormat.
        QTest::newRow("Delimited with a capital")
            << xmlOf(QStringLiteral("fileFormat=\"Delimited\" delimiter=\";\""))
            << "Archive file format not specified";
        QTest::newRow("no fileFormat")
            << xmlOf(QStringLiteral("FileFormat=\"fixed\"")) << "Archive file format not specified";
        QTest::newRow("delimited without delimiter")
            << xmlOf(delimited) << "Archive file delimeter not specified";
        // X is also the delimiter of a definition that was given none, so an X that was written
        // out cannot be told from a missing one and gets the same error.
        QTest::newRow("delimiter X") << xmlOf(delimited + QStringLiteral("delimiter=\"X\""))
                                     << "Archive file delimeter not specified";
        QTest::newRow("empty delimiter") << xmlOf(delimited + QStringLiteral("delimiter=\"\""))
                                         << "Archive file delimeter not specified";
        // Fields are numbered from 1 in the messages, and the number is that of the offending
        // field, not of the first one.
        QTest::newRow("negative width") << xmlOf(QStringLiteral("fileFormat=\"fixed\""),
            QStringLiteral("<field name=\"a\" width=\"3\"/><field name=\"b\" width=\"-5\"/>"))
                                        << "Field 2 \"b\": width -5 is not within 0 to 9999";
        QTest::newRow("width beyond 9999") << xmlOf(QStringLiteral("fileFormat=\"fixed\""),
            QStringLiteral("<field name=\"a\" width=\"10000\"/>"))
                                           << "Field 1 \"a\": width 10000 is not within 0 to 9999";
        QTest::newRow("200 fields")
            << manyFields(200) << "Field 200 \"f200\": a definition holds at most 199 fields";
        QTest::newRow("not XML") << "fileFormat=fixed"
                                 << "Start tag expected. (line 1, column 1)";
        // The column is the length of the whole text: 21 for the declaration, 19 + 18 + 1 for the
        // opening tag, 20 for the closing tag and 4 for the extra element make 83.
        QTest::newRow("text after the element") << xmlOf(QStringLiteral("fileFormat=\"fixed\""))
                + QStringLiteral("<x/>") << "Extra content at end of document. (line 1, column 83)";
        // Three things are wrong at once: the format's capital, the negative width and the
        // unclosed field. The text has to parse before its values are looked at, so the mismatch
        // is reported, at column 59 + 27 + 20 = 106.
        QTest::newRow("the parser's error comes first")
            << xmlOf(QStringLiteral("fileFormat=\"Fixed\""),
                   QStringLiteral("<field name=\"a\" width=\"-5\">"))
            << "Opening and ending tag mismatch. (line 1, column 106)";
    }
    void loadFromXml()
    {
        // A row that should fail but loads falls through to the comparisons at the end, where its
        // message cannot match; a row that should load but throws fails on the message in the
        // handler.
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        ArchiveDefinition def;
        try {
            def.LoadFromXml(xml);
        } catch (const EArchiveDefinitionError &e) {
            QCOMPARE(e.Message, expected);
            // Text handed over directly has no file, so the error must not name one. Errors from
            // LoadFromFile() carry the path here.
            QVERIFY(e.FileName.isEmpty());
            return;
        }
        // The error row for 200 fields ends in the same word but leaves through the handler above.
        // Should it load, "200 fields" would not equal the message and the row would still fail.
        if (expected.endsWith(QStringLiteral(" fields")))
            QCOMPARE(QString::number(def.Fields.size()) + QStringLiteral(" fields"), expected);
        else
            QCOMPARE(describe(def), expected);
    }

    // Written and read again, a definition comes back whole, and its text is laid out as the
    // shipped definitions are: the declaration, CR LF, the element on one line.
    void toStringRoundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QString>("noEntry");
        QTest::addColumn<QString>("text");
        // The tab is written as {tab}, and the fields carry no width, which means nothing in a
        // delimited file. An empty no-entry text is still written out.
        QTest::newRow("delimited, tab")
            << int(ffDelimited) << QChar(u'\t') << QString()
            << "<archiveDefinition fileFormat=\"delimited\" delimiter=\"{tab}\" header=\"1\" "
               "noEntry=\"\"><field name=\"a\"/><field name=\"b c\"/></archiveDefinition>";
        // Line breaks and tabs go out as character references because an XML parser turns raw ones
        // inside an attribute into blanks. The character 1 has no form in XML 1.0 and becomes a
        // blank. Neither the delimiter nor the header is written, though both are set.
        QTest::newRow("fixed, awkward no-entry text")
            << int(ffFixed) << QChar(u';') << QStringLiteral("\"<&>\r\n\tž\x01")
            << "<archiveDefinition fileFormat=\"fixed\" noEntry=\"&quot;&lt;&amp;&gt;&#13;&#10;"
               "&#9;ž \"><field name=\"a\" width=\"4\"/><field name=\"b c\" width=\"0\"/>"
               "</archiveDefinition>";
    }
    void toStringRoundTrip()
    {
        QFETCH(int, format);
        QFETCH(QChar, delimiter);
        QFETCH(QString, noEntry);
        QFETCH(QString, text);
        ArchiveDefinition def;
        def.FileFormat = TArchiveFileFormat(format);
        def.Delimiter = delimiter;
        def.Header = true;
        def.NoEntry = noEntry;
        // The starts are left at 0 on purpose: they are not part of the text, so the comparison
        // with it holds before RecalcStarts() has run.
        def.Fields = {{QStringLiteral("a"), 0, 4}, {QStringLiteral("b c"), 0, 0}};
        // A delimited text carries no widths, so a width of 4 would come back as 0 and the two
        // descriptions would differ.
        if (format == ffDelimited) def.Fields[0].Width = 0;
        QCOMPARE(def.ToString(), QStringLiteral("<?xml version=\"1.0\"?>\r\n") + text);

        ArchiveDefinition back;
        back.LoadFromXml(def.ToString());
        // Loading computes the starts, so the original needs them before the comparison: in the
        // fixed row a gets 1 and b c gets 1 + 4 = 5.
        def.RecalcStarts();
        def.NoEntry.replace(QChar(1), QLatin1Char(' ')); // XML cannot carry it
        if (format == ffFixed) { // only delimited definitions keep these
            def.Header = false;
            def.Delimiter = QLatin1Char('X');
        }
        QCOMPARE(describe(back), describe(def));
    }

    void shippedDefinitionSavesToItsOwnBytes()
    {
        const QString shipped
            = QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Formats/Countries.oaf");
        // Describing the definition before saving shows that the values were really read; equal
        // bytes alone would not say which values they stand for.
        ArchiveDefinition def = ArchiveDefinition::CreateFromFile(shipped);
        QCOMPARE(describe(def), QStringLiteral("delimited|;|0||countryShort:1:0,countryName:1:0"));
        const QString saved = dir.filePath(QStringLiteral("Countries.oaf"));
        def.SaveToFile(saved);
        QCOMPARE(ReadFileBytes(saved), ReadFileBytes(shipped));
    }

    void personDefinitionSavesAsCommitted()
    {
        ArchiveDefinition def;
        def.FileFormat = ffFixed;
        def.Delimiter = QLatin1Char(';'); // not written for fixed definitions
        def.Header = true;
        def.NoEntry = QStringLiteral("Nestartuje v etapě");
        // The starts are given as 0 and filled in by SaveToFile(), as the check of the last field
        // below shows.
        def.Fields = {{QStringLiteral("lastName"), 0, 20}, {QStringLiteral("firstName"), 0, 15},
            {QStringLiteral("clubShort"), 0, 5}, {QStringLiteral("eCard"), 0, 8},
            {QStringLiteral("className1"), 0, 10}, {QStringLiteral("className2"), 0, 10},
            {QStringLiteral("EmptyField"), 0, 2}};
        const QString saved = dir.filePath(QStringLiteral("Persons.paf"));
        def.SaveToFile(saved);
        const QString committed = QStringLiteral(TRELKIN_FIXTURES "/archive/Persons.paf");
        QCOMPARE(ReadFileBytes(saved), ReadFileBytes(committed));
        // The widths before the last field add up to 20 + 15 + 5 + 8 + 10 + 10 = 68, so it starts
        // at 69.
        QCOMPARE(def.Fields.at(6).Start, 69);

        // Header and delimiter are not compared, because a fixed definition does not bring them
        // back. The fields can be compared whole since saving has set the starts of the original.
        const ArchiveDefinition back = ArchiveDefinition::CreateFromFile(committed);
        QCOMPARE(back.NoEntry, def.NoEntry);
        QCOMPARE(back.Fields, def.Fields);
    }

    // A file that cannot give a definition fails naming the file and leaves nothing open.
    void loadFromFileErrors_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("-")
                                 << "Archive definition file %1 is missing or empty";
        // Blanks and line breaks alone count as empty and are not passed on as text that fails to
        // parse.
        QTest::newRow("empty") << QByteArray("\r\n  \r\n")
                               << "Archive definition file %1 is missing or empty";
        // The length 10 is given because the content ends in two zero bytes, at the first of which
        // a plain literal would stop.
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)
                                 << "Start tag expected. (line 1, column 1)";
        // The elements are called a and f, and the load still gets as far as the width: the error
        // concerns the value, not the names of the elements.
        QTest::newRow("width -5") << QByteArray(
            "<?xml version=\"1.0\"?>\r\n<a fileFormat=\"fixed\">"
            "<f name=\"x\"\r\n width=\"-5\"/></a>\r\n")
                                  << "Field 1 \"x\": width -5 is not within 0 to 9999";
        // Names written by hand in another language would import nameless competitors.
        QTest::newRow("names outside the catalogue") << QByteArray(
            "<archiveDefinition fileFormat=\"delimited\" delimiter=\";\">"
            "<field name=\"prijmeni\"/><field name=\"lastName\"/>"
            "<field name=\"EmptyField\"/><field name=\"cip\"/>"
            "</archiveDefinition>") << "unknown field names: prijmeni, cip";
        QTest::newRow("UTF-8 lines among code-page lines")
            << QByteArray("<archiveDefinition fileFormat=\"fixed\" noEntry=\"\xC5\xBD\">\r\n"
                          "<field name=\"lastName\" width=\"3\"/><!-- \x8E -->"
                          "</archiveDefinition>")
            << "line 1 is UTF-8 text but line 2 is not: save the file in one encoding";
    }
    void loadFromFileErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = dir.filePath(QStringLiteral("bad.paf"));
        // The rows share one file name, so the file of the row before has to go; otherwise the row
        // for a missing file would find it.
        QFile::remove(file);
        if (content != "-") WriteFileBytes(file, content);
        const int filesBefore = openFiles();
        ArchiveDefinition def;
        try {
            def.LoadFromFile(file);
            QFAIL("loaded");
        } catch (const EArchiveDefinitionError &e) {
            // Some messages name the file themselves and have a %1 for it, the others leave the
            // path to FileName.
            QCOMPARE(
                e.Message, message.contains(QStringLiteral("%1")) ? message.arg(file) : message);
            QCOMPARE(e.FileName, file);
            // The full text names the file exactly once, also where the message already contains
            // the path.
            QCOMPARE(QString::fromStdString(e.what()).count(file), 1);
        }
        QCOMPARE(openFiles(), filesBefore);
    }

    // Definitions whose lines would not read back as written: refused when loaded, naming why.
    void damagedDefinitionsAreRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        QTest::newRow("delimiter the code page lacks")
            << "archive-delimiter-outside-code-page"
            << QStringLiteral("the delimiter \u03A9 is no character of the code page");
        QTest::newRow("line feed as the delimiter") << "archive-delimiter-lf-splits-written-lines"
                                                    << "a line break cannot be the delimiter";
        QTest::newRow("delimiter saved as X") << "archive-delimiter-saved-as-x"
                                              << "the delimiter cannot be X";
        // Widths can each pass the limit of 9999 and still be too much together: seven fields of
        // 9999 would make 69993.
        QTest::newRow("fixed widths beyond a line")
            << "archive-fixed-widths-beyond-line-limit"
            << "the fixed widths add up to 69993 characters, more than the 21845 of a line";
    }
    void damagedDefinitionsAreRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        const QString file
            = QStringLiteral(TRELKIN_FIXTURES "/damaged/") + fixture + QStringLiteral(".def");
        ArchiveDefinition def;
        try {
            def.LoadFromFile(file);
            QFAIL("loaded");
        } catch (const EArchiveDefinitionError &e) {
            QCOMPARE(e.Message, message);
            QCOMPARE(e.FileName, file);
        }
    }

    // A hand-written element broken over lines loads; what the loader refuses is not saved.
    void handWrittenAndSavedDefinitions()
    {
        const QString file = dir.filePath(QStringLiteral("hand.paf"));
        // The break falls between the element's name and its attribute, where XML allows any white
        // space.
        WriteFileBytes(file,
            "<archiveDefinition fileFormat=\"delimited\" delimiter=\";\"><field\r\n"
            "name=\"lastName\"/><field\r\nname=\"firstName\"/></archiveDefinition>\r\n");
        ArchiveDefinition def = ArchiveDefinition::CreateFromFile(file);
        QCOMPARE(describe(def), QStringLiteral("delimited|;|0||lastName:1:0,firstName:1:0"));
        const QByteArray before = ReadFileBytes(file);
        // The name rok is not in the catalogue, so the loader would refuse the file. Saving
        // refuses it first and leaves the old file in place, which the comparison of the bytes
        // confirms after both failed attempts.
        def.Fields.append({QStringLiteral("rok"), 0, 0});
        QVERIFY_THROWS_EXCEPTION(EArchiveDefinitionError, def.SaveToFile(file));
        def.Fields.removeLast();
        def.Delimiter = QChar(0x1E8A); // a capital X with a dot: the code page writes X
        QVERIFY_THROWS_EXCEPTION(EArchiveDefinitionError, def.SaveToFile(file));
        QCOMPARE(ReadFileBytes(file), before);
        def.Delimiter = QLatin1Char('|');
        def.SaveToFile(file);
        // The delimiter is itself a bar, so of the three bars after the word delimited the middle
        // one is the value.
        QCOMPARE(describe(ArchiveDefinition::CreateFromFile(file)),
            QStringLiteral("delimited|||0||lastName:1:0,firstName:1:0"));
    }

    void extensions()
    {
        const QStringList expected {".paf", ".caf", ".taf", ".oaf"};
        // The values of the type run from 0 to 3 without a gap and serve as indexes into the list,
        // which therefore has to keep their order.
        for (int type = atPerson; type <= atOther; ++type) {
            QString ext;
            GetArchiveDefinitionExt(TArchiveType(type), ext);
            QCOMPARE(ext, expected.at(type));
        }
        QString ext = QStringLiteral("kept");
        // The value 4 lies beyond the last type: the caller's text stays as it was and is not
        // cleared.
        GetArchiveDefinitionExt(TArchiveType(4), ext);
        QCOMPARE(ext, QStringLiteral("kept"));
        QCOMPARE(TextToArchiveFileFormat(QStringLiteral("fixed")), ffFixed);
        QCOMPARE(TextToArchiveFileFormat(QStringLiteral("FIXED")), ffUndefined);
        QCOMPARE(ArchiveFileFormatToText(ffUndefined), QStringLiteral("undefined"));
    }

    // The format name is the user's: it is found whatever its letter case, and a name that is
    // no plain file name of the Formats folder gives no file at all.
    void definitionFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected"); // below the Formats folder; empty for none
        QTest::newRow("letter case ignored") << "countries" << int(atOther) << "Countries.oaf";
        // No file of this name exists, and Countries.oaf has another extension, so the name comes
        // back as typed. A path is no promise that the file is there.
        QTest::newRow("type's extension") << "countries" << int(atClub) << "countries.caf";
        QTest::newRow("blanks and dots inside")
            << "My list v1.2" << int(atPerson) << "My list v1.2.paf";
        QTest::newRow("empty") << "" << int(atPerson) << "";
        QTest::newRow("parent folder") << "../x" << int(atPerson) << "";
        QTest::newRow("dot start") << ".hidden" << int(atPerson) << "";
        QTest::newRow("slash") << "a/b" << int(atPerson) << "";
        QTest::newRow("backslash") << "..\\x" << int(atPerson) << "";
        QTest::newRow("control character") << "a\nb" << int(atPerson) << "";
        QTest::newRow("absolute") << "/etc/passwd" << int(atPerson) << "";
    }
    void definitionFileNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, expected);
        const QString saved = SettingsFolder;
        SettingsFolder = dir.path();
        const QString formats = dir.filePath(QStringLiteral("Formats"));
        QVERIFY(QDir().mkpath(formats));
        // The lookup goes by names, so the content does not matter. The file is there in each row,
        // including those that must not find it.
        WriteFileBytes(formats + QStringLiteral("/Countries.oaf"), "x");
        const QString got = GetArchiveDefinitionFileName(name, TArchiveType(type));
        // The folder is global, so it is put back before the comparison: a failing QCOMPARE
        // returns at once and would leave it changed for later rows.
        SettingsFolder = saved;
        QCOMPARE(got, expected.isEmpty() ? QString() : formats + QLatin1Char('/') + expected);
    }
};

// Gives the program a main without a GUI application. The moc file is included after it because a
// class with Q_OBJECT that is declared in a source file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestArchiveDefinition)
#include "tst_archivedefinition.moc"
