#include "platform/CodePage.h"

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
};

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
