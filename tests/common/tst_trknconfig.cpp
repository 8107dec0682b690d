/*
 * Checks how program options and startup settings travel between trkn.ini and global variables,
 * how passwords are kept in a secret store instead of the file, and how help topics and captions
 * are looked up. init() gives each test new folders and default options, because the functions
 * tested work on globals. A test then writes an ini file and loads it, or changes the globals,
 * saves and reads the file back. One log capture runs from initTestCase() to cleanupTestCase(), so
 * the password tests can search log lines as well as files for clear text.
 */
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "finish/ECardRecord.h"
#include "finish/SIDefs.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "platform/SecretStore.h"

#include "support/MemorySecretStore.h"
#include "support/RunLogCapture.h"
#include "support/TestFiles.h"
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>

namespace {

// Created on first use and shared by the tests and logged(), so lines are gathered in one place
// for the whole run.
RunLogCapture &runLog()
{
    static RunLogCapture capture;
    return capture;
}

QStringList logged()
{
    return runLog().lines();
}

// Both must equal the passwords in the fixture trkn.ini; the tests compare them with what was
// loaded from it.
const QString OldSmtpPassword = QStringLiteral("Tajne-Heslo-1");
const QString OldFtpPassword = QStringLiteral("Ftp-Heslo-2");

} // namespace

class TestTrknConfig : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;
    // Set anew by init(). The path is only a name at first: no file exists there until a test
    // writes, copies or saves one.
    QString settingsFile;

    void useFixture()
    {
        // QFile::copy() does not overwrite, so this has to come before anything else writes the
        // settings file.
        QFile::copy(QStringLiteral(TRELKIN_FIXTURES "/settings/trkn.ini"), settingsFile);
        // QFile::copy() also takes over the permissions. A read-only fixture would give a settings
        // file that cannot be saved.
        QFile::setPermissions(settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Every byte that the run left in files or in log lines.
    QByteArray everythingWritten() const
    {
        QByteArray all;
        QDirIterator it(root->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += ReadFileBytes(it.next());
        // The passwords searched for are plain ASCII, so their bytes look the same in an 8-bit ini
        // file and in the UTF-8 log text.
        return all + logged().join(QLatin1Char('\n')).toUtf8();
    }

private Q_SLOTS:
    void initTestCase() { runLog().start(); }

    void init()
    {
        // Assigning the new directory destroys the old one, which deletes the files of the
        // previous test.
        root = std::make_unique<QTemporaryDir>();
        SettingsFolder = root->filePath(QStringLiteral("settings"));
        ProgramFolder = root->filePath(QStringLiteral("program"));
        DocumentsFolder = root->filePath(QStringLiteral("docs"));
        QDir().mkpath(SettingsFolder);
        QDir().mkpath(ProgramFolder);
        settingsFile = SettingsFolder + QStringLiteral("/trkn.ini");
        ResetStartupSettings();
        ResetProgramOptions();
        SetSecretStore(nullptr);
        // Comes after the resets, so that lines they may log are not counted for the test.
        runLog().clear();
        // windowsFileLoads() expects 1 from the file, so a different start value shows that it was
        // read. captions() starts with the English texts.
        LanguageIndex = 2;
    }

    void cleanupTestCase()
    {
        runLog().stop();
        SetSecretStore(nullptr);
        // The folders point into a temporary directory that goes away with the test object.
        SettingsFolder.clear();
        ProgramFolder.clear();
        DocumentsFolder.clear();
        HelpFilePath.clear();
    }

    void noFileGivesDefaults()
    {
        // Two options are set to other values first, so the comparison fails if loading without a
        // file leaves the old ones.
        TrknConfig.DefaultCountry = QStringLiteral("SVK");
        TrknConfig.ValueMistake = 1;
        LoadProgramOptions();
        // Compares against a default object; the literals below then pin the defaults themselves,
        // which this line alone would not notice changing.
        QCOMPARE(TrknConfig, TTrknConfig());
        QCOMPARE(TrknConfig.DefaultCountry, QStringLiteral("CZE"));
        QCOMPARE(TrknConfig.ValueGoodSplittime, 5);
        QCOMPARE(TrknConfig.ValueSmallMistake, 25);
        QCOMPARE(TrknConfig.ValueMistake, 50);
        QCOMPARE(TrknConfig.ValueBigMistake, 100);
        QCOMPARE(TrknConfig.AnimChangeFocusDelay, 0.35);
        QCOMPARE(TrknConfig.SITimeOutPage, 35);
        // Loading must not create a settings file.
        QCOMPARE(QDir(SettingsFolder).entryList(QDir::Files), QStringList());
    }

    void windowsFileLoads()
    {
        useFixture();
        QVERIFY(LoadStartupSettings());
        LoadProgramOptions();
        const TTrknConfig &c = TrknConfig;
        QCOMPARE(c.Maps, QStringLiteral("/home/jana/Mapy"));
        // The file is 8-bit text, so the accented letters also check that it is decoded with the
        // right character set.
        QCOMPARE(c.Formats, QStringLiteral("Formáty"));
        QCOMPARE(c.PersonArchiveFormat, QStringLiteral("ČSOS registrace"));
        QCOMPARE(c.Smooth, 3);
        // QCOMPARE needs the same type on both sides, hence the cast for a one-byte field.
        QCOMPARE(c.ClassLength, uint8_t(8));
        QCOMPARE(c.DefaultCountry, QStringLiteral("SVK"));
        QVERIFY(!c.ShowCoordinates);
        QCOMPARE(c.ColorSmallMistake, 10526976);
        QCOMPARE(c.AnimChangeFocusDelay, 0.5);
        QCOMPARE(c.ShowFace, 0);
        QCOMPARE(c.ShowRelayCourse, 0);
        QCOMPARE(c.SIPortStation2, 6);
        QCOMPARE(c.SplitTimePrinter, 2);
        QVERIFY(c.ClubListDrawGroup);
        QCOMPARE(c.FTPLocalFolder, QStringLiteral("C:\\Vysledky"));
        QCOMPARE(StartupSettings.LastFile1,
            QStringLiteral("C:\\Users\\Jana\\Documents\\Trelkin\\Data\\Přebor2011"));
        QCOMPARE(LanguageIndex, uint16_t(1));
        QVERIFY(!StartupSettings.CreateBackup);
        QCOMPARE(GridFont.CharSet, 238);
        QCOMPARE(ScreenFont.Style, uint8_t(fsItalic));
        QCOMPARE(ReportMargins, (TReportMargins {15, 12}));
    }

    void windowsFileSavesAndReloads()
    {
        // Gives the passwords of the fixture a place to go when the options are loaded and saved.
        installMemoryStore();
        useFixture();
        QVERIFY(LoadStartupSettings());
        LoadProgramOptions();
        // Copies, not references: the resets below overwrite the globals.
        const TTrknConfig options = TrknConfig;
        const TStartupSettings startup = StartupSettings;
        const TFontSettings grid = GridFont;
        const TFontSettings screen = ScreenFont;
        const TReportMargins margins = ReportMargins;
        SaveStartupSettings();
        SaveProgramOptions();
        // Stands between saving and loading, so the values compared afterwards have to come back
        // from the file.
        ResetStartupSettings();
        ResetProgramOptions();
        QVERIFY(LoadStartupSettings());
        LoadProgramOptions();
        QCOMPARE(TrknConfig, options);
        QCOMPARE(StartupSettings.LastFile1, startup.LastFile1);
        QVERIFY(!StartupSettings.FirstStart);
        QCOMPARE(LanguageIndex, uint16_t(1));
        QCOMPARE(GridFont, grid);
        QCOMPARE(ScreenFont, screen);
        QCOMPARE(ReportMargins, margins);

        const QByteArray bytes = ReadFileBytes(settingsFile);
        QVERIFY(!bytes.contains("\n\n") && !bytes.contains("\r\r"));
        // Equal counts mean that each line feed follows a carriage return, so no line was written
        // with another ending.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        // Sections are found whatever their case, so none is added twice.
        QCOMPARE(bytes.count("[SPORTident]"), 1);
        QCOMPARE(TMyIniFile(settingsFile).ReadSections().size(), 17);
        // Other modules' keys and the 8-bit text stay as they were.
        QVERIFY(bytes.contains("Vacant=Voln\xe9 m\xedsto\r\n"));
        QVERIFY(bytes.contains("[Windows]\r\nMainLeft=10\r\n"));
        QVERIFY(bytes.contains("; archive files of the regional association\r\n"));
        // The literal is split because a hexadecimal escape takes in all hex digits that follow:
        // \xed directly before "ci" would swallow the c.
        QVERIFY(bytes.contains("PersonArchiveFile=Z\xe1vodn\xed"
                               "ci.csv\r\n"));
    }

    void edgeValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The file holds hundredths, so 35 is loaded as 0.35.
        QTest::newRow("delay") << QByteArray("[Analysis]\r\nAnimChangeFocusDelay=35\r\n") << "delay"
                               << "0.35";
        QTest::newRow("country cut") << QByteArray("[TRKN]\r\nDefaultCountry=CZEX\r\n") << "country"
                                     << "CZE";
        QTest::newRow("ftp folder whole")
            << QByteArray("[Internet]\r\nFTPFolder=" + QByteArray(60, 'f') + "\r\n") << "ftpfolder"
            << QString(60, QLatin1Char('f'));
        // 300 does not fit into one byte. The default 6 is used, not the remainder 300 - 256 = 44.
        QTest::newRow("byte out of range")
            << QByteArray("[TRKN]\r\nClassLength=300\r\n") << "classlength"
            << "6";
        QTest::newRow("byte") << QByteArray("[TRKN]\r\nClassLength=255\r\n") << "classlength"
                              << "255";
        // Text that is not a number counts as missing and gives the default, not zero.
        QTest::newRow("bad number")
            << QByteArray("[SPORTIDENT]\r\nSITimeOutPage=abc\r\n") << "timeout"
            << "35";
        QTest::newRow("other case")
            << QByteArray("[sportident]\r\nsitimeoutpage=50\r\n") << "timeout"
            << "50";
    }
    void edgeValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        WriteFileBytes(settingsFile, file);
        LoadProgramOptions();
        const TTrknConfig &c = TrknConfig;
        // Turns fields of different types into text, so one table can name the field it checks. A
        // name that is not listed gives an empty text, which no row expects.
        const QHash<QString, QString> values = {
            {QStringLiteral("delay"), QString::number(c.AnimChangeFocusDelay)},
            {QStringLiteral("country"), c.DefaultCountry},
            {QStringLiteral("ftpfolder"), c.FTPFolder},
            {QStringLiteral("classlength"), QString::number(c.ClassLength)},
            {QStringLiteral("timeout"), QString::number(c.SITimeOutPage)},
        };
        QCOMPARE(values.value(field), expected);
    }

    void stationSwitchesAreReadAndNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("use24");
        QTest::addColumn<bool>("racom");
        QTest::addColumn<QString>("racomFile");
        QTest::addColumn<QString>("backupFolder");
        QTest::newRow("defaults") << QByteArray() << true << false << ""
                                  << "Backup";
        QTest::newRow("12-hour station times")
            << QByteArray("[SPORTident]\r\nUse24HourTimes=0\r\n") << false << false << ""
            << "Backup";
        QTest::newRow("section in other case")
            << QByteArray("[SPORTIDENT]\r\nuse24hourtimes=0\r\n") << false << false << ""
            << "Backup";
        // An empty BackupFolder is a value of its own. Only a missing key gives "Backup", as in
        // the other rows.
        QTest::newRow("radio system and no backup") << QByteArray(
            "[Options]\r\nRacomEPL=1\r\nRacomEPLFile=/srv/racom/cards.txt\r\n"
            "BackupFolder=\r\n") << true << true << "/srv/racom/cards.txt"
                                                    << "";
    }
    void stationSwitchesAreReadAndNeverWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, use24);
        QFETCH(bool, racom);
        QFETCH(QString, racomFile);
        QFETCH(QString, backupFolder);
        if (!file.isEmpty()) WriteFileBytes(settingsFile, file);
        // Both switches start as the opposite of the expected value, so a load that does not set
        // them fails.
        Use24HourTimes = !use24;
        CardLogSettings.RacomEPL = !racom;
        LoadProgramOptions();
        QCOMPARE(Use24HourTimes, use24);
        QCOMPARE(CardLogSettings.RacomEPL, racom);
        QCOMPARE(CardLogSettings.RacomEPLFile, racomFile);
        QCOMPARE(CardLogSettings.BackupFolder, backupFolder);

        SaveProgramOptions();
        const TMyIniFile ini(settingsFile);
        // Saving may keep a key that was already in the file but must not add one, so the key
        // exists afterwards only in the rows that wrote it.
        QCOMPARE(ini.ValueExists(QStringLiteral("SPORTident"), QStringLiteral("Use24HourTimes")),
            file.toLower().contains("use24hourtimes"));
        ResetProgramOptions();
        QVERIFY(Use24HourTimes);
        QVERIFY(!CardLogSettings.RacomEPL);
    }

    void delayIsSavedInHundredths_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<QString>("written");
        QTest::newRow("default") << 0.35 << "35";
        QTest::newRow("rounded") << 0.123 << "12";
        // 0.125 and 0.375 are exact in binary, so these are true halves: 12.5 goes down to the
        // even 12 and 37.5 goes up to the even 38.
        QTest::newRow("half to even down") << 0.125 << "12";
        QTest::newRow("half to even up") << 0.375 << "38";
        QTest::newRow("whole") << 2.0 << "200";
    }
    void delayIsSavedInHundredths()
    {
        QFETCH(double, delay);
        QFETCH(QString, written);
        TrknConfig.AnimChangeFocusDelay = delay;
        SaveProgramOptions();
        QCOMPARE(
            TMyIniFile(settingsFile)
                .ReadString(QStringLiteral("Analysis"), QStringLiteral("AnimChangeFocusDelay"), {}),
            written);
    }

    void everyOptionIsSaved()
    {
        // No file exists yet, so sections and keys appear in the order in which saving writes
        // them.
        SaveProgramOptions();
        const TMyIniFile ini(settingsFile);
        QCOMPARE(ini.ReadSections(),
            QStringList({"Folders", "Archive", "TRKN", "Analysis", "Options", "Internet",
                "SPORTIDENT", "Reports"}));
        QCOMPARE(ini.ReadSection(QStringLiteral("SPORTIDENT")),
            QStringList({"SITimeOutPage", "SITimeSwitchOn", "SIRadioVersion", "SIPortStation1",
                "SIBaudRateStation1", "SIPortStation2", "SIBaudRateStation2", "SplitTimePrinter"}));
        QCOMPARE(ini.ReadSection(QStringLiteral("Internet")),
            QStringList({"SMTPServer", "SMTPUser", "EmailAddress", "FTPServer", "FTPUser",
                "FTPFolder", "FTPLocalFolder", "FTPAllowPlain", "FTPTrustedHost", "FTPTrustedKey",
                "FTPTrustedFingerprint", "SMTPAllowPlain"}));
        int keys = 0;
        for (const QString &section : ini.ReadSections())
            keys += int(ini.ReadSection(section).size());
        // A new saved option changes this number, and also the key list above if it belongs to a
        // section named there.
        QCOMPARE(keys, 78); // every option but the two passwords
    }

    void passwordsGoToTheStoreOnly()
    {
        MemoryStore *store = installMemoryStore();
        TrknConfig.SMTPPasX = QStringLiteral("Smtp-Nove-7");
        TrknConfig.FTPPasX = QStringLiteral("Ftp-Nove-8");
        SaveProgramOptions();
        QCOMPARE(store->secrets.value(QStringLiteral("SMTPPasX")), QStringLiteral("Smtp-Nove-7"));
        QCOMPARE(store->secrets.value(QStringLiteral("FTPPasX")), QStringLiteral("Ftp-Nove-8"));
        // After the reset the passwords have to be fetched from the store again.
        ResetProgramOptions();
        LoadProgramOptions();
        QCOMPARE(TrknConfig.SMTPPasX, QStringLiteral("Smtp-Nove-7"));
        QCOMPARE(TrknConfig.FTPPasX, QStringLiteral("Ftp-Nove-8"));
        // An emptied password leaves the store.
        TrknConfig.FTPPasX.clear();
        SaveProgramOptions();
        QVERIFY(!store->secrets.contains(QStringLiteral("FTPPasX")));

        const QByteArray written = everythingWritten();
        QVERIFY(!written.contains("Smtp-Nove-7"));
        QVERIFY(!written.contains("Ftp-Nove-8"));
        // The ending is shared by both key names, so this also rules out a key written with an
        // empty value.
        QVERIFY(!written.contains("PasX="));
    }

    void clearPasswordsMoveIntoTheStore()
    {
        MemoryStore *store = installMemoryStore();
        useFixture();
        // Loading alone has to move the passwords; nothing is saved explicitly in this test.
        LoadProgramOptions();
        QCOMPARE(TrknConfig.SMTPPasX, OldSmtpPassword);
        QCOMPARE(TrknConfig.FTPPasX, OldFtpPassword);
        QCOMPARE(store->secrets.value(QStringLiteral("SMTPPasX")), OldSmtpPassword);
        QCOMPARE(store->secrets.value(QStringLiteral("FTPPasX")), OldFtpPassword);
        const QByteArray written = everythingWritten();
        QVERIFY(!written.contains(OldSmtpPassword.toLatin1()));
        QVERIFY(!written.contains(OldFtpPassword.toLatin1()));
        // The rest of the file is untouched.
        QVERIFY(ReadFileBytes(settingsFile)
                    .contains("SMTPUser=jana\r\nEmailAddress=jana@example.org\r\n"));
    }

    void withoutAStoreNewPasswordsAreNotWrittenAndEmptiedOnesGo_data()
    {
        QTest::addColumn<bool>("storeObject");
        QTest::newRow("no store") << false;
        QTest::newRow("store unreachable") << true;
    }
    void withoutAStoreNewPasswordsAreNotWrittenAndEmptiedOnesGo()
    {
        QFETCH(bool, storeObject);
        // A store that is installed but not available has to behave like no store at all.
        if (storeObject) installMemoryStore()->available = false;
        useFixture();
        const QByteArray before = ReadFileBytes(settingsFile);
        LoadProgramOptions();
        QCOMPARE(TrknConfig.SMTPPasX, OldSmtpPassword);
        // With nowhere to move the passwords, loading leaves the file byte for byte as it was;
        // removing them would lose them.
        QCOMPARE(ReadFileBytes(settingsFile), before);
        TrknConfig.FTPPasX = QStringLiteral("Ftp-Nove-9");
        TrknConfig.SMTPPasX.clear();
        // The two passwords go different ways here: the cleared one loses its key, and the changed
        // one is kept in memory only.
        SaveProgramOptions();
        const TMyIniFile ini(settingsFile);
        // The emptied one is forgotten; the one replaced keeps its old clear copy.
        QVERIFY(!ini.ValueExists(QStringLiteral("Internet"), QStringLiteral("SMTPPasX")));
        QCOMPARE(ini.ReadString(QStringLiteral("Internet"), QStringLiteral("FTPPasX"), {}),
            OldFtpPassword);
        QVERIFY(!everythingWritten().contains("Ftp-Nove-9"));
        // Only the log is searched, because the file may hold a clear password in this case.
        QVERIFY(!logged().join(QString()).contains(OldSmtpPassword));
    }

    void failingStoreKeepsThePasswordOutOfTheFile()
    {
        MemoryStore *store = installMemoryStore();
        store->failWrites = true;
        TrknConfig.SMTPPasX = QStringLiteral("Smtp-Nove-10");
        SaveProgramOptions();
        QVERIFY(!store->secrets.contains(QStringLiteral("SMTPPasX")));
        // The failure is logged under the name of the key, while the next check makes sure that
        // the password itself is not.
        QVERIFY(logged().join(QString()).contains(QStringLiteral("SMTPPasX")));
        QVERIFY(!everythingWritten().contains("Smtp-Nove-10"));
    }

    void helpTopicFile_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("file");
        // The folder of the help file does not appear in the result; the language part of its name
        // selects html-en or html-cz.
        QTest::newRow("0") << "/usr/share/trelkin/trkn-en.chm" << 0 << "html-en/Contents.htm";
        QTest::newRow("999") << "trkn-en.chm" << 999 << "html-en/Contents.htm";
        // These topics give the folder alone, without a page name.
        QTest::newRow("530") << "trkn-en.chm" << 530 << "html-en/";
        QTest::newRow("532") << "trkn-en.chm" << 532 << "html-en/";
        QTest::newRow("1") << "trkn-en.chm" << 1 << "html-en/Contents.htm";
        QTest::newRow("511") << "trkn-en.chm" << 511 << "html-en/Edit_Classes_(Event).htm";
        QTest::newRow("980") << "trkn-en.chm" << 980 << "html-en/Menu_Help.htm";
        QTest::newRow("czech") << "trkn-cz.chm" << 971 << "html-cz/Options-Application.htm";
        // Without a help file the English pages are used.
        QTest::newRow("no help file") << "" << 2 << "html-en/FAQ.htm";
    }
    void helpTopicFile()
    {
        QFETCH(QString, helpFile);
        QFETCH(int, topic);
        QFETCH(QString, file);
        // init() does not reset this global, so each row sets it itself.
        HelpFilePath = helpFile;
        QCOMPARE(HelpTopicFile(topic), file);
    }

    void captions()
    {
        QCOMPARE(DrawMethodText(0, QStringLiteral("x")), QStringLiteral("x"));
        // The methods run from 1 to 9, which the list size below confirms. 0 and 10 lie just
        // outside and return the text passed as fallback.
        QCOMPARE(DrawMethodText(10, QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(DrawMethodText(4, QStringLiteral("x")), QStringLiteral("Chassing start"));
        QCOMPARE(ScoringModeText(3), QStringLiteral("Scorelauf"));
        QCOMPARE(TeamModeText(4), QStringLiteral("Team-together-last"));
        QCOMPARE(EntryTypeText(0, QStringLiteral("y")), QStringLiteral("y"));
        QCOMPARE(EntryTypeText(4), QStringLiteral("In place"));
        QCOMPARE(DrawPositionText(3), QStringLiteral("Random"));
        // This caption counts from 0, and its entry 0 is a real text that stays the same once the
        // Czech table is loaded.
        QCOMPARE(BeginEndText(0), QStringLiteral("---"));
        LanguageIndex = 1;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        QCOMPARE(BeginEndText(2), QStringLiteral("Konec"));
        QCOMPARE(BeginEndText(0), QStringLiteral("---"));

        // The old entry must be gone after filling: 9 entries remain, not 10. The list is then
        // reused, so the later sizes check the same for the other fill functions.
        QStringList list {QStringLiteral("old")};
        FillDrawMethodList(list);
        QCOMPARE(list.size(), 9);
        QCOMPARE(list.first(), QStringLiteral("Náhodně (rozd. oddílů)"));
        FillScoringModeList(list);
        QCOMPARE(list.size(), 4);
        FillTeamModeList(list);
        QCOMPARE(list.size(), 5);
        FillEntryTypeList(list);
        QCOMPARE(list.size(), 4);
        FillBeginEndList(list);
        QCOMPARE(list.size(), 3);
        FillDrawPositionList(list);
        QCOMPARE(list.at(3), QStringLiteral("Rovnoměrně"));
        // The loaded table is global and init() does not reset it.
        ResetLangTable();
    }
};

// No application object is created, so tests added here cannot rely on timers, waits or an event
// loop.
QTEST_APPLESS_MAIN(TestTrknConfig)
#include "tst_trknconfig.moc"
