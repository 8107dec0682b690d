/*
 * Checks how TMyIniFile reads INI files and rewrites them, often byte for byte, and how
 * TUserRegistry keeps its keys in such a file. The file tests work in a temporary folder of their
 * own, change a file through an object, then compare the raw bytes or read them with a new object.
 * Changes wait in memory until UpdateFile or the end of the object, which is why many writers sit
 * in an inner block. Sections and keys are found whatever their letter case.
 */
#include "platform/MyIniFile.h"
#include "platform/UserRegistry.h"
#include "support/TestFiles.h"
#include "support/WithoutOverridingPermissions.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// The file is opened without text translation, so line ends and code-page bytes reach the disk as
// given. It is closed on return, before the caller opens the path. A failure ends the whole run,
// since the test macros that return early cannot be used in a function with a result.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

// Every line break of the file is CR LF.
bool onlyCrLf(const QByteArray &bytes)
{
    // Each LF needs a CR just before it; an LF at index 0 has nothing before it and fails. The
    // final check also refuses an empty file.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r')) return false;
    }
    return bytes.endsWith("\r\n");
}

} // namespace

class TestMyIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsFileReads()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.ini"),
            "; comment=not a key\r\n"
            "[SPORTident]\r\n"
            "  SIPortStation1 = 5  \r\n"
            "Quoted=\"  two words \"\r\n"
            "Empty=\r\n"
            "Name=Z\xe1vodn\xedk \x8a\x9e\r\n" // Windows-1250
            "[Other]\r\n"
            "SIPortStation1=9\r\n");
        const TMyIniFile ini(path);
        // Blanks around the key and the value are dropped. The same key holds 9 in [Other], so 5
        // shows that the search stays within its section.
        QCOMPARE(
            ini.ReadInteger(QStringLiteral("SPORTIDENT"), QStringLiteral("siportstation1"), 0), 5);
        // Quotes are removed, but they keep the blanks inside them.
        QCOMPARE(ini.ReadString(QStringLiteral("sportident"), QStringLiteral("Quoted"), {}),
            QStringLiteral("  two words "));
        // A key that is present with nothing after the equals sign reads as empty text; the
        // default is only for a key that is missing, as checked further down.
        QCOMPARE(ini.ReadString(
                     QStringLiteral("SPORTident"), QStringLiteral("Empty"), QStringLiteral("d")),
            QString());
        QCOMPARE(ini.ReadString(QStringLiteral("SPORTident"), QStringLiteral("Name"), {}),
            QStringLiteral("Závodník Šž"));
        QCOMPARE(ini.ReadString(
                     QStringLiteral("SPORTident"), QStringLiteral("Missing"), QStringLiteral("d")),
            QStringLiteral("d"));
        // The comment stands before the first section and contains an equals sign, yet it must not
        // be found as a key, even under an empty section name.
        QCOMPARE(ini.ReadString(QString(), QStringLiteral("; comment"), QStringLiteral("d")),
            QStringLiteral("d"));
        // Names are listed in the order and letter case of the file, not those of the query.
        QCOMPARE(ini.ReadSections(),
            QStringList({QStringLiteral("SPORTident"), QStringLiteral("Other")}));
        QCOMPARE(ini.ReadSection(QStringLiteral("sportIDENT")),
            QStringList({QStringLiteral("SIPortStation1"), QStringLiteral("Quoted"),
                QStringLiteral("Empty"), QStringLiteral("Name")}));
        QVERIFY(ini.ValueExists(QStringLiteral("OTHER"), QStringLiteral("siPORTstation1")));
        QVERIFY(!ini.SectionExists(QStringLiteral("Missing")));
    }

    // Files saved on other systems: every key reads, and a write keeps every other key.
    void otherLineEndsRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The last line has no line end, and its key must still be read.
        QTest::newRow("LF only") << QByteArray("[A]\nX=1\nY=two\n[B]\nZ=/srv/ev");
        // The fixture has to hold the same keys and values as the row above, because one set of
        // checks serves both.
        QTest::newRow("CR alone") << ReadFileBytes(
            QStringLiteral(TRELKIN_FIXTURES "/damaged/ini-cr-only.ini"));
    }
    void otherLineEndsRead()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.ini"), content);
        {
            // The block ends the object, which writes the change; the object below then reads the
            // result from disk.
            TMyIniFile ini(path);
            QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("X"), 0), 1);
            QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("Y"), {}),
                QStringLiteral("two"));
            QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("Z"), {}),
                QStringLiteral("/srv/ev"));
            ini.WriteInteger(QStringLiteral("A"), QStringLiteral("X"), 2);
        }
        const TMyIniFile ini(path);
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("X"), 0), 2);
        QCOMPARE(
            ini.ReadString(QStringLiteral("A"), QStringLiteral("Y"), {}), QStringLiteral("two"));
        QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("Z"), {}),
            QStringLiteral("/srv/ev"));
    }

    // A section is listed once whatever the letter case of its other headers.
    void sectionsListedOnceWhateverTheirCase()
    {
        QTemporaryDir dir;
        // Five headers give three names, each in the spelling that came first. The bytes E1 and C1
        // are á and Á in Windows-1250, so letter case is ignored beyond ASCII too.
        const TMyIniFile ini(writeFile(dir, QStringLiteral("devices.cfg"),
            "[Device1]\r\nK=1\r\n[DEVICE1]\r\nK=2\r\n[Z\xe1vod]\r\n[Device2]\r\n[Z\xc1VOD]\r\n"));
        QCOMPARE(ini.ReadSections(),
            (QStringList {
                QStringLiteral("Device1"), QStringLiteral("Závod"), QStringLiteral("Device2")}));
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "42" << true << 42;
        QTest::newRow("negative") << "-17" << true << -17;
        QTest::newRow("plus") << "+3" << true << 3;
        // A colour is stored as a plain decimal number: 160 * 65536 + 160 * 256 + 255 = 10526975.
        QTest::newRow("colour") << "10526975" << true << 0xA0A0FF;
        QTest::newRow("hex 0x") << "0xFF" << true << 255;
        QTest::newRow("hex dollar") << "$8000" << true << 0x8000;
        // Hexadecimal digits give the 32 bits as they are, so all bits set read as -1. A decimal
        // number must fit the signed range, which is why 2147483648 is refused below.
        QTest::newRow("hex all bits") << "$FFFFFFFF" << true << -1;
        QTest::newRow("max") << "2147483647" << true << INT32_MAX;
        QTest::newRow("min") << "-2147483648" << true << INT32_MIN;
        QTest::newRow("overflow") << "2147483648" << false << 0;
        // Nine digits need 33 bits, one more than the result holds.
        QTest::newRow("hex overflow") << "$100000000" << false << 0;
        QTest::newRow("bare 0x") << "0x" << false << 0;
        QTest::newRow("text") << "abc" << false << 0;
        QTest::newRow("trailing text") << "12px" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        QTest::newRow("true") << "true" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int parsed = 0;
        QCOMPARE(ParseIniInteger(text, parsed), ok);
        // The value is compared only after a success; a refused text promises nothing about it.
        if (ok) QCOMPARE(parsed, value);
    }

    void badValuesReadAsDefault()
    {
        QTemporaryDir dir;
        const TMyIniFile ini(
            writeFile(dir, QStringLiteral("a.ini"), "[A]\r\nN=abc\r\nB=yes\r\nT=2\r\nF=0\r\n"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("N"), 7), 7);
        // "yes" is not a number, so the default is returned. Both defaults are tried, since a
        // fixed answer would pass one of them.
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("B"), true), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("B"), false), false);
        // Any number other than zero counts as true, and a stored 0 wins over a default of true.
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("T"), false), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("F"), true), false);
    }

    void writesKeepTheRestOfTheFile()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.ini"),
            "; kept\r\n[Folders]\r\nMaps = Mapy\r\nData=D\r\n\r\n[Windows] ; kept too\r\n"
            "MainLeft=3\r\n");
        {
            TMyIniFile ini(path);
            // Finds the existing line in spite of the letter case. The line keeps the file's
            // spelling Maps but loses the blanks around the equals sign.
            ini.WriteString(
                QStringLiteral("FOLDERS"), QStringLiteral("maps"), QStringLiteral("Mapy 2"));
            // A new key goes after the last key of its section, before the blank line that
            // separates it from [Windows].
            ini.WriteBool(QStringLiteral("Folders"), QStringLiteral("SaveWhenImport"), true);
            // A section the file does not have is added at the end, with its keys in the order
            // they were written.
            ini.WriteInteger(QStringLiteral("New"), QStringLiteral("Width"), -5);
            ini.WriteString(
                QStringLiteral("New"), QStringLiteral("Name"), QStringLiteral("Přebor"));
            // Nothing reaches the disk before the update.
            QVERIFY(!ReadFileBytes(path).contains("Mapy 2"));
            // The object itself already answers with the pending value.
            QCOMPARE(ini.ReadString(QStringLiteral("Folders"), QStringLiteral("Maps"), {}),
                QStringLiteral("Mapy 2"));
        }
        const QByteArray bytes = ReadFileBytes(path);
        // F8 is ř in Windows-1250. The literal is split after it because the letters e and b are
        // hexadecimal digits and would otherwise be read as part of the escape.
        QCOMPARE(bytes,
            QByteArray("; kept\r\n[Folders]\r\nMaps=Mapy 2\r\nData=D\r\nSaveWhenImport=1\r\n\r\n"
                       "[Windows] ; kept too\r\nMainLeft=3\r\n[New]\r\nWidth=-5\r\nName=P\xf8"
                       "ebor\r\n"));
        QVERIFY(onlyCrLf(bytes));
    }

    void deleteAndErase()
    {
        QTemporaryDir dir;
        const QString path = writeFile(
            dir, QStringLiteral("a.ini"), "[A]\r\nX=1\r\nY=2\r\n[B]\r\nZ=3\r\n[b]\r\nW=4\r\n");
        {
            TMyIniFile ini(path);
            ini.DeleteKey(QStringLiteral("a"), QStringLiteral("x"));
            // [B] and [b] are one section, so both headers go together with their keys.
            ini.EraseSection(QStringLiteral("B"));
            QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("X")));
            QVERIFY(!ini.SectionExists(QStringLiteral("b")));
        }
        QCOMPARE(ReadFileBytes(path), QByteArray("[A]\r\nY=2\r\n"));
    }

    void lineBreakInValueAddsNoKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        {
            TMyIniFile ini(path);
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("Vacant"),
                QStringLiteral("x\r\nLOG=0\n[Database]"));
        }
        const TMyIniFile ini(path);
        QVERIFY(!ini.ValueExists(QStringLiteral("Options"), QStringLiteral("LOG")));
        QVERIFY(!ini.SectionExists(QStringLiteral("Database")));
        // Each CR and each LF becomes one blank: CR LF leaves two, the lone LF one. The rest of
        // the value therefore stays on its own line and cannot start a key or a section.
        QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Vacant"), {}),
            QStringLiteral("x  LOG=0 [Database]"));
    }

    void twoObjectsOnOneFileKeepBothChanges()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.ini"), "[A]\r\nX=1\r\n");
        // This object exists before the other one adds Y. Its update must put only its own change
        // into the file as it is by then; writing back the file as first seen would lose Y.
        TMyIniFile first(path);
        {
            TMyIniFile second(path);
            second.WriteInteger(QStringLiteral("A"), QStringLiteral("Y"), 2);
        }
        first.WriteInteger(QStringLiteral("A"), QStringLiteral("X"), 5);
        QVERIFY(first.UpdateFile());
        const TMyIniFile check(path);
        QCOMPARE(check.ReadInteger(QStringLiteral("A"), QStringLiteral("X"), 0), 5);
        QCOMPARE(check.ReadInteger(QStringLiteral("A"), QStringLiteral("Y"), 0), 2);
    }

    void unreadableFileIsNeverReplaced()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.ini"), "[A]\r\nX=1\r\n");
        // The file can be written but not read, so replacing it would be possible and would
        // destroy content the object never saw.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        {
            // File modes do not hold back a superuser. The guard is declared before the object so
            // that it outlasts it and still applies when the object's end tries to write.
            const WithoutOverridingPermissions asAnyUser;
            TMyIniFile ini(path);
            ini.WriteInteger(QStringLiteral("A"), QStringLiteral("Y"), 2);
            QVERIFY(!ini.UpdateFile());
        }
        // Reading is allowed again so that the check below can see the bytes.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(ReadFileBytes(path), QByteArray("[A]\r\nX=1\r\n"));
    }

    void missingFolderFailsToWrite()
    {
        QTemporaryDir dir;
        TMyIniFile ini(dir.filePath(QStringLiteral("no/such/a.ini")));
        ini.WriteInteger(QStringLiteral("A"), QStringLiteral("X"), 1);
        QVERIFY(!ini.UpdateFile());
        // The failed write does not discard the change; it can still be read from the object.
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("X"), 0), 1);
    }

    void utf8FileStaysUtf8()
    {
        QTemporaryDir dir;
        // The last letter is written as an escape because a plain a after BD would be taken as
        // another hexadecimal digit.
        const QString path
            = writeFile(dir, QStringLiteral("a.ini"), "\xEF\xBB\xBF[A]\r\nName=\xC5\xBD\x61\r\n");
        {
            TMyIniFile ini(path);
            QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("Name"), {}),
                QStringLiteral("Ža"));
            ini.WriteString(QStringLiteral("A"), QStringLiteral("Other"), QStringLiteral("č"));
        }
        // The new value takes two bytes, C4 8D, as the mark at the start makes the file UTF-8;
        // Windows-1250 would use one.
        QCOMPARE(ReadFileBytes(path),
            QByteArray("\xEF\xBB\xBF[A]\r\nName=\xC5\xBD\x61\r\nOther=\xC4\x8D\r\n"));
    }

    void userRegistryKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(UserRegistryFileName);
        {
            TUserRegistry reg(path);
            // With false a missing key is not created and the call fails; with true it is created
            // and becomes the current key.
            QVERIFY(!reg.OpenKey(WindowsRegistryKey + QStringLiteral("FInformDlg\\"), false));
            QVERIFY(reg.OpenKey(WindowsRegistryKey + QStringLiteral("FInformDlg\\"), true));
            reg.WriteInteger(QStringLiteral("left"), 120);
            reg.WriteInteger(QStringLiteral("width"), -1);
            // Opening a second key replaces the current one, so width0 is stored under the grid
            // and not under the window.
            QVERIFY(reg.OpenKey(GridsRegistryKey + QStringLiteral("TZavGrid\\"), true));
            reg.WriteInteger(QStringLiteral("width0"), 64);
            // Lazy, as the registry writes.
            QVERIFY(!QFile::exists(path));
        }
        TUserRegistry reg(path);
        // Other letter case and no closing backslash still lead to the same key.
        QVERIFY(reg.OpenKey(QStringLiteral("software\\trelkin\\WINDOWS\\finformdlg"), false));
        QCOMPARE(reg.ReadInteger(QStringLiteral("LEFT")), std::optional<int>(120));
        // A stored -1 is a value like any other; a missing value is told apart by the empty
        // optional.
        QCOMPARE(reg.ReadInteger(QStringLiteral("width")), std::optional<int>(-1));
        QCOMPARE(reg.ReadInteger(QStringLiteral("top")), std::nullopt);
        QVERIFY(!reg.ValueExists(QStringLiteral("top")));
        QVERIFY(reg.OpenKey(GridsRegistryKey + QStringLiteral("TZavGrid"), false));
        QCOMPARE(reg.ReadInteger(QStringLiteral("width0")), std::optional<int>(64));
        QVERIFY(!reg.KeyExists(GridsRegistryKey + QStringLiteral("TKategGrid\\")));
        reg.CloseKey();
        // Without a current key even a value that was readable a moment ago gives nothing.
        QCOMPARE(reg.ReadInteger(QStringLiteral("width0")), std::nullopt);
        // The key's path is the section name, without the closing backslash and in the spelling
        // used when it was created.
        QVERIFY(ReadFileBytes(path).contains(
            "[Software\\Trelkin\\Windows\\FInformDlg]\r\nleft=120\r\n"));
    }
};

// No application object is made, as these tests need no event loop.
QTEST_APPLESS_MAIN(TestMyIniFile)
#include "tst_myinifile.moc"
