#include "platform/CodePage.h"
#include "platform/PlatformText.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <QtTest/QTest>

namespace {

QString decodedByConverter(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encodedByConverter(const QString &text)
{
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace

// The conversions give exactly what the platform's Windows-1250 converter gives.
class TestCodePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyByteAsTheConverterReadsIt()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            QCOMPARE(FromAnsi(one), decodedByConverter(one));
            all += one;
        }
        QCOMPARE(FromAnsi(all), decodedByConverter(all));
        QCOMPARE(FromAnsi(all.constData() + 10, 5), decodedByConverter(all.mid(10, 5)));
        QCOMPARE(ToAnsi(decodedByConverter(all)), encodedByConverter(decodedByConverter(all)));
    }

    // Text the code page holds converts as the platform's converter converts it; a character
    // outside it becomes one plain byte, its letter without the mark or '?', so no control byte
    // (the converter's 0x1A ends many readers' files) ever stands in for a letter.
    void textOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("Czech") << QStringLiteral("Příliš žluťoučký kůň")
                               << encodedByConverter(QStringLiteral("Příliš žluťoučký kůň"));
        QTest::newRow("euro and quotes")
            << QStringLiteral("€ „x“ – …") << encodedByConverter(QStringLiteral("€ „x“ – …"));
        QTest::newRow("marks and strokes")
            << QStringLiteral("Øyvind Åsen, Søren Ærø") << QByteArray("Oyvind Asen, Soren ?ro");
        QTest::newRow("marked letter kept in the code page")
            << QStringLiteral("Ğ ñ ŷ") << QByteArray("G n y");
        QTest::newRow("another script") << QStringLiteral("日本") << QByteArray("??");
        QTest::newRow("a pair of surrogates is one character")
            << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("a lone surrogate")
            << QString(QChar(0xD800)) + QStringLiteral("a") << QByteArray("?a");
        QTest::newRow("control characters of the text stay")
            << QStringLiteral("a\tb") << QByteArray("a\tb");
    }
    void textOutsideTheCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsi(text), bytes);
        QCOMPARE(ToAnsi(text).size(), text.toUcs4().size());
    }
    // A file is read as UTF-8 only when every line is UTF-8 and some letter needs more than
    // one byte; a file of both kinds of line names the first of each.
    void encodingOfAFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bomSize");
        QTest::addColumn<int>("utf8Line");
        QTest::addColumn<int>("codePageLine");
        const QByteArray czech = QStringLiteral("Dvořák;Šťastný").toUtf8();
        const QByteArray ansi = encodedByConverter(QStringLiteral("Dvořák;Šťastný"));
        QTest::newRow("empty") << QByteArray() << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("ASCII only")
            << QByteArray("a;b\r\nc;d\r\n") << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("code page")
            << ansi + "\r\n" + ansi << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("UTF-8 without a mark") << "a;b\r\n" + czech + "\r\n"
                                              << int(TextEncoding::Utf8) << 0 << 2 << 0;
        QTest::newRow("UTF-8 with a mark")
            << "\xEF\xBB\xBF" + czech << int(TextEncoding::Utf8) << 3 << 1 << 0;
        QTest::newRow("a mark and ASCII only") << QByteArray("\xEF\xBB\xBF"
                                                             "a;b")
                                               << int(TextEncoding::Utf8) << 3 << 1 << 0;
        QTest::newRow("a UTF-8 line among code-page lines") << ansi + "\r\nx\r\n" + czech + "\r\n"
                + ansi << int(TextEncoding::Mixed) << 0 << 3 << 1;
        QTest::newRow("a code-page line among UTF-8 lines")
            << czech + "\n" + ansi << int(TextEncoding::Mixed) << 0 << 1 << 2;
        QTest::newRow("a mark before code-page letters keeps them")
            << "\xEF\xBB\xBF" + ansi << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("a mark before a code-page line further on") << QByteArray("\xEF\xBB\xBF"
                                                                                 "a\r\n")
                + ansi << int(TextEncoding::Mixed) << 0 << 1 << 2;
        // Windows-1250 capitals that happen to form well-formed pairs elsewhere on the line do
        // not make it UTF-8.
        QTest::newRow("overlong form")
            << QByteArray("\xC1\x81") << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("sequence cut by the line end")
            << QByteArray("\xC5\r\n\xBE") << int(TextEncoding::CodePage) << 0 << 0 << 0;
        QTest::newRow("four-byte letter")
            << QByteArray("a\xF0\x9F\x98\x80") << int(TextEncoding::Utf8) << 0 << 1 << 0;
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                              "a\0",
            4) << int(TextEncoding::Utf16)
                                << 0 << 0 << 0;
    }
    void encodingOfAFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(int, bomSize);
        QFETCH(int, utf8Line);
        QFETCH(int, codePageLine);
        const TextEncoding found = DetectTextEncoding(bytes);
        QCOMPARE(int(found.kind), kind);
        QCOMPARE(found.bomSize, bomSize);
        QCOMPARE(found.utf8Line, utf8Line);
        QCOMPARE(found.codePageLine, codePageLine);
        QCOMPARE(TextEncodingRefusal(found).isEmpty(),
            kind == TextEncoding::CodePage || kind == TextEncoding::Utf8);
        if (kind == TextEncoding::Mixed) {
            QVERIFY(TextEncodingRefusal(found).contains(QString::number(utf8Line)));
            QVERIFY(TextEncodingRefusal(found).contains(QString::number(codePageLine)));
            // A Czech user reads the refusal in Czech, with the same lines.
            SetPlatformTextFunction([](const QString &czech, const QString &) { return czech; });
            const QString czech = TextEncodingRefusal(found);
            SetPlatformTextFunction(nullptr);
            QCOMPARE(czech,
                QStringLiteral("řádek %1 je text v UTF-8, ale řádek %2 ne: uložte soubor v jednom "
                               "kódování")
                    .arg(utf8Line)
                    .arg(codePageLine));
        }
    }

    // Files saved on different systems end their lines differently; a line end never becomes
    // a part of a line, and text after the last line end is a line of its own.
    void linesOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << "a;b\r\nc\r\n" << QStringList {"a;b", "c"};
        QTest::newRow("LF, last without end") << "a\nc" << QStringList {"a", "c"};
        QTest::newRow("CR alone") << "a\rc\r" << QStringList {"a", "c"};
        QTest::newRow("LF CR is two line ends") << "a\n\rc" << QStringList {"a", "", "c"};
        QTest::newRow("empty lines kept") << "\r\n\r\na\n" << QStringList {"", "", "a"};
        QTest::newRow("no text") << "" << QStringList {};
    }
    void linesOfAText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitTextLines(text), lines);
    }
};

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
