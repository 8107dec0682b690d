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

    void textOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("Czech") << QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
        QTest::newRow("euro and quotes") << QStringLiteral("€ „x“ – …");
        QTest::newRow("letters of another script") << QStringLiteral("Ärger 日本 ÿ");
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a");
    }
    void textOutsideTheCodePage()
    {
        QFETCH(QString, text);
        QCOMPARE(ToAnsi(text), encodedByConverter(text));
        QCOMPARE(FromAnsi(ToAnsi(text)), decodedByConverter(encodedByConverter(text)));
    }
};

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
