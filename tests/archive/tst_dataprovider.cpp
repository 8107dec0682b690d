/*
 * Checks the fixed-width and delimited archive providers with Qt Test, from parsing and formatting
 * single lines to whole files, encodings and refused input. Most tests turn a short layout string
 * into a definition, ask CreateDataProvider for a provider and compare what it yields. Writing
 * goes from Items through FormatLine and SetLine to WriteLine; reading goes back through ReadLine,
 * GetLine and ParseLine to Items, between an open and a Close. The file tests share one temporary
 * folder, and the tests of refusals compare the number of open descriptors before and after.
 */
#include "archive/ArchiveDefinition.h"
#include "archive/ArchiveU.h"
#include "archive/DataProvider.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// "fixed:a5,b20,c3" or "delimited;:a,b,c" ("delimited\t:..." for a tab).
ArchiveDefinition definition(const QString &layout)
{
    ArchiveDefinition def;
    // The first colon ends the head, so a colon cannot itself be the delimiter, while a comma
    // before it can: only the part after the colon is split at commas.
    const qsizetype colon = layout.indexOf(QLatin1Char(':'));
    const QString head = layout.left(colon);
    def.FileFormat = head.startsWith(QStringLiteral("fixed")) ? ffFixed : ffDelimited;
    // The delimiter is the last character of the head, so it must stand directly before the colon;
    // "delimited:a" would take the "d".
    if (def.FileFormat == ffDelimited) def.Delimiter = head.back();
    for (const QString &f : layout.mid(colon + 1).split(QLatin1Char(','))) {
        // Counts back over the digits at the end of the entry: "b20" stops at 1 and gives name
        // "b", width 20. An entry without digits, as in delimited layouts, gets width 0 because
        // toInt of an empty string is 0. A field name ending in a digit cannot be written this
        // way.
        qsizetype digits = f.size();
        while (digits > 0 && f.at(digits - 1).isDigit())
            --digits;
        def.Fields.append({f.left(digits), 0, f.mid(digits).toInt()});
    }
    return def;
}

// Keeps the values in item order and drops the names, so a whole line can be compared with one
// QStringList.
QStringList values(const TItemList &items)
{
    QStringList out;
    for (const ItemRecord &item : items)
        out << item.Value;
    return out;
}

// Names are given by position. Values beyond the definition's fields get an empty name, and fewer
// values make a shorter list, which is how formatLine tests missing items.
TItemList items(const ArchiveDefinition &def, const QStringList &values)
{
    TItemList list;
    for (qsizetype i = 0; i < values.size(); ++i)
        list.append({i < def.Fields.size() ? def.Fields.at(i).Name : QString(), values.at(i)});
    return list;
}

// Every line of the file after the header, parsed, as the archive operations read it.
QList<QStringList> readAll(DataProvider &provider, const QString &fileName)
{
    QList<QStringList> lines;
    provider.OpenRead(fileName);
    // Eof is asked first so that an empty file with a header definition gives an empty list
    // instead of a read past the end.
    if (!provider.Eof() && provider.Definition().Header) provider.ReadLine();
    while (!provider.Eof()) {
        provider.ReadLine();
        provider.ParseLine(provider.GetLine());
        // The values are copied out here because the next ParseLine fills the same Items again.
        lines << values(provider.Items);
    }
    // Not reached when a read throws. refusedLines relies on this: its descriptor count then shows
    // whether the provider closed the file by itself.
    provider.Close();
    return lines;
}

// By default the file is in the code page. With utf8 set, mark decides whether the byte-order mark
// is written in front.
void writeAll(DataProvider &provider, const QString &fileName, const QList<QStringList> &lines,
    bool utf8 = false, bool mark = true)
{
    provider.OpenWrite(fileName, utf8, mark);
    if (provider.Definition().Header) provider.WriteHeader();
    for (const QStringList &line : lines) {
        provider.Items = items(provider.Definition(), line);
        // WriteLine takes no argument and writes the current line, so the formatted text has to be
        // set before it.
        provider.SetLine(provider.FormatLine());
        provider.WriteLine();
    }
    provider.Close();
}

int openFiles()
{
    // Linux lists one entry per open descriptor here. The listing needs a descriptor of its own,
    // so only differences between two calls mean anything. QDir::System keeps entries whose link
    // target is no real path, such as pipes and sockets.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The names carry no widths, so this list suits delimited layouts; in a fixed one each field would
// be 0 wide.
const QString ClubFields = QStringLiteral(
    "clubShort,clubName,clubContact,clubStreet,clubZip,clubCity,clubEmail,clubCountry");

} // namespace

// Qt Test runs the private slots as tests, calling each one once per row of the slot with the same
// name and "_data". Tests use different file names in the shared folder, while the rows of one
// test reuse the same file, so each row must replace or rewrite what the previous one left.
class TestDataProvider : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the other tests, which would have nowhere to put
    // their files.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void parseLine_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("values trimmed")
            << "delimited;:a,b,c"
            << "K01; Club One ;CZE" << QStringList {"K01", "Club One", "CZE"};
        QTest::newRow("missing values empty")
            << "delimited;:a,b,c"
            << "K01;Club One" << QStringList {"K01", "Club One", ""};
        QTest::newRow("extra values dropped")
            << "delimited;:a,b,c"
            << "K01;Club One;CZE;extra" << QStringList {"K01", "Club One", "CZE"};
        // Two delimiters in a row enclose an empty value; they are not merged into one.
        QTest::newRow("every delimiter separates") << "delimited;:a,b,c"
                                                   << "a;;b" << QStringList {"a", "", "b"};
        // Quotes do not protect a delimiter: the line splits into "K, 01" and x, each quote
        // staying in its value, and x is dropped because the layout has two fields.
        QTest::newRow("quotes are characters") << "delimited;:a,b"
                                               << "\"K;01\";x" << QStringList {"\"K", "01\""};
        // With a tab as delimiter, semicolon and comma are plain text. The two tabs in a row
        // enclose the empty second value, and x would be a third one, so it is dropped.
        QTest::newRow("tab delimiter, tabs and blanks trimmed")
            << "delimited\t:a,b"
            << " a;b,c \t\tx\t" << QStringList {"a;b,c", ""};
        // Field a takes "K01  ", b takes the five characters that remain of its 20, and c starts
        // beyond the end of the line and is empty.
        QTest::newRow("fixed, short line") << "fixed:a5,b20,c3"
                                           << "K01  Club " << QStringList {"K01", "Club", ""};
        QTest::newRow("fixed, width 0 takes nothing") << "fixed:a2,b0,c2"
                                                      << "abcd" << QStringList {"ab", "", "cd"};
        // The cut comes before the trim: a takes "a " and gives "a", b takes "bc", and " d"
        // belongs to no field.
        QTest::newRow("fixed, line longer than the fields") << "fixed:a2,b2"
                                                            << "a bc d" << QStringList {"a", "bc"};
        QTest::newRow("empty line") << "fixed:a2,b2"
                                    << "" << QStringList {"", ""};
    }
    void parseLine()
    {
        QFETCH(QString, layout);
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        const auto provider = CreateDataProvider(definition(layout));
        provider->ParseLine(line);
        QCOMPARE(values(provider->Items), expected);
        // The comparison above has already fixed the number of items. Each one must also carry the
        // name of the field at the same position, even where its value is empty.
        for (qsizetype i = 0; i < provider->Items.size(); ++i)
            QCOMPARE(provider->Items.at(i).Name, provider->Definition().Fields.at(i).Name);
    }

    void delimitedLineKeepsAtMost199Values()
    {
        ArchiveDefinition def;
        def.FileFormat = ffDelimited;
        def.Delimiter = QLatin1Char(',');
        QStringList parts;
        // Counting from 1 puts the value n at index n - 1, so index 198 holds "199", the last
        // value kept.
        for (int i = 1; i <= 201; ++i) {
            def.Fields.append({QStringLiteral("f%1").arg(i), 0, 0});
            parts << QString::number(i);
        }
        const auto provider = CreateDataProvider(def);
        provider->ParseLine(parts.join(QLatin1Char(',')));
        // The item list still has one entry per field; the values from the 200th on are empty
        // rather than missing.
        QCOMPARE(provider->Items.size(), 201);
        QCOMPARE(provider->Items.at(198).Value, QStringLiteral("199"));
        QCOMPARE(provider->Items.at(199).Value, QString());
    }

    // Values are joined by position; a value never breaks its line or its neighbours apart.
    void formatLine_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delimited, trimmed")
            << "delimited;:a,b,c" << QStringList {" K01 ", "Club One", "CZE"} << "K01;Club One;CZE";
        // Missing items still get their delimiters, so every field keeps its place when the line
        // is read again.
        QTest::newRow("delimited, missing item empty")
            << "delimited;:a,b,c" << QStringList {"K01"} << "K01;;";
        // A delimiter inside a value becomes a blank. "x;" turns into "x " and comes out as "x",
        // so no blank is left at the end of the value.
        QTest::newRow("delimiter inside a value")
            << "delimited;:a,b,c" << QStringList {"a;b", "x;", "c"} << "a b;x;c";
        // CR and LF are replaced one by one, hence two blanks between "one" and "two". The tab in
        // "3\t4" gives way as well because it is the delimiter here.
        QTest::newRow("line break inside a value")
            << "delimited\t:a,b" << QStringList {"one\r\ntwo", "3\t4"} << "one  two\t3 4";
        // "Club One" is cut to 4 characters, "CZ" is padded to 3, and a field of width 0 writes
        // nothing.
        QTest::newRow("fixed, cut and padded")
            << "fixed:a4,b3,c0" << QStringList {"Club One", "CZ", "gone"} << "ClubCZ ";
        // The replacement keeps the length: "a", two blanks and "b" make 4 characters, padded to
        // 6, so "cd" still starts in its own column.
        QTest::newRow("fixed, line break inside a value")
            << "fixed:a6,b2" << QStringList {"a\r\nb", "cd"} << "a  b  cd";
    }
    void formatLine()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        const auto provider = CreateDataProvider(definition(layout));
        provider->Items = items(provider->Definition(), values);
        QCOMPARE(provider->FormatLine(), expected);
    }

    // What a line holds after the definition's fields, which a merge keeps.
    void lineTail_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tail");
        // The tail starts with the delimiter and is not trimmed, so appending it to the first two
        // values gives the line back unchanged.
        QTest::newRow("delimited, columns more") << "delimited;:a,b"
                                                 << "K01;Club;CZE; note"
                                                 << ";CZE; note";
        // A single delimiter at the end is an extra, empty column. It must stay distinct from the
        // next row, where the line ends with its last field and the tail is empty.
        QTest::newRow("delimited, an empty column more") << "delimited;:a,b"
                                                         << "K01;Club;"
                                                         << ";";
        QTest::newRow("delimited, nothing more") << "delimited;:a,b"
                                                 << "K01;Club"
                                                 << "";
        QTest::newRow("delimited, fields missing") << "delimited;:a,b,c"
                                                   << "K01"
                                                   << "";
        // The fields cover 3 + 2 = 5 characters; all that follows is the tail, its leading blank
        // included.
        QTest::newRow("fixed, text beyond the layout") << "fixed:a3,b2"
                                                       << "K01CZ note"
                                                       << " note";
        QTest::newRow("fixed, a short line") << "fixed:a3,b2"
                                             << "K01C"
                                             << "";
    }
    void lineTail()
    {
        QFETCH(QString, layout);
        QFETCH(QString, line);
        QFETCH(QString, tail);
        QCOMPARE(CreateDataProvider(definition(layout))->LineTail(line), tail);
    }

    void headerLines_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("expected");
        // Names are cut and padded like values: "clubShort" to 5 characters, "clubName" to 10, "x"
        // to 2.
        QTest::newRow("fixed") << "fixed:clubShort5,clubName10,x2"
                               << QByteArray("clubSclubName  x \r\n");
        QTest::newRow("delimited")
            << "delimited;:clubShort,clubName" << QByteArray("clubShort;clubName\r\n");
    }
    void headerLines()
    {
        QFETCH(QString, layout);
        QFETCH(QByteArray, expected);
        const auto provider = CreateDataProvider(definition(layout));
        const QString file = dir.filePath(QStringLiteral("header.txt"));
        provider->OpenWrite(file);
        // Called directly, so the definition's Header flag plays no part; that flag is what
        // readAll and writeAll look at.
        provider->WriteHeader();
        provider->Close();
        QCOMPARE(ReadFileBytes(file), expected);
    }

    void readsTheClubArchive()
    {
        const QString file = dir.filePath(QStringLiteral("clubs.csv"));
        // QFile::copy does not overwrite an existing file, so the name clubs.csv must stay unused
        // by the other tests.
        QVERIFY(QFile::copy(QStringLiteral(TRELKIN_FIXTURES "/clubs/CLUBS.CSV"), file));
        const auto provider
            = CreateDataProvider(definition(QStringLiteral("delimited;:") + ClubFields));
        const QList<QStringList> lines = readAll(*provider, file);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0),
            QStringList({"ABC", "Orientační klub ABC Praha", "Jan Novák", "Dlouhá 5", "110 00",
                "Praha", "abc@example.org", "CZE"}));
        // The line holds three values, and the five fields left over are present but empty.
        QCOMPARE(lines.at(3), QStringList({"OK3", "Only three", "Fields", "", "", "", "", ""}));
        // Values of a delimited archive are not cut to a length: 40 characters and a four-letter
        // country come through whole.
        QCOMPARE(lines.at(4).at(6), QString(40, QLatin1Char('e')));
        QCOMPARE(lines.at(4).at(7), QStringLiteral("SVKX"));
    }

    // What is written reads back with every field in place, in the code page with CR LF.
    void writtenLinesReadBack_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QByteArray>("bytes");
        // Differs from what was written: the delimiter or line break inside the first value has
        // become blanks and is not restored.
        QTest::addColumn<QStringList>("secondLine"); // as read back
        QTest::newRow("delimited with header")
            << "delimited;:a,b,c" << true << QByteArray("a;b;c\r\nŽluť;x;y\r\nK 1;2;3\r\n")
            << QStringList {"K 1", "2", "3"};
        QTest::newRow("fixed") << "fixed:a6,b2,c3" << false
                               << QByteArray("Žluť  x y  \r\nK\r\n1  2 3  \r\n")
                               << QStringList {"K  1", "2", "3"};
    }
    void writtenLinesReadBack()
    {
        QFETCH(QString, layout);
        QFETCH(bool, header);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, secondLine);
        ArchiveDefinition def = definition(layout);
        def.Header = header;
        const auto provider = CreateDataProvider(def);
        const QString file = dir.filePath(QStringLiteral("written.txt"));
        // The old text is 28 bytes and both rows write 26, so a file opened without being emptied
        // would keep two stray bytes at its end.
        WriteFileBytes(file, "old content that is replaced");
        const QStringList first {"Žluť", "x", "y"};
        // The first value holds what would break its line: CR LF in a fixed layout, the delimiter
        // in a delimited one.
        const QStringList second = def.FileFormat == ffFixed ? QStringList {"K\r\n1", "2", "3"}
                                                             : QStringList {"K;1", "2", "3"};
        writeAll(*provider, file, {first, second});
        // The rows are UTF-8 source text and the file is in the code page, so the bytes are
        // converted first. The fixed row spells the value with CR LF, which is changed to the two
        // blanks the provider writes: "K  1" plus two blanks of padding fills the width of 6.
        const QByteArray expected = ToAnsi(
            QString::fromUtf8(bytes).replace(QStringLiteral("K\r\n1"), QStringLiteral("K  1")));
        QCOMPARE(ReadFileBytes(file), expected);
        QCOMPARE(readAll(*provider, file), QList<QStringList>({first, secondLine}));
    }

    // A first value that begins with the bytes of a byte-order mark ("ď»ż", "ţ˙" in the code
    // page) is written one blank to the right, so the file still reads as the code page with
    // every value as it was. A fixed value that fills its width cannot move and stays.
    void aFirstValueLikeAMarkReadsBack_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("written");
        // The literal is split after "\x9D" because a hex escape takes in all hex digits that
        // follow, and the "a" of "astn" is one.
        QTest::newRow("UTF-8 mark, delimited") << "archive-written-file-starts-utf8-bom"
                                               << QByteArray(" \xEF\xBB\xBF"
                                                             "K01;\x8Elut\xFD\r\n"
                                                             "K02;\x8A\x9D"
                                                             "astn\xFD\r\n");
        QTest::newRow("UTF-16 mark, fixed")
            << "archive-written-file-starts-fe-ff" << QByteArray(" \xFE\xFFK \r\n");
    }
    void aFirstValueLikeAMarkReadsBack()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, written);
        const QString damaged = QStringLiteral(TRELKIN_FIXTURES "/damaged/") + fixture;
        const auto provider = CreateDataProviderFromFile(damaged + QStringLiteral(".def"));
        const QList<QStringList> lines = readAll(*provider, damaged + QStringLiteral(".txt"));
        QVERIFY(!lines.isEmpty());
        // Skips the blank in front and compares the next two bytes, decoded as code page, with the
        // start of the first value. This shows that the file was read as letters and not taken for
        // marked text.
        QVERIFY(lines.first().first().startsWith(FromAnsi(written.mid(1, 2))));
        const QString file = dir.filePath(QStringLiteral("marked.txt"));
        writeAll(*provider, file, lines);
        QCOMPARE(ReadFileBytes(file), written);
        // Trimming on reading removes the added blank again, so the values equal those read from
        // the fixture.
        QCOMPARE(readAll(*provider, file), lines);
        // The same in UTF-8 without its mark, where U+FEFF itself is the mark.
        writeAll(*provider, file, {{QStringLiteral("\uFEFFK")}}, true, false);
        QCOMPARE(readAll(*provider, file).first().first(), QStringLiteral("\uFEFFK"));
    }

    // A character the code page lacks is written as one byte: a letter beyond 16 bits takes one
    // column of a fixed line, and one written as the delimiter is a blank. With the blank as the
    // delimiter, a blank inside a value is a no-break space and keeps the fields in place.
    void charactersTheCodePageLacks_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("readBack");
        // The first letter takes two UTF-16 units in a QString, so this string has size 4 although
        // it shows three characters.
        const QString wideLetter = QStringLiteral("\U00020BB7da");
        // In the code page the letter is one "?", so "?da" fills 3 of 4 columns and needs one
        // blank. Padding by QString size would add none and move "xy" one column to the left.
        QTest::newRow("fixed, padded") << "fixed:a4,b2" << false << QStringList {wideLetter, "xy"}
                                       << QByteArray("?da xy\r\n") << QStringList {"?da", "xy"};
        // The cut counts the letter as one column too: "ab", "?" and "c" make up the 4, and "d" is
        // dropped.
        QTest::newRow("fixed, cut")
            << "fixed:a4,b2" << false << QStringList {QStringLiteral("ab\U00020BB7cd"), "xy"}
            << QByteArray("ab?cxy\r\n") << QStringList {"ab?c", "xy"};
        // In UTF-8 the letter counts as its two units, so the value already fills the width of 4
        // and no blank is added. Reading cuts by the same units and finds "xy" in place.
        QTest::newRow("fixed, UTF-8 keeps the letter")
            << "fixed:a4,b2" << true << QStringList {wideLetter, "xy"}
            << QByteArray("\xEF\xBB\xBF") + QString(wideLetter + QStringLiteral("xy\r\n")).toUtf8()
            << QStringList {wideLetter, "xy"};
        // Blanks at the ends are trimmed, while those inside become the byte A0, the no-break
        // space. CR and LF each turn into one as well, since an ordinary blank would split the
        // value.
        QTest::newRow("blank delimiter, blanks inside values")
            << "delimited :a,b,c" << false << QStringList {" Jan Novák ", "x\r\ny", "CZE"}
            << QByteArray("Jan\xA0Nov\xE1k x\xA0\xA0y CZE\r\n")
            << QStringList {
                   QStringLiteral("Jan\u00A0Novák"), QStringLiteral("x\u00A0\u00A0y"), "CZE"};
        // The code page has no such character, and its nearest form there is the semicolon, which
        // is the delimiter. A blank is written instead, so the line still has three values.
        QTest::newRow("delimited, Greek question mark")
            << "delimited;:a,b,c" << false << QStringList {QStringLiteral("a\u037Eb"), "c", "d"}
            << QByteArray("a b;c;d\r\n") << QStringList {"a b", "c", "d"};
    }
    void charactersTheCodePageLacks()
    {
        QFETCH(QString, layout);
        QFETCH(bool, utf8);
        QFETCH(QStringList, written);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, readBack);
        const auto provider = CreateDataProvider(definition(layout));
        const QString file = dir.filePath(QStringLiteral("lacking.txt"));
        writeAll(*provider, file, {written}, utf8);
        QCOMPARE(ReadFileBytes(file), bytes);
        QCOMPARE(readAll(*provider, file), QList<QStringList>({readBack}));
    }

    // Archives from other programs: LF or CR line ends, UTF-8 with its mark, no break at the end.
    void encodingsAndLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("firstValues");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("code page, CR LF")
            << QByteArray("\x8e\x6c\x75\x9d;\xe8\r\nb;c\r\n") << QStringList {"Žluť", "č"} << 2;
        // Four lines: the empty one between the two breaks counts, and so does the last one, which
        // has no break.
        QTest::newRow("LF only, no break at the end")
            << QByteArray("a;b\nc;d\n\ne;f") << QStringList {"a", "b"} << 4;
        QTest::newRow("UTF-8 with mark")
            << QByteArray("\xEF\xBB\xBF\xC5\xBDlu\xC5\xA5;\xC3\xB8\r\n")
            << QStringList {"Žluť", "ø"} << 1;
        QTest::newRow("UTF-8 without mark")
            << QByteArray("a;b\n\xC5\xBD;x\n") << QStringList {"a", "b"} << 2;
        // Without a mark the bytes themselves have to show the encoding. These form valid UTF-8,
        // and "ø" could not come from the Windows-1250 code page.
        QTest::newRow("UTF-8 without mark, letters on the first line")
            << QByteArray("\xC5\xBDlu\xC5\xA5;\xC3\xB8\n") << QStringList {"Žluť", "ø"} << 1;
        // Windows-1250 letters that read as the mark stay letters of the first value.
        QTest::newRow("code page beginning with the letters of the mark")
            << QByteArray("\xEF\xBB\xBFK;\x8e\r\n") << QStringList {"ď»żK", "Ž"} << 1;
        QTest::newRow("empty file") << QByteArray() << QStringList() << 0;
        // Lines ending in a CR alone, among CR LF ones and at the end.
        QTest::newRow("CR line ends")
            << ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/damaged/archive-cr-line-ends.txt"))
            << QStringList {"a", "b"} << 3;
    }
    void encodingsAndLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, firstValues);
        QFETCH(int, lineCount);
        const QString file = dir.filePath(QStringLiteral("foreign.txt"));
        WriteFileBytes(file, bytes);
        const auto provider = CreateDataProvider(definition(QStringLiteral("delimited;:a,b")));
        const QList<QStringList> lines = readAll(*provider, file);
        QCOMPARE(lines.size(), lineCount);
        // An empty file gives no first line, and calling first() on an empty list is not allowed.
        if (lineCount > 0) QCOMPARE(lines.first(), firstValues);
    }

    // A line up to 64 KiB is read; a longer one is no archive line, with or without a break.
    // UTF-16 text, with its mark or without, is refused rather than read into values full of
    // NULs.
    void refusedLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray longest(MaxArchiveLineBytes, 'a');
        // The limit counts the text without its line break: a line of exactly MaxArchiveLineBytes
        // passes with CR LF behind it, and one more byte is refused.
        QTest::newRow("64 KiB and CR LF") << QByteArray("x\r\n" + longest + "\r\nb\r\n") << "";
        QTest::newRow("64 KiB at the end") << QByteArray("x\n" + longest) << "";
        QTest::newRow("one byte more")
            << QByteArray("x\r\n" + longest + "a\r\nb\r\n") << "line 2 too long";
        QTest::newRow("100 KB without a break") << QByteArray(100000, '\x01') << "line 1 too long";
        const QString utf16 = QStringLiteral("UTF-16 text: save the file as ANSI or UTF-8 text");
        // The explicit length is needed because the text holds NUL bytes, at the first of which a
        // plain literal would end.
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEK\0L\0B\0\r\0\n\0", 12) << utf16;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0K\0L\0B\0\r\0\n", 12) << utf16;
        QTest::newRow("a UTF-8 line among code-page lines")
            << QByteArray("\x8e\x6c\x75\x9d\r\nabc\r\n\xC5\xBD\r\n")
            << "line 3 is UTF-8 text but line 1 is not: save the file in one encoding";
        QTest::newRow("UTF-16 without its mark")
            << QByteArray("abc\r\nK\0L\0B\0\r\0\n\0", 15) << "line 2 holds a NUL byte";
    }
    void refusedLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString file = dir.filePath(QStringLiteral("long.txt"));
        WriteFileBytes(file, bytes);
        const auto provider = CreateDataProvider(definition(QStringLiteral("fixed:a3")));
        const int filesBefore = openFiles();
        try {
            readAll(*provider, file);
            // Reached when nothing was thrown, which is right only for the rows with an empty
            // error.
            QVERIFY(error.isEmpty());
        } catch (const EInOutError &e) {
            QCOMPARE(e.Reason, error);
            QCOMPARE(e.FileName, file);
        }
        QCOMPARE(openFiles(), filesBefore);
        // Holds after a full read and after a refusal alike, so a loop that waits for Eof ends in
        // both cases.
        QVERIFY(provider->Eof());
    }

    // Bad input is refused with a clear error, and no file is left open.
    void badInput_data()
    {
        QTest::addColumn<QString>("definitionName"); // a format name in the Formats folder
        QTest::addColumn<QByteArray>("definitionBytes"); // "-" for none
        QTest::addColumn<QString>("error");
        const QByteArray fixed("<?xml version=\"1.0\"?>\r\n<archiveDefinition fileFormat=");
        QTest::newRow("missing definition")
            << "persons" << QByteArray("-") << "Archive definition file %1 is missing or empty";
        QTest::newRow("not XML") << "persons" << QByteArray("lastName;firstName\r\n")
                                 << "Start tag expected. (line 1, column 1)";
        // The format name is matched with its case: "Delimited" with a capital letter counts as no
        // format at all.
        QTest::newRow("Delimited") << "persons" << fixed + "\"Delimited\" delimiter=\";\"/>"
                                   << "Archive file format not specified";
        QTest::newRow("width -5") << "persons"
                                  << fixed
                + "\"fixed\"><field name=\"eCard\" width=\"-5\"/>"
                  "</archiveDefinition>"
                                  << "Field 1 \"eCard\": width -5 is not within 0 to 9999";
        // The name is refused: no file is named, and the message says so.
        QTest::newRow("format name ../x")
            << "../x" << QByteArray("-") << "No archive format is selected";
    }
    void badInput()
    {
        QFETCH(QString, definitionName);
        QFETCH(QByteArray, definitionBytes);
        QFETCH(QString, error);
        // SettingsFolder is shared by the whole program. It is pointed at the test folder while
        // the file name is built and then put back; the provider is afterwards made from that name
        // alone.
        const QString saved = SettingsFolder;
        SettingsFolder = dir.filePath(QStringLiteral("settings"));
        const QString formats = SettingsFolder + QStringLiteral("/Formats");
        // Clears what an earlier row wrote, since the row for a missing definition needs a folder
        // without persons.paf.
        QDir(formats).removeRecursively();
        QVERIFY(QDir().mkpath(formats));
        // What "../x" would reach were the name not refused.
        WriteFileBytes(
            SettingsFolder + QStringLiteral("/x.paf"), "<archiveDefinition fileFormat=\"fixed\"/>");
        if (definitionBytes != "-")
            WriteFileBytes(formats + QLatin1Char('/') + definitionName + QStringLiteral(".paf"),
                definitionBytes);
        const QString fileName = GetArchiveDefinitionFileName(definitionName, atPerson);
        SettingsFolder = saved;

        const int filesBefore = openFiles();
        try {
            CreateDataProviderFromFile(fileName);
            // Reached only when no exception came; a provider made from bad input fails the test.
            QFAIL("a provider was made");
        } catch (const EArchiveDefinitionError &e) {
            // The message for a missing file contains its path, known only at run time, so it is
            // filled in here. The other texts have no place for it, and arg would warn about that.
            QCOMPARE(e.Message, error.contains(QStringLiteral("%1")) ? error.arg(fileName) : error);
            QCOMPARE(e.FileName, fileName);
        }
        QCOMPARE(openFiles(), filesBefore);
    }

    void fileErrors()
    {
        const auto provider = CreateDataProvider(definition(QStringLiteral("delimited;:a")));
        // The folder "none" is not created, so the path can be opened neither for reading nor for
        // writing.
        const QString missing = dir.filePath(QStringLiteral("none/missing.txt"));
        const int filesBefore = openFiles();
        QVERIFY_THROWS_EXCEPTION(EInOutError, provider->OpenRead(missing));
        QVERIFY_THROWS_EXCEPTION(EInOutError, provider->OpenWrite(missing));
        // A folder exists but is no archive file, and opening it must fail like a missing one.
        QVERIFY_THROWS_EXCEPTION(EInOutError, provider->OpenRead(dir.path()));
        QVERIFY_THROWS_EXCEPTION(EInOutError, provider->WriteLine());
        // The macro above checks only the exception's type, so the call is repeated to look at the
        // file name it carries.
        try {
            provider->OpenRead(missing);
        } catch (const EInOutError &e) {
            QCOMPARE(e.FileName, missing);
        }
        // Writing a line to a file opened for reading fails and closes it.
        const QString file = dir.filePath(QStringLiteral("read.txt"));
        WriteFileBytes(file, "a\r\n");
        provider->OpenRead(file);
        QVERIFY_THROWS_EXCEPTION(EInOutError, provider->WriteLine());
        // Eof is true although the line in the file was not read, because the failed write has
        // closed it.
        QVERIFY(provider->Eof());
        QCOMPARE(openFiles(), filesBefore);
        // A provider going away closes its file.
        {
            // No Close is called: the end of this block destroys the provider. The count of one
            // more inside also shows that openFiles notices an open archive.
            const auto reader = CreateDataProvider(definition(QStringLiteral("delimited;:a")));
            reader->OpenRead(file);
            QCOMPARE(openFiles(), filesBefore + 1);
        }
        QCOMPARE(openFiles(), filesBefore);
    }

    void factories()
    {
        // The temporary provider lives to the end of the whole expression, so the pointer from
        // get() is still valid for the cast.
        QVERIFY(dynamic_cast<DataProviderFixed *>(
            CreateDataProvider(definition(QStringLiteral("fixed:a1"))).get()));
        QVERIFY(dynamic_cast<DataProviderDelimited *>(
            CreateDataProvider(definition(QStringLiteral("delimited;:a"))).get()));
        try {
            // A definition as constructed has neither format chosen, and the factory refuses it
            // rather than falling back on one.
            CreateDataProvider(ArchiveDefinition());
            QFAIL("a provider was made");
        } catch (const EArchiveDefinitionError &e) {
            QCOMPARE(e.Message, QStringLiteral("Undefined archive format"));
        }
        // The provider keeps the definition from its file, starts computed.
        const auto provider
            = CreateDataProviderFromFile(QStringLiteral(TRELKIN_FIXTURES "/archive/Persons.paf"));
        QVERIFY(dynamic_cast<DataProviderFixed *>(provider.get()));
        QCOMPARE(provider->Definition().Fields.at(1).Start, 21);
        QCOMPARE(provider->Definition().NoEntry, QStringLiteral("Nestartuje v etapě"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file included below
// holds the meta-object code for the class, which is required because Q_OBJECT stands in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestDataProvider)
#include "tst_dataprovider.moc"
