/*
 * Runs the settings, folder and help functions against a temporary tree in which the settings,
 * program and documents folders are separate. Loading takes the settings file if there is one and
 * otherwise the template in the program folder, while saving writes to the settings file; several
 * tests list the folders afterwards to check this. The values live in globals such as
 * StartupSettings, TrknConfig and LanguageIndex, so a test that wants to see what was stored
 * resets them and loads again. Warnings are read back from a captured run log.
 */
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"

#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>

namespace {

// Lists folders as well as files, relative to the given folder, so one comparison shows both what
// was created and what was not. The sort is needed because QDirIterator promises no order. A
// folder that does not exist gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(
        folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// One capture is shared by the test class and logged(). It is built on first use, started once,
// cleared before each test and stopped at the end.
RunLogCapture &runLog()
{
    static RunLogCapture capture;
    return capture;
}

QStringList logged()
{
    return runLog().lines();
}

} // namespace

class TestProgramIni : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;
    QString templatePath;

private Q_SLOTS:
    void initTestCase() { runLog().start(); }

    // Also runs before each data row. Assigning the new directory deletes the previous tree. The
    // documents folder is named but not created, so a test can see whether a call makes it. The
    // help browser is dropped because helpPages installs one that refers to its own local list.
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        SettingsFolder = root->filePath(QStringLiteral("settings"));
        ProgramFolder = root->filePath(QStringLiteral("program"));
        DocumentsFolder = root->filePath(QStringLiteral("docs"));
        QDir().mkpath(SettingsFolder);
        QDir().mkpath(ProgramFolder);
        // Only the path is set. The template exists in a test only if that test writes it;
        // otherwise loading finds no file.
        templatePath = ProgramFolder + QStringLiteral("/Templates/TRKN-start.ini");
        ResetStartupSettings();
        ResetProgramOptions();
        runLog().clear();
        SetHelpBrowser(nullptr);
    }

    void cleanupTestCase()
    {
        runLog().stop();
        SettingsFolder.clear();
        ProgramFolder.clear();
        DocumentsFolder.clear();
    }

    void noFileGivesDefaults()
    {
        // These globals get other values first, to show that a load without a file returns false
        // and still puts the defaults back.
        StartupSettings.FirstStart = false;
        LanguageIndex = 1;
        GridFont.Name = QStringLiteral("X");
        QVERIFY(!LoadStartupSettings());
        QCOMPARE(StartupSettings, TStartupSettings());
        QCOMPARE(LanguageIndex, uint16_t(2));
        QCOMPARE(ReportMargins, TReportMargins());
        QCOMPARE(GridFont.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(GridFont.Height, 8);
        QCOMPARE(ScreenFont.CharSet, 1);
        QCOMPARE(TitleFontName, QStringLiteral("Arial"));
        QCOMPARE(ReadAppIniInteger(
                     QStringLiteral("InformationDialogs"), QStringLiteral("SIControl256"), 0),
            0);
        QVERIFY(ReadAppIniBool(QStringLiteral("Database"), QStringLiteral("DBTables"), true));
        // Reading creates nothing.
        QCOMPARE(filesUnder(root->path()), QStringList({"program", "settings"}));
    }

    void templateIsReadUntilTheFirstSave()
    {
        WriteFileBytes(templatePath,
            ReadFileBytes(QStringLiteral(TRELKIN_SHARE_DIR "/Templates/TRKN-start.ini")));
        const QByteArray templateBytes = ReadFileBytes(templatePath);
        QVERIFY(LoadStartupSettings());
        QVERIFY(StartupSettings.FirstStart);
        QCOMPARE(TitleFontName, QStringLiteral("DejaVu Sans"));
        QCOMPARE(GridFont.Height, -12);
        QVERIFY(!ReadAppIniBool(QStringLiteral("Database"), QStringLiteral("LAN"), true));
        LoadProgramOptions();
        QCOMPARE(TrknConfig.DefaultCountry, QStringLiteral("CZE"));

        StartupSettings.LastFile1 = QStringLiteral("/home/jana/Trelkin/Data/Prebor");
        // From here on the settings file is the one read. The save itself stores FirstStart as
        // false, although it is still true in memory when the save is called.
        SaveStartupSettings();
        const QString settings = SettingsFolder + QStringLiteral("/trkn.ini");
        QVERIFY(QFile::exists(settings));
        QCOMPARE(ReadFileBytes(templatePath), templateBytes);
        QCOMPARE(ProgramIniReadFileName(), settings);
        const TMyIniFile ini(settings);
        QVERIFY(!ini.ReadBool(QStringLiteral("Start"), QStringLiteral("FirstStart"), true));
        // Keys the save does not write keep the template's values.
        QCOMPARE(
            ini.ReadInteger(QStringLiteral("Database"), QStringLiteral("RefreshTime"), 0), 2000);
        QVERIFY(LoadStartupSettings());
        QVERIFY(!StartupSettings.FirstStart);
        QCOMPARE(StartupSettings.LastFile1, QStringLiteral("/home/jana/Trelkin/Data/Prebor"));
        // Nothing was written into the program folder.
        QCOMPARE(filesUnder(ProgramFolder), QStringList({"Templates", "Templates/TRKN-start.ini"}));
    }

    // With no template in place the new file holds just these two keys, in the order written, with
    // CR LF line ends and true stored as 1. The read at the end spells the section in another
    // letter case and still finds it.
    void singleKeyWritesCreateTheSettingsFile()
    {
        WriteAppIniBool(QStringLiteral("InformationDialogs"), QStringLiteral("SIControl256"), true);
        WriteAppIniInteger(QStringLiteral("Timers"), QStringLiteral("Interval1"), 60);
        QCOMPARE(ReadFileBytes(SettingsFolder + QStringLiteral("/trkn.ini")),
            QByteArray("[InformationDialogs]\r\nSIControl256=1\r\n[Timers]\r\nInterval1=60\r\n"));
        QCOMPARE(ReadAppIniInteger(
                     QStringLiteral("informationdialogs"), QStringLiteral("SIControl256"), 0),
            1);
    }

    // Where the file system tells upper from lower case, TRKN.INI and trkn.ini are two files. The
    // save must go to the one that was loaded, or two settings files would lie side by side.
    void settingsFileInOtherLetterCaseIsUsed()
    {
        WriteFileBytes(SettingsFolder + QStringLiteral("/TRKN.INI"), "[General]\r\nLanguage=1\r\n");
        QVERIFY(LoadStartupSettings());
        QCOMPARE(LanguageIndex, uint16_t(1));
        SaveStartupSettings();
        QCOMPARE(QDir(SettingsFolder).entryList(QDir::Files), QStringList({"TRKN.INI"}));
    }

    // The event stored comes first; entries above its old place move down one, a new one pushes
    // the fourth out, and the event already first leaves the file as it is.
    void recentFilesShift_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QString c = QStringLiteral("C");
        QTest::newRow("empty") << QStringList {} << QStringList {c};
        QTest::newRow("new") << QStringList {"A", "B"} << QStringList {c, "A", "B"};
        QTest::newRow("new, four kept")
            << QStringList {"A", "B", "D", "E"} << QStringList {c, "A", "B", "D"};
        QTest::newRow("second") << QStringList {"A", c, "B"} << QStringList {c, "A", "B"};
        QTest::newRow("third") << QStringList {"A", "B", c, "D"} << QStringList {c, "A", "B", "D"};
        QTest::newRow("first") << QStringList {c, "A"} << QStringList {c, "A"};
        // An empty entry between others counts as a place and moves down with them.
        QTest::newRow("a gap") << QStringList {"A", "", "B"} << QStringList {c, "A", "", "B"};
    }
    void recentFilesShift()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const QString settings = SettingsFolder + QStringLiteral("/trkn.ini");
        {
            TMyIniFile ini(settings);
            for (int i = 0; i < before.size(); ++i)
                ini.WriteString(QStringLiteral("LastFiles"),
                    QStringLiteral("LastFile%1").arg(i + 1), before[i]);
            // An unrelated key, so that the file exists in the empty row too and the byte
            // comparison covers more than the list.
            ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("1"));
        }
        const QByteArray old = ReadFileBytes(settings);
        StoreRecentFiles(QStringLiteral("C"));
        QCOMPARE(ReadRecentFiles(), after);
        if (before == after) QCOMPARE(ReadFileBytes(settings), old);
        // Saving the start-up settings later keeps the list as it is.
        QCOMPARE(StartupSettings.LastFile1, QStringLiteral("C"));
        SaveStartupSettings();
        QCOMPARE(ReadRecentFiles(), after);
    }

    void startupValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("driver cut to 20")
            << QByteArray("[Plotter]\r\nDriverName=123456789012345678901234\r\n")
            << "12345678901234567890" << 2 << 10 << 10;
        QTest::newRow("margins of older files")
            << QByteArray("[Reports]\r\nReportMarginLeft=15\r\nReportMarginRight=12\r\n") << "" << 2
            << 15 << 12;
        // The two sections are merged key by key: the left margin is 20 from [Report], while the
        // right one is given only in [Reports] and stays 12.
        QTest::newRow("report section wins")
            << QByteArray("[Reports]\r\nReportMarginLeft=15\r\nReportMarginRight=12\r\n[Report]"
                          "\r\nReportMarginLeft=20\r\n")
            << "" << 2 << 20 << 12;
        // 40000 does not fit a 16-bit margin and x is not a number; both fall back to 10.
        QTest::newRow("bad margin")
            << QByteArray("[Report]\r\nReportMarginLeft=40000\r\nReportMarginRight=x\r\n") << ""
            << 2 << 10 << 10;
        QTest::newRow("language 0")
            << QByteArray("[General]\r\nLanguage=0\r\n") << "" << 2 << 10 << 10;
        QTest::newRow("language 3")
            << QByteArray("[general]\r\nlanguage=3\r\n") << "" << 3 << 10 << 10;
    }
    void startupValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, driver);
        QFETCH(int, language);
        QFETCH(int, left);
        QFETCH(int, right);
        WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"), file);
        QVERIFY(LoadStartupSettings());
        QCOMPARE(StartupSettings.PlotterDriverName, driver);
        QCOMPARE(int(LanguageIndex), language);
        QCOMPARE(int(ReportMargins.Left), left);
        QCOMPARE(int(ReportMargins.Right), right);
    }

    // The file starts with the older section alone. If the saved margin lost against it, the load
    // would give 15 again. The reset in between makes sure that 25 comes from the file and not
    // from memory.
    void marginsSurviveARestart()
    {
        WriteFileBytes(
            SettingsFolder + QStringLiteral("/trkn.ini"), "[Reports]\r\nReportMarginLeft=15\r\n");
        QVERIFY(LoadStartupSettings());
        ReportMargins.Left = 25;
        ReportMargins.Right = 5;
        SaveStartupSettings();
        ResetStartupSettings();
        QVERIFY(LoadStartupSettings());
        QCOMPARE(ReportMargins.Left, int16_t(25));
        QCOMPARE(ReportMargins.Right, int16_t(5));
    }

    void fontStylesAreOnlyAdded()
    {
        WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"),
            "[FontGrid]\r\nName=Tahoma\r\nHeight=-11\r\nCharSet=238\r\nBold=1\r\nItalic=0\r\nColor="
            "255\r\n");
        const TMyIniFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        TFontSettings font;
        // Italic is set beforehand and the file says Italic=0. A 0 takes no style away, so the
        // font ends up italic and bold. To get just the styles of the file, start from a fresh
        // object, as back does below.
        font.Style = fsItalic;
        ReadFontSettings(font, ini, QStringLiteral("fontgrid"));
        QCOMPARE(font.Style, uint8_t(fsItalic | fsBold));
        QCOMPARE(font.Name, QStringLiteral("Tahoma"));
        QCOMPARE(font.Height, -11);
        QCOMPARE(font.CharSet, 238);
        QCOMPARE(font.Color, 255);

        TMyIniFile out(root->filePath(QStringLiteral("font.ini")));
        WriteFontSettings(font, out, QStringLiteral("FontScreen"));
        TFontSettings back;
        ReadFontSettings(back, out, QStringLiteral("FontScreen"));
        QCOMPARE(back, font);
        QVERIFY(out.ReadBool(QStringLiteral("FontScreen"), QStringLiteral("Italic"), false));
        // Read with a default of true, so false shows that a style not set is written out and not
        // left out.
        QVERIFY(!out.ReadBool(QStringLiteral("FontScreen"), QStringLiteral("StrikeOut"), true));
    }

    // A relative setting goes below the documents folder, an absolute one is kept with its
    // trailing slash, and an empty one means the documents folder itself. The settings with a
    // drive letter or a backslash are replaced by Data, and the log names the setting that was not
    // used.
    void folders_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder"); // "~" is the documents folder
        QTest::addColumn<bool>("logged");
        QTest::newRow("bare name") << "Races"
                                   << "~/Races" << false;
        QTest::newRow("relative path") << "Races/2024"
                                       << "~/Races/2024" << false;
        QTest::newRow("absolute") << "/srv/races/"
                                  << "/srv/races/" << false;
        QTest::newRow("empty") << ""
                               << "~/" << false;
        QTest::newRow("drive path") << "C:\\Races"
                                    << "~/Data" << true;
        QTest::newRow("drive slash") << "D:/Races"
                                     << "~/Data" << true;
        QTest::newRow("network share") << "\\\\server\\races"
                                       << "~/Data" << true;
        QTest::newRow("backslash") << "Races\\2011"
                                   << "~/Data" << true;
    }
    void folders()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        QFETCH(bool, logged);
        // The tilde is replaced here and not in the table, because the table is built before init
        // names the documents folder of this row.
        folder.replace(QLatin1Char('~'), DocumentsFolder);
        StartupSettings.DataFolderSetting = setting;
        QCOMPARE(GetDataFolder(), folder);
        // The local bool hides the function of the same name, hence the leading colons. An empty
        // string is contained in any text, so the empty row needs the isEmpty test to count as not
        // logged.
        QCOMPARE(
            ::logged().join(QLatin1Char('\n')).contains(setting) && !setting.isEmpty(), logged);
        // Logged once, however often the folder is asked for.
        const qsizetype lines = ::logged().size();
        GetDataFolder();
        QCOMPARE(::logged().size(), lines);
    }

    void optionFolders()
    {
        // A drive path falls back to the default name of its own folder, here Maps, and not to
        // Data. Exports and images are left at their defaults.
        TrknConfig.Maps = QStringLiteral("C:\\Mapy");
        TrknConfig.Imports = QStringLiteral("/data/import/");
        TrknConfig.Reports = QStringLiteral("Sestavy");
        QCOMPARE(GetMapsFolder(), DocumentsFolder + QStringLiteral("/Maps"));
        QCOMPARE(GetImportFolder(), QStringLiteral("/data/import/"));
        QCOMPARE(GetExportFolder(), DocumentsFolder + QStringLiteral("/Export"));
        QCOMPARE(GetImagesFolder(), DocumentsFolder + QStringLiteral("/Images"));
        QCOMPARE(GetReportsFolder(), DocumentsFolder + QStringLiteral("/Sestavy"));
        QCOMPARE(GetFormatsFolder(), SettingsFolder + QStringLiteral("/Formats"));
        QCOMPARE(GetMailFolder(), SettingsFolder + QStringLiteral("/Mail"));
        QCOMPARE(GetDriversFolder(), SettingsFolder + QStringLiteral("/Drivers"));
        QDir().mkpath(ProgramFolder + QStringLiteral("/sounds"));
        QCOMPARE(GetSoundsFolder(), ProgramFolder + QStringLiteral("/sounds"));
        QCOMPARE(GetFlagsFolder(), ProgramFolder + QStringLiteral("/Flags"));
    }

    void workFoldersAreMadeOutsideTheProgramFolder()
    {
        WriteFileBytes(ProgramFolder + QStringLiteral("/Drivers/HP7475A.PLT"), "plotter");
        WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"),
            "[Folders]\r\nData=Zavody\r\nMaps=Mapy/2024\r\n");
        // Both loads come first: the data folder is taken from StartupSettings and the other names
        // from TrknConfig. Without them the default names would be created.
        LoadStartupSettings();
        LoadProgramOptions();
        EnsureDataFolder();
        EnsureWorkFolders();
        // The documents folder did not exist and Mapy/2024 needs two levels, so missing parents
        // are created too. No Data folder appears, because Zavody takes its place.
        QCOMPARE(filesUnder(DocumentsFolder),
            QStringList({"Export", "Images", "Import", "Mapy", "Mapy/2024", "Reports", "Zavody"}));
        QCOMPARE(filesUnder(SettingsFolder),
            QStringList({"Drivers", "Drivers/HP7475A.PLT", "Formats", "Mail", "trkn.ini"}));
        QCOMPARE(filesUnder(ProgramFolder), QStringList({"Drivers", "Drivers/HP7475A.PLT"}));
        // The user's own driver copy is not overwritten by a later start.
        WriteFileBytes(SettingsFolder + QStringLiteral("/Drivers/HP7475A.PLT"), "changed");
        EnsureWorkFolders();
        QCOMPARE(ReadFileBytes(SettingsFolder + QStringLiteral("/Drivers/HP7475A.PLT")),
            QByteArray("changed"));
    }

    void rememberFolders()
    {
        RememberExportFolder(QStringLiteral("/home/jana/vysledky/list.html"));
        QCOMPARE(TrknConfig.Exports, QStringLiteral("Export"));
        // Saved although the option is off.
        QVERIFY(TMyIniFile(ProgramIniFileName())
                    .ValueExists(QStringLiteral("Folders"), QStringLiteral("Exports")));

        // With the option on, the folder part of the file name is kept with its trailing slash. It
        // is then an absolute setting, which GetExportFolder returns unchanged.
        TrknConfig.SaveWhenExport = true;
        RememberExportFolder(QStringLiteral("/home/jana/vysledky/list.html"));
        QCOMPARE(TrknConfig.Exports, QStringLiteral("/home/jana/vysledky/"));
        QCOMPARE(GetExportFolder(), QStringLiteral("/home/jana/vysledky/"));
        TrknConfig.SaveWhenImport = true;
        RememberImportFolder(QStringLiteral("/data/prihlasky/entries.xml"));
        ResetProgramOptions();
        LoadProgramOptions();
        QCOMPARE(TrknConfig.Exports, QStringLiteral("/home/jana/vysledky/"));
        QCOMPARE(TrknConfig.Imports, QStringLiteral("/data/prihlasky/"));
        // A folder that would not fit the option is not remembered.
        RememberImportFolder(
            QLatin1Char('/') + QString(130, QLatin1Char('a')) + QStringLiteral("/x.csv"));
        // The refused folder is 132 characters long with its slashes. It is not shortened to fit;
        // the folder remembered before stays.
        QCOMPARE(TrknConfig.Imports, QStringLiteral("/data/prihlasky/"));
    }

    // Command 0 opens the page of a topic, while commands 1 to 3 lead to the contents page. A
    // topic that is unknown, has an empty page or names a page not on disk ends there too. The
    // language comes from the name of the help file, and one without pages uses the English ones.
    void helpPages_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("page");
        QTest::newRow("topic") << "trkn-en.chm" << 0 << 501 << "html-en/Dialog_Competitors.htm";
        QTest::newRow("no such topic") << "trkn-en.chm" << 0 << 999 << "html-en/Contents.htm";
        QTest::newRow("empty page") << "trkn-en.chm" << 0 << 530 << "html-en/Contents.htm";
        QTest::newRow("page not shipped") << "trkn-en.chm" << 0 << 980 << "html-en/Contents.htm";
        QTest::newRow("contents") << "trkn-en.chm" << 1 << 501 << "html-en/Contents.htm";
        QTest::newRow("index") << "trkn-en.chm" << 2 << 0 << "html-en/Contents.htm";
        QTest::newRow("search") << "trkn-en.chm" << 3 << 0 << "html-en/Contents.htm";
        QTest::newRow("czech") << "trkn-cz.chm" << 0 << 501 << "html-cz/Dialog_Competitors.htm";
        QTest::newRow("language without pages")
            << "trkn-de.chm" << 0 << 501 << "html-en/Dialog_Competitors.htm";
    }
    void helpPages()
    {
        QFETCH(QString, helpFile);
        QFETCH(int, command);
        QFETCH(int, topic);
        QFETCH(QString, page);
        // Only these two pages are written for each language, which is what makes topic 980 a page
        // not shipped. The .chm file is never created, so only its path matters.
        for (const char *lang : {"en", "cz"}) {
            for (const char *name : {"Contents.htm", "Dialog_Competitors.htm"})
                WriteFileBytes(
                    ProgramFolder + QStringLiteral("/help/html-%1/%2").arg(lang, name), "<html/>");
        }
        QStringList opened;
        SetHelpBrowser([&](const QString &fileName) {
            opened.append(fileName);
            return true;
        });
        ShowHelpTopic(ProgramFolder + QLatin1Char('/') + helpFile, command, topic);
        QCOMPARE(opened, QStringList({ProgramFolder + QStringLiteral("/help/") + page}));
    }

    // Help that cannot be shown tells the user which page it looked for, never nothing: no
    // pages installed, or a browser that fails; the failure ends in a box, not an exception.
    void helpThatCannotBeShownSaysWhich_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<QString>("message");
        QTest::newRow("no pages") << false << "File %1 not found.";
        QTest::newRow("browser fails") << true << "File %1 cannot be opened";
    }
    void helpThatCannotBeShownSaysWhich()
    {
        QFETCH(bool, pages);
        QFETCH(QString, message);
        const QString contents = ProgramFolder + QStringLiteral("/help/html-en/Contents.htm");
        if (pages) WriteFileBytes(contents, "<html/>");
        int asked = 0;
        // The return type is spelled out because a body that only throws would otherwise be taken
        // as returning void.
        SetHelpBrowser([&asked](const QString &) -> bool {
            ++asked;
            throw std::runtime_error("no browser");
        });
        ScriptedDialogs dialogs;
        ShowHelpTopic(ProgramFolder + QStringLiteral("/trkn-en.chm"), 1, 0);
        SetHelpBrowser(nullptr);
        // Without the page on disk the browser is not called at all. With it the browser is tried
        // once, and its exception has to end inside ShowHelpTopic.
        QCOMPARE(asked, pages ? 1 : 0);
        QCOMPARE(dialogs.boxes.size(), 1);
        // The box shows the path with the separators of the platform, while the log is searched
        // for the form with forward slashes.
        QCOMPARE(dialogs.boxes[0].message, message.arg(QDir::toNativeSeparators(contents)));
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        QVERIFY(logged().join(QString()).contains(contents));
    }
};

QTEST_APPLESS_MAIN(TestProgramIni)
#include "tst_programini.moc"
